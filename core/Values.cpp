/*
 * Holds amounts as a 64-bit count of millionths, with the text parsing, rounding, scaling and
 * formatting they need, plus helpers for month texts of the form "yyyy.mm". Every text reading
 * goes through LeadingNumberMicros, which clamps to plus or minus MaxMicros instead of
 * overflowing; rounded uses divRound, and mulDiv applies the same mode rules to its 128-bit
 * remainder. toFixed is the one digit writer: toPlain and FormatAmount only choose or trim its
 * decimals. Month texts are checked by IsMonthText, read by digitsValue and rebuilt by MakeMonth,
 * so the month accessors give 0 or empty text for any malformed month.
 */
#include "Values.h"

#include <QDate>
#include <QDateTime>

#include <cstdlib>

namespace kav {

namespace {

// Ten to the n by repeated multiplication; the callers here pass 0 to 6.
qint64 pow10(int n) {
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// q = a / b rounded by mode (b > 0).
qint64 divRound(qint64 a, qint64 b, Rounding mode) {
    // C++ division truncates toward zero, so q is already the truncated quotient and each mode at
    // most moves it one step away from zero.
    qint64 q = a / b;
    const qint64 r = a % b; // same sign as a
    if (r == 0) return q;
    const bool neg = a < 0;
    switch (mode) {
    case Rounding::Truncate:
        return q;
    case Rounding::Floor:
        // Toward negative infinity: -2.5 units gives -3, 2.5 gives 2.
        return neg ? q - 1 : q;
    case Rounding::Ceiling:
        return neg ? q : q + 1;
    case Rounding::HalfUp: {
        const qint64 twice = 2 * std::llabs(r);
        // Halves go away from zero: with b 1000000, a -2500000 gives q -2 and r -500000, twice
        // equals b, so -3.
        if (twice >= b) return neg ? q - 1 : q + 1;
        return q;
    }
    case Rounding::HalfEven: {
        const qint64 twice = 2 * std::llabs(r);
        // Exact halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2.
        if (twice > b || (twice == b && (q % 2 != 0))) return neg ? q - 1 : q + 1;
        return q;
    }
    }
    return q;
}

} // namespace

qint64 LeadingNumberMicros(const char* p, qsizetype n, bool* outOfRange) {
    if (outOfRange) *outOfRange = false;
    // Blanks anywhere are ignored, as the stored texts are read everywhere: the ASCII blanks and
    // the ideographic space (U+3000, E3 80 80 in UTF-8).
    qsizetype i = 0;
    auto skipBlanks = [&] {
        for (;;) {
            if (i < n && (p[i] == ' ' || p[i] == '\t' || p[i] == '\n' || p[i] == '\r')) {
                ++i;
            } else if (i + 2 < n && static_cast<unsigned char>(p[i]) == 0xE3 &&
                       static_cast<unsigned char>(p[i + 1]) == 0x80 &&
                       static_cast<unsigned char>(p[i + 2]) == 0x80) {
                i += 3;
            } else {
                return;
            }
        }
    };
    // Blanks are skipped before each digit, so "1 234" reads as 1234 and "- 5" as -5.
    auto digitAt = [&]() -> int {
        skipBlanks();
        return (i < n && p[i] >= '0' && p[i] <= '9') ? p[i] - '0' : -1;
    };
    skipBlanks();
    bool neg = false;
    // A sign is taken once and only before the first digit; "+" or "-" alone reads as 0.
    if (i < n && (p[i] == '-' || p[i] == '+')) {
        neg = p[i] == '-';
        ++i;
    }
    // Past the range the digits are still read (they end the number), but no longer added.
    constexpr qint64 maxWhole = Amount::MaxMicros / Amount::Scale;
    qint64 whole = 0;
    bool any = false;
    bool beyond = false;
    for (int d; (d = digitAt()) >= 0; ++i) {
        any = true;
        if (beyond) continue;
        whole = whole * 10 + d;
        if (whole > maxWhole) beyond = true;
    }
    qint64 frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    skipBlanks();
    // A point after the whole digits, blanks allowed between, starts the fraction; ".5" reads as
    // 0.5 because fraction digits also set any.
    if (i < n && p[i] == '.') {
        ++i;
        for (int d; (d = digitAt()) >= 0; ++i) {
            any = true;
            // The first six fraction digits are kept, the seventh rounds the last millionth up at
            // 5 or more, and later ones are ignored: "12.3456789" gives 12345679 millionths.
            if (fracDigits < 6) {
                frac = frac * 10 + d;
                ++fracDigits;
            } else if (fracDigits == 6) {
                roundUp = d >= 5;
                ++fracDigits;
            }
        }
    }
    // No digit at all, as in "abc" or ".", gives 0 with outOfRange false; reading stops at the
    // first other character, so "12元" gives 12.
    if (!any) return 0;
    qint64 micros = Amount::MaxMicros;
    if (!beyond)
        micros = whole * Amount::Scale + frac * pow10(6 - std::min(fracDigits, 6)) + (roundUp ? 1 : 0);
    // The rounding millionth can carry a value at the limit past it, so the sum is clamped and
    // flagged here too.
    if (micros > Amount::MaxMicros) {
        beyond = true;
        micros = Amount::MaxMicros;
    }
    if (outOfRange) *outOfRange = beyond;
    // Negation comes after the clamp, so the range is symmetric around 0.
    return neg ? -micros : micros;
}

Amount Amount::fromText(const QString& text) {
    // Most stored amounts are short ASCII texts: they are read from a buffer on the stack, the
    // others through their UTF-8.
    constexpr qsizetype kShort = 48;
    // The stack path is taken only when every character is below 0x80; ASCII bytes equal their
    // UTF-8, so both paths read the same value.
    if (text.size() <= kShort) {
        char ascii[kShort];
        const QChar* c = text.constData();
        qsizetype i = 0;
        for (; i < text.size() && c[i].unicode() < 0x80; ++i)
            ascii[i] = char(c[i].unicode());
        if (i == text.size()) return fromMicros(LeadingNumberMicros(ascii, i));
    }
    const QByteArray utf8 = text.toUtf8();
    return fromMicros(LeadingNumberMicros(utf8.constData(), utf8.size()));
}

std::optional<Amount> Amount::parse(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    bool beyond = false;
    const qint64 micros = LeadingNumberMicros(utf8.constData(), utf8.size(), &beyond);
    // Only an out-of-range text is refused; a text with no digits still parses as 0.
    if (beyond) return std::nullopt;
    return fromMicros(micros);
}

Amount Amount::fromValue(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return Amount();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Long: {
        // Held at the range's end like a text, never wrapped.
        constexpr qint64 maxWhole = MaxMicros / Scale;
        // The unsigned value is compared first, so a huge unsigned value is clamped rather than
        // read through the signed conversion.
        if (v.typeId() == QMetaType::ULongLong && v.toULongLong() > quint64(maxWhole))
            return fromMicros(MaxMicros);
        const qint64 yuan = v.toLongLong();
        if (yuan > maxWhole) return fromMicros(MaxMicros);
        if (yuan < -maxWhole) return fromMicros(-MaxMicros);
        return fromInt(yuan);
    }
    case QMetaType::Double:
    case QMetaType::Float:
        // A double from the database: read through its shortest decimal text.
        return fromText(QString::number(v.toDouble(), 'g', 15));
    case QMetaType::Bool:
        return fromInt(v.toBool() ? 1 : 0);
    default:
        return fromText(v.toString());
    }
}

Amount Amount::rounded(int decimals, Rounding mode) const {
    // With 2 decimals unit is 10000, and 1234567 millionths round half-up to 1230000 (q 123,
    // remainder 4567 under half).
    decimals = std::clamp(decimals, 0, 6);
    const qint64 unit = pow10(6 - decimals);
    return fromMicros(divRound(m_micros, unit, mode) * unit);
}

Amount Amount::mulDiv(qint64 num, qint64 den, Rounding mode) const {
    // The sign moves to num so den is positive, as the remainder tests need; den must not be 0.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    // Millionths times a small factor stay well inside 64 bits for any salary figure.
    const __int128 p = static_cast<__int128>(m_micros) * num;
    const __int128 q = p / den;
    const __int128 r = p % den;
    qint64 base = static_cast<qint64>(q);
    if (r != 0) {
        // Reuse the 64-bit rounding on the remainder's sign and size.
        const qint64 rr = static_cast<qint64>(r);
        // The product's sign, not base's, picks the direction, since base is 0 whenever the exact
        // result lies strictly between -1 and 1: 1000001 millionths times 30 over 100 with Ceiling
        // gives 300000 remainder 30, hence 300001.
        const bool neg = p < 0;
        switch (mode) {
        case Rounding::Truncate:
            break;
        case Rounding::Floor:
            if (neg) --base;
            break;
        case Rounding::Ceiling:
            if (!neg) ++base;
            break;
        case Rounding::HalfUp:
            if (2 * std::llabs(rr) >= den) base += neg ? -1 : 1;
            break;
        case Rounding::HalfEven:
            if (2 * std::llabs(rr) > den || (2 * std::llabs(rr) == den && base % 2 != 0))
                base += neg ? -1 : 1;
            break;
        }
    }
    return fromMicros(base);
}

QString Amount::toFixed(int decimals, Rounding mode) const {
    decimals = std::clamp(decimals, 0, 6);
    const Amount r = rounded(decimals, mode);
    // Written backwards into a buffer: this runs for every amount of every salary row.
    const quint64 abs = r.m_micros < 0 ? 0 - quint64(r.m_micros) : quint64(r.m_micros);
    char buffer[32];
    char* const end = buffer + sizeof buffer;
    char* p = end;
    if (decimals > 0) {
        // The kept decimals as one integer, written with leading zeros: 2 decimals of 1050000
        // millionths give frac 5, written "05".
        quint64 frac = (abs % quint64(Scale)) / quint64(pow10(6 - decimals));
        for (int i = 0; i < decimals; ++i) {
            *--p = char('0' + frac % 10);
            frac /= 10;
        }
        *--p = '.';
    }
    quint64 whole = abs / quint64(Scale);
    // A do-while, so a zero whole part still writes "0".
    do {
        *--p = char('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    // The minus follows the rounded value, so -0.004 to two decimals prints "0.00" without a sign.
    if (r.m_micros < 0) *--p = '-';
    return QString::fromLatin1(p, end - p);
}

QString Amount::toFixed2() const {
    return toFixed(2, Rounding::HalfUp);
}

QString Amount::toPlain() const {
    // Truncating at six decimals changes nothing, so this is the exact value; trailing zeros and a
    // bare point are then cut: 1500000 millionths gives "1.5", 2000000 gives "2".
    QString s = toFixed(6, Rounding::Truncate);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    return s;
}

QString FormatAmount(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return QString();
    // Texts keep their own reading; other types go to plain text first and are read back as text.
    if (value.typeId() == QMetaType::QString) return FormatAmount(value.toString());
    return FormatAmount(Amount::fromValue(value).toPlain());
}

QString FormatAmount(const QString& text) {
    // Empty text stays empty, but a text with no digits reads as 0 millionths and is formatted as
    // such.
    if (text.isEmpty()) return QString();
    return FormatAmount(Amount::fromText(text));
}

QString FormatAmount(Amount x) {
    // Whole amounts print with no point, amounts exact at one decimal with one, all others rounded
    // half-up to two: 12.5 gives "12.5", 12.345 gives "12.35".
    if (x.isWhole()) return QString::number(x.wholePart());
    const Amount one = x.rounded(1, Rounding::HalfUp);
    if (one == x) return x.toFixed(1);
    return x.toFixed2();
}

namespace {

bool allDigits(const QString& s) {
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

} // namespace

QString TrimBlanks(const QString& text) {
    auto blank = [](QChar c) {
        // Unicode white space plus the ideographic space, no-break space and byte-order mark count
        // as blanks; only the two ends are trimmed.
        return c.isSpace() || c == QChar(0x3000) || c == QChar(0x00A0) || c == QChar(0xFEFF);
    };
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && blank(text.at(from)))
        ++from;
    while (to > from && blank(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

QString NormalizeYearMonth(const QString& text) {
    const int dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0) return QString();
    const QString yearPart = text.left(dot);
    const QString monthPart = text.mid(dot + 1);
    // Only plain digits make a year or a month: letters, signs, blanks and a second point are
    // refused rather than guessed at.
    if (!allDigits(yearPart) || !allDigits(monthPart)) return QString();
    // Nine digits at most keep toInt inside int.
    if (yearPart.size() > 9 || monthPart.size() > 9) return QString();
    const int v = yearPart.toInt();
    int year;
    // Leading zeros count toward the size, so "0024" is a four-digit year and refused as below
    // 1900.
    if (yearPart.size() == 4) {
        if (v < 1900 || v > 2100) return QString();
        year = v;
    } else if (v < 30) {
        year = 2000 + v;
    } else if (v < 100) {
        year = 1900 + v; // 30 belongs to the twentieth century, like 31 to 99
    } else if (v < 1930 || v > 2100) {
        return QString();
    } else {
        year = v;
    }
    const int m = monthPart.toInt();
    // Month 0 passes and is written "00"; a one-digit month gets its leading zero.
    if (m < 0 || m > 12) return QString();
    return QStringLiteral("%1.%2").arg(year, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
}

namespace {

// The number written by the ASCII digits month[from, from + count); the caller has checked them.
int digitsValue(const QString& month, int from, int count) {
    int value = 0;
    for (int i = from; i < from + count; ++i)
        value = value * 10 + (month[i].unicode() - u'0');
    return value;
}

} // namespace

bool IsMonthText(const QString& month) {
    // Only the shape is checked, four digits, a point and two digits, so month 00 or 13 still
    // passes.
    if (month.size() != 7 || month[4] != QLatin1Char('.')) return false;
    for (int i : {0, 1, 2, 3, 5, 6})
        if (month[i] < QLatin1Char('0') || month[i] > QLatin1Char('9')) return false;
    return true;
}

QString MakeMonth(int year, int month) {
    // Each digit is cut from the value, so this path zero-pads too; other values fall back to arg,
    // which writes a sign or extra digits.
    if (year >= 0 && year <= 9999 && month >= 0 && month <= 99) {
        // The usual case, written directly: the engine makes a month for every year it looks at.
        const char16_t text[] = {char16_t(u'0' + year / 1000),
                                 char16_t(u'0' + year / 100 % 10),
                                 char16_t(u'0' + year / 10 % 10),
                                 char16_t(u'0' + year % 10),
                                 u'.',
                                 char16_t(u'0' + month / 10),
                                 char16_t(u'0' + month % 10)};
        return QString(reinterpret_cast<const QChar*>(text), 7);
    }
    return QStringLiteral("%1.%2").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
}

int MonthYear(const QString& month) {
    return IsMonthText(month) ? digitsValue(month, 0, 4) : 0;
}

int MonthNumber(const QString& month) {
    return IsMonthText(month) ? digitsValue(month, 5, 2) : 0;
}

QString AddMonths(const QString& month, int count) {
    if (!IsMonthText(month)) return QString();
    // Month 00 (which the month boxes accept) counts as the December before.
    int total = digitsValue(month, 0, 4) * 12 + (digitsValue(month, 5, 2) - 1) + count;
    // Floor division for negative totals keeps m in 1 to 12; a month 13 likewise rolls into
    // January of the following year.
    const int y = total >= 0 ? total / 12 : (total - 11) / 12;
    const int m = total - y * 12 + 1;
    return MakeMonth(y, m);
}

} // namespace kav

// ---------------------------------------------------------------------------------------------
namespace kav::rounding {

int CeilInt(const Amount& value) {
    // Ceiling toward positive infinity: 2.1 gives 3, -2.9 gives -2; the whole part is then
    // narrowed to int.
    return int(value.rounded(0, Rounding::Ceiling).wholePart());
}

int CeilInt(const QString& value) {
    return CeilInt(Val(value));
}

// The percentage is applied before rounding to whole: 1234.56 at 30 percent is 370.368, which
// gives 371.
int CeilIntPercent(const Amount& value, int percent) {
    // Ceiling at the millionth keeps the rounding up exact for any stored amount.
    return CeilInt(value.mulDiv(percent, 100, Rounding::Ceiling));
}

Amount HalfUpCents(const Amount& value) {
    // Halves go away from zero at the cent: 1.005 gives 1.01.
    return value.rounded(2, Rounding::HalfUp);
}

Amount HalfUpWhole(const Amount& value) {
    // Halves go away from zero: 2.5 gives 3, -2.5 gives -3.
    return value.rounded(0, Rounding::HalfUp);
}

Amount HalfEvenWhole(const Amount& value) {
    // Exact halves go to the even whole: 2.5 gives 2, 3.5 gives 4.
    return value.rounded(0, Rounding::HalfEven);
}

} // namespace kav::rounding
