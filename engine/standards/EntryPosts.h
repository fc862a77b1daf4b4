#pragma once
// Entry posts, start grades and the fixed probation and apprentice wages by education, and
// the grade at confirmation after probation (转正定级) with the unit's extra steps.
//
// The amounts and grades here are fixed rules of the system, not rows of the standard tables.
// An education outside the ladder (EducationRung) or a category outside the seven finds no
// entry and gives the empty text.

#include "PersonHistory.h"
#include "Standards.h"

#include <QString>

namespace kav {

// The post a new entrant with the education takes, or empty.
QString GetEntryPost(const QString& category, const QString& education);

// The start grade key by education, or empty. For 公务员 an empty education counts as 初中.
QString GetEducationStartGrade(const QString& category, const QString& education);

// The 岗位工资 during probation, or empty (workers with 硕士 or 博士 included).
QString GetProbationWage(const QString& category, const QString& education);

// The wage of the second apprentice year, the same for every category, or empty.
QString GetApprenticeSecondYearWage(const QString& education);

// The grade key at confirmation. month is in-out: an empty month becomes the person's start
// month (GetStartWorkMonth; the 不定等次 appraisal of the start year is then deleted, as
// RemoveStartYearUndeterminedAppraisal does).
// education receives the education held at the month. The start grade of that education is
// raised by the unit's extra steps unless they are 0 or the education is 初中 or 高中; an
// empty start grade stays empty.
QString GetConfirmationGrade(Standards& standards, PersonHistory& person, QString& month, QString& education);

// Empty when the person's current education is 初中 or 高中, else the unit's extra steps as
// a whole number text ("0" when none or the unit is not found).
QString GetConfirmationExtraSteps(Standards& standards, const PersonHistory& person, const QString& unitName);

// dwmc.转正高定 of the unit with that 单位名称, as stored; empty when there is no such unit.
QString GetUnitExtraSteps(Standards& standards, const QString& unitName);

} // namespace kav
