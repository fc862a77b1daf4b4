#pragma once
// Moving a serving person into the retired staff, and deleting one: the main window's two
// commands over the staff and retiree records.

#include "Clock.h"
#include "Db.h"

#include <QString>

namespace kav {

// Inserts the retiree row of a serving person, made from the person's staff row: unit, name,
// sex, birth and start months, category and post, the current 工资 as 离退前工资, empty 离退津贴,
// 工资 and 合计, 离退类别 "退休" and 离退时间 the current month 'YYYY.MM'. It deletes nothing.
// A key without a staff row raises DbError.
void AddRetireeFromStaff(Db& db, const Clock& clock, const QString& personKey);

// The whole conversion as one transaction: the retiree row is inserted and the staff row of
// the key is deleted, whatever unit happens to be selected, so a person is never both serving
// and retired. The person's education, appraisal, career and salary rows stay. On any failure
// nothing has changed.
void ConvertStaffToRetiree(Db& db, const Clock& clock, const QString& personKey);

// Deletes a serving person with every record held under the key (the staff row, career events,
// education, appraisals, salary-change rows) as one transaction.
void DeletePersonRecords(Db& db, const QString& personKey);

} // namespace kav
