#pragma once
// A new hire whose first career event names a post is placed directly in the confirmation grade
// of the education held at the start, without a probation row: one 转正定级 row dated the hire
// month, and the staff summary. The caller has deleted the person's salary-change rows before.

#include "EngineContext.h"

#include <QString>

namespace kav {

void PlaceNewHireWithPost(EngineContext& ctx, PersonHistory& person);

// The months after the hire from which the allowance standard applies: 24 for the technicians,
// 12 for the other five categories, 0 for any other text.
int NewHireAllowanceDelay(const QString& category);

} // namespace kav
