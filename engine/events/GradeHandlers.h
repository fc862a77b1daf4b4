#pragma once
// The handlers of the disciplinary, award and fixing career events. Each moves the grade of the
// person's newest salary-change row (or, after 劳动教养 and 留用察看, the reconstructed grade) up
// or down within a bound and writes one row dated the month after the event, through the common
// row writer. A person without a salary-change row, or of a category the event does not apply
// to, gets nothing; so does a second computation of the same event (duplicate guard).

#include "EngineContext.h"

#include <QString>

#include <optional>

namespace kav {

void ApplyAward(EngineContext& ctx, PersonHistory& person);             // 奖励: one step up
void ApplyHighFixed1(EngineContext& ctx, PersonHistory& person);        // 高定固1: one step up
void ApplyHighFixed2(EngineContext& ctx, PersonHistory& person);        // 高定固2: two steps up
void ApplyFloatToFixed(EngineContext& ctx, PersonHistory& person);      // 浮转固: one step up
void ApplyDetention(EngineContext& ctx, PersonHistory& person);         // 拘役、缓刑: four steps down
void ApplyKeptOnProbation(EngineContext& ctx, PersonHistory& person);   // 留用察看: three down
void ApplyLabourReeducation(EngineContext& ctx, PersonHistory& person); // 劳动教养
void ApplyDemotion(EngineContext& ctx, PersonHistory& person);          // 降级降职
void ApplyRemovalFromPost(EngineContext& ctx, PersonHistory& person);   // 撤职

// A civil servant's demotion by one grade, bounded by the post's lowest 级别 (级别起): away from
// it the 级别 falls one grade and the step rises one; at it the 级别 holds and the step falls one
// (not below 1). An empty bound (a post missing from its table) bounds nothing.
struct CivilServantGrade {
    QString level;
    QString step;
};
CivilServantGrade DemoteCivilServant(const QString& level, const QString& step, const QString& lowestLevel);

// The removal of a civil servant from a post by n grades: 级别 + n, held at the post's 级别起,
// and the step + n in every case.
CivilServantGrade RemoveCivilServantFromPost(const QString& level, const QString& step, int grades,
                                             const QString& lowestLevel);

// A cut of a step or 薪级 by k: at least 1, or, with a starting 薪级 given, not below it (its text
// is then the result). An empty starting 薪级 bounds the cut at 1.
QString CutStep(const QString& base, int k, const std::optional<QString>& startingGrade);

} // namespace kav
