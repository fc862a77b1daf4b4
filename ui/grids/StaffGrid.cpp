#include "StaffGrid.h"

#include "ColumnLayout.h"

#include "GridTexts.h"

namespace kav {

namespace {
using Col = gridlogic::StaffSource::Col;
using Listing = gridlogic::StaffSource::Listing;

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
    row.colouredFrom = Col::Key;
}
} // namespace

StaffGrid::StaffGrid(Db& db, AppState& state, Notifier& notifier, QWidget* parent)
    : RecordGrid(std::make_unique<gridlogic::StaffSource>(db, state), notifier, parent),
      m_source(static_cast<gridlogic::StaffSource*>(&RecordGrid::source())), m_state(state) {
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
    pay.samples = allowance.samples = total.samples = {samples::Amount};
    setColumns({col("人数", ColumnKind::Text, true), key, name, sex, col("出生年月", ColumnKind::Month),
                placement, pay, allowance, total},
               2);
    setKeyColumn(Col::Key);
    setEntryColumn(Col::Name);
    setDropsEmptyNewRow(false);
    setDrawsPencil(true);
    // The marker column is just wide enough for the pencil of the active row.
    setWidths({475, 15.2, {0, 30, 0, 60, 30, 60, 60, 70, 65, 60}, 18},
              {475, 15.5, {0, 30, 0, 60, 30, 60, 60, 70, 60, 60}, 18});
    setRows({});
}

QString StaffGrid::currentPersonName() const {
    const int row = currentRow();
    return row >= 0 ? text(row, Col::Name).trimmed() : QString();
}

QString StaffGrid::unitCode() const {
    return m_source->unitCode();
}

bool StaffGrid::loadUnit(const QString& unitCode, const QString& keepKey) {
    if (!savePending() || !rowChangeAllowed()) return false;
    m_source->setUnit(unitCode);
    list(Listing::Unit, QString(), keepKey.trimmed());
    return true;
}

bool StaffGrid::setDutyFilter(const QString& duty) {
    if (!savePending() || !rowChangeAllowed()) return false;
    list(Listing::Duty, duty, QString());
    return true;
}

bool StaffGrid::searchName(const QString& text) {
    if (text.trimmed().isEmpty()) return true;
    if (!savePending() || !rowChangeAllowed()) return false;
    list(Listing::Search, text, QString());
    return true;
}

bool StaffGrid::reload() {
    if (!savePending() || !rowChangeAllowed()) return false;
    list(m_source->listing(), m_source->argument(), m_personKey);
    return true;
}

void StaffGrid::list(Listing listing, const QString& argument, const QString& keepKey) {
    m_source->setListing(listing, argument);
    std::vector<gridlogic::LoadedRow> loaded;
    try {
        loaded = m_source->load();
    } catch (const DbError& e) {
        // An empty list and no person: nothing on screen belongs to a list that was not read.
        showError(e);
        setRows({});
        m_placementRow = -1;
        selectPerson(QString());
        return;
    }

    QList<GridRow> rows;
    rows.reserve(qsizetype(loaded.size()));
    int keepRow = 0;
    for (const gridlogic::LoadedRow& r : loaded) {
        GridRow g(r.cells);
        if (!keepKey.isEmpty() && r.cells.value(Col::Key - 1) == keepKey) keepRow = int(rows.size());
        if (listing == Listing::Unit) colourByCheckMark(g, r.checkMark);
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
        emit personUnitShown(m_source->loadedUnitNames().value(keepRow));
    }
    selectPerson(text(keepRow, Col::Key));
}

void StaffGrid::selectPerson(const QString& key) {
    m_personKey = key.trimmed();
    emit currentPersonChanged(m_personKey);
}

void StaffGrid::enterRow(int row) {
    const QString key = text(row, Col::Key).trimmed();
    if (m_nameSearchActive && !key.isEmpty()) {
        try {
            if (const std::optional<QString> unit = m_source->unitNameOf(key)) emit personUnitShown(*unit);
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
    if (row >= 0 && row < rowCount() && text(row, Col::Key).trimmed() == key.trimmed()) clearPending();
}

void StaffGrid::rowStored(int row, RowMark mark) {
    // A person just added is the person the record grids show. The first person of an empty
    // unit is typed into the row that was already current, which entered no person: the
    // records follow the new key now.
    if (mark != RowMark::New) return;
    const QString key = text(row, Col::Key).trimmed();
    if (key != m_personKey) selectPerson(key);
}

bool StaffGrid::mayAddRow() {
    if (m_source->unitCode().isEmpty()) {
        notifier().notice(QStringLiteral("请先添加单位！"));
        return false;
    }
    return true;
}

void StaffGrid::prepareNewRow(int row) {
    setText(row, Col::Count, QString::number(row + 1));
    try {
        setText(row, Col::Key, m_source->nextPersonKey());
    } catch (const DbError& e) {
        showError(e);
    }
}

QString StaffGrid::deleteQuestion(int row) const {
    return QStringLiteral("您确认删除“") + text(row, Col::Name).trimmed() + QStringLiteral("”吗?");
}

void StaffGrid::deleteCurrentPerson() {
    const int row = currentRow();
    if (row < 0 || isKeyEmpty(row)) {
        notifier().notice(QStringLiteral("请选择要删除的记录！"));
        return;
    }
    if (!rowChangeAllowed()) return;
    if (!notifier().confirmDeletion(deleteQuestion(row))) return;
    if (!deleteRecord(row)) return;
    clearPending();
    reloadAfterDelete();
}

void StaffGrid::reloadAfterDelete() {
    list(Listing::Unit, QString(), QString());
}

void StaffGrid::cellLeft(int row, int column) {
    // A birth month the clerk typed is brought into form; a stored one is left as stored, and
    // so is typing that is no month (the row check refuses it).
    if (column != Col::Birth) return;
    const QString t = text(row, Col::Birth);
    if (t == storedText(row, Col::Birth)) return;
    setText(row, Col::Birth, gridlogic::TypedMonth(t));
}

void StaffGrid::buttonPressed(int row, int column) {
    if (column != Col::Placement || !this->column(Col::Placement).buttonEnabled || isKeyEmpty(row)) return;
    m_placementRow = row;
    m_state.DialogTag = QStringLiteral("gtdt");
    m_state.DialogValue = text(row, Col::Placement).trimmed();
    emit placementRequested(row);
}

void StaffGrid::upKeyHandled() {
    setColumnLocked(Col::Key, true);
}

void StaffGrid::setPlacementDialogAvailable(bool available) {
    setColumnButtonEnabled(Col::Placement, available);
}

void StaffGrid::applyPlacementResult(const QString& code) {
    const int row = m_placementRow;
    if (row < 0 || row >= rowCount()) return;
    // The dialog closed without a change: the row is left as it was, not marked for a save.
    if (code == text(row, Col::Placement).trimmed()) return;
    setText(row, Col::Placement, code);
    if (mark(row) != RowMark::New) setMark(row, RowMark::Edited);
    setPendingRow(row);
}

} // namespace kav
