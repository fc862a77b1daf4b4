#pragma once
// A post change that also changes the person's 职务类别 cannot move the grade of the newest
// salary-change row, whose ladder belongs to the old category. One 岗位变动 row is written in the
// new category, with the grade the person enters it with (GradeForNewCategory).

#include "EngineContext.h"

#include <QString>

namespace kav {

void ApplyCategoryChange(EngineContext& ctx, PersonHistory& person);

} // namespace kav
