#pragma once
// The new hire's automatic confirmation (转正定级) after the probation (12 months, 24 for the
// skilled-worker apprentices), and the apprentice's second-year row (学徒第二年) after the first
// 12 months. Each row is written once; neither procedure deletes anything.

#include "EngineContext.h"

#include <QString>

namespace kav {

// Writes the 转正定级 row once the probation has ended (after 2006.07), with the entry post of
// the education and the confirmation grade; for apprentices first the 学徒第二年 row.
void ConfirmAfterProbation(EngineContext& ctx, PersonHistory& person);

// Writes the 学徒第二年 row 12 months after the 新参加工作 record, unless one exists. Sets
// ctx.CurrentUnitCode to the person's unit.
void ApplyApprenticeSecondYear(EngineContext& ctx, PersonHistory& person);

// The probation in months and the level written to 级别 at confirmation, by category and the
// education held 12 months after the start. Months 0 and an empty level where the education is
// outside the lists of 事业管理 and 事业专技.
struct ProbationTerms {
    int months = 0;
    QString level;
};
ProbationTerms ProbationTermsOf(const QString& category, const QString& education);

} // namespace kav
