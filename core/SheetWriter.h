#pragma once
// Export of tables to .xlsx workbooks.
//
// A table is described without widgets, so any window's grid (or a headless statistic) can hand
// its cells over: header rows with merged ranges, one kind per column, and rows of texts. Every
// cell is written as a value, never as a formula: a text beginning with "=" stays that text.
// Amounts and counts become numbers showing the decimals their text showed; every other column
// (names, months, keys, identity numbers, bank accounts) stays text, so an 18-digit identity
// number keeps all its digits.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace kav {

enum class SheetColumnKind {
    Text,   // written as typed
    Amount, // a number, shown with the decimals of its text ("850.00" -> 850 shown "850.00")
    Count,  // a number, shown as typed ("12" -> 12)
};

struct SheetColumn {
    SheetColumnKind kind = SheetColumnKind::Text;
    double width = 0;     // in characters; 0 leaves the sheet's default
    bool omitted = false; // left out of the sheet (a grid's hidden key column)
};

// A rectangle of header cells shown as one; its text is the header text of its first cell.
// Rows and columns count from 0 within the header rows and the table's columns.
struct SheetMerge {
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;
};

struct SheetTable {
    QString sheetName; // empty: "Sheet1"
    QList<SheetColumn> columns;
    QList<QStringList> headerRows; // one text per column; a row may be shorter
    QList<SheetMerge> merges;      // within the header rows
    QList<QStringList> rows;       // one text per column; a row may be shorter
    // A long table can hand its rows over one at a time instead: rowAt(r) for r below rowCount,
    // asked in order while the sheet is written, so no second copy of the rows is held.
    int rowCount = 0;
    std::function<QStringList(int)> rowAt;

    int size() const { return rowAt ? rowCount : int(rows.size()); }
    QStringList row(int r) const { return rowAt ? rowAt(r) : rows[r]; }
};

class SheetWriter {
  public:
    // Writes the tables, one worksheet each (the first is the one the workbook opens on), to a
    // file beside `path` and renames it over `path` once complete and checked. On failure
    // nothing at `path` changes, no partial file stays behind, and errorString() says why: the
    // cause in Chinese first ("磁盘已满"), the library's or the system's own words after it as
    // the detail.
    bool write(const QString& path, const QList<SheetTable>& tables);
    bool write(const QString& path, const SheetTable& table) { return write(path, QList<SheetTable>{table}); }

    QString errorString() const { return m_error; }

    // Called every few hundred rows while a table is written, so that a window can keep itself
    // drawn through a long export.
    void setTick(std::function<void()> tick) { m_tick = std::move(tick); }

    // The number a text of an amount or count column stands for, or false when it is not one
    // (blank, "1,234.00", "12元"): such a text is written as text, never dropped. `decimals`
    // receives the count of digits after the point. Exposed for tests.
    static bool parseNumber(const QString& text, double* value, int* decimals);

  private:
    QString m_error;
    std::function<void()> m_tick;
};

} // namespace kav
