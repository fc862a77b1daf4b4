#pragma once
// How a person's rows of one table are ordered and their texts compared, written once for the
// statements that read them (the ORDER BY text) and for rows held in memory (the engine's
// history keeps a person's rows in the same order while it computes them).

#include "DbText.h"

#include <QString>
#include <QStringView>
#include <QVariant>

#include <initializer_list>
#include <vector>

namespace kav::records {

// SQL's trim(): blanks only (never tabs or line breaks), as a view into the text.
QStringView SqlTrimmed(QStringView text);
// The order of SQLite's BINARY collation (UTF-8 bytes, that is code points): <0, 0, >0.
int CompareStored(QStringView a, QStringView b);
// A value as the statement builders store it: trailing blanks cut, NULL kept.
DbText StoredByBuilder(const DbText& value);
DbText StoredByBuilder(const QVariant& value);
// val() of a stored value, in millionths (NULL reads 0).
qint64 ValMicros(const DbText& value);

// The order of a person's rows of one table, from oldest to newest: by each key in turn, then
// as entered (rowid). A key is a column's trimmed text (NULL as the empty text) or its leading
// number (val()). Column names come from the record classes' fixed names only.
template <class RowT> class RowOrder {
  public:
    // NULL reads as the empty text (DbText::text()), as trim(ifnull(column, '')) reads it.
    struct Key {
        const char16_t* column;
        DbText RowT::*member;
        bool number = false; // val(column) rather than trim(ifnull(column, ''))
    };
    RowOrder(std::initializer_list<Key> keys) : m_keys(keys) {
        m_oldestFirst = sql(false);
        m_newestFirst = sql(true);
    }

    // The ORDER BY text, oldest first or newest first.
    const QString& oldestFirst() const { return m_oldestFirst; }
    const QString& newestFirst() const { return m_newestFirst; }

    // The rows by their keys alone: <0, 0 (the order of entry decides), >0.
    int compare(const RowT& a, const RowT& b) const {
        for (const Key& k : m_keys) {
            const DbText &x = a.*(k.member), &y = b.*(k.member);
            if (k.number) {
                const qint64 vx = ValMicros(x), vy = ValMicros(y);
                if (vx != vy) return vx < vy ? -1 : 1;
            } else if (const int c = CompareStored(SqlTrimmed(x.text()), SqlTrimmed(y.text())); c != 0) {
                return c;
            }
        }
        return 0;
    }
    // Whether row a (entered as aId) comes before row b (entered as bId).
    bool before(const RowT& a, qint64 aId, const RowT& b, qint64 bId) const {
        const int c = compare(a, b);
        return c != 0 ? c < 0 : aId < bId;
    }

  private:
    QString sql(bool newestFirst) const {
        const QString desc = newestFirst ? QStringLiteral(" desc") : QString();
        QString text;
        for (const Key& k : m_keys) {
            const QString column = QString::fromUtf16(k.column);
            text +=
                (k.number ? QStringLiteral("val(%1)") : QStringLiteral("trim(ifnull(%1, ''))")).arg(column) +
                desc + QStringLiteral(", ");
        }
        return text + QStringLiteral("rowid") + desc;
    }

    std::vector<Key> m_keys;
    QString m_oldestFirst, m_newestFirst;
};

} // namespace kav::records
