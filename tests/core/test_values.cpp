/*
 * Tests the money and month helpers. Amount holds a value as a whole number of millionths, so sums
 * and roundings are exact; the tests cover reading text and database values, clamping at
 * MaxMicros, fixed and plain text, and named roundings. The month helpers turn typed input into
 * year-dot-month text, add months across year ends, and build or take apart month strings.
 */
#include "Values.h"

#include <gtest/gtest.h>

using namespace kav;

// fromText reads the number at the start of the text and stops where it can go no further. Blanks
// around and inside it are skipped, so "1 200" is 1200; a unit after it is ignored; "1.2.3" reads
// 1.2. Past the sixth decimal it rounds: 0.1234567 gives 123457 micros. Text with no number reads
// 0.
TEST(Amount, ReadsTheLeadingNumber) {
    struct Case {
        const char* text;
        qint64 micros;
    } cases[] = {
        {"", 0},
        {"12.50", 12500000},
        {" 850.00 ", 850000000},
        {"1 200", 1200000000},
        {"abc", 0},
        {"-12.5", -12500000},
        {"356.5元", 356500000},
        {".5", 500000},
        {"0.1234567", 123457},
        {"7.", 7000000},
        {"+3", 3000000},
        {"1.2.3", 1200000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Amount::fromText(QString::fromUtf8(c.text)).micros(), c.micros) << c.text;
    // An invalid QVariant reads 0; doubles and integers are scaled to micros.
    EXPECT_EQ(Amount::fromValue(QVariant()).micros(), 0);
    EXPECT_EQ(Amount::fromValue(QVariant(12.5)).micros(), 12500000);
    EXPECT_EQ(Amount::fromValue(QVariant(qlonglong(7))).micros(), 7000000);
}

TEST(Amount, SumsWithoutFloatingArtefacts) {
    // 0.1 + 0.2 is exactly 0.3 because both are held as micros; toPlain drops zeros at the end.
    const Amount a = Val(QString("0.1")) + Val(QString("0.2"));
    EXPECT_EQ(a.toPlain(), "0.3");
    EXPECT_EQ((Val(QString("850.00")) + Val(QString("350.00"))).toPlain(), "1200");
    EXPECT_EQ(Val(QString("1200")).toFixed2(), "1200.00");
    // Halves round away from zero here: -0.005 gives -0.01.
    EXPECT_EQ(Val(QString("-0.005")).toFixed2(), "-0.01");
}

// An amount's text, the decimals and rounding asked, and the text expected.
struct RoundingCase {
    const char* in;
    int decimals;
    Rounding mode;
    const char* out;
};

TEST(Amount, FixedPointText) {
    // Decimals outside 0 to 6 are clamped. A result that rounds to zero loses its sign. 9.9999999
    // is already 10 once read, because reading keeps six decimals.
    const RoundingCase cases[] = {
        {"0", 2, Rounding::HalfUp, "0.00"},
        {"0", 0, Rounding::HalfUp, "0"},
        {"7", 0, Rounding::HalfUp, "7"},
        {"1234567.891", 1, Rounding::HalfUp, "1234567.9"},
        {"0.05", 2, Rounding::HalfUp, "0.05"},
        {"-0.004", 2, Rounding::HalfUp, "0.00"}, // rounds to zero: no sign left
        {"-3.5", 0, Rounding::HalfUp, "-4"},
        {"-1045.2", 2, Rounding::HalfUp, "-1045.20"},
        {"2.000001", 6, Rounding::Truncate, "2.000001"},
        {"9.9999999", 6, Rounding::HalfUp, "10.000000"},
        {"12.5", 9, Rounding::HalfUp, "12.500000"}, // at most six decimals
        {"12.5", -1, Rounding::HalfUp, "13"},       // no fewer than none
    };
    for (const RoundingCase& c : cases)
        EXPECT_EQ(Val(QString(c.in)).toFixed(c.decimals, c.mode), c.out) << c.in << " " << c.decimals;
    // toPlain shows every decimal that is not zero, up to six.
    EXPECT_EQ(Val(QString("-0.000001")).toPlain(), "-0.000001");
    EXPECT_EQ(Val(QString("120.50")).toPlain(), "120.5");
}

TEST(Amount, NamedRoundings) {
    // HalfEven sends a half to the even digit: 0.125 gives 0.12 and 0.135 gives 0.14. Ceiling
    // rounds toward plus infinity, Floor toward minus infinity and Truncate toward zero.
    const RoundingCase cases[] = {
        {"0.125", 2, Rounding::HalfUp, "0.13"},   {"0.125", 2, Rounding::HalfEven, "0.12"},
        {"0.135", 2, Rounding::HalfEven, "0.14"}, {"-0.125", 2, Rounding::HalfUp, "-0.13"},
        {"12.01", 0, Rounding::Ceiling, "13"},    {"-12.01", 0, Rounding::Ceiling, "-12"},
        {"12.99", 0, Rounding::Truncate, "12"},   {"-12.99", 0, Rounding::Floor, "-13"},
        {"12", 0, Rounding::Ceiling, "12"},
    };
    for (const RoundingCase& c : cases)
        EXPECT_EQ(Val(QString(c.in)).rounded(c.decimals, c.mode).toPlain(), c.out)
            << c.in << " " << c.decimals;
    // Ten per cent of a wage, kept to the cent.
    EXPECT_EQ(Val(QString("1045")).mulDiv(1, 10).toFixed2(), "104.50");
    // 333.33 divided by 3 is exactly 111.11, and rounding to two decimals keeps it.
    EXPECT_EQ(Val(QString("333.33")).mulDiv(1, 3, Rounding::HalfUp).rounded(2, Rounding::HalfUp).toFixed2(),
              "111.11");
}

// FormatAmount shows at most two decimals, rounding half up, and drops zeros at the end. No value
// gives empty text, while a lone space reads as 0.
TEST(FormatAmount, ShowsNoMoreDecimalsThanNeeded) {
    struct Case {
        QVariant in;
        const char* out;
    } cases[] = {
        {QVariant(), ""},
        {QString(""), ""},
        {QString("0"), "0"},
        {QString("0.00"), "0"},
        {QString("1200.00"), "1200"},
        {QString("356.50"), "356.5"},
        {QString("356.25"), "356.25"},
        {QString("-12.5"), "-12.5"},
        {QString("356.255"), "356.26"},
        {QVariant(1320.5), "1320.5"},
        {QVariant(qlonglong(1200)), "1200"},
        {QString(" "), "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatAmount(c.in), QString::fromUtf8(c.out)) << c.in.toString().toStdString();
}

// Two-digit years below 30 mean 20xx and those of 30 or above mean 19xx; one-digit years count the
// same way, so "5.12" is 2005.12. Empty text comes back for three-digit years, years outside 1900
// to 2100, months above 12, missing or extra parts, and any blank. Month 0 is accepted as "00",
// and both parts may carry leading zeros.
TEST(NormalizeYearMonth, TurnsTypedInputIntoMonths) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"2006.07", "2006.07"}, {"06.7", "2006.07"},
        {"5.12", "2005.12"},    {"99.1", "1999.01"},
        {"98.7", "1998.07"},    {"2006.7", "2006.07"},
        {"0.1", "2000.01"},     {"29.1", "2029.01"},
        {"31.1", "1931.01"},    {"30.1", "1930.01"},
        {"100.05", ""},         {"150.05", ""},
        {"1899.12", ""},        {"2101.01", ""},
        {"2006", ""},           {"2006.", ""},
        {"2006.0", "2006.00"},  {"2006.-1", ""},
        {"2006.13", ""},        {"1850.01", ""},
        {"1900.01", "1900.01"}, {"2100.12", "2100.12"},
        {"a.07", ""},           {".07", ""},
        {"2006.07.1", ""},      {"02006.07", "2006.07"},
        {"12345.01", ""},       {"2006.007", "2006.07"},
        {" 2006.07", ""},       {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalizeYearMonth(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(Months, TextOrderIsTimeOrderOnlyWhenNormalised) {
    EXPECT_LT(QString("2006.09"), QString("2006.10"));
    EXPECT_GT(QString("2006.9"), QString("2006.10")); // why every typed month is normalised
    EXPECT_LT(QString("2049.12"), QString("2050.01"));
}

// AddMonths needs a normalised month and gives empty text otherwise. For 2006.07 minus 19 months,
// seven months reach 2005.12 and twelve more reach 2004.12.
TEST(Months, ArithmeticAcrossYearEnds) {
    struct Case {
        const char* in;
        int n;
        const char* out;
    } cases[] = {
        {"2006.07", 1, "2006.08"},   {"2006.12", 1, "2007.01"},
        {"2007.01", -1, "2006.12"},  {"2006.07", 18, "2008.01"},
        {"2006.07", -19, "2004.12"}, {"2006.00", 1, "2006.01"},
        {"2006.7", 1, ""},           {"", 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddMonths(QString(c.in), c.n), QString(c.out)) << c.in << " " << c.n;
    // MakeMonth pads the year to four characters and the month to two without checking ranges, so
    // longer parts stay whole and a minus sign takes one of the four places.
    struct Made {
        int year, month;
        const char* out;
    } made[] = {{2006, 7, "2006.07"},   {987, 12, "0987.12"}, {2050, 0, "2050.00"},   {9999, 99, "9999.99"},
                {12345, 1, "12345.01"}, {-5, 3, "-005.03"},   {2006, 100, "2006.100"}};
    for (const Made& m : made)
        EXPECT_EQ(MakeMonth(m.year, m.month), QString(m.out)) << m.year << " " << m.month;
    // MonthYear gives 0 for text that is not a month.
    EXPECT_EQ(MonthYear("2006.07"), 2006);
    EXPECT_EQ(MonthNumber("2006.07"), 7);
    EXPECT_EQ(MonthYear("bad"), 0);
}

// parse refuses a number past MaxMicros, 999999999999.999999, even one that gets there only by
// rounding its seventh decimal. fromText takes the same text and clamps it to plus or minus
// MaxMicros. Text with no number parses as 0.
TEST(Amount, ANumberBeyondTheRangeIsRefusedByParseAndNeverWraps) {
    struct Case {
        const char* text;
        bool inRange;
        qint64 micros; // what fromText reads
    } cases[] = {
        {"999999999999.999999", true, Amount::MaxMicros},
        {"-999999999999.999999", true, -Amount::MaxMicros},
        {"999999999999.9999995", false, Amount::MaxMicros}, // rounds up past the end
        {"1000000000000", false, Amount::MaxMicros},
        {"9999999999999", false, Amount::MaxMicros},
        {"-9999999999999", false, -Amount::MaxMicros},
        {"99999999999999999999999.5元", false, Amount::MaxMicros},
        {"850.00", true, 850000000},
        {"abc", true, 0},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const std::optional<Amount> parsed = Amount::parse(text);
        EXPECT_EQ(parsed.has_value(), c.inRange) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->micros(), c.micros) << c.text;
        }
        EXPECT_EQ(Amount::fromText(text).micros(), c.micros) << c.text;
    }
    // Whole numbers from the database are held the same way.
    EXPECT_EQ(Amount::fromValue(QVariant(qlonglong(9999999999999LL))).micros(), Amount::MaxMicros);
    EXPECT_EQ(Amount::fromValue(QVariant(qlonglong(-9999999999999LL))).micros(), -Amount::MaxMicros);
    // Even the largest unsigned 64-bit value clamps instead of wrapping to a negative number.
    EXPECT_EQ(Amount::fromValue(QVariant(qulonglong(18446744073709551615ULL))).micros(), Amount::MaxMicros);
}
