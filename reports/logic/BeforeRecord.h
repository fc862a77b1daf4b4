#pragma once
// The pay before a printed salary change: another salary-change row of the same person, found
// by one rule for every printed form.

#include "Db.h"
#include "SalaryRows.h"

#include <optional>

namespace kav {

// The before row of the person's record of the reason at the month whose total is `total`.
// The person's rows up to the month run in the salary-row order (month, numeric total, entry);
// the row before the record is the answer, unless its total equals the record's, in which case
// the one before that (once only). The record is found by rowId when one is given, else as the
// first row of the reason and month; months and reasons compare trimmed. A record that is not
// found, or that is the person's first row, has no before row. A NULL total never equals.
std::optional<records::SalaryRow> BeforeRecord(Db& db, const QString& key, const QString& reason,
                                               const QString& month, const records::DbText& total,
                                               qint64 rowId = 0);

} // namespace kav
