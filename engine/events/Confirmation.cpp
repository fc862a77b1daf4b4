/*
 * Rebuilds a person's salary history from the hire at confirmation. It deletes the salary rows
 * that are not hire rows and resets the summary from the newest remaining row. It then writes one
 * confirmation row, dated by the newest career event. The grade is the better of the reform
 * placement at the person's service years and the confirmation grade, adjusted by the
 * high-placement raise and the low-placement cut. Civil servants split that grade into 级别 and
 * step, while other categories take it as the step, with a post level beside it.
 */
#include "Confirmation.h"

#include "EntryPosts.h"
#include "GradeKey.h"
#include "GradeReconstruction.h"
#include "PersonHistory.h"
#include "PlacementCodes.h"
#include "RecordQueries.h"
#include "ReformPlacement.h"
#include "SalaryRowWriter.h"
#include "SqlBuild.h"
#include "StandardLookups.h"
#include "Values.h"
#include "records/StaffRecords.h"

namespace kav {

namespace {

const QString kReason = vocab::SalaryReasonText(vocab::SalaryReason::Confirmation);

// Service years that index the reform table at the confirmation year. Without a 新参加工作
// record the start year reads 0 and the years run large, so the table's last rows apply.
int serviceYearsAt(const PersonHistory& person, const QString& startMonth, int year) {
    // For example, a start month beginning 2015 and a confirmation year of 2016 give 2016 - 2015 +
    // 1 = 2. The schooling adjustment is then added, and the weak appraisals before 2016 are taken
    // off.
    const int startYear = GradeWholeNumber(startMonth.left(4));
    return year - startYear + 1 + GetSchoolingAdjustment(person) -
           CountWeakAppraisalsBefore(person, QString::number(year));
}

} // namespace

void ApplyConfirmation(EngineContext& ctx, PersonHistory& person) {
    const std::optional<records::PersonUnit> unit = person.ownUnit();
    const QString unitName = unit ? unit->name.trimmed() : QString();
    const QString startMonth = ReadStartMonth(person);

    // The history restarts from the hire; a row without a reason is no hire row either.
    person.deleteAllSalaryBut(vocab::SalaryReasonText(vocab::SalaryReason::NewHire));
    person.refreshPromotionYears();

    // Read after the deletion, so this is the newest remaining row. When it exists, the summary
    // takes its trimmed figures; otherwise the summary is left as it stands. The increase base
    // then comes from the summary's total, or is empty when there is no staff row.
    const PreviousSalaryRow kept = ReadPreviousSalaryRow(person);
    if (kept.exists) {
        person.writeSalarySummary({.category = kept.category.trimmed(),
                                   .post = kept.post.trimmed(),
                                   .step = kept.step.trimmed(),
                                   .level = kept.level.trimmed(),
                                   .total = kept.total.trimmed()});
    }
    const std::optional<records::StaffRow> summary = person.staff();
    const Amount increaseBase = summary ? Val(summary->total.toValue()) : Amount();

    const CareerEvent event = ReadNewestCareerEvent(person);
    // Without a month there is nothing to date the row by.
    if (!event.exists || !IsMonthText(event.month)) return;
    const QString& category = event.category;
    const bool civilServant = vocab::ParseStaffCategory(category) == vocab::StaffCategory::CivilServant;
    const QString post = event.post.trimmed();

    QString confirmationMonth = event.month;
    QString education;
    const QString confirmationGrade =
        GetConfirmationGrade(ctx.standards(), person, confirmationMonth, education);
    QString placementPost = post;
    const QString placement = LookupReformPlacement(
        category, placementPost, 1, serviceYearsAt(person, startMonth, MonthYear(event.month)));
    // The better of the two grades is chosen first, and only that one is adjusted.
    const QString grade = ApplyPlacementAdjustment(PickBetterGrade(category, placement, confirmationGrade),
                                                   GetHighPlacementRaise(person), GetLowPlacementCut(person));

    SalaryRowParams p;
    p.key = person.key();
    p.reason = kReason;
    p.category = category;
    p.unitName = unitName;
    p.rowMonth = event.month;
    p.allowanceMonth = AddMonths(event.month, 1);
    p.post = post;
    p.gradeKey = grade;
    p.wageEducation = GetLatestEducation(person);
    // The row is written even when no hire row remains to stand before it.
    p.writeWithoutPreviousRow = true;
    p.duplicateGuard = false; // every row but the hire row is gone
    p.increaseBase = increaseBase;
    p.special3Form = AmountForm::AsGiven;
    if (civilServant) {
        const GradeKeyParts parts = SplitGradeKey(grade);
        // A grade without a dot has no 级别 to split off; it stands as the step.
        p.newLevel = parts.hasDot ? parts.level : QString();
        p.newStep = parts.hasDot ? parts.step : grade;
        p.wagePost = post;
        p.teacherNurseMode = TeacherNurseMode::Carry;
        p.allowanceSource = AllowanceSource::LookedUp;
        p.countedColumns = Counted::Subsidy | Counted::Special3 | Counted::Remote;
        p.totalForm = AmountForm::Plain;
        p.sumForm = AmountForm::Plain;
        p.summaryAllowanceForm = AmountForm::Plain;
        p.summarySumForm = kept.exists ? AmountForm::Plain : AmountForm::Fixed2;
    } else {
        // A post grade given on the event wins: it is written as the level and used as the wage
        // post. Without one, the level comes from GetPostLevel and the wage post is the post
        // itself.
        const std::optional<QString> postGrade = event.givenPostGrade();
        p.newStep = grade;
        p.levelWritten = postGrade ? *postGrade : GetPostLevel(category, post);
        p.wagePost = postGrade.value_or(post);
        p.teacherNurseMode = TeacherNurseMode::RecomputeElseCarry;
        p.allowanceSource = AllowanceSource::Carried;
        p.countedColumns = Counted::TeacherNurse | Counted::Special3 | Counted::Remote;
        // Without a kept hire row, the special allowance is written Plain instead of AsGiven, and
        // the sum is written Fixed2.
        if (!kept.exists) p.special3Form = AmountForm::Plain;
        p.sumForm = kept.exists ? AmountForm::Plain : AmountForm::Fixed2;
        p.summary = SummaryUpdate::Sync;
    }
    WriteSalaryChangeRow(ctx, person, p);
}

} // namespace kav
