#pragma once
// The yearly step raise: 公务员 and the organ workers rise one 档次 (正常晋档) at most every second
// year after two passed appraisal years; the four institution categories rise one 薪级 (正常晋级,
// kept in 档次) every year whose previous year passed, unless a post change has just raised it.
// Also the appraisal tests the grade promotion and the grade reconstruction share.

#include "EngineContext.h"

#include <QString>

namespace kav {

// At most one January row of the year ('YYYY') for the person, then the summary.
void ApplyYearlyStepRaise(EngineContext& ctx, PersonHistory& person, const QString& year);

// The year's appraisal is missing or passed (优秀, 称职, 合格), and the person has a salary-change
// row other than 新参加工作 by December of that year.
bool IsAppraisalYearPassed(EngineContext& ctx, PersonHistory& person, const QString& year);

// The year's appraisal exists and is 不合格, 不称职 or 不定等次.
bool IsFailedAppraisal(EngineContext& ctx, PersonHistory& person, const QString& year);

// Passed years from the year of the newest 正常晋档 row (2006 without one) through year - 1.
// A year with a passed appraisal counts even before the person's first such row.
int CountPassedYearsSinceLastStep(EngineContext& ctx, PersonHistory& person, const QString& year);

// Passed years from 2006 through the end year, counted as above.
int CountPassedYearsSinceReform(EngineContext& ctx, PersonHistory& person, const QString& endYear);

// Whether a 聘用岗位 or 职务变动 row dated after January of the year, up to January of the next,
// raised the 薪级工资 within the same category.
bool ScaleRoseByPostChange(EngineContext& ctx, PersonHistory& person, const QString& year);

} // namespace kav
