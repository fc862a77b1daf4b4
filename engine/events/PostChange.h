#pragma once
// The salary change that follows a change of post within the person's staff category, from
// 2006.07 on.
//
// The new row is dated one month after the newest career event: 聘用岗位 for 事业管理,
// 事业专技 and 事业技工, 职务变动 for 公务员 and 机关技工. A promotion moves the grade (the 薪级
// up to the new post's start, or 级别 and 档次 by the posts gained); any other move keeps the
// grade and only takes the new post's wage.

#include "EngineContext.h"

#include <QString>

namespace kav {

// Prices the person's newest career event as a post change: writes at most one gzbd row and
// updates the person's dab row. A newest salary row without a 档次 (a person still on the
// probation wage) is handed to ApplyConfirmation instead. Writes nothing for the general-worker
// categories or any other category, for a person without salary or career rows, for an event
// without a month, and when a row of the reason already stands at that month; the organ
// branches may still restart the step-raise (考核年起) and grade-promotion (任职时间) years.
// Database errors pass to the caller.
void ApplyPostChange(EngineContext& ctx, PersonHistory& person);

} // namespace kav
