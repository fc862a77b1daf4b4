/*
 * Places a new hire whose newest career event names a post straight into the confirmation grade,
 * then writes one salary row and the matching staff summary. The start month and the education
 * held then are read first, and the confirmation grade is derived from them. The newest career
 * event then supplies the month, category and post. Wages and allowances are looked up against
 * that post and grade, summed into the total, and the same figures are copied into the summary.
 */
#include "NewHireWithPost.h"

#include "AllowanceLookups.h"
#include "EntryPosts.h"
#include "GradeKey.h"
#include "GradeScale.h"
#include "PersonHistory.h"
#include "RecordQueries.h"
#include "SalaryRowWriter.h"
#include "SalarySums.h"
#include "SqlBuild.h"
#include "StandardLookups.h"
#include "Values.h"
#include "records/StaffRecords.h"

namespace kav {

int NewHireAllowanceDelay(const QString& category) {
    switch (vocab::ParseStaffCategory(category)) {
    case vocab::StaffCategory::OrganSkilledWorker:
    case vocab::StaffCategory::InstitutionSkilledWorker:
        return 24;
    // An unrecognised category gets no delay, so the allowance is looked up at the hire month
    // itself.
    case vocab::StaffCategory::Unknown:
        return 0;
    default:
        return 12;
    }
}

void PlaceNewHireWithPost(EngineContext& ctx, PersonHistory& person) {
    const std::optional<records::PersonUnit> unit = person.ownUnit();
    const QString unitName = unit ? unit->name : QString();

    const QString startMonth = GetStartWorkMonth(person);
    RemoveStartYearUndeterminedAppraisal(person);
    const QString startEducation = GetEducationAt(person, startMonth);
    QString gradeMonth = startMonth;
    QString gradeEducation;
    const QString confirmationGrade =
        GetConfirmationGrade(ctx.standards(), person, gradeMonth, gradeEducation);

    const CareerEvent event = ReadNewestCareerEvent(person);
    const QString hireMonth = event.month;
    // Without a month there is nothing to date the row by.
    if (!event.exists || !IsMonthText(hireMonth)) return;
    const QString& category = event.category;
    const QString& post = event.post;
    // Extra confirmation steps stop at the last step of the scale.
    const QString grade = KeepGradeInTable(ctx.standards(), category, post, confirmationGrade);
    const GradeKeyParts parts = SplitGradeKey(grade);

    // The post wage is priced by the latest education, while the remote-area allowance below uses
    // the education held at the start.
    const QString postWage =
        GetPostWage(ctx.standards(), category, QString(post), event.nonLeader, GetLatestEducation(person));
    const QString gradeWage = GetGradeWage(ctx.standards(), category, post, grade);
    const Amount pay = Val(postWage) + Val(gradeWage);

    records::SalaryRow row;
    row.key = person.key();
    row.unitCode = ctx.CurrentUnitCode;
    row.unitName = unitName;
    row.reason = vocab::SalaryReasonText(vocab::SalaryReason::Confirmation);
    row.month = hireMonth;
    row.category = category;
    row.post = post;
    row.nonLeader = event.nonLeader;
    row.specialPost = event.specialPost;
    // A key with a dot is a level and step pair: for example "12.3" fills 级别 with 12 and 档次 with
    // 3. A key without a dot is the step alone and leaves 级别 empty.
    row.level = parts.hasDot ? parts.level : QString();
    row.step = parts.hasDot ? parts.step : grade;
    row.postWage = postWage;
    row.gradeWage = gradeWage;
    // The teacher-nurse amount is derived from both wages, and is left empty for people who do not
    // earn it.
    row.teacherNurse =
        EarnsTeacherNurseAllowance(person) ? TeacherNurseAmount(Val(postWage), Val(gradeWage)) : QString();
    row.housing = row.special1 = row.special2 = QString();
    // The allowance standard applies only after the probation the hire skips.
    row.allowance =
        GetAllowanceAmount(ctx.standards(), person.key(), category, post, GetProfessionalPostLevel(person),
                           AddMonths(hireMonth, NewHireAllowanceDelay(category)));
    row.special3 = GetSpecialPostAllowance(ctx.standards(), person, postWage, gradeWage, grade, hireMonth);
    // The remote-area standard is that of the post a new entrant of this education takes.
    row.remote =
        GetRemoteAreaAllowance(ctx.standards(), category, GetEntryPost(category, startEducation), hireMonth);
    using namespace salarysums;
    // 房贴 and 特殊津贴1 and 2 are left out of the hire's allowances (they are empty here anyway).
    const Amount allowances = AllowanceSum(RowAmounts::of(row), Allowance::TeacherNurse | Allowance::Subsidy |
                                                                    Allowance::Special3 | Allowance::Remote);
    // The total is written with two decimals, and the summary below repeats this same figure.
    row.total = (pay + allowances).toFixed2();
    row.increase = row.total; // there is no earlier row
    row.approvalMonth = QString("");
    person.insertSalary(row);

    // The summary gets the pay as plain text and the allowance sum with two decimals, so both can
    // differ in form from the row's own fields.
    person.writeSalarySummary({.category = category,
                               .post = post,
                               .step = row.step.toValue(),
                               .level = row.level.toValue(),
                               .pay = pay.toPlain(),
                               .allowance = allowances.toFixed2(),
                               .total = (pay + allowances).toFixed2()});
}

} // namespace kav
