#pragma once
// Reading of .xls workbooks (Excel 97-2003, BIFF8).
//
// open() reads the whole workbook into memory and closes the file before it returns, on every
// path. A cell is given as its value (a number, a text, a truth value, a date for a number shown
// through a date format) or as the text a clerk sees in it (the number through its cell's number
// format). A formula cell gives the result stored with it; a file written without results (some
// programs leave the computing to the sheet program) gives an empty text there, and
// formulaWithoutResult() tells such a cell apart. A merged range holds its value in its
// first cell, as the sheet program gives it; mergedFirstCell() leads any of its cells there.
// Rows and columns count from 0.

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace kav {

struct SheetRange {
    int firstRow = 0;
    int lastRow = 0;
    int firstColumn = 0;
    int lastColumn = 0;
};

enum class SheetCellKind : quint8 { Empty, Number, Date, Text, Boolean, Error };

struct SheetReaderBook; // formats and cell styles shared by the sheets

class SheetData {
  public:
    QString name() const { return m_name; }
    // One past the last row and column holding a value.
    int rowCount() const { return int(m_rows.size()); }
    int columnCount() const { return m_columns; }

    SheetCellKind kind(int row, int column) const;
    bool isEmpty(int row, int column) const { return kind(row, column) == SheetCellKind::Empty; }
    // Invalid for an empty cell; double, QString, bool, QDate (a date format without a time),
    // QDateTime (a date format with a time) or, for an error, its text ("#DIV/0!").
    QVariant value(int row, int column) const;
    // The text the cell shows: a number through its number format ("0.00": 1990.1 -> "1990.10";
    // General: at most eleven significant places), a date as its format draws it, TRUE/FALSE.
    QString text(int row, int column) const;
    // A formula cell whose file holds no result for it, or only an empty one: its value is
    // unknown, not empty.
    bool formulaWithoutResult(int row, int column) const;
    // The format code behind a cell ("General", "0.00", "yyyy-mm-dd", ...).
    QString numberFormat(int row, int column) const;

    const QList<SheetRange>& mergedRanges() const { return m_merges; }
    // The first cell of the merged range holding (row, column), or the cell itself.
    std::pair<int, int> mergedFirstCell(int row, int column) const;

  private:
    friend class SheetReader;
    struct Cell {
        SheetCellKind kind = SheetCellKind::Empty;
        quint16 xf = 0;
        bool noResult = false; // a formula without a stored result
        double number = 0;
        QString text;
    };
    const Cell* cell(int row, int column) const;
    Cell& place(int row, int column);

    QString m_name;
    std::vector<std::vector<Cell>> m_rows;
    int m_columns = 0;
    QList<SheetRange> m_merges;
    std::shared_ptr<const SheetReaderBook> m_book;
};

class SheetReader {
  public:
    enum class Error { None, NotFound, TooLarge, NotXls, OldFormat, Protected, Damaged };

    // Files above this size are refused unread.
    static constexpr qint64 DefaultMaxBytes = 32 * 1024 * 1024;

    explicit SheetReader(qint64 maxBytes = DefaultMaxBytes) : m_maxBytes(maxBytes) {}

    // Reads the workbook; false with error() and errorString() when it cannot be read, leaving
    // no sheets.
    bool open(const QString& path);

    Error error() const { return m_error; }
    QString errorString() const { return m_errorString; }

    int sheetCount() const { return int(m_sheets.size()); }
    const SheetData& sheet(int index) const { return m_sheets.at(index); }
    // The index of the sheet of that name (case-insensitive, as the sheet program matches), or -1.
    int sheetIndex(const QString& name) const;
    // The sheet the workbook opens on.
    int activeSheetIndex() const { return m_active; }
    const SheetData& activeSheet() const { return m_sheets.at(m_active); }
    bool usesDate1904() const;

    // The text a number shows through an Excel number format code; exposed for tests.
    static QString formatNumber(double value, const QString& formatCode, bool date1904 = false);

  private:
    bool fail(Error e, const QString& text);
    bool parse(const QByteArray& stream);

    qint64 m_maxBytes;
    Error m_error = Error::None;
    QString m_errorString;
    std::vector<SheetData> m_sheets;
    int m_active = 0;
    std::shared_ptr<SheetReaderBook> m_book;
};

} // namespace kav
