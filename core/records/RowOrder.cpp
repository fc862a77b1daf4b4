#include "RowOrder.h"

#include "SqlBuild.h"
#include "Values.h"

#include <algorithm>

namespace kav::records {

QStringView SqlTrimmed(QStringView text) {
    qsizetype from = 0, to = text.size();
    while (from < to && text.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && text.at(to - 1) == QLatin1Char(' '))
        --to;
    return text.sliced(from, to - from);
}

int CompareStored(QStringView a, QStringView b) {
    // UTF-16 code units order as code points except that surrogates (the characters above the
    // basic plane) sort before U+E000..U+FFFF there and after them in UTF-8.
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a.at(i).unicode(), y = b.at(i).unicode();
        if (x == y) continue;
        const bool xs = x >= 0xD800 && x <= 0xDFFF, ys = y >= 0xD800 && y <= 0xDFFF;
        if (xs != ys && (x >= 0xE000 || y >= 0xE000)) return xs ? 1 : -1;
        return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

DbText StoredByBuilder(const DbText& value) {
    // A text is bound with its trailing blanks cut (BindValue); most have none, and are kept as
    // they are without a trip through QVariant.
    if (value.isNull()) return {};
    const QString& text = value.text();
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    return n == text.size() ? value : DbText(text.left(n));
}

DbText StoredByBuilder(const QVariant& value) {
    if (value.typeId() == QMetaType::QString) return StoredByBuilder(DbText(value.toString()));
    const QVariant bound = BindValue(value);
    if (!bound.isValid()) return {};
    if (bound.typeId() == QMetaType::Int || bound.typeId() == QMetaType::LongLong)
        return DbText(QString::number(bound.toLongLong()));
    return DbText(bound.toString());
}

qint64 ValMicros(const DbText& value) {
    if (value.isNull()) return 0;
    const QByteArray utf8 = value.text().toUtf8();
    return LeadingNumberMicros(utf8.constData(), utf8.size());
}

} // namespace kav::records
