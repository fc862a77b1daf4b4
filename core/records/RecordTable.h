#pragma once
// What every record class shares: the mapping of a typed row onto its column list, the order
// that makes a row the newest, and the tables that hold a person's records.

#include "Db.h"
#include "DbText.h"
#include "RowOrder.h"

#include <QStringList>

#include <memory>
#include <span>
#include <vector>

namespace kav::records {

// One column of a table and the member of the typed row that holds it.
template <class RowT> struct Column {
    const char16_t* name;
    DbText RowT::*member;
};

// "a,b,c": the column list of an insert or a select, in the order of the columns.
template <class RowT> QString ColumnList(std::span<const Column<RowT>> columns) {
    QStringList names;
    for (const auto& c : columns)
        names << QString::fromUtf16(c.name);
    return names.join(QLatin1Char(','));
}

namespace detail {

// Where each of the columns sits in rows of the given row's layout, worked out once a layout:
// every row of a query shares it, and a person's load reads hundreds of rows. A column the rows
// lack raises DbError as Row::value does.
template <class RowT>
const std::vector<int>& ColumnIndexes(const Row& row, std::span<const Column<RowT>> columns) {
    struct Known {
        std::shared_ptr<const QHash<QString, int>> layout; // held, so its address is never another's
        const Column<RowT>* columns;
        std::vector<int> indexes;
    };
    static thread_local std::vector<Known> known;
    for (const Known& k : known)
        if (k.layout == row.layout() && k.columns == columns.data()) return k.indexes;
    std::vector<int> indexes;
    indexes.reserve(columns.size());
    for (const auto& c : columns) {
        const QString name = QString::fromUtf16(c.name);
        const int i = row.indexOf(name);
        if (i < 0) row.value(name); // throws: the row lacks the column
        indexes.push_back(i);
    }
    // A handful of layouts a table; a long run of closed connections leaves no more than this.
    if (known.size() >= 64) known.erase(known.begin());
    known.push_back({row.layout(), columns.data(), std::move(indexes)});
    return known.back().indexes;
}

} // namespace detail

// The typed row of a stored row that holds at least these columns.
template <class RowT> RowT ReadRow(const Row& row, std::span<const Column<RowT>> columns) {
    RowT r;
    if (!row.layout()) {
        for (const auto& c : columns)
            r.*(c.member) = DbText::fromValue(row.value(QString::fromUtf16(c.name)));
        return r;
    }
    const std::vector<int>& indexes = detail::ColumnIndexes(row, columns);
    for (size_t i = 0; i < columns.size(); ++i)
        r.*(columns[i].member) = DbText::fromValue(row.at(indexes[i]));
    return r;
}

// The values of a typed row in the order of the columns, NULL kept as NULL.
template <class RowT> QVariantList RowValues(const RowT& row, std::span<const Column<RowT>> columns) {
    QVariantList values;
    values.reserve(qsizetype(columns.size()));
    for (const auto& c : columns)
        values << (row.*(c.member)).toValue();
    return values;
}

// The tables that hold a serving person's records under the person key, the staff row first.
const QStringList& PersonTables();

// What a clerk's write of one of a person's records came to. A record is written only under a
// person the staff table still holds, and an edit only where its row is still stored; otherwise
// nothing is written, and the caller tells the clerk why.
enum class Written {
    Stored,
    NoPerson, // no staff row holds the key: the person was deleted meanwhile
    NoRecord, // the person holds no row under the stored name: the record was deleted meanwhile
};

// What the clerk is told of a write that stored nothing; empty for a stored one.
QString RefusalText(Written written);

// Copies a person's rows of one table from another database file (a reported file) into `db`
// under the key and unit given: the columns as the other file stores them, value for value, in
// the order of `orderColumn` as stored and then as entered. `condition`, when given, is a further
// condition on the rows read, with its values. Table, column and condition texts come from the
// record classes' fixed names only.
void CopyPersonRows(Db& db, Db& source, const QString& table, const QStringList& columns,
                    const QString& orderColumn, const QString& sourceKey, const QString& key,
                    const QString& unitCode, const QString& condition = QString(),
                    const QVariantList& conditionValues = {});

} // namespace kav::records
