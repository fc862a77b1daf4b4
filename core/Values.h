#pragma once
// Amounts and months as the stored texts hold them.
//
// An amount is read as the leading decimal number of its text (blanks ignored, empty and NULL
// count 0) and computed exactly in millionths of a yuan, so no stored text ever carries a
// binary-floating artefact. Every rounding is named where it happens.

#include <QString>
#include <QVariant>

#include <optional>

namespace kav {

enum class Rounding {
    HalfUp,   // half away from zero: 0.125 -> 0.13, -0.125 -> -0.13
    HalfEven, // banker's rounding: 0.125 -> 0.12, 0.135 -> 0.14
    Ceiling,  // towards +infinity
    Floor,    // towards -infinity
    Truncate, // towards zero
};

class Amount {
  public:
    static constexpr qint64 Scale = 1000000; // millionths of a yuan
    // The largest magnitude an amount holds: just under a million million yuan. Far beyond any
    // pay, and sums of many such amounts still fit the 64-bit count of millionths.
    static constexpr qint64 MaxMicros = 1000000000000LL * Scale - 1;

    Amount() = default;
    static Amount fromMicros(qint64 micros) {
        Amount a;
        a.m_micros = micros;
        return a;
    }
    static Amount fromInt(qint64 yuan) { return fromMicros(yuan * Scale); }
    static Amount fromCents(qint64 cents) { return fromMicros(cents * (Scale / 100)); }
    // The leading decimal number of the text, blanks anywhere ignored; 0 when there is none.
    // Digits beyond the sixth decimal are rounded half up. A number beyond the range is held
    // at the largest amount of its sign, never wrapped.
    static Amount fromText(const QString& text);
    // As fromText, for typed input: no value when the number lies beyond the range, so that
    // it can be refused.
    static std::optional<Amount> parse(const QString& text);
    // NULL and non-text values read like their text; NULL counts 0.
    static Amount fromValue(const QVariant& v);

    qint64 micros() const { return m_micros; }
    bool isZero() const { return m_micros == 0; }
    bool isWhole() const { return m_micros % Scale == 0; }
    qint64 wholePart() const { return m_micros / Scale; }
    double toDouble() const { return double(m_micros) / double(Scale); }

    // The value rounded to the given number of decimals (0 to 6).
    Amount rounded(int decimals, Rounding mode) const;
    // The value multiplied by num/den, kept to the millionth by the given rounding.
    Amount mulDiv(qint64 num, qint64 den, Rounding mode = Rounding::HalfUp) const;

    // The shortest decimal text: 1200, 356.5, -12.5, 0.
    QString toPlain() const;
    // Exactly two decimals after half-up rounding: 850.00.
    QString toFixed2() const;
    // Exactly n decimals after the given rounding.
    QString toFixed(int decimals, Rounding mode = Rounding::HalfUp) const;

    Amount operator+(Amount o) const { return fromMicros(m_micros + o.m_micros); }
    Amount operator-(Amount o) const { return fromMicros(m_micros - o.m_micros); }
    Amount operator-() const { return fromMicros(-m_micros); }
    Amount operator*(qint64 k) const { return fromMicros(m_micros * k); }
    Amount& operator+=(Amount o) {
        m_micros += o.m_micros;
        return *this;
    }
    Amount& operator-=(Amount o) {
        m_micros -= o.m_micros;
        return *this;
    }
    auto operator<=>(const Amount&) const = default;

  private:
    qint64 m_micros = 0;
};

// The leading decimal number of UTF-8 text in millionths (the one parser behind Amount::fromText
// and the SQL function val()).
// outOfRange, when given, tells whether the number lay beyond the range (the result is then
// held at MaxMicros of its sign).
qint64 LeadingNumberMicros(const char* text, qsizetype length, bool* outOfRange = nullptr);

// The numeric value of a text as the queries read it ("val").
inline Amount Val(const QString& text) {
    return Amount::fromText(text);
}
inline Amount Val(const QVariant& v) {
    return Amount::fromValue(v);
}

// The amount as shown: NULL or empty give empty; a whole number without decimals; else one
// decimal when that is exact; else two decimals rounded half up.
QString FormatAmount(const QVariant& value);
QString FormatAmount(const QString& text);
// The same for an amount computed (as its exact text would be formatted).
QString FormatAmount(Amount amount);

// Blanks at both ends cut: ASCII, the full-width blank (U+3000), the no-break space and the
// byte-order mark, as a clerk's sheets and old files hold them around names and months.
QString TrimBlanks(const QString& text);

// Turns a typed month into 'YYYY.MM', or the empty text when it is not a month.
QString NormalizeYearMonth(const QString& text);

// The month the 2006 salary reform took effect: the reform rows are dated in it, and events and
// records are placed before or after the reform by it.
inline const QString kReformMonth = QStringLiteral("2006.07");

// Month arithmetic on 'YYYY.MM' texts. A month text that does not have that form gives the
// empty text.
bool IsMonthText(const QString& month);
QString MakeMonth(int year, int month);
QString AddMonths(const QString& month, int count);
int MonthYear(const QString& month);   // 0 when not a month text
int MonthNumber(const QString& month); // 0 when not a month text

} // namespace kav

// ---------------------------------------------------------------------------------------------
// Roundings the pay rules name. They stand beside Amount so that each rule says which one it
// takes; every one works on the exact value, never on a binary double.
namespace kav::rounding {

// Rounded up to a whole number: 223.5 -> 224, 224 -> 224, -1.5 -> -1. A text is read by its
// leading number (empty counts 0).
int CeilInt(const Amount& value);
int CeilInt(const QString& value);
// The percentage of the value, rounded up to a whole number at once (no rounding between):
// CeilIntPercent(2235, 10) = 224.
int CeilIntPercent(const Amount& value, int percent);
// Two decimals, halves away from zero: the allowance total of a staff row.
Amount HalfUpCents(const Amount& value);
// A whole number, halves away from zero.
Amount HalfUpWhole(const Amount& value);
// A whole number, halves to even: the running sum of schooling years.
Amount HalfEvenWhole(const Amount& value);

} // namespace kav::rounding
