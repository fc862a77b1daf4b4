#include "StaffGrid.h"

#include "RecordHelpers.h"
#include "SqlBuild.h"
#include "Values.h"

namespace kav {

namespace {
enum Col {
    Count = 1,
    Key = 2,
    Name = 3,
    Sex = 4,
    Birth = 5,
    Placement = 6,
    Pay = 7,
    Allowance = 8,
    Total = 9
};

const QString kColumns =
    QStringLiteral("序号, 姓名, 性别, 出生年月, 高套低套原因, 工资, 津贴, 合计, 任低一职, 所属单位");

// The colours of the data-check marks a merge leaves on a person.
void colourByCheckMark(GridRow& row, const QString& mark) {
    const QString m = mark.trimmed();
    if (m == QLatin1String("1"))
        row.background = QColor(250, 235, 215);
    else if (m == QLatin1String("2"))
        row.background = QColor(240, 255, 255);
    else if (m == QLatin1String("3"))
        row.background = QColor(227, 23, 13);
    else if (m == QLatin1String("4"))
        row.background = QColor(128, 138, 135);
    // The two dark marks would swallow black text.
    if (m == QLatin1String("3") || m == QLatin1String("4")) row.foreground = Qt::white;
    row.colouredFrom = Key;
}
} // namespace

StaffGrid::StaffGrid(Db& db, AppState& state, Notifier& notifier, QWidget* parent)
    : RecordGrid(db, notifier, parent), m_state(state) {
    auto col = [](const char* header, ColumnKind kind = ColumnKind::Text, bool locked = false) {
        GridColumn c{QString::fromUtf8(header), kind};
        c.locked = locked;
        return c;
    };
    GridColumn key = col("编号");
    key.hidden = true; // the person key is never shown
    GridColumn name = col("姓名");
    name.newRowOnly = true; // a stored person's name is changed in the staff editor only
    GridColumn sex = col("性 别", ColumnKind::List);
    sex.items = {QStringLiteral("男"), QStringLiteral("女")};
    GridColumn placement = col("高套低套", ColumnKind::Button);
    placement.buttonEnabled = false;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    GridColumn pay = col("两项工资", ColumnKind::Text, true);
    GridColumn allowance = col("津贴合计", ColumnKind::Text, true);
    GridColumn total = col("合计工资", ColumnKind::Text, true);
    pay.alignment = allowance.alignment = total.alignment = right;
    setColumns({col("人数", ColumnKind::Text, true), key, name, sex, col("出生年月", ColumnKind::Month),
                placement, pay, allowance, total},
               2);
    setKeyColumn(Key);
    setEntryColumn(Name);
    setDropsEmptyNewRow(false);
    setDrawsPencil(true);
    // The marker column is just wide enough for the pencil of the active row.
    setWidths({475, 15.2, {0, 30, 0, 60, 30, 60, 60, 70, 65, 60}, 18},
              {475, 15.5, {0, 30, 0, 60, 30, 60, 60, 70, 60, 60}, 18});
    setRows({});
}

QString StaffGrid::currentPersonName() const {
    const int row = currentRow();
    return row >= 0 ? text(row, Name).trimmed() : QString();
}

QString StaffGrid::unitName() {
    if (m_unitCode == m_state.CurrentUnitCode) return m_state.CurrentUnitName;
    const QVariant name = db().scalar(QStringLiteral("select 单位名称 from dwmc where 编号=?"), {m_unitCode});
    return name.isValid() ? name.toString() : m_state.CurrentUnitName;
}

bool StaffGrid::loadUnit(const QString& unitCode) {
    if (!savePending() || !rowChangeAllowed()) return false;
    m_unitCode = unitCode.trimmed();
    list(Listing::Unit, QString(), QString());
    return true;
}

bool StaffGrid::setDutyFilter(const QString& duty) {
    if (!savePending() || !rowChangeAllowed()) return false;
    list(Listing::Duty, duty.trimmed(), QString());
    return true;
}

bool StaffGrid::searchName(const QString& text) {
    if (text.trimmed().isEmpty()) return true;
    if (!savePending() || !rowChangeAllowed()) return false;
    list(Listing::Search, text.trimmed(), QString());
    return true;
}

bool StaffGrid::reload() {
    if (!savePending() || !rowChangeAllowed()) return false;
    list(m_listing, m_listing == Listing::Duty ? m_duty : m_searchText, m_personKey);
    return true;
}

RecordSet StaffGrid::query(Listing listing, const QString& argument) {
    if (listing == Listing::Unit) {
        if (m_unitCode.isEmpty()) return {};
        // Persons without a place in the order take their key's value as their place. Only a
        // unit that has such persons is written to: listing is reading, and must work while
        // another program holds the write lock.
        if (db().scalar(QStringLiteral("select exists(select 1 from dab where 单位编号=? and 排序 is null)"),
                        {m_unitCode})
                .toInt() != 0)
            db().exec(QStringLiteral(
                          "update dab set 排序=cast(val(序号) as integer) where 单位编号=? and 排序 is null"),
                      {m_unitCode});
        return db().query(QStringLiteral("select %1 from dab where 单位编号=? order by 排序").arg(kColumns),
                          {m_unitCode});
    }
    if (listing == Listing::Duty) {
        if (m_unitCode.isEmpty()) return {};
        return db().query(
            QStringLiteral("select %1 from dab where ifnull(职务,'')=? and 单位编号=? order by 排序")
                .arg(kColumns),
            {argument, m_unitCode});
    }
    // instr, not like: a name search takes % and _ literally.
    return db().query(QStringLiteral("select %1 from dab where instr(姓名, ?) > 0").arg(kColumns),
                      {argument});
}

void StaffGrid::list(Listing listing, const QString& argument, const QString& keepKey) {
    m_listing = listing;
    if (listing == Listing::Duty) m_duty = argument;
    if (listing == Listing::Search) m_searchText = argument;
    RecordSet rs;
    try {
        rs = query(listing, argument);
    } catch (const DbError& e) {
        // An empty list and no person: nothing on screen belongs to a list that was not read.
        showError(e);
        setRows({});
        m_placementRow = -1;
        selectPerson(QString());
        return;
    }

    QList<GridRow> rows;
    rows.reserve(rs.size());
    int n = 0;
    int keepRow = 0;
    for (const Row& r : rs) {
        GridRow g;
        const QString key = r.text("序号").trimmed();
        if (!keepKey.isEmpty() && key == keepKey) keepRow = n;
        g.cells = {QString::number(++n),         key,
                   r.text("姓名").trimmed(),     r.text("性别").trimmed(),
                   r.text("出生年月").trimmed(), r.text("高套低套原因").trimmed()};
        if (listing == Listing::Unit) {
            g.cells << FormatAmount(r.value("工资")) << FormatAmount(r.value("津贴"))
                    << FormatAmount(r.value("合计"));
            colourByCheckMark(g, r.text("任低一职"));
        } else {
            g.cells << r.text("工资") << r.text("津贴") << r.text("合计");
        }
        rows.append(std::move(g));
    }
    setRows(rows);
    m_placementRow = -1;
    if (rows.isEmpty()) {
        selectPerson(QString());
        return;
    }
    if (keepRow > 0) setCurrentCell(keepRow, currentColumn());
    if (listing == Listing::Search) {
        m_nameSearchActive = true;
        emit personUnitShown(rs.at(keepRow).text("所属单位").trimmed());
    }
    selectPerson(text(keepRow, Key));
}

void StaffGrid::selectPerson(const QString& key) {
    m_personKey = key.trimmed();
    emit currentPersonChanged(m_personKey);
}

void StaffGrid::enterRow(int row) {
    const QString key = text(row, Key).trimmed();
    if (m_nameSearchActive && !key.isEmpty()) {
        try {
            const RecordSet rs =
                db().query(QStringLiteral("select 所属单位 from dab where 序号=? limit 1"), {key});
            if (!rs.isEmpty()) emit personUnitShown(rs.first().text("所属单位").trimmed());
        } catch (const DbError& e) {
            // Only the highlight of the person's unit is missed; the person is selected.
            showError(e);
        }
    }
    selectPerson(key);
}

bool StaffGrid::rowChangeAllowed() {
    return !m_personChangeGuard || m_personChangeGuard();
}

void StaffGrid::forgetPendingRowOf(const QString& key) {
    const int row = pendingRow();
    if (row >= 0 && row < rowCount() && text(row, Key).trimmed() == key.trimmed()) clearPending();
}

bool StaffGrid::checkRow(int row) {
    if (row < 0) return false;
    const QString key = text(row, Key).trimmed();
    auto refuse = [this](const char* message) {
        notifier().message(QString(), QString::fromUtf8(message), MsgIcon::Warning);
        return false;
    };
    if (key.isEmpty()) return refuse("人员编号不能为空，请重新输入！");
    if (key.size() != 5) return refuse("人员代码必须输入5位字符，请重新输入！");
    // A birth month the clerk typed that is no month is kept as typed and refused, so that
    // it neither replaces the stored one nor is stored as empty.
    const QString birth = text(row, Birth).trimmed();
    if (birth != storedText(row, Birth).trimmed() && !birth.isEmpty() && NormalizeYearMonth(birth) != birth)
        return refuse("出生年月输入错误，请重新输入！");
    if (mark(row) != RowMark::New) return true;
    try {
        if (db().scalar(QStringLiteral("select count(*) from dab where 序号=?"), {key}).toInt() > 0)
            return refuse("人员代码重复，请重新输入！");
    } catch (const DbError& e) {
        // The row stays, and the clerk is told why it cannot be left.
        showError(e);
        return false;
    }
    return true;
}

void StaffGrid::storeRow(int row, RowMark mark) {
    auto cell = [&](int c) { return QVariant(text(row, c).trimmed()); };
    if (mark == RowMark::Edited) {
        // Only what the clerk can edit in a stored row is written: the salary columns belong
        // to the engine, and what the grid shows of them may be older than what it wrote.
        db().exec(BuildUpdateSql(
            QStringLiteral("dab"), QStringLiteral("序号=?"), {storedText(row, Key).trimmed()},
            QStringLiteral("性别,出生年月,高套低套原因"), {cell(Sex), cell(Birth), cell(Placement)}));
        return;
    }
    db().exec(BuildInsertSql(
        QStringLiteral("dab"),
        QStringLiteral("序号,姓名,性别,出生年月,高套低套原因,工资,津贴,合计,单位编号,所属单位,考核年起"),
        {cell(Key), cell(Name), cell(Sex), cell(Birth), cell(Placement), cell(Pay), cell(Allowance),
         cell(Total), m_unitCode, unitName(), QString("")}));
    m_personKey = text(row, Key).trimmed();
}

bool StaffGrid::mayAddRow() {
    if (m_unitCode.isEmpty()) {
        notifier().notice(QStringLiteral("请先添加单位！"));
        return false;
    }
    return true;
}

void StaffGrid::prepareNewRow(int row) {
    setText(row, Count, QString::number(row + 1));
    try {
        setText(row, Key, NextPersonKey(db()));
    } catch (const DbError& e) {
        showError(e);
    }
}

QString StaffGrid::deleteQuestion(int row) const {
    return QStringLiteral("您确认删除“") + text(row, Name).trimmed() + QStringLiteral("”吗?");
}

void StaffGrid::deleteCurrentPerson() {
    const int row = currentRow();
    if (row < 0 || isKeyEmpty(row)) {
        notifier().notice(QStringLiteral("请选择要删除的记录！"));
        return;
    }
    if (!rowChangeAllowed()) return;
    if (!notifier().confirm(deleteQuestion(row))) return;
    try {
        deleteRecord(row);
    } catch (const DbError& e) {
        showError(e);
        return;
    }
    clearPending();
    reloadAfterDelete();
}

void StaffGrid::deleteRecord(int row) {
    // A row that was never stored has nothing to delete.
    if (mark(row) == RowMark::New) return;
    const QString key = storedText(row, Key).trimmed();
    if (key.isEmpty()) return;
    Transaction t(db());
    for (const char* table : {"dab", "jlb", "xlb", "khb", "gzbd"})
        db().exec(QStringLiteral("delete from %1 where 序号=?").arg(QString::fromUtf8(table)), {key});
    t.commit();
}

void StaffGrid::reloadAfterDelete() {
    list(Listing::Unit, QString(), QString());
}

void StaffGrid::cellLeft(int row, int column) {
    // A birth month the clerk typed is brought into form; a stored one is left as stored, and
    // so is typing that is no month (the row check refuses it).
    if (column != Birth) return;
    const QString t = text(row, Birth);
    if (t == storedText(row, Birth)) return;
    const QString month = NormalizeYearMonth(t);
    if (!month.isEmpty() || t.trimmed().isEmpty()) setText(row, Birth, month);
}

void StaffGrid::buttonPressed(int row, int column) {
    if (column != Placement || !this->column(Placement).buttonEnabled || isKeyEmpty(row)) return;
    m_placementRow = row;
    m_state.DialogTag = QStringLiteral("gtdt");
    m_state.DialogValue = text(row, Placement).trimmed();
    emit placementRequested(row);
}

void StaffGrid::upKeyHandled() {
    setColumnLocked(Key, true);
}

void StaffGrid::setPlacementDialogAvailable(bool available) {
    setColumnButtonEnabled(Placement, available);
}

void StaffGrid::applyPlacementResult(const QString& code) {
    const int row = m_placementRow;
    if (row < 0 || row >= rowCount()) return;
    setText(row, Placement, code);
    if (mark(row) != RowMark::New) setMark(row, RowMark::Edited);
    setPendingRow(row);
}

} // namespace kav
