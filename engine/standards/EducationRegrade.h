#pragma once
// The education regrade (转定级): a person who completes a further education from 2006.07 on is
// regraded from the month after graduation. The person keeps the current post and grade when
// they are better, and otherwise takes the entry post and the confirmation grade of the new
// education. The 转定级 row at that month is the guard: a regrade is written once per graduation.

#include "EngineContext.h"

#include <QString>

namespace kav {

// Whether the newest graduation (of a person with two or more education records, graduated on
// or after 2006.07) still needs its 转定级 row and would improve the post or grade held before it.
bool IsEducationRegradeDue(EngineContext& ctx, PersonHistory& person);

// Writes the 转定级 row at the month after the newest graduation. The person's salary-change
// rows after that month are deleted first (the progression that calls this writes its yearly
// rows again); newer allowance standards up to the graduation are brought in before the row.
// Callers call it only when IsEducationRegradeDue holds.
void RegradeForNewEducation(EngineContext& ctx, PersonHistory& person);

} // namespace kav
