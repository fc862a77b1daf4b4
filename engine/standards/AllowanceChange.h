#pragma once
// Salary-change rows for a new allowance standard (津贴补贴): when a set of jtbt rows of one
// 执行年月 takes effect, the person keeps the pay of the newest row and gets the new 津贴补贴
// amount and the remote-area allowance of that month. The yearly procedures, the automatic
// confirmation and the education regrade bring these rows in before they write their own.

#include "EngineContext.h"

#include <QString>

namespace kav {

// Whether jtbt holds a standard with from <= 执行年月 <= to (as text) for the category and the
// post (a police rank looked up as its administrative post) with an amount that is not blank.
// 岗位 is not looked at.
bool HasAllowanceStandardBetween(EngineContext& ctx, const QString& fromMonth, const QString& toMonth,
                                 const QString& category, const QString& post);

// Writes a 津贴补贴 row, and updates the staff summary, for each standard of the person's post
// dated from fromMonth to toMonth (both included) that has an amount and no 津贴补贴 row at its
// month yet. Each row copies the person's newest row, so a second standard copies the row
// written for the first. Nothing is written for a person without a salary-change row.
void ApplyAllowanceStandards(EngineContext& ctx, PersonHistory& person, const QString& fromMonth,
                             const QString& toMonth);

// The post under which jtbt holds the person's amounts: the staff row's 职务, else the entry
// post of the latest education (公务员, 事业管理), 熟练期 (general workers) or 学徒期 (skilled
// workers and 事业专技); then a police rank mapped to its administrative post.
QString AllowanceLookupPost(const PersonHistory& person, const QString& category, const QString& staffPost);

} // namespace kav
