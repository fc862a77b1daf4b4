/*
 * Adapts RecordGrid to retirees. The grid owns a RetireeSource, which this class also keeps typed,
 * and columns Count through Kind are set up with their editors. Every listing (unit, post or name
 * search) goes through list(): it first records the listing on the source, then loads and shows
 * the rows and selects the first. The selected retiree is held by stored key and announced with
 * retireeSelected, and the base-class hooks enterRow and rowStored keep it in step as the clerk
 * moves or stores rows. Each listing is refused when savePending fails, so unsaved edits are never
 * thrown away by a reload.
 */
#include "RetireeGrid.h"

#include "GridTexts.h"
#include "Vocabulary.h"

namespace kav {

namespace {
using Src = retirees::RetireeSource;
using Listing = Src::Listing;
} // namespace

RetireeGrid::RetireeGrid(Db& db, AppState& state, Notifier& notifier, QWidget* parent)
    : RecordGrid(std::make_unique<Src>(db, state), notifier, parent),
      m_source(static_cast<Src*>(&RecordGrid::source())) {
    QList<GridColumn> columns;
    const QStringList& headers = Src::Headers();
    // Column numbers run from Count to Kind and start at 1, while the header list starts at 0,
    // hence c - 1.
    for (int c = Src::Count; c <= Src::Kind; ++c) {
        GridColumn col(headers.value(c - 1));
        if (c == Src::Count) col.locked = true;
        // A stored retiree keeps the key: a key typed over it would be shown but never saved.
        if (c == Src::Key) col.newRowOnly = true;
        // The month columns are also the ones cellLeft normalizes.
        if (c == Src::Born || c == Src::WorkStart || c == Src::RetiredMonth) col.kind = ColumnKind::Month;
        if (c == Src::Sex || c == Src::Category || c == Src::Post || c == Src::Kind)
            col.kind = ColumnKind::List;
        if (c == Src::Sex) col.items = {QStringLiteral("男"), QStringLiteral("女")};
        if (c == Src::Category) col.items = vocab::StaffCategoryTexts();
        // This list is only the default; listItems offers the posts of each row's own category.
        if (c == Src::Post) col.items = vocab::RetireePostsOf(vocab::StaffCategory::CivilServant);
        if (c == Src::Kind) col.items = vocab::RetirementKindTexts();
        // The money columns, PayBefore through Total, are right-aligned.
        if (c >= Src::PayBefore && c <= Src::Total) col.alignment = Qt::AlignRight | Qt::AlignVCenter;
        columns << col;
    }
    setColumns(columns, 1);
    setKeyColumn(Src::Key);
    setEntryColumn(Src::Key);
    setDropsEmptyNewRow(false);
    setDrawsPencil(true);
    const ColumnWidths widths{1130, 15.5, {0, 40, 60, 100, 40, 80, 80, 80, 80, 80, 100, 80, 80, 80, 80}, 18};
    setWidths(widths, widths);
    // The grid starts empty and is filled by loadUnit.
    setRows({});
}

QString RetireeGrid::unitCode() const {
    return m_source->unitCode();
}

QString RetireeGrid::selectedName() const {
    for (int r = 0; r < rowCount(); ++r)
        if (!m_selectedKey.isEmpty() && storedText(r, Src::Key).trimmed() == m_selectedKey)
            return text(r, Src::Name).trimmed();
    return {};
}

bool RetireeGrid::loadUnit(const QString& unitCode) {
    if (!savePending()) return false;
    m_source->setUnit(unitCode);
    list(Listing::Unit, QString());
    return true;
}

bool RetireeGrid::filterPost(const QString& post) {
    if (!savePending()) return false;
    list(Listing::Post, post);
    return true;
}

bool RetireeGrid::searchName(const QString& text) {
    // A blank search returns true without saving or reloading anything.
    if (text.trimmed().isEmpty()) return true;
    if (!savePending()) return false;
    list(Listing::Search, text);
    return true;
}

bool RetireeGrid::reload() {
    if (!savePending()) return false;
    // The key is copied because list() replaces m_selectedKey with the first row's key.
    const QString key = m_selectedKey;
    // The source still holds the last listing and argument, so the same query runs again.
    list(m_source->listing(), m_source->argument());
    if (key.isEmpty()) return true;
    // When the key is no longer listed, the first row stays selected, as list() left it.
    for (int r = 0; r < rowCount(); ++r)
        if (storedText(r, Src::Key).trimmed() == key) {
            setCurrentCell(r, Src::Name);
            // select is called here as well, so retireeSelected reports the restored retiree
            // whatever moving the current cell did.
            select(key);
            break;
        }
    return true;
}

void RetireeGrid::list(Listing listing, const QString& argument) {
    // The listing is recorded before loading and stays recorded even if the load fails, so reload
    // repeats the same query.
    m_source->setListing(listing, argument);
    std::vector<gridlogic::LoadedRow> loaded;
    try {
        loaded = m_source->load();
    } catch (const DbError& e) {
        // After a failed load the grid is emptied and the selection cleared, which emits an empty
        // key so dependent lists empty too.
        showError(e);
        setRows({});
        select(QString());
        return;
    }
    QList<GridRow> rows;
    rows.reserve(qsizetype(loaded.size()));
    for (const gridlogic::LoadedRow& r : loaded)
        rows.append(GridRow(r.cells));
    setRows(rows);
    // The first row's key is taken as it is shown.
    select(rows.isEmpty() ? QString() : text(0, Src::Key));
}

std::vector<gridlogic::LoadedRow> RetireeGrid::shownRows() const {
    std::vector<gridlogic::LoadedRow> rows;
    for (int r = 0; r < rowCount(); ++r) {
        // Rows with an empty key, such as an untouched new row, are left out of the export.
        if (isKeyEmpty(r)) continue;
        gridlogic::LoadedRow row;
        for (int c = Src::Count; c <= Src::Kind; ++c)
            row.cells << text(r, c);
        rows.push_back(std::move(row));
    }
    return rows;
}

void RetireeGrid::select(const QString& key) {
    // The key is trimmed so it compares equal to the trimmed stored texts, and the signal is sent
    // even when the key is unchanged.
    m_selectedKey = key.trimmed();
    emit retireeSelected(m_selectedKey);
}

void RetireeGrid::enterRow(int row) {
    // The retiree a row stands for is the one it was loaded or stored as.
    select(mark(row) == RowMark::New ? QString() : storedText(row, Src::Key));
}

void RetireeGrid::rowStored(int row, RowMark mark) {
    // Once a new row is stored its key becomes a stored one, so it is selected, but only if the
    // clerk is still on that row.
    if (mark == RowMark::New && row == currentRow()) select(text(row, Src::Key));
}

bool RetireeGrid::mayAddRow() {
    // New rows need a unit: a name search lists retirees of every unit, so it gives no unit to add
    // to.
    if (m_source->unitCode().isEmpty() || m_source->listing() == Listing::Search) {
        notifier().notice(QStringLiteral("请先添加单位！"));
        return false;
    }
    return true;
}

void RetireeGrid::prepareNewRow(int row) {
    // The running number of a new row is its position counted from 1.
    setText(row, Src::Count, QString::number(row + 1));
    try {
        // If no key can be drawn, the error is shown and the key cell stays as it was.
        setText(row, Src::Key, m_source->nextPersonKey());
    } catch (const DbError& e) {
        showError(e);
    }
}

QString RetireeGrid::deleteQuestion(int row) const {
    return QStringLiteral("您确认删除“") + text(row, Src::Name).trimmed() + QStringLiteral("”吗?");
}

void RetireeGrid::reloadAfterDelete() {
    // Deleting only raises the signal; the window that receives it does the reloading.
    emit reloadRequested();
}

void RetireeGrid::cellLeft(int row, int column) {
    // Only the three month columns are normalized.
    if (column != Src::Born && column != Src::WorkStart && column != Src::RetiredMonth) return;
    const QString t = text(row, column);
    // Text unchanged since it was stored is left alone, so merely passing through a cell never
    // rewrites a stored value.
    if (t == storedText(row, column)) return;
    setText(row, column, gridlogic::TypedMonth(t));
}

QStringList RetireeGrid::listItems(int row, int column) const {
    if (column != Src::Post) return RecordGrid::listItems(row, column);
    // Each row offers the posts of its own category; a row without one those of a civil servant.
    const QStringList posts =
        vocab::RetireePostsOf(vocab::ParseStaffCategoryTrimmed(text(row, Src::Category)));
    // A row whose category is empty or gives no posts falls back to the civil servant posts.
    return posts.isEmpty() ? vocab::RetireePostsOf(vocab::StaffCategory::CivilServant) : posts;
}

} // namespace kav
