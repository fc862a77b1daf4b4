#pragma once
// Working out a person's grade afresh from the history instead of the newest salary-change row:
// after the disciplinary events 劳动教养 and 留用察看, and when a change of 职务类别 enters the
// person into another ladder. Both rebuild the grade in three stages: a base as of the 2006
// reform (the reform-table placement or the education start grade), the raise and cut of the
// placement code, and the progression earned in the years since.
//
// The two grade rules they share with the confirmation handler stand here too.

#include "EngineContext.h"
#include "PlacementCodes.h"
#include "Values.h"

#include <QString>

namespace kav {

// The better of a reform-table placement and another grade key of the category.
// 公务员: the smaller whole 级别 wins, then the larger whole 档次 (25.10 is above 25.2); on a tie
// the placement. A key without a dot (an empty placement) has no grade to compare and loses to
// one with a dot. Other categories: the placement when its number is larger, else the other;
// an empty placement reads 0.
QString PickBetterGrade(const QString& category, const QString& placement, const QString& other);

// The grade key after the raise and then the cut of the placement code. A raise or cut is one
// 级别 at most and whole steps; on a 级别.档次 key a 级别 counts as such (with the step moving one
// back the other way), on a plain key a 级别 counts ten steps. A plain result below 1 gives 1.
QString ApplyPlacementAdjustment(const QString& gradeKey, PlacementTenths raise, PlacementTenths cut);

// The grade the person would hold now in the category of the newest career row, or empty
// (no career row, or a category outside the seven). A 公务员's reconstruction writes the year of
// its last 级别 step into the staff row's 任职时间.
QString ReconstructGrade(EngineContext& ctx, PersonHistory& person);

// The grade with which the person enters the category of the newest career row after a change
// of 职务类别, or empty for a category outside the seven. Writes 任职时间 as ReconstructGrade.
QString GradeForNewCategory(EngineContext& ctx, PersonHistory& person);

// The 变化年月 of the person's earliest 新参加工作 career row, or empty without one.
QString ReadStartMonth(const PersonHistory& person);

} // namespace kav
