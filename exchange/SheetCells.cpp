/*
 * Turns the cells of a read sheet into the texts the imports store and check: plain values,
 * months, amounts and the places of cells to name in refusals. Month and amount cells are read by
 * the kind the sheet gives each cell, so a number, a date and a typed text each take their own
 * path and anything that fits none is marked invalid rather than guessed. The formula helpers
 * collect the cells whose results the file lacks, and the text helper turns that list into one
 * refusal.
 */
#include "SheetCells.h"

#include "Values.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace kav::exchange {

namespace {

// Bounds, both inclusive, for the year of a month cell and for a year standing alone.
bool yearInRange(int year) {
    return year >= 1900 && year <= 2100;
}

// Date and date-time cells both give their calendar date; an invalid date gives the empty text,
// which the caller treats as an invalid month.
QString dateMonth(const QVariant& v) {
    const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
    if (!d.isValid()) return {};
    return MakeMonth(d.year(), d.month());
}

} // namespace

QString NumberText(double value) {
    // Negative zero also compares equal to 0 here, so it gives "0" too, never "-0".
    if (value == 0) return QStringLiteral("0");
    // Fifteen significant places drop binary noise: a cell holding 1990.1 gives "1990.1", not a
    // long tail of digits.
    return QString::number(value, 'g', 15);
}

QString CellValueText(const SheetData& sheet, int row, int column) {
    const QVariant v = sheet.value(row, column);
    if (!v.isValid()) return {};
    switch (v.typeId()) {
    case QMetaType::Double:
        return NumberText(v.toDouble());
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy.MM.dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().date().toString(QStringLiteral("yyyy.MM.dd"));
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    default:
        return TrimBlanks(v.toString());
    }
}

QString CellShownText(const SheetData& sheet, int row, int column) {
    return TrimBlanks(sheet.text(row, column));
}

MonthCell ReadMonthCell(const SheetData& sheet, int row, int column) {
    using K = MonthCell::Kind;
    const QVariant v = sheet.value(row, column);
    switch (sheet.kind(row, column)) {
    case SheetCellKind::Empty:
        return {};
    case SheetCellKind::Date: {
        const QString m = dateMonth(v);
        return m.isEmpty() ? MonthCell{K::Invalid, {}} : MonthCell{K::Month, m};
    }
    case SheetCellKind::Number: {
        const double x = v.toDouble();
        // Example: 1990.1 gives 199010 hundredths, year 1990, month 10; 1990 gives month 0, a year
        // alone; 1990.13 gives month 13 and is invalid; 23802 gives year 23802, out of range.
        const double hundredths = std::round(x * 100.0);
        // More than two decimals is no month a clerk typed.
        if (x < 0 || std::fabs(x * 100.0 - hundredths) > 1e-6 || hundredths > 1e9) return {K::Invalid, {}};
        const qint64 h = qint64(hundredths);
        const int year = int(h / 100);
        const int month = int(h % 100);
        if (!yearInRange(year)) return {K::Invalid, {}};
        if (month == 0) return {K::YearOnly, QString::number(year)};
        if (month > 12) return {K::Invalid, {}};
        return {K::Month, MakeMonth(year, month)};
    }
    case SheetCellKind::Text: {
        const QString t = TrimBlanks(v.toString());
        if (t.isEmpty()) return {};
        static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
        // Four digits are checked before NormalizeYearMonth, so "1995" is a year alone and never
        // reaches the month parser.
        if (fourDigits.match(t).hasMatch())
            return yearInRange(t.toInt()) ? MonthCell{K::YearOnly, t} : MonthCell{K::Invalid, {}};
        const QString m = NormalizeYearMonth(t);
        if (m.isEmpty() || MonthNumber(m) == 0) return {K::Invalid, {}};
        return {K::Month, m};
    }
    default:
        return {K::Invalid, {}};
    }
}

std::optional<QString> ReadAmountCell(const SheetData& sheet, int row, int column) {
    switch (sheet.kind(row, column)) {
    case SheetCellKind::Empty:
        // An empty cell is a present but blank amount, unlike nullopt, which is a refusal.
        return QString();
    case SheetCellKind::Number:
        return NumberText(sheet.value(row, column).toDouble());
    case SheetCellKind::Text: {
        const QString t = TrimBlanks(sheet.value(row, column).toString());
        // Accepts "12", "12.", ".5" and "-3.00"; refuses exponents, thousands separators and inner
        // blanks.
        static const QRegularExpression plain(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
        if (t.isEmpty() || plain.match(t).hasMatch()) return t;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

QString ColumnLetters(int column) {
    QString out;
    // Bijective base 26: column 27 gives c = 28, first 'B', then c = 1 gives 'A', so "AB".
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        out.prepend(QChar(u'A' + (c - 1) % 26));
    return out;
}

QString CellPlace(int row, int column, const QString& sheetName) {
    // Row and column are counted from 0, so row 3 shows as 第4行.
    return sheetName + QStringLiteral("第%1行%2列").arg(row + 1).arg(ColumnLetters(column));
}

QStringList FormulasWithoutResult(const SheetData& sheet, int row, std::initializer_list<int> columns,
                                  const QString& sheetName) {
    QStringList places;
    for (int column : columns)
        if (column >= 0 && sheet.formulaWithoutResult(row, column))
            places << CellPlace(row, column, sheetName);
    return places;
}

QString FormulasWithoutResultText(const QStringList& places) {
    constexpr int kNamed = 20;
    QString list = places.mid(0, kNamed).join(QStringLiteral("、"));
    // The count added after the first twenty is the total of all places, not the number left out.
    if (places.size() > kNamed) list += QStringLiteral("等%1个单元格").arg(places.size());
    return QStringLiteral("以下单元格是公式，文件中没有保存它们的计算结果，无法知道它们的值：\n") + list +
           QStringLiteral("\n请用电子表格程序打开该文件，保存后再导入。没有导入任何数据。");
}

} // namespace kav::exchange
