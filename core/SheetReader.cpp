// libgsf before Qt: GLib's headers use identifiers that Qt defines as macros.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

#include "SheetReader.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cmath>
#include <cstring>
#include <mutex>

namespace kav {

struct SheetReaderBook {
    bool date1904 = false;
    QHash<int, QString> formats;   // the workbook's own FORMAT records
    std::vector<quint16> xfFormat; // format index of each cell style
    std::vector<bool> xfIsDate;

    QString formatOf(quint16 xf) const;
};

namespace {

// ---------------------------------------------------------------------------------------------
// Number formats

// The formats Excel knows by number without a FORMAT record, as a Chinese installation shows them.
QString builtinFormat(int index) {
    static const QHash<int, QString> formats = [] {
        static const std::pair<int, const char*> table[] = {
            {0, "General"},
            {1, "0"},
            {2, "0.00"},
            {3, "#,##0"},
            {4, "#,##0.00"},
            {5, "\"¥\"#,##0;\"¥\"-#,##0"},
            {6, "\"¥\"#,##0;[Red]\"¥\"-#,##0"},
            {7, "\"¥\"#,##0.00;\"¥\"-#,##0.00"},
            {8, "\"¥\"#,##0.00;[Red]\"¥\"-#,##0.00"},
            {9, "0%"},
            {10, "0.00%"},
            {11, "0.00E+00"},
            {12, "# ?/?"},
            // Split so that no "??/" stands together for the compiler to warn about.
            {13, "# ?"
                 "?/?"
                 "?"},
            {14, "yyyy/m/d"},
            {15, "d-mmm-yy"},
            {16, "d-mmm"},
            {17, "mmm-yy"},
            {18, "h:mm AM/PM"},
            {19, "h:mm:ss AM/PM"},
            {20, "h:mm"},
            {21, "h:mm:ss"},
            {22, "yyyy/m/d h:mm"},
            {27, "yyyy\"年\"m\"月\""},
            {28, "m\"月\"d\"日\""},
            {29, "m\"月\"d\"日\""},
            {30, "m-d-yy"},
            {31, "yyyy\"年\"m\"月\"d\"日\""},
            {32, "h\"时\"mm\"分\""},
            {33, "h\"时\"mm\"分\"ss\"秒\""},
            {34, "上午/下午h\"时\"mm\"分\""},
            {35, "上午/下午h\"时\"mm\"分\"ss\"秒\""},
            {36, "yyyy\"年\"m\"月\""},
            {37, "#,##0 ;(#,##0)"},
            {38, "#,##0 ;[Red](#,##0)"},
            {39, "#,##0.00;(#,##0.00)"},
            {40, "#,##0.00;[Red](#,##0.00)"},
            {45, "mm:ss"},
            {46, "[h]:mm:ss"},
            {47, "mm:ss.0"},
            {48, "##0.0E+0"},
            {49, "@"},
            {50, "yyyy\"年\"m\"月\""},
            {51, "m\"月\"d\"日\""},
            {52, "yyyy\"年\"m\"月\""},
            {53, "m\"月\"d\"日\""},
            {54, "m\"月\"d\"日\""},
            {55, "上午/下午h\"时\"mm\"分\""},
            {56, "上午/下午h\"时\"mm\"分\"ss\"秒\""},
            {57, "yyyy\"年\"m\"月\""},
            {58, "m\"月\"d\"日\""},
        };
        QHash<int, QString> h;
        for (const auto& [number, code] : table)
            h.insert(number, QString::fromUtf8(code));
        return h;
    }();
    return formats.value(index, QStringLiteral("General"));
}

QStringList splitSections(const QString& code) {
    QStringList out;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (quoted) {
            current += c;
            if (c == u'"') quoted = false;
        } else if (c == u'"') {
            quoted = true;
            current += c;
        } else if ((c == u'\\' || c == u'_' || c == u'*') && i + 1 < code.size()) {
            current += c;
            current += code[++i];
        } else if (c == u';') {
            out << current;
            current.clear();
        } else {
            current += c;
        }
    }
    out << current;
    return out;
}

enum class Tok {
    Literal,
    Digit,
    Point,
    Comma,
    Percent,
    Exponent,
    General,
    Text,
    Year,
    Month,
    Day,
    Hour,
    Minute,
    Second,
    AmPm,
    Elapsed,
    Fraction,
    Weekday
};

struct Token {
    Tok type;
    QString text; // literal text, the placeholder character, or the date token as written
    int count = 1;
};

bool isGeneral(const QString& s) {
    return s.trimmed().compare(QLatin1String("General"), Qt::CaseInsensitive) == 0;
}

// Breaks one section of a format code into tokens; `dateLike` is set when it draws a date or
// a time.
QList<Token> tokenize(const QString& s, bool* dateLike) {
    QList<Token> t;
    bool date = false;
    auto literal = [&](const QString& text) {
        if (!t.isEmpty() && t.last().type == Tok::Literal)
            t.last().text += text;
        else
            t.append({Tok::Literal, text});
    };
    for (qsizetype i = 0; i < s.size();) {
        const QChar c = s[i];
        const QChar lower = c.toLower();
        auto run = [&](QChar ch) {
            qsizetype j = i;
            while (j < s.size() && s[j].toLower() == ch)
                ++j;
            return int(j - i);
        };
        if (c == u'"') {
            const qsizetype end = s.indexOf(u'"', i + 1);
            literal(s.mid(i + 1, end < 0 ? -1 : end - i - 1));
            i = end < 0 ? s.size() : end + 1;
        } else if (c == u'\\' && i + 1 < s.size()) {
            literal(s.mid(i + 1, 1));
            i += 2;
        } else if (c == u'_' && i + 1 < s.size()) {
            literal(QStringLiteral(" "));
            i += 2;
        } else if (c == u'*' && i + 1 < s.size()) {
            i += 2;
        } else if (c == u'[') {
            const qsizetype end = s.indexOf(u']', i);
            const QString inner = s.mid(i + 1, end < 0 ? -1 : end - i - 1);
            const QString low = inner.toLower();
            if (inner.startsWith(u'$')) {
                const qsizetype dash = inner.indexOf(u'-');
                literal(inner.mid(1, dash < 0 ? -1 : dash - 1));
            } else if (!low.isEmpty() && (low.count(u'h') == low.size() || low.count(u'm') == low.size() ||
                                          low.count(u's') == low.size())) {
                t.append({Tok::Elapsed, low, int(low.size())});
                date = true;
            }
            i = end < 0 ? s.size() : end + 1;
        } else if (s.mid(i, 7).compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) {
            t.append({Tok::General, QString()});
            i += 7;
        } else if (s.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            t.append({Tok::AmPm, QStringLiteral("AM/PM")});
            date = true;
            i += 5;
        } else if (s.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0) {
            t.append({Tok::AmPm, QStringLiteral("A/P")});
            date = true;
            i += 3;
        } else if (s.mid(i, 5) == QStringLiteral("上午/下午")) {
            t.append({Tok::AmPm, QStringLiteral("上午/下午")});
            date = true;
            i += 5;
        } else if (c == u'0' || c == u'#' || c == u'?') {
            t.append({Tok::Digit, QString(c)});
            ++i;
        } else if (c == u'.') {
            t.append({Tok::Point, QStringLiteral(".")});
            ++i;
        } else if (c == u',') {
            t.append({Tok::Comma, QStringLiteral(",")});
            ++i;
        } else if (c == u'%') {
            t.append({Tok::Percent, QStringLiteral("%")});
            ++i;
        } else if (c == u'/') {
            t.append({Tok::Fraction, QStringLiteral("/")});
            ++i;
        } else if (lower == u'e' && i + 1 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-')) {
            t.append({Tok::Exponent, s.mid(i, 2)});
            i += 2;
        } else if (c == u'@') {
            t.append({Tok::Text, QStringLiteral("@")});
            ++i;
        } else if (lower == u'y' || lower == u'e') {
            const int n = run(lower);
            t.append({Tok::Year, QString(), lower == u'e' ? 4 : n});
            date = true;
            i += n;
        } else if (lower == u'm' || lower == u'd' || lower == u'h' || lower == u's') {
            const int n = run(lower);
            const Tok type = lower == u'm'   ? Tok::Month
                             : lower == u'd' ? Tok::Day
                             : lower == u'h' ? Tok::Hour
                                             : Tok::Second;
            t.append({type, QString(), n});
            date = true;
            i += n;
        } else if (lower == u'a' && run(u'a') >= 3) {
            const int n = run(u'a');
            t.append({Tok::Weekday, QString(), n});
            date = true;
            i += n;
        } else {
            literal(QString(c));
            ++i;
        }
    }
    if (date) {
        // "m" is minutes right after hours or right before seconds.
        for (qsizetype k = 0; k < t.size(); ++k) {
            if (t[k].type != Tok::Month || t[k].count > 2) continue;
            Tok before = Tok::Literal, after = Tok::Literal;
            for (qsizetype b = k - 1; b >= 0; --b)
                if (t[b].type != Tok::Literal) {
                    before = t[b].type;
                    break;
                }
            for (qsizetype a = k + 1; a < t.size(); ++a)
                if (t[a].type != Tok::Literal && t[a].type != Tok::Point && t[a].type != Tok::Digit) {
                    after = t[a].type;
                    break;
                }
            if (before == Tok::Hour || before == Tok::Elapsed || after == Tok::Second)
                t[k].type = Tok::Minute;
        }
    }
    if (dateLike) *dateLike = date;
    return t;
}

bool isDateFormat(const QString& code) {
    if (isGeneral(code)) return false;
    bool date = false;
    tokenize(splitSections(code).value(0), &date);
    return date;
}

// The decimal digits of |v| rounded half up at `decimals` places after the point, from its
// shortest fifteen-digit form (as the sheet program rounds what it shows): integer and fraction.
std::pair<QString, QString> roundDecimal(double v, int decimals) {
    v = std::fabs(v);
    if (v == 0) return {QStringLiteral("0"), QString(decimals, u'0')};
    const QString e = QString::number(v, 'e', 14); // d.dddddddddddddde+XX
    QString digits = e.left(1) + e.mid(2, 14);
    int exponent = e.mid(e.indexOf(u'e') + 1).toInt(); // v = 0.<digits> * 10^(exponent + 1)
    int keep = exponent + 1 + decimals;
    if (keep < 0) return {QStringLiteral("0"), QString(decimals, u'0')};
    if (keep < digits.size()) {
        const bool up = digits[keep] >= u'5';
        digits.truncate(keep);
        if (up) {
            int k = keep - 1;
            while (k >= 0 && digits[k] == u'9')
                digits[k--] = u'0';
            if (k >= 0) {
                digits[k] = QChar(digits[k].unicode() + 1);
            } else {
                digits.prepend(u'1');
                ++exponent;
            }
        }
    }
    // digits now stands for 0.<digits> * 10^(exponent + 1).
    const int intLength = exponent + 1;
    QString whole, fraction;
    if (intLength <= 0) {
        whole = QStringLiteral("0");
        fraction = QString(-intLength, u'0') + digits;
    } else {
        whole = digits.left(intLength).leftJustified(intLength, u'0');
        fraction = digits.mid(intLength);
    }
    fraction = fraction.leftJustified(decimals, u'0').left(decimals);
    while (whole.size() > 1 && whole[0] == u'0')
        whole.remove(0, 1);
    if (whole.isEmpty()) whole = QStringLiteral("0");
    return {whole, fraction};
}

QString generalText(double v) {
    if (v == 0) return QStringLiteral("0");
    const double a = std::fabs(v);
    QString out;
    if (a >= 1e11 || a < 1e-9) {
        QString m = QString::number(a, 'E', 5); // 1.23457E+17
        const qsizetype ePos = m.indexOf(u'E');
        QString mant = m.left(ePos), exp = m.mid(ePos + 1);
        while (mant.contains(u'.') && (mant.endsWith(u'0') || mant.endsWith(u'.')))
            mant.chop(1);
        const QChar sign = exp[0];
        exp = exp.mid(1);
        while (exp.size() > 2 && exp[0] == u'0')
            exp.remove(0, 1);
        out = mant + u'E' + sign + exp.rightJustified(2, u'0');
    } else {
        const int intDigits = qMax(1, int(std::floor(std::log10(a))) + 1);
        auto [whole, fraction] = roundDecimal(a, qMax(0, 10 - intDigits));
        while (fraction.endsWith(u'0'))
            fraction.chop(1);
        out = fraction.isEmpty() ? whole : whole + u'.' + fraction;
    }
    return v < 0 ? u'-' + out : out;
}

struct DateParts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, weekday = 0;
    double elapsedDays = 0;
    bool valid = false;
};

DateParts dateParts(double serial, bool date1904) {
    DateParts p;
    if (!(serial >= 0) || serial > 2958465.99999) return p;
    qint64 days = qint64(std::floor(serial));
    qint64 seconds = std::llround((serial - double(days)) * 86400.0);
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    p.elapsedDays = serial;
    p.hour = int(seconds / 3600);
    p.minute = int(seconds / 60 % 60);
    p.second = int(seconds % 60);
    QDate d;
    if (date1904) {
        d = QDate(1904, 1, 1).addDays(days);
    } else if (days == 60) {
        // The day the sheet program counts though 1900 was no leap year.
        p.year = 1900, p.month = 2, p.day = 29, p.weekday = 3, p.valid = true;
        return p;
    } else if (days == 0) {
        p.year = 1900, p.month = 1, p.day = 0, p.weekday = 6, p.valid = true;
        return p;
    } else {
        d = days < 60 ? QDate(1899, 12, 31).addDays(days) : QDate(1899, 12, 30).addDays(days);
    }
    p.year = d.year(), p.month = d.month(), p.day = d.day(), p.weekday = d.dayOfWeek();
    p.valid = d.isValid();
    return p;
}

QString formatDate(double serial, const QList<Token>& tokens, bool date1904) {
    const DateParts p = dateParts(serial, date1904);
    if (!p.valid) return generalText(serial);
    static const char* const monthsShort[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const char* const monthsLong[] = {"January",   "February", "March",    "April",
                                             "May",       "June",     "July",     "August",
                                             "September", "October",  "November", "December"};
    static const char* const daysShort[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const daysLong[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                           "Friday", "Saturday", "Sunday"};
    static const QString cnDays = QStringLiteral("一二三四五六日");
    bool twelve = false;
    for (const Token& t : tokens)
        if (t.type == Tok::AmPm) twelve = true;
    auto num = [](qint64 v, int width) { return QString::number(v).rightJustified(width, u'0'); };
    QString out;
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        switch (t.type) {
        case Tok::Year:
            out += t.count <= 2 ? num(p.year % 100, 2) : num(p.year, 4);
            break;
        case Tok::Month:
            if (t.count <= 2)
                out += num(p.month, t.count);
            else if (t.count == 3)
                out += QLatin1String(monthsShort[p.month - 1]);
            else if (t.count == 4)
                out += QLatin1String(monthsLong[p.month - 1]);
            else
                out += QLatin1Char(monthsShort[p.month - 1][0]);
            break;
        case Tok::Day:
            if (t.count <= 2)
                out += num(p.day, t.count);
            else if (t.count == 3)
                out += QLatin1String(daysShort[p.weekday - 1]);
            else
                out += QLatin1String(daysLong[p.weekday - 1]);
            break;
        case Tok::Weekday:
            out += (t.count == 3 ? QStringLiteral("周") : QStringLiteral("星期")) + cnDays[p.weekday - 1];
            break;
        case Tok::Hour: {
            int h = p.hour;
            if (twelve) h = h % 12 == 0 ? 12 : h % 12;
            out += num(h, qMin(t.count, 2));
            break;
        }
        case Tok::Minute:
            out += num(p.minute, qMin(t.count, 2));
            break;
        case Tok::Second:
            out += num(p.second, qMin(t.count, 2));
            break;
        case Tok::Elapsed: {
            const double secs = std::floor(p.elapsedDays * 86400.0 + 0.5);
            const QChar unit = t.text[0];
            const qint64 v = unit == u'h'   ? qint64(secs / 3600)
                             : unit == u'm' ? qint64(secs / 60)
                                            : qint64(secs);
            out += num(v, t.count);
            break;
        }
        case Tok::AmPm:
            if (t.text == QStringLiteral("上午/下午"))
                out += p.hour < 12 ? QStringLiteral("上午") : QStringLiteral("下午");
            else if (t.text == QLatin1String("A/P"))
                out += p.hour < 12 ? u'A' : u'P';
            else
                out += p.hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            break;
        case Tok::Point:
            // Fractions of a second ("ss.00") are not drawn beyond whole seconds.
            if (k + 1 < tokens.size() && tokens[k + 1].type == Tok::Digit) {
                while (k + 1 < tokens.size() && tokens[k + 1].type == Tok::Digit)
                    ++k;
            } else {
                out += t.text;
            }
            break;
        case Tok::Literal:
        case Tok::Comma:
        case Tok::Percent:
        case Tok::Fraction:
        case Tok::Digit:
        case Tok::Exponent:
            out += t.text;
            break;
        case Tok::General:
        case Tok::Text:
            break;
        }
    }
    return out;
}

QString group(const QString& whole) {
    QString out;
    const qsizetype n = whole.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += u',';
        out += whole[i];
    }
    return out;
}

// A number through one number section (no date tokens); the sign is the caller's.
QString formatPlain(double v, const QList<Token>& tokens) {
    int first = -1, last = -1;
    for (int k = 0; k < tokens.size(); ++k) {
        const Tok ty = tokens[k].type;
        if (ty == Tok::Digit || ty == Tok::Point || ty == Tok::Exponent || ty == Tok::General ||
            (ty == Tok::Comma && first >= 0)) {
            if (first < 0) first = k;
            last = k;
        }
    }
    QString prefix, suffix;
    int percents = 0;
    for (int k = 0; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        if (t.type == Tok::Percent) ++percents;
        if (first >= 0 && k >= first && k <= last) continue;
        if (t.type == Tok::Text) continue;
        (first < 0 || k < first ? prefix : suffix) += t.text;
    }
    for (int i = 0; i < percents; ++i)
        v *= 100;
    if (first < 0) return prefix + suffix;

    int minInt = 0, decimals = 0, minDecimals = 0, expDigits = 0;
    bool point = false, grouping = false, exponent = false, general = false;
    QString expSign;
    for (int k = first; k <= last; ++k) {
        const Token& t = tokens[k];
        if (t.type == Tok::General)
            general = true;
        else if (t.type == Tok::Point)
            point = true;
        else if (t.type == Tok::Comma && !point && !exponent)
            grouping = true;
        else if (t.type == Tok::Exponent) {
            exponent = true;
            expSign = t.text.mid(1);
        } else if (t.type == Tok::Digit) {
            if (exponent)
                ++expDigits;
            else if (point) {
                ++decimals;
                if (t.text != QLatin1String("#")) ++minDecimals;
            } else if (t.text == QLatin1String("0")) {
                ++minInt;
            }
        }
    }
    if (general) return prefix + generalText(std::fabs(v)) + suffix;
    QString body;
    if (exponent) {
        int exp10 = v == 0 ? 0 : int(std::floor(std::log10(std::fabs(v))));
        double mant = v == 0 ? 0 : std::fabs(v) / std::pow(10.0, exp10);
        auto [w, f] = roundDecimal(mant, decimals);
        if (w == QLatin1String("10")) {
            ++exp10;
            std::tie(w, f) = roundDecimal(mant / 10, decimals);
        }
        body = w + (decimals ? u'.' + f : QString()) + u'E' +
               (exp10 < 0                       ? QStringLiteral("-")
                : expSign == QLatin1String("+") ? QStringLiteral("+")
                                                : QString()) +
               QString::number(std::abs(exp10)).rightJustified(qMax(1, expDigits), u'0');
    } else {
        auto [whole, fraction] = roundDecimal(v, decimals);
        while (fraction.size() > minDecimals && fraction.endsWith(u'0'))
            fraction.chop(1);
        if (whole == QLatin1String("0") && minInt == 0) whole.clear();
        whole = whole.rightJustified(minInt, u'0');
        if (grouping) whole = group(whole);
        body = whole + (point && (!fraction.isEmpty() || decimals == 0) ? u'.' + fraction : QString());
    }
    return prefix + body + suffix;
}

// ---------------------------------------------------------------------------------------------
// Records

constexpr quint16 RecBof = 0x0809, RecEof = 0x000A, RecContinue = 0x003C, RecFilepass = 0x002F,
                  RecCodepage = 0x0042, RecDatemode = 0x0022, RecWindow1 = 0x003D, RecBoundsheet = 0x0085,
                  RecFormat = 0x041E, RecXf = 0x00E0, RecSst = 0x00FC, RecLabelSst = 0x00FD,
                  RecLabel = 0x0204, RecNumber = 0x0203, RecRk = 0x027E, RecMulRk = 0x00BD,
                  RecFormula = 0x0006, RecString = 0x0207, RecBoolErr = 0x0205, RecMerged = 0x00E5,
                  RecWindow2 = 0x023E;

struct Damaged {};

quint16 u16(const uchar* p) {
    return quint16(p[0] | p[1] << 8);
}
quint32 u32(const uchar* p) {
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}
double f64(const uchar* p) {
    double d;
    std::memcpy(&d, p, 8); // the records are little-endian, like every platform we build on
    return d;
}

double rkValue(quint32 rk) {
    double v;
    if (rk & 2) {
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, 8);
    }
    return rk & 1 ? v / 100.0 : v;
}

struct Record {
    quint16 type = 0;
    const uchar* data = nullptr;
    int length = 0;
    qsizetype next = 0; // stream offset after this record
};

class Stream {
  public:
    explicit Stream(const QByteArray& bytes)
        : m_d(reinterpret_cast<const uchar*>(bytes.constData())), m_n(bytes.size()) {}
    bool at(qsizetype pos, Record* r) const {
        if (pos + 4 > m_n) return false;
        r->type = u16(m_d + pos);
        r->length = u16(m_d + pos + 2);
        if (pos + 4 + r->length > m_n) throw Damaged{};
        r->data = m_d + pos + 4;
        r->next = pos + 4 + r->length;
        return true;
    }
    qsizetype size() const { return m_n; }

  private:
    const uchar* m_d;
    qsizetype m_n;
};

// A record with the CONTINUE records after it, read as one, with the rule that a text broken
// between two of them starts again with its own flags byte.
class Continued {
  public:
    Continued(const Stream& s, const Record& first) {
        m_parts.push_back({first.data, first.length});
        Record r;
        m_end = first.next;
        while (s.at(m_end, &r) && r.type == RecContinue) {
            m_parts.push_back({r.data, r.length});
            m_end = r.next;
        }
    }
    qsizetype end() const { return m_end; }
    bool atEnd() {
        settle();
        return m_part >= m_parts.size();
    }
    quint8 byte() {
        settle();
        if (m_part >= m_parts.size()) throw Damaged{};
        return m_parts[m_part].first[m_pos++];
    }
    quint16 word() {
        const quint16 lo = byte();
        return quint16(lo | byte() << 8);
    }
    quint32 dword() {
        const quint32 lo = word();
        return lo | quint32(word()) << 16;
    }
    void skip(qint64 n) {
        while (n > 0) {
            settle();
            if (m_part >= m_parts.size()) throw Damaged{};
            const qint64 step = qMin<qint64>(n, m_parts[m_part].second - m_pos);
            m_pos += int(step);
            n -= step;
        }
    }
    // `count` characters, compressed (one byte each) or not as `wide` says; a break into the
    // next part brings a new flags byte.
    QString chars(int count, bool wide) {
        QString out;
        out.reserve(count);
        while (count > 0) {
            if (m_part < m_parts.size() && m_pos >= m_parts[m_part].second) {
                ++m_part;
                m_pos = 0;
                if (m_part >= m_parts.size()) throw Damaged{};
                wide = byte() & 1;
                continue;
            }
            if (m_part >= m_parts.size()) throw Damaged{};
            const uchar* p = m_parts[m_part].first;
            const int avail = m_parts[m_part].second - m_pos;
            if (wide) {
                const int n = qMin(count, avail / 2);
                if (n == 0) throw Damaged{};
                for (int i = 0; i < n; ++i)
                    out += QChar(u16(p + m_pos + 2 * i));
                m_pos += 2 * n;
                count -= n;
            } else {
                const int n = qMin(count, avail);
                for (int i = 0; i < n; ++i)
                    out += QChar(p[m_pos + i]);
                m_pos += n;
                count -= n;
            }
        }
        return out;
    }
    // An XLUnicodeRichExtendedString: its length in 8 or 16 bits, flags, the text, then rich
    // text runs and extended data that are skipped.
    QString string(bool shortLength) {
        const int count = shortLength ? byte() : word();
        const quint8 flags = byte();
        const int runs = flags & 0x08 ? word() : 0;
        const qint64 ext = flags & 0x04 ? qint64(dword()) : 0;
        QString text = chars(count, flags & 0x01);
        skip(qint64(runs) * 4 + ext);
        return text;
    }

  private:
    void settle() {
        while (m_part < m_parts.size() && m_pos >= m_parts[m_part].second) {
            ++m_part;
            m_pos = 0;
        }
    }
    std::vector<std::pair<const uchar*, int>> m_parts;
    size_t m_part = 0;
    int m_pos = 0;
    qsizetype m_end = 0;
};

QString errorText(int code) {
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    default:
        return QStringLiteral("#N/A");
    }
}

struct GObjectUnref {
    void operator()(gpointer p) const {
        if (p) g_object_unref(p);
    }
};
template <typename T> using GPtr = std::unique_ptr<T, GObjectUnref>;

} // namespace

QString SheetReaderBook::formatOf(quint16 xf) const {
    const int index = xf < xfFormat.size() ? xfFormat[xf] : 0;
    const auto it = formats.constFind(index);
    return it != formats.constEnd() ? *it : builtinFormat(index);
}

// ---------------------------------------------------------------------------------------------
// Cells

const SheetData::Cell* SheetData::cell(int row, int column) const {
    if (row < 0 || column < 0 || size_t(row) >= m_rows.size()) return nullptr;
    const auto& r = m_rows[size_t(row)];
    return size_t(column) < r.size() ? &r[size_t(column)] : nullptr;
}

SheetData::Cell& SheetData::place(int row, int column) {
    if (m_rows.size() <= size_t(row)) m_rows.resize(size_t(row) + 1);
    auto& r = m_rows[size_t(row)];
    if (r.size() <= size_t(column)) r.resize(size_t(column) + 1);
    m_columns = qMax(m_columns, column + 1);
    return r[size_t(column)];
}

SheetCellKind SheetData::kind(int row, int column) const {
    const Cell* c = cell(row, column);
    if (!c) return SheetCellKind::Empty;
    if (c->kind == SheetCellKind::Number && m_book && c->xf < m_book->xfIsDate.size() &&
        m_book->xfIsDate[c->xf] && dateParts(c->number, m_book->date1904).valid)
        return SheetCellKind::Date;
    return c->kind;
}

bool SheetData::formulaWithoutResult(int row, int column) const {
    const Cell* c = cell(row, column);
    return c && c->noResult;
}

QVariant SheetData::value(int row, int column) const {
    const Cell* c = cell(row, column);
    switch (kind(row, column)) {
    case SheetCellKind::Empty:
        return {};
    case SheetCellKind::Number:
        return c->number;
    case SheetCellKind::Date: {
        const DateParts p = dateParts(c->number, m_book->date1904);
        const QDate d(p.year, p.month, p.day);
        if (!d.isValid()) return c->number;
        bool dateLike = false;
        bool time = false;
        for (const auto& t : tokenize(splitSections(m_book->formatOf(c->xf)).value(0), &dateLike))
            time = time || t.type == Tok::Hour || t.type == Tok::Minute || t.type == Tok::Second;
        if (time) return QDateTime(d, QTime(p.hour, p.minute, p.second));
        return d;
    }
    case SheetCellKind::Text:
    case SheetCellKind::Error:
        return c->text;
    case SheetCellKind::Boolean:
        return c->number != 0;
    }
    return {};
}

QString SheetData::numberFormat(int row, int column) const {
    const Cell* c = cell(row, column);
    return c && m_book ? m_book->formatOf(c->xf) : builtinFormat(0);
}

QString SheetData::text(int row, int column) const {
    const Cell* c = cell(row, column);
    if (!c) return {};
    switch (c->kind) {
    case SheetCellKind::Number:
    case SheetCellKind::Date:
        return SheetReader::formatNumber(c->number, numberFormat(row, column), m_book && m_book->date1904);
    case SheetCellKind::Boolean:
        return c->number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    default:
        return c->text;
    }
}

std::pair<int, int> SheetData::mergedFirstCell(int row, int column) const {
    for (const SheetRange& r : m_merges)
        if (row >= r.firstRow && row <= r.lastRow && column >= r.firstColumn && column <= r.lastColumn)
            return {r.firstRow, r.firstColumn};
    return {row, column};
}

QString SheetReader::formatNumber(double value, const QString& formatCode, bool date1904) {
    if (formatCode.isEmpty() || isGeneral(formatCode) || formatCode.trimmed() == QLatin1String("@"))
        return generalText(value);
    QStringList sections = splitSections(formatCode);
    // Conditions ([>100]) are not weighed: the sections serve positive, negative, zero.
    QString section = sections[0];
    bool signShown = false;
    if (value < 0 && sections.size() >= 2 && !sections[1].isEmpty()) {
        section = sections[1];
        signShown = true;
    } else if (value == 0 && sections.size() >= 3) {
        section = sections[2];
    }
    bool date = false;
    const QList<Token> tokens = tokenize(section, &date);
    if (date) return formatDate(value, tokens, date1904);
    // Fractions ("# ?/?") are rare in a clerk's sheets: shown as the plain number.
    for (const Token& t : tokens)
        if (t.type == Tok::Fraction) return generalText(value);
    QString out = formatPlain(value, tokens);
    if (value < 0 && !signShown) {
        // No minus before a value that rounds to nothing in every place shown.
        bool digit = false;
        for (const QChar ch : out)
            if (ch.isDigit() && ch != u'0') digit = true;
        if (digit) out.prepend(u'-');
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// The workbook

int SheetReader::sheetIndex(const QString& name) const {
    for (size_t i = 0; i < m_sheets.size(); ++i)
        if (m_sheets[i].name().compare(name.trimmed(), Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

bool SheetReader::usesDate1904() const {
    return m_book && m_book->date1904;
}

bool SheetReader::fail(Error e, const QString& text) {
    m_error = e;
    m_errorString = text;
    m_sheets.clear();
    m_active = 0;
    m_book.reset();
    return false;
}

bool SheetReader::open(const QString& path) {
    m_error = Error::None;
    m_errorString.clear();
    m_sheets.clear();
    m_active = 0;
    m_book.reset();
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (!info.isFile()) return fail(Error::NotFound, QStringLiteral("文件不存在：%1").arg(shown));
    if (info.size() > m_maxBytes)
        return fail(Error::TooLarge, QStringLiteral("文件太大（%1 字节，最多 %2 字节），没有读取：%3")
                                         .arg(info.size())
                                         .arg(m_maxBytes)
                                         .arg(shown));
    QByteArray magic;
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return fail(Error::NotFound,
                        QStringLiteral("不能打开文件：%1（%2）").arg(shown, f.errorString()));
        magic = f.read(8);
    }
    const QString notXls = QStringLiteral("不是 Excel 97-2003 工作簿（.xls）文件：%1").arg(shown);
    if (magic.startsWith("PK\x03\x04"))
        return fail(Error::NotXls,
                    notXls + QStringLiteral("\n它是 .xlsx 等新格式的文件，请在电子表格程序中另存为"
                                            "“Excel 97-2003 工作簿（*.xls）”后再选择。"));
    if (magic != QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) return fail(Error::NotXls, notXls);

    static std::once_flag gsfReady;
    std::call_once(gsfReady, [] { gsf_init(); });

    QByteArray stream;
    {
        GError* err = nullptr;
        const QByteArray name = QFile::encodeName(path);
        GPtr<GsfInput> input(gsf_input_stdio_new(name.constData(), &err));
        if (err) g_error_free(err), err = nullptr;
        if (!input) return fail(Error::NotFound, QStringLiteral("不能打开文件：%1").arg(shown));
        GPtr<GsfInfile> ole(gsf_infile_msole_new(input.get(), &err));
        if (err) g_error_free(err), err = nullptr;
        if (!ole) return fail(Error::Damaged, QStringLiteral("工作簿已损坏，不能读取：%1").arg(shown));
        GPtr<GsfInput> book(gsf_infile_child_by_name(ole.get(), "Workbook"));
        if (!book) {
            GPtr<GsfInput> encrypted(gsf_infile_child_by_name(ole.get(), "EncryptedPackage"));
            if (encrypted)
                return fail(
                    Error::Protected,
                    QStringLiteral("工作簿设有打开密码，不能读取：%1\n请取消密码后再选择。").arg(shown));
            GPtr<GsfInput> old(gsf_infile_child_by_name(ole.get(), "Book"));
            if (old)
                return fail(Error::OldFormat,
                            QStringLiteral("工作簿是 Excel 95 或更早的格式，不能读取：%1\n请另存为"
                                           "“Excel 97-2003 工作簿（*.xls）”后再选择。")
                                .arg(shown));
            return fail(Error::NotXls, notXls);
        }
        const gsf_off_t size = gsf_input_size(book.get());
        if (size < 0 || size > m_maxBytes)
            return fail(Error::Damaged, QStringLiteral("工作簿已损坏，不能读取：%1").arg(shown));
        stream.resize(qsizetype(size));
        gsf_off_t done = 0;
        while (done < size) {
            const size_t step = size_t(qMin<gsf_off_t>(size - done, 1 << 20));
            if (!gsf_input_read(book.get(), step, reinterpret_cast<guint8*>(stream.data()) + done))
                return fail(Error::Damaged, QStringLiteral("工作簿已损坏，不能读取：%1").arg(shown));
            done += gsf_off_t(step);
        }
    } // the file is closed here, before any record is decoded

    try {
        if (!parse(stream)) return false;
    } catch (const Damaged&) {
        return fail(Error::Damaged, QStringLiteral("工作簿已损坏，不能读取：%1").arg(shown));
    }
    if (m_error != Error::None) return false;
    return true;
}

bool SheetReader::parse(const QByteArray& bytes) {
    const Stream s(bytes);
    auto book = std::make_shared<SheetReaderBook>();
    Record r;
    if (!s.at(0, &r) || r.type != RecBof || r.length < 4) throw Damaged{};
    const quint16 version = u16(r.data), kindOfPart = u16(r.data + 2);
    if (version != 0x0600)
        return fail(Error::OldFormat, QStringLiteral("工作簿不是 Excel 97-2003 格式，不能读取。请另存为"
                                                     "“Excel 97-2003 工作簿（*.xls）”后再选择。"));
    if (kindOfPart != 0x0005) throw Damaged{};

    struct Bound {
        quint32 offset;
        quint8 type;
        QString name;
    };
    QList<Bound> bounds;
    QStringList sst;
    int selected = -1;
    qsizetype pos = r.next;
    while (true) {
        if (!s.at(pos, &r)) throw Damaged{};
        if (r.type == RecEof) break;
        const qsizetype next = r.next;
        switch (r.type) {
        case RecFilepass:
            return fail(Error::Protected,
                        QStringLiteral("工作簿设有打开密码，不能读取。请取消密码后再选择。"));
        case RecCodepage:
            // Texts of this format are always Unicode or Latin-1 compressed; the code page
            // serves older formats only.
            break;
        case RecDatemode:
            if (r.length >= 2) book->date1904 = u16(r.data) == 1;
            break;
        case RecWindow1:
            if (r.length >= 12 && selected < 0) selected = u16(r.data + 10);
            break;
        case RecBoundsheet: {
            if (r.length < 8) throw Damaged{};
            Continued c(s, r);
            Bound b;
            b.offset = c.dword();
            c.byte();
            b.type = c.byte();
            b.name = c.string(true);
            bounds.append(b);
            break;
        }
        case RecFormat: {
            Continued c(s, r);
            const int index = c.word();
            book->formats.insert(index, c.string(false));
            pos = c.end();
            continue;
        }
        case RecXf:
            if (r.length < 4) throw Damaged{};
            book->xfFormat.push_back(u16(r.data + 2));
            break;
        case RecSst: {
            Continued c(s, r);
            c.dword();
            const quint32 unique = c.dword();
            sst.reserve(int(qMin<quint32>(unique, 1u << 20)));
            for (quint32 i = 0; i < unique && !c.atEnd(); ++i)
                sst.append(c.string(false));
            pos = c.end();
            continue;
        }
        default:
            break;
        }
        pos = next;
    }
    // Cells name their style in 16 bits: styles beyond that cannot be used.
    if (book->xfFormat.size() > 0xFFFF) book->xfFormat.resize(0xFFFF);
    book->xfIsDate.reserve(book->xfFormat.size());
    for (size_t i = 0; i < book->xfFormat.size(); ++i)
        book->xfIsDate.push_back(isDateFormat(book->formatOf(quint16(i))));
    if (bounds.isEmpty()) throw Damaged{};

    int paged = -1;
    m_sheets.resize(size_t(bounds.size()));
    for (int i = 0; i < bounds.size(); ++i) {
        SheetData& sheet = m_sheets[size_t(i)];
        sheet.m_name = bounds[i].name;
        sheet.m_book = book;
        if (bounds[i].type != 0) continue; // charts and macro sheets hold no cells
        pos = bounds[i].offset;
        if (!s.at(pos, &r) || r.type != RecBof) throw Damaged{};
        pos = r.next;
        int depth = 0;
        // A text formula's result follows in the STRING record after it.
        int pendingRow = -1, pendingColumn = -1;
        while (true) {
            if (!s.at(pos, &r)) throw Damaged{};
            pos = r.next;
            if (r.type == RecBof) {
                ++depth; // an embedded chart, skipped to its end
                continue;
            }
            if (r.type == RecEof) {
                if (depth-- == 0) break;
                continue;
            }
            if (depth > 0) continue;
            const uchar* d = r.data;
            auto needs = [&](int n) {
                if (r.length < n) throw Damaged{};
            };
            auto put = [&](int row, int column, int xf, SheetCellKind kind) -> SheetData::Cell& {
                if (column > 255) throw Damaged{};
                SheetData::Cell& cell = sheet.place(row, column);
                cell.kind = kind;
                cell.xf = quint16(xf);
                cell.noResult = false;
                return cell;
            };
            switch (r.type) {
            case RecLabelSst: {
                needs(10);
                const quint32 index = u32(d + 6);
                if (index >= quint32(sst.size())) throw Damaged{};
                put(u16(d), u16(d + 2), u16(d + 4), SheetCellKind::Text).text = sst[int(index)];
                break;
            }
            case RecLabel: {
                needs(8);
                Continued c(s, r);
                const int row = c.word(), column = c.word(), xf = c.word();
                const QString text = c.string(false);
                put(row, column, xf, SheetCellKind::Text).text = text;
                pos = c.end();
                break;
            }
            case RecNumber:
                needs(14);
                put(u16(d), u16(d + 2), u16(d + 4), SheetCellKind::Number).number = f64(d + 6);
                break;
            case RecRk:
                needs(10);
                put(u16(d), u16(d + 2), u16(d + 4), SheetCellKind::Number).number = rkValue(u32(d + 6));
                break;
            case RecMulRk: {
                needs(6);
                const int row = u16(d), firstColumn = u16(d + 2);
                const int count = (r.length - 6) / 6;
                for (int k = 0; k < count; ++k)
                    put(row, firstColumn + k, u16(d + 4 + 6 * k), SheetCellKind::Number).number =
                        rkValue(u32(d + 6 + 6 * k));
                break;
            }
            case RecFormula: {
                needs(20);
                const int row = u16(d), column = u16(d + 2), xf = u16(d + 4);
                if (u16(d + 12) != 0xFFFF) {
                    put(row, column, xf, SheetCellKind::Number).number = f64(d + 6);
                } else if (d[6] == 0) {
                    // Without the STRING record that should follow, the text is unknown.
                    put(row, column, xf, SheetCellKind::Text).noResult = true;
                    pendingRow = row, pendingColumn = column;
                } else if (d[6] == 1) {
                    put(row, column, xf, SheetCellKind::Boolean).number = d[8] ? 1 : 0;
                } else if (d[6] == 2) {
                    put(row, column, xf, SheetCellKind::Error).text = errorText(d[8]);
                } else {
                    // An empty result: what a writer that leaves the computing to the sheet
                    // program stores, and what a formula giving "" stores.
                    put(row, column, xf, SheetCellKind::Text).noResult = true;
                }
                break;
            }
            case RecString: {
                Continued c(s, r);
                const QString text = c.string(false);
                pos = c.end();
                if (pendingRow >= 0) {
                    SheetData::Cell& cell = sheet.place(pendingRow, pendingColumn);
                    cell.text = text;
                    cell.noResult = false;
                }
                pendingRow = -1;
                break;
            }
            case RecBoolErr: {
                needs(8);
                if (d[7])
                    put(u16(d), u16(d + 2), u16(d + 4), SheetCellKind::Error).text = errorText(d[6]);
                else
                    put(u16(d), u16(d + 2), u16(d + 4), SheetCellKind::Boolean).number = d[6] ? 1 : 0;
                break;
            }
            case RecMerged: {
                needs(2);
                const int count = u16(d);
                if (r.length < 2 + 8 * count) throw Damaged{};
                for (int k = 0; k < count; ++k) {
                    const uchar* p = d + 2 + 8 * k;
                    sheet.m_merges.append({u16(p), u16(p + 2), u16(p + 4), u16(p + 6)});
                }
                break;
            }
            case RecWindow2:
                if (r.length >= 2 && (u16(d) & 0x0400) && paged < 0) paged = i;
                break;
            default:
                break;
            }
        }
    }
    m_book = book;
    if (selected >= 0 && selected < bounds.size())
        m_active = selected;
    else if (paged >= 0)
        m_active = paged;
    else
        m_active = 0;
    return true;
}

} // namespace kav
