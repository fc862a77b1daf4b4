#pragma once
// The record grid's model: it owns the rows, their marks, the texts they had when loaded or last
// stored, and the pending row; storing a row through its source is the model's step too. The
// delegates learn what a cell is (its kind, its list, its button) from the index alone.

#include "GridSource.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QStringList>

#include <functional>

namespace kav {

using RowMark = gridlogic::RowMark;
// The marker text of a row: "", "U", "E" or "N".
QString RowMarkText(RowMark mark);

enum class ColumnKind {
    Text,   // plain text
    Month,  // 'YYYY.MM' typed as digits and a point
    Year,   // 'YYYY' typed as digits
    List,   // drop-down list
    Check,  // check box: text "1" ticked, "0" not
    Button, // text with a button at the right edge
};

struct GridColumn {
    GridColumn(const QString& header = QString(), ColumnKind kind = ColumnKind::Text)
        : header(header), kind(kind) {}
    QString header;
    ColumnKind kind = ColumnKind::Text;
    // Never editable.
    bool locked = false;
    // Editable only in a row that waits to be inserted (mark "N").
    bool newRowOnly = false;
    // Drop-down items, and whether only these may be chosen.
    QStringList items;
    bool listOnly = true;
    // A button column whose button does nothing yet is drawn disabled.
    bool buttonEnabled = true;
    bool hidden = false;
    Qt::Alignment alignment = Qt::AlignCenter;
    // Texts as wide as the column's values get (an amount, a post), which it is sized to hold
    // besides its caption, its list and the texts of its first rows.
    QStringList samples;
};

// One row as a load hands it over: the texts of columns 1 onward and its colours.
struct GridRow {
    GridRow(const QStringList& cells = {}) : cells(cells) {}
    QStringList cells;
    QColor background; // invalid: the grid's own colour
    QColor foreground;
    int colouredFrom = 1; // the first column that takes the colours
};

class RecordGridModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Roles {
        MarkRole = Qt::UserRole + 1, // the row's mark text, in every column
        KindRole,                    // the column's ColumnKind as an int
        ItemsRole,                   // the drop-down items of the cell
        ListOnlyRole,                // whether only the listed items may be chosen
        ButtonEnabledRole,           // whether the cell button acts
    };

    explicit RecordGridModel(QObject* parent = nullptr);

    // The source a row is stored through; the grid owns it.
    void setSource(gridlogic::GridSource* source) { m_source = source; }
    // The items of a cell's list when they depend on the row (by default the column's items).
    void setItemsProvider(std::function<QStringList(int row, int column)> provider) {
        m_itemsProvider = std::move(provider);
    }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The clerk's edit: marks the row edited (a new row stays new) and makes it the pending row.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // ---- columns (column 0 is the marker column) ----
    void setColumns(const QList<GridColumn>& columns);
    const GridColumn& column(int column) const { return m_columns.at(column); }
    GridColumn& column(int column) { return m_columns[column]; }
    bool isCellEditable(int row, int column) const;
    void setKeyColumn(int column) { m_keyColumn = column; }
    int keyColumn() const { return m_keyColumn; }
    // Whether saving a new row with an empty key drops the row and stores nothing.
    void setDropsEmptyNewRow(bool on) { m_dropsEmptyNewRow = on; }

    // ---- rows ----
    void reset(const QList<GridRow>& rows, RowMark mark);
    int append();
    void remove(int row);
    QString text(int row, int column) const;
    QString storedText(int row, int column) const;
    // The grid's own write: no mark, no pending row.
    void setCell(int row, int column, const QString& text);
    // A write as the clerk's edit.
    void editCell(int row, int column, const QString& text);
    RowMark mark(int row) const;
    void setMark(int row, RowMark mark);
    bool isKeyEmpty(int row) const;
    bool isDirty(int row) const;
    gridlogic::RowTexts rowTexts(int row) const;

    int pendingRow() const { return m_pendingRow; }
    void setPendingRow(int row) { m_pendingRow = row; }

    // Whether the pending row is a new row with an empty key that saving drops (when the grid
    // says so) instead of storing.
    bool pendingIsDroppedWhenSaved() const;
    // Stores the pending row when it is edited or new through the source; the row's texts become
    // its stored texts under the mark "U". The source's refusal when it wrote nothing, and throws
    // DbError; either way the row is kept as it was.
    gridlogic::Verdict storePending();
    // An edited row shows its stored texts again, marked "U".
    void restoreStored(int row);

  signals:
    // A cell was changed as the clerk's edit.
    void edited(int row, int column);

  private:
    struct RowData {
        QStringList cells; // indexed by column, entry 0 unused
        QStringList stored;
        RowMark mark = RowMark::None;
        QColor background;
        QColor foreground;
        int colouredFrom = 1;
    };
    RowData emptyRow() const;
    bool validCell(int row, int column) const;
    void markEdited(int row, int column);

    QList<GridColumn> m_columns;
    QList<RowData> m_rows;
    gridlogic::GridSource* m_source = nullptr;
    std::function<QStringList(int, int)> m_itemsProvider;
    int m_keyColumn = 1;
    bool m_dropsEmptyNewRow = true;
    int m_pendingRow = -1;
};

} // namespace kav
