/*
 * Holds the grid's rows as text cells, one list per row, where column 0 is the marker column and
 * carries no text. Each row also keeps a copy of its stored texts and a mark. An edit through
 * setData or editCell changes the text, marks the row edited (a new row keeps its New mark), makes
 * it the pending row and emits edited. storePending passes the pending row to the source and, if
 * the source accepts it, copies the cells into the stored copy and marks the row loaded again.
 * restoreStored goes the other way and brings back the stored copy. Whether a cell can be edited
 * depends on the row's mark, so every mark change sends dataChanged for the whole row.
 */
#include "RecordGridModel.h"

namespace kav {

// The mark's text is what MarkRole returns. RowMark::None gives an empty string, and so does any
// value not listed.
QString RowMarkText(RowMark mark) {
    switch (mark) {
    case RowMark::Loaded:
        return QStringLiteral("U");
    case RowMark::Edited:
        return QStringLiteral("E");
    case RowMark::New:
        return QStringLiteral("N");
    case RowMark::None:
        break;
    }
    return QString();
}

RecordGridModel::RecordGridModel(QObject* parent) : QAbstractTableModel(parent) {}

int RecordGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RecordGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RecordGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const RowData& r = m_rows.at(index.row());
    const int c = index.column();
    // MarkRole is answered before the column is looked up, for any column, the marker column
    // included.
    if (role == MarkRole) return RowMarkText(r.mark);
    const GridColumn& col = m_columns.at(c);
    switch (role) {
    case KindRole:
        return int(col.kind);
    case ItemsRole:
        // An items provider set on the model takes priority over the column's fixed list, so each
        // row can offer its own choices.
        return m_itemsProvider ? m_itemsProvider(index.row(), c) : col.items;
    case ListOnlyRole:
        return col.listOnly;
    case ButtonEnabledRole:
        return col.buttonEnabled;
    default:
        break;
    }
    // The marker column has no text, colour or alignment; the delegate paints it by itself.
    if (c == 0) return {};
    const QString& text = r.cells.at(c);
    switch (role) {
    case Qt::DisplayRole:
        return col.kind == ColumnKind::Check ? QVariant() : QVariant(text);
    case Qt::EditRole:
        return text;
    case Qt::CheckStateRole:
        if (col.kind != ColumnKind::Check) return {};
        // Only the texts 1 and 0 give a check state; any other text in a check column shows no
        // checkbox state at all.
        if (text == QLatin1String("1")) return int(Qt::Checked);
        if (text == QLatin1String("0")) return int(Qt::Unchecked);
        return {};
    case Qt::TextAlignmentRole:
        return int(col.alignment);
    case Qt::BackgroundRole:
        // Row colours start at colouredFrom. Example: colouredFrom 3 leaves columns 1 and 2 with
        // the default colours.
        if (r.background.isValid() && c >= r.colouredFrom) return r.background;
        return {};
    case Qt::ForegroundRole:
        if (r.foreground.isValid() && c >= r.colouredFrom) return r.foreground;
        return {};
    default:
        return {};
    }
}

QVariant RecordGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_columns.size())
        return m_columns.at(section).header;
    return {};
}

Qt::ItemFlags RecordGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The marker column can be selected but never edited.
    if (index.column() == 0) return f;
    const bool editable = isCellEditable(index.row(), index.column());
    if (m_columns.at(index.column()).kind == ColumnKind::Check) {
        if (editable) f |= Qt::ItemIsUserCheckable;
    } else if (editable) {
        f |= Qt::ItemIsEditable;
    }
    return f;
}

bool RecordGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() == 0) return false;
    QString text;
    if (role == Qt::CheckStateRole) {
        // Any check state other than Checked is stored as 0, a partly checked state included.
        text = value.toInt() == int(Qt::Checked) ? QStringLiteral("1") : QStringLiteral("0");
    } else if (role == Qt::EditRole) {
        text = value.toString();
    } else {
        return false;
    }
    if (!isCellEditable(index.row(), index.column())) return false;
    // Writing the text a cell already holds succeeds without marking the row, so closing an
    // unchanged editor never makes a row pending.
    if (m_rows.at(index.row()).cells.at(index.column()) == text) return true;
    editCell(index.row(), index.column(), text);
    return true;
}

void RecordGridModel::setColumns(const QList<GridColumn>& columns) {
    beginResetModel();
    m_columns = columns;
    m_rows.clear();
    // Setting new columns drops every row and leaves a single empty row, because the old cell
    // lists no longer match the column count.
    m_rows.append(emptyRow());
    m_pendingRow = -1;
    endResetModel();
}

bool RecordGridModel::isCellEditable(int row, int column) const {
    if (column <= 0 || column >= m_columns.size() || row < 0 || row >= m_rows.size()) return false;
    const GridColumn& col = m_columns.at(column);
    if (col.locked) return false;
    const RowMark m = m_rows.at(row).mark;
    // The placeholder row of an empty list holds no record to edit until Down makes it new.
    if (m == RowMark::None) return false;
    // Columns marked newRowOnly accept edits only while the row is still new.
    if (col.newRowOnly && m != RowMark::New) return false;
    return true;
}

RecordGridModel::RowData RecordGridModel::emptyRow() const {
    RowData r;
    for (int c = 0; c < m_columns.size(); ++c)
        r.cells.append(QString());
    // The stored copy starts out as the same empty texts, so a row made here starts with nothing
    // that differs from what it stores.
    r.stored = r.cells;
    return r;
}

void RecordGridModel::reset(const QList<GridRow>& in, RowMark mark) {
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(qMax<qsizetype>(in.size(), 1));
    for (const GridRow& g : in) {
        RowData r;
        r.cells.reserve(m_columns.size());
        r.cells.append(QString());
        for (int c = 1; c < m_columns.size(); ++c)
            r.cells.append(c - 1 < g.cells.size() ? g.cells.at(c - 1) : QString());
        r.stored = r.cells;
        r.mark = in.isEmpty() ? RowMark::None : mark;
        r.background = g.background;
        r.foreground = g.foreground;
        r.colouredFrom = g.colouredFrom;
        m_rows.append(std::move(r));
    }
    // An empty input still leaves one row, from emptyRow, so the view always has a row to show.
    if (m_rows.isEmpty()) m_rows.append(emptyRow());
    m_pendingRow = -1;
    endResetModel();
}

int RecordGridModel::append() {
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    m_rows.append(emptyRow());
    endInsertRows();
    return row;
}

void RecordGridModel::remove(int row) {
    if (row < 0 || row >= m_rows.size()) return;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    // Removing a row moves the pending index with it. Example: pending row 5 becomes 4 after row 2
    // is removed; removing the pending row itself leaves no pending row.
    if (m_pendingRow == row)
        m_pendingRow = -1;
    else if (m_pendingRow > row)
        --m_pendingRow;
}

bool RecordGridModel::validCell(int row, int column) const {
    return row >= 0 && row < m_rows.size() && column >= 0 && column < m_columns.size();
}

QString RecordGridModel::text(int row, int column) const {
    return validCell(row, column) ? m_rows.at(row).cells.at(column) : QString();
}

QString RecordGridModel::storedText(int row, int column) const {
    return validCell(row, column) ? m_rows.at(row).stored.at(column) : QString();
}

void RecordGridModel::setCell(int row, int column, const QString& text) {
    if (!validCell(row, column)) return;
    QString& cell = m_rows[row].cells[column];
    if (cell == text) return;
    cell = text;
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i);
}

void RecordGridModel::editCell(int row, int column, const QString& text) {
    // Only a real change marks the row, so writing the same text twice is harmless.
    if (!validCell(row, column) || m_rows.at(row).cells.at(column) == text) return;
    setCell(row, column, text);
    markEdited(row, column);
}

void RecordGridModel::markEdited(int row, int column) {
    // A new row keeps its New mark when edited, so it is still inserted rather than updated when
    // it is saved.
    if (m_rows.at(row).mark != RowMark::New) setMark(row, RowMark::Edited);
    m_pendingRow = row;
    emit edited(row, column);
}

RowMark RecordGridModel::mark(int row) const {
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).mark : RowMark::None;
}

void RecordGridModel::setMark(int row, RowMark mark) {
    if (row < 0 || row >= m_rows.size()) return;
    m_rows[row].mark = mark;
    // The mark decides which cells are editable; let the view ask again.
    emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}

bool RecordGridModel::isKeyEmpty(int row) const {
    // A key made of spaces alone counts as empty.
    return text(row, m_keyColumn).trimmed().isEmpty();
}

bool RecordGridModel::isDirty(int row) const {
    const RowMark m = mark(row);
    return m == RowMark::Edited || m == RowMark::New;
}

gridlogic::RowTexts RecordGridModel::rowTexts(int row) const {
    if (row < 0 || row >= m_rows.size()) return {};
    const RowData& r = m_rows.at(row);
    return {r.cells, r.stored, r.mark};
}

bool RecordGridModel::pendingIsDroppedWhenSaved() const {
    // With no pending row (-1), mark gives None, so this is false.
    return mark(m_pendingRow) == RowMark::New && m_dropsEmptyNewRow && isKeyEmpty(m_pendingRow);
}

gridlogic::Verdict RecordGridModel::storePending() {
    const int row = m_pendingRow;
    // A row that is not Edited or New, including no pending row at all, counts as saved without
    // asking the source.
    if (!isDirty(row)) return gridlogic::Verdict::pass();
    if (m_source) {
        const gridlogic::Verdict refused = m_source->store(rowTexts(row));
        // When the source refuses, the row keeps its texts and its mark, and the verdict goes back
        // to the caller.
        if (!refused.passed()) return refused;
    }
    m_rows[row].stored = m_rows.at(row).cells;
    setMark(row, RowMark::Loaded);
    return gridlogic::Verdict::pass();
}

void RecordGridModel::restoreStored(int row) {
    if (row < 0 || row >= m_rows.size()) return;
    // Column 0 is skipped: it holds no text.
    for (int c = 1; c < m_columns.size(); ++c)
        setCell(row, c, m_rows.at(row).stored.at(c));
    // The row is marked loaded even when it was new, so callers that want a new row removed must
    // do that themselves.
    setMark(row, RowMark::Loaded);
}

} // namespace kav
