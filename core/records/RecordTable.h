#pragma once
// What every record class shares: the mapping of a typed row onto its column list, the order
// that makes a row the newest, and the tables that hold a person's records.

#include "Db.h"
#include "DbText.h"

#include <QStringList>

#include <span>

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

// The typed row of a stored row that holds at least these columns.
template <class RowT> RowT ReadRow(const Row& row, std::span<const Column<RowT>> columns) {
    RowT r;
    for (const auto& c : columns)
        r.*(c.member) = DbText::fromValue(row.value(QString::fromUtf16(c.name)));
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

// The order in which a person's rows of one table run from oldest to newest: by the month
// column's trimmed text (NULL as the empty text, so both sort first), then as entered. The
// column name comes from the record classes' fixed names only.
QString OldestFirst(const QString& monthColumn);
// The same order reversed: the newest row first.
QString NewestFirst(const QString& monthColumn);

// The tables that hold a serving person's records under the person key, the staff row first.
const QStringList& PersonTables();

} // namespace kav::records
