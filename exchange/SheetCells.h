#pragma once
// How the imports read a clerk's cells: texts trimmed of ASCII and full-width blanks, months
// in every form a sheet holds them (a number shown with two decimals, a typed text, a date
// cell), amounts only when the whole cell is a number. A cell that is no month or no amount is
// reported, never guessed at.

#include "SheetReader.h"
#include "Values.h" // TrimBlanks

#include <QString>

#include <initializer_list>
#include <optional>

namespace kav::exchange {

// The cell's value as text, trimmed: a number its shortest decimal text (1990.1 stays
// "1990.1"), a date "YYYY.MM.DD", a truth value "TRUE"/"FALSE", empty for an empty cell.
QString CellValueText(const SheetData& sheet, int row, int column);
// The text the cell shows, trimmed.
QString CellShownText(const SheetData& sheet, int row, int column);

// A number as its shortest decimal text (at most fifteen significant places).
QString NumberText(double value);

struct MonthCell {
    enum class Kind { Empty, Month, YearOnly, Invalid };
    Kind kind = Kind::Empty;
    QString month; // 'YYYY.MM' for Month; the year 'YYYY' for YearOnly
};
// A month cell: a number read to its two decimals (1990.1 is October, 1990.13 and 23802 are no
// month), a text through NormalizeYearMonth (month 00 refused), a date cell its year and month.
// A year alone (a four-digit number or text from 1900 to 2100) is told apart; the caller
// decides whether it will do.
MonthCell ReadMonthCell(const SheetData& sheet, int row, int column);

// An amount cell: empty gives the empty text; a number its shortest text; a text only when the
// whole of it is a plain decimal number ("1234.00" kept as typed). Nothing for anything else
// ("1,234.00", "壹仟", a date, an error).
std::optional<QString> ReadAmountCell(const SheetData& sheet, int row, int column);

// The letters of a column counted from 0: 0 -> "A", 26 -> "AA".
QString ColumnLetters(int column);

// Where a cell stands as a clerk names it: "第4行AJ列" (row and column from 0), after the
// sheet's name when one is given.
QString CellPlace(int row, int column, const QString& sheetName = QString());
// The places among the columns of a row whose cells are formulas the file holds no result for:
// the value the clerk sees in the sheet program is not in the file.
QStringList FormulasWithoutResult(const SheetData& sheet, int row, std::initializer_list<int> columns,
                                  const QString& sheetName = QString());
// The refusal that names such cells (the first twenty of them) and says how to store the
// results.
QString FormulasWithoutResultText(const QStringList& places);

} // namespace kav::exchange
