#pragma once
// The yearly grade promotion of civil servants (正常晋级 in January): one 级别 up (a smaller
// number), or one 档次 when the post's highest 级别 is reached. Due by the five-year rule, or, for
// a person without any promotion yet, when the 级别 lags behind what the 2006 reform tables give
// for the post held (or for the lower-paid post before the last promotion).

#include "EngineContext.h"

#include <QString>

namespace kav {

// At most one 正常晋级 row at January of the year ('YYYY'), then 任职时间 and 考核年起 and the summary.
void ApplyYearlyGradePromotion(EngineContext& ctx, PersonHistory& person, const QString& year);

// Five years since the last promotion (the newest 正常晋级 row, else 任职时间, else 2006), more
// than four of them passed. Fills an empty 任职时间 from the newest 正常晋级 row.
bool IsGradePromotionDue(EngineContext& ctx, PersonHistory& person, const QString& year);

// The person's 级别 lags behind the reform table's 级别 for the current post (plus the shift of a
// lower placement).
bool IsGradeDueByReformTable(EngineContext& ctx, PersonHistory& person, const QString& year);

// The person's 级别 lags behind the reform table's 级别 for the lower-paid post held before the
// current one. Any failure while it evaluates gives false.
bool IsGradeDueAfterPromotion(EngineContext& ctx, PersonHistory& person, const QString& year);

// The 级别 of the newest 职务变动 row after 2006.07 is one above (one less than) that of the
// 2006套改 row; false when either is missing.
bool IsOneGradeAboveReform(EngineContext& ctx, PersonHistory& person);

// No 职务变动 row dated after 2006.07.
bool HasNoPostChangeSinceReform(EngineContext& ctx, PersonHistory& person);

} // namespace kav
