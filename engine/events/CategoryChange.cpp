#include "CategoryChange.h"

#include "GradeKey.h"
#include "GradeReconstruction.h"
#include "SalaryRowWriter.h"
#include "StandardLookups.h"

namespace kav {

void ApplyCategoryChange(EngineContext& ctx, PersonHistory& person) {
    // The grade comes first: its reconstruction records the year of a 级别 step in the staff
    // row even when no row follows.
    const QString grade = GradeForNewCategory(ctx, person);

    const PreviousSalaryRow prev = ReadPreviousSalaryRow(person);
    if (!prev.exists) return;
    const CareerEvent event = ReadNewestCareerEvent(person);
    const vocab::StaffCategory category = vocab::ParseStaffCategory(event.category);
    // A category outside the seven has no ladder to enter: pricing it would write a row of
    // empty wages that then stands as the person's current salary.
    if (category == vocab::StaffCategory::Unknown) return;

    SalaryRowParams p;
    p.key = person.key();
    p.reason = vocab::SalaryReasonText(vocab::SalaryReason::PostMove);
    p.category = event.category;
    p.teacherNurseMode = TeacherNurseMode::Recompute;
    p.special3Form = AmountForm::AsGiven;
    if (category == vocab::StaffCategory::CivilServant) {
        const GradeKeyParts parts = SplitGradeKey(grade);
        p.newLevel = parts.hasDot ? parts.level : QString();
        p.newStep = parts.hasDot ? parts.step : QString();
        p.wagePost = event.post;
    } else {
        const std::optional<QString> postGrade = event.givenPostGrade();
        p.newStep = grade;
        p.levelWritten = postGrade ? *postGrade : GetPostLevel(event.category, event.post);
        p.wagePost = postGrade.value_or(event.post);
        p.sumForm = AmountForm::Fixed2;
        p.summaryWageForm = AmountForm::Fixed2;
    }
    WriteSalaryChangeRow(ctx, person, p);
}

} // namespace kav
