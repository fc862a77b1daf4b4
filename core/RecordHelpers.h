#pragma once
// Helpers that keep a person's stored values in one form: the next key, the staff row's copy
// of the current salary and the years of the last promotions.

#include "Db.h"

#include <optional>

namespace kav {

// The next five-digit person key, shared by serving and retired staff: one above the largest,
// or, once 99999 is taken, the lowest key nobody holds. Raises DbError with the clerk's message
// when every key is taken.
QString NextPersonKey(Db& db);

// Copies the person's current salary-change row into the staff row's salary columns.
void SyncSalarySummary(Db& db, const QString& personKey);

// Writes the years of the person's newest step raise (考核年起) and grade promotion (任职时间).
void RefreshPromotionYears(Db& db, const QString& personKey);

// The person's salary-change rows in the order that makes the last one current: by 执行年月,
// then by the numeric 合计, then as entered.
RecordSet SalaryRowsInOrder(Db& db, const QString& personKey);
// The current salary-change row (the last of that order), read alone; nothing without rows.
std::optional<Row> NewestSalaryRow(Db& db, const QString& personKey);
// Whether the person has a salary-change row of this reason at this month.
bool HasSalaryRowAt(Db& db, const QString& personKey, const QString& reason, const QString& month);

} // namespace kav
