#include "PersonRecordGrid.h"

namespace kav {

PersonRecordGrid::PersonRecordGrid(Db& db, AppState& state, Notifier& notifier,
                                   const QString& noPersonMessage, QWidget* parent)
    : RecordGrid(db, notifier, parent), m_state(state), m_noPersonMessage(noPersonMessage) {}

bool PersonRecordGrid::loadPerson(const QString& key) {
    if (!savePending()) return false;
    m_personKey = key.trimmed();
    fill();
    return true;
}

bool PersonRecordGrid::fill() {
    QList<GridRow> rows;
    try {
        if (!m_personKey.isEmpty()) rows = queryRows();
        m_loadFailed = false;
    } catch (const DbError& e) {
        // The rows of the person before must not stay on screen under this person's key.
        m_loadFailed = true;
        setRows({});
        showError(e);
        return false;
    }
    setRows(rows);
    return true;
}

void PersonRecordGrid::reloadAfterDelete() {
    fill();
}

bool PersonRecordGrid::mayAddRow() {
    // A record needs a stored person: a staff row that was added in the staff grid but not yet
    // saved has no records to hold.
    // Records that could not be read cannot be added to either: a duplicate would go unseen.
    if (m_loadFailed && !fill()) return false;
    bool stored = false;
    if (!m_personKey.isEmpty()) {
        try {
            stored =
                db().scalar(QStringLiteral("select count(*) from dab where 序号=?"), {m_personKey}).toInt() >
                0;
        } catch (const DbError& e) {
            showError(e);
            return false;
        }
    }
    if (!stored) {
        notifier().notice(m_noPersonMessage);
        return false;
    }
    return true;
}

bool PersonRecordGrid::newKeyIsFree(int row, int column, const QString& table, const QString& keyColumn) {
    if (mark(row) != RowMark::New) return true;
    try {
        const QString key = text(row, column).trimmed();
        const bool taken = !key.isEmpty() &&
                           db().scalar(QStringLiteral("select count(*) from %1 where 序号=? and trim(%2)=?")
                                           .arg(table, keyColumn),
                                       {personKey(), key})
                                   .toInt() > 0;
        if (taken) {
            notifier().notice(QStringLiteral("无效的数据请检查！"));
            setText(row, column, QString());
            return false;
        }
    } catch (const DbError& e) {
        // The row stays, and the clerk is told why it cannot be left.
        showError(e);
        return false;
    }
    return true;
}

std::pair<QString, QString> PersonRecordGrid::personUnit() {
    const RecordSet rs =
        db().query(QStringLiteral("select 单位编号, 所属单位 from dab where 序号=? limit 1"), {m_personKey});
    if (rs.isEmpty()) return {m_state.CurrentUnitCode, m_state.CurrentUnitName};
    return {rs.first().text(QStringLiteral("单位编号")), rs.first().text(QStringLiteral("所属单位"))};
}

QString YesNo(const QString& checkText) {
    return checkText == QLatin1String("1") ? QStringLiteral("是") : QStringLiteral("否");
}

QString CheckText(const QString& yesNo) {
    return yesNo.trimmed() == QStringLiteral("是") ? QStringLiteral("1") : QStringLiteral("0");
}

QString SpecialPostShown(const QString& stored) {
    const QString s = stored.trimmed();
    if (s == QStringLiteral("是") || s == QStringLiteral("教护")) return QStringLiteral("教护");
    if (s == QStringLiteral("特教") || s == QStringLiteral("农林水")) return s;
    return QString();
}

} // namespace kav
