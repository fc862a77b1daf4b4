/*
 * Turns a table name, a comma-separated column list and a list of values into parameterised insert
 * and update statements, and holds small text helpers used around them. Both builders split the
 * list through columnList, which refuses a list whose piece count differs from the value count,
 * then convert each value with BindValue. The split column list and the finished insert text are
 * each kept in a function-local static cache, emptied whole once it grows past 4096 entries.
 */
#include "SqlBuild.h"

#include "Values.h"

#include <QDate>
#include <QDateTime>
#include <QHash>

namespace kav {

namespace {

// Only ASCII spaces are cut, and only at the end: leading blanks, tabs and the ideographic space
// stay.
QString cutTrailingBlanks(const QString& s) {
    int n = s.size();
    while (n > 0 && s[n - 1] == QLatin1Char(' '))
        --n;
    return s.left(n);
}

// A list with no comma fails in SplitText, so a one-column list is never accepted; "a, b," splits
// to two trimmed pieces and matches exactly two values.
std::optional<QStringList> columnList(const QString& columns, int valueCount) {
    // The same few column lists are built over and over by the engine; their split form is kept.
    static QHash<QString, QStringList> cache;
    auto it = cache.constFind(columns);
    if (it == cache.constEnd()) {
        auto pieces = SplitText(columns, QLatin1Char(','));
        if (!pieces) return std::nullopt;
        for (QString& p : *pieces)
            p = p.trimmed();
        if (cache.size() > 4096) cache.clear();
        it = cache.insert(columns, *pieces);
    }
    if (it->size() != valueCount) return std::nullopt;
    return *it;
}

// The insert text of a table and column list, kept like the lists.
QString insertText(const QString& table, const QString& columns, const QStringList& cols) {
    static QHash<QString, QString> cache;
    // The 0x1f separator keeps table "ab" with columns "c" apart from table "a" with columns "bc".
    const QString key = table + QLatin1Char('\x1f') + columns;
    auto it = cache.constFind(key);
    if (it != cache.constEnd()) return *it;
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    // One '?' per column: table " pay " with columns "a, b" gives insert into pay (a,b) values
    // (?,?).
    const QString sql = QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(table.trimmed(), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    if (cache.size() > 4096) cache.clear();
    cache.insert(key, sql);
    return sql;
}

} // namespace

QVariant BindValue(const QVariant& v) {
    if (!v.isValid()) return QVariant();
    switch (v.typeId()) {
    case QMetaType::QString:
        return cutTrailingBlanks(v.toString());
    case QMetaType::QDate:
        // A date binds as midnight of that day, in the same text as a date-time.
        return v.toDate().startOfDay().toString(QStringLiteral("MM-dd-yyyy hh:mm:ss"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("MM-dd-yyyy hh:mm:ss"));
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        // Read through Amount, so the bound text has at most six decimals and no trailing zeros:
        // 1234.50 binds as "1234.5".
        return Amount::fromValue(v).toPlain();
    default:
        // Any other type, a byte array or a list included, binds as NULL.
        return QVariant();
    }
}

Statement BuildInsertSql(const QString& table, const QString& columns, const QVariantList& values) {
    const auto cols = columnList(columns, int(values.size()));
    if (!cols) return {};
    Statement st;
    st.values.reserve(values.size());
    for (const QVariant& v : values)
        st.values << BindValue(v);
    st.sql = insertText(table, columns, *cols);
    return st;
}

Statement BuildUpdateSql(const QString& table, const QString& condition, const QVariantList& conditionValues,
                         const QString& columns, const QVariantList& values) {
    const auto cols = columnList(columns, int(values.size()));
    if (!cols) return {};
    Statement st;
    QStringList sets;
    for (int i = 0; i < cols->size(); ++i) {
        sets << cols->at(i) + QStringLiteral("=?");
        st.values << BindValue(values[i]);
    }
    st.sql = QStringLiteral("update %1 set %2").arg(table.trimmed(), sets.join(QLatin1Char(',')));
    if (!condition.isEmpty()) st.sql += QStringLiteral(" where ") + condition;
    // Condition values are bound after the set values and unconverted, matching the order of '?'
    // in the text: columns "a,b" with 1 and 2, and condition "id=?" with 7, bind "1", "2", 7.
    for (const QVariant& v : conditionValues)
        st.values << v;
    return st;
}

std::optional<QStringList> SplitText(const QString& text, QChar separator) {
    if (!text.contains(separator)) return std::nullopt;
    QStringList pieces = text.split(separator);
    // Only one trailing empty piece is dropped: "a,," gives a and one empty piece, and a leading
    // empty piece stays.
    if (pieces.last().isEmpty()) pieces.removeLast();
    return pieces;
}

int CountPieces(const QString& text, QChar separator) {
    const auto p = SplitText(text, separator);
    // A text without the separator counts 0, not 1.
    return p ? int(p->size()) : 0;
}

QVariant Nz(const QVariant& value, const QVariant& defaultValue) {
    return value.isValid() ? value : defaultValue;
}

QString NzText(const QVariant& value) {
    return value.isValid() ? value.toString() : QString();
}

bool IsBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

QString Quote(const QString& text) {
    return QLatin1Char('\'') + text.trimmed() + QLatin1Char('\'');
}

int FilterKey(int keyCode, const QString& allowed, bool backspaceAllowed) {
    // Zero or negative codes are refused; 8 is backspace, decided by the flag alone.
    if (keyCode <= 0) return 0;
    if (keyCode == 8) return backspaceAllowed ? 8 : 0;
    const QString typed = QString(QChar(keyCode)).toUpper();
    // The typed character is upper-cased and matched case-insensitively, so letters pass in either
    // case.
    if (allowed.toUpper().contains(typed, Qt::CaseInsensitive)) return keyCode;
    return 0;
}

} // namespace kav
