/*
 * Regrades a person whose newest education earns a better post wage or grade. The regrade is dated
 * one month after the latest graduation. IsEducationRegradeDue compares the newest salary row
 * before that month with the confirmation grade and entry post of the newest education.
 * RegradeForNewEducation first deletes the rows after the regrade month and resyncs the summary.
 * It then picks the better-paid of the held post and the entry post, and sets level, step and
 * wages by probation status and category. Finally it applies pending allowance standards, inserts
 * the row and rewrites the summary. Both do nothing when a regrade row already exists at that
 * month.
 */
#include "EducationRegrade.h"

#include "AllowanceChange.h"
#include "AllowanceLookups.h"
#include "EntryPosts.h"
#include "GradeKey.h"
#include "GradeScale.h"
#include "PersonHistory.h"
#include "RecordQueries.h"
#include "SalaryRowWriter.h"
#include "SqlBuild.h"
#include "StandardLookups.h"
#include "Values.h"
#include "Vocabulary.h"
#include "YearlySteps.h"
#include "records/CareerEvents.h"
#include "records/EducationRecords.h"
#include "records/SalaryRows.h"
#include "records/StaffRecords.h"

namespace kav {

using namespace prog;

namespace {

// The civil-servant category text, compared with trimmed category texts below.
const QString kCivilServant = vocab::StaffCategoryText(vocab::StaffCategory::CivilServant);

Amount postWageOf(Standards& standards, const QString& category, const QString& post, const QString& flag,
                  const QString& education) {
    // GetPostWage receives a temporary copy, so the caller's post is never altered through this
    // call.
    return Val(GetPostWage(standards, category, QString(post), flag, education));
}

Amount gradeWageOf(Standards& standards, const QString& category, const QString& post, const QString& key) {
    return Val(GetGradeWage(standards, category, post, key));
}

// The newest salary-change row dated before the month, or nothing.
std::optional<records::SalaryRow> newestRowBefore(const PersonHistory& person, const QString& month) {
    // The last qualifying row in the view's order is kept. Rows with a NULL month are skipped, and
    // months are compared trimmed as text, strictly before the month.
    const records::SalaryRow* newest = nullptr;
    const RowsView<records::SalaryRow> rows = person.salaryRows();
    for (const records::SalaryRow& r : rows)
        if (!r.month.isNull() && r.month.trimmed() < month) newest = &r;
    if (newest) return *newest;
    return std::nullopt;
}

// The career record in force at the month: the newest dated on or before it.
std::optional<records::CareerEventRow> careerAt(const PersonHistory& person, const QString& month) {
    // Same scan as newestRowBefore, but the month itself is included.
    const records::CareerEventRow* held = nullptr;
    const RowsView<records::CareerEventRow> rows = person.careerRows();
    for (const records::CareerEventRow& r : rows)
        if (!r.month.isNull() && r.month.trimmed() <= month) held = &r;
    if (held) return *held;
    return std::nullopt;
}

QString newestEducation(const PersonHistory& person) {
    const std::optional<records::EducationRow> newest = person.newestEducation();
    // The trimmed level of the newest education record, or empty when the person has none.
    return newest ? newest->level.trimmed() : QString();
}

} // namespace

bool IsEducationRegradeDue(EngineContext& ctx, PersonHistory& person) {
    // A regrade needs at least a second education record.
    if (person.educationCount() < 2) return false;
    const QString graduation = GetLatestGraduationIfSeveral(person);
    // An empty graduation text sorts before any month, so it also returns false here.
    if (graduation < kReformMonth) return false;
    const QString regradeMonth = AddMonths(graduation, 1);
    if (person.hasSalaryRowAt(vocab::SalaryReasonText(vocab::SalaryReason::Regrade), regradeMonth))
        return false;

    QString category, step, level, post;
    // Without an earlier row, category, step, level and post stay empty for the comparisons below.
    if (const std::optional<records::SalaryRow> before = newestRowBefore(person, regradeMonth)) {
        category = before->category.trimmed();
        step = before->step.trimmed();
        level = before->level.trimmed();
        post = before->post.trimmed();
    }
    QString month = graduation;
    QString education = newestEducation(person);
    const QString newGrade = GetConfirmationGrade(ctx.standards(), person, month, education);
    const QString entryPost = GetEntryPost(category, education);

    // A lower post wage than the entry post of the new education is enough on its own.
    if (postWageOf(ctx.standards(), category, post, QString(), education) <
        postWageOf(ctx.standards(), category, entryPost, QString(), education))
        return true;

    if (category != kCivilServant) {
        // Steps are compared by value: step 5 against a new grade of 7 goes on, while 7 against 7
        // returns false. For 机关技工, only a 初级工 or empty post qualifies.
        if (!(Val(step) < Val(newGrade))) return false;
        if (vocab::ParseStaffCategory(category) == vocab::StaffCategory::OrganSkilledWorker)
            return post == QStringLiteral("初级工") || post.isEmpty();
        return true;
    }
    // A civil servant without a 级别 is always due.
    if (level.isEmpty()) return true;
    // Both pieces are whole numbers: 24.10 is step 10, above step 5 of 24.5.
    const int oldLevel = GradeWholeNumber(level), oldStep = GradeWholeNumber(step);
    const int newLevel = GradeLevelOf(newGrade), newStep = GradeStepOf(newGrade);
    if (oldLevel == newLevel && oldStep == newStep) return false;
    // Within one 级别, only a higher step is due.
    if (oldLevel == newLevel) return oldStep < newStep;
    // The post does not change a civil servant's grade wage; 科员 stands for any.
    const QString anyPost = QStringLiteral("科员");
    // Across 级别 the grade wages decide; the old key is rebuilt from the parsed whole numbers.
    return gradeWageOf(ctx.standards(), kCivilServant, anyPost, ComposeGradeKey(oldLevel, oldStep)) <
           gradeWageOf(ctx.standards(), kCivilServant, anyPost, newGrade);
}

void RegradeForNewEducation(EngineContext& ctx, PersonHistory& person) {
    const QString graduation = GetLatestGraduationIfSeveral(person);
    // Unlike IsEducationRegradeDue, this does not check the reform month.
    if (graduation.isEmpty()) return;
    const QString regradeMonth = AddMonths(graduation, 1);
    const QString regrade = vocab::SalaryReasonText(vocab::SalaryReason::Regrade);
    if (regradeMonth.isEmpty() || person.hasSalaryRowAt(regrade, regradeMonth)) return;

    // Rows after the regrade month were priced from the grade before it; the progression that
    // called this writes its yearly rows again from the new one.
    person.deleteSalaryAfter(regradeMonth);
    // Refreshed after the deletion, so that the summary read in the confirmed branch below matches
    // the newest remaining row.
    person.refreshPromotionYears();
    person.syncSalarySummary();

    const std::optional<records::StaffRow> staff = person.staff();
    if (!staff) return;
    const QString unitName = staff->unitName.text();
    const QString category = staff->category.trimmed();
    const bool civilServant = vocab::ParseStaffCategory(category) == vocab::StaffCategory::CivilServant;

    QString heldPost, heldFlag;
    // The post and non-leading flag in force at graduation; both stay empty without a career
    // record by then.
    if (const std::optional<records::CareerEventRow> held = careerAt(person, graduation)) {
        heldPost = held->post.trimmed();
        heldFlag = held->nonLeader.trimmed();
    }
    QString month = graduation;
    QString education = newestEducation(person);
    const QString newGrade = GetConfirmationGrade(ctx.standards(), person, month, education);
    const QString entryPost = GetEntryPost(category, education);

    const QString latestEducation = GetLatestEducation(person);
    // Both posts are priced with GetLatestEducation, while the wages below use the newest
    // education record. The held post wins only when it pays strictly more; a tie takes the entry
    // post.
    const QString chosenPost =
        postWageOf(ctx.standards(), category, heldPost, heldFlag, latestEducation) >
                postWageOf(ctx.standards(), category, entryPost, QString(), latestEducation)
            ? heldPost
            : entryPost;
    const QString nonLeader =
        civilServant && chosenPost != QStringLiteral("办事员") && chosenPost != QStringLiteral("科员")
            ? vocab::YesText()
            : QString();

    QString level, step, postWage, gradeWage;
    // Either a confirmation row or a reform row counts as confirmed.
    const bool confirmed =
        person.hasSalaryReason(vocab::SalaryReasonText(vocab::SalaryReason::Confirmation)) ||
        person.hasSalaryReason(vocab::SalaryReasonText(vocab::SalaryReason::Reform));
    if (!confirmed) {
        // Still on probation.
        const QString extra = GetConfirmationExtraSteps(ctx.standards(), person, unitName);
        // With extra steps the education's start grade is priced within the table. Without them
        // only the probation wage is set, and level, step and grade wage stay empty.
        if (!extra.isEmpty() && extra != QStringLiteral("0")) {
            const QString grade = KeepGradeInTable(ctx.standards(), category, chosenPost,
                                                   GetEducationStartGrade(category, education));
            postWage = GetPostWage(ctx.standards(), category, QString(chosenPost), QString(), education);
            gradeWage = GetGradeWage(ctx.standards(), category, chosenPost, grade);
            const GradeKeyParts parts = SplitGradeKey(grade);
            if (parts.hasDot) {
                level = parts.level;
                step = parts.step;
            } else {
                level = GetPostLevel(category, chosenPost);
                step = grade;
            }
        } else {
            postWage = GetProbationWage(category, education);
        }
    } else {
        // The summary mirrors the newest remaining row (refreshed above).
        const std::optional<records::StaffRow> now = person.staff();
        const QString curLevel = now ? now->level.trimmed() : QString();
        const QString curStep = now ? now->step.trimmed() : QString();
        QString gradeKey;
        // For civil servants, a current 24.5 against a new 24.7 gives 24.7, the higher step in the
        // same 级别.
        if (civilServant) {
            const int cl = GradeWholeNumber(curLevel), cs = GradeWholeNumber(curStep);
            const int nl = GradeLevelOf(newGrade), ns = GradeStepOf(newGrade);
            const QString current = ComposeGradeKey(cl, cs);
            if (curLevel.isEmpty()) {
                gradeKey = newGrade;
            } else if (cl == nl) {
                gradeKey = ComposeGradeKey(cl, std::max(cs, ns));
            } else if (cl > nl) {
                // The current 级别 is the lower grade.
                gradeKey = gradeWageOf(ctx.standards(), category, chosenPost, current) <=
                                   gradeWageOf(ctx.standards(), category, chosenPost, newGrade)
                               ? newGrade
                               : current;
            } else if (gradeWageOf(ctx.standards(), category, chosenPost, current) <
                       gradeWageOf(ctx.standards(), category, chosenPost, newGrade)) {
                // The higher 级别 is kept with one more step. When the 级别 has no step above,
                // the new grade is taken: it pays more, and a step without a wage would pay nothing.
                const QString above = ComposeGradeKey(cl, cs + 1);
                gradeKey = IsGradeInTable(ctx.standards(), category, chosenPost, above) ? above : newGrade;
            } else {
                gradeKey = current;
            }
            // A confirmation grade with extra steps can lie past its 级别's last step.
            gradeKey = KeepGradeInTable(ctx.standards(), category, chosenPost, gradeKey, current);
            // Level and step are rewritten as whole numbers taken from the final key.
            level = QString::number(GradeLevelOf(gradeKey));
            step = QString::number(GradeStepOf(gradeKey));
        } else {
            gradeKey = KeepGradeInTable(ctx.standards(), category, chosenPost,
                                        Val(curStep) < Val(newGrade) ? newGrade : curStep, curStep);
            level = GetPostLevel(category, chosenPost);
            step = gradeKey;
        }
        postWage = GetPostWage(ctx.standards(), category, QString(chosenPost), nonLeader, education);
        gradeWage = GetGradeWage(ctx.standards(), category, chosenPost, gradeKey);
    }
    const QString gradeKeyForSpecial =
        civilServant && !level.isEmpty() ? level + QStringLiteral(".") + step : step;

    // Unlike the confirmation, a standard dated in the graduation month itself is applied here.
    // With no standards the month reads 2050.01, so nothing is applied.
    if (GetLastAllowanceStandardMonth(ctx.standards()) <= graduation)
        ApplyAllowanceStandards(ctx, person, GetLastChangeMonth(person), graduation);

    const Amount wages = Val(postWage) + Val(gradeWage);
    const QString teacherNurseEarned =
        EarnsTeacherNurseAllowance(person) ? TeacherNurseAmount(wages) : QString();
    const QString special3 = Val(GetSpecialPostAllowance(ctx.standards(), person, postWage, gradeWage,
                                                         gradeKeyForSpecial, graduation))
                                 .toPlain();
    const RowsView<records::CareerEventRow> career = person.careerRows();
    // The special post is copied from the newest career record, or left empty without one.
    const records::DbText specialPost =
        career.empty() ? records::DbText(QString()) : career.back().specialPost;
    // Read after the allowance standards, which may have written newer rows.
    const std::optional<records::SalaryRow> base = person.newestSalary();

    records::SalaryRow row;
    row.key = person.key();
    row.unitCode = ctx.CurrentUnitCode;
    row.unitName = unitName;
    row.reason = regrade;
    row.month = regradeMonth;
    row.category = category;
    row.post = chosenPost;
    row.nonLeader = nonLeader;
    row.specialPost = specialPost;
    row.step = step;
    row.postWage = postWage;
    row.gradeWage = gradeWage;
    row.special3 = special3;
    row.approvalMonth = QString();
    QString summaryAllowance, summarySum;
    if (base) {
        // 教护 is kept from the base row unless it is earned again. 边远津贴 is looked up anew at
        // graduation, and housing, 津贴 and the first two special allowances are carried.
        row.teacherNurse =
            teacherNurseEarned.isEmpty() ? base->teacherNurse : records::DbText(teacherNurseEarned);
        row.remote = GetRemoteAreaAllowance(ctx.standards(), category, QString(chosenPost), graduation);
        Amount allowances = Val(row.teacherNurse.toValue()) + Val(special3) + Val(row.remote.toValue());
        for (const records::DbText* carried :
             {&base->housing, &base->special1, &base->allowance, &base->special2})
            allowances += Val(carried->toValue());
        const QString total = allowances.toFixed2();
        const Amount sum = wages + Val(total);
        // Read again: the allowance standards above may have moved the summary.
        const std::optional<records::StaffRow> summary = person.staff();
        // The increase is measured from the summary total, or from zero without a summary.
        const Amount before = summary ? Val(summary->total.toValue()) : Amount();
        // An empty level (an unconfirmed person without extra steps) keeps the base row's 级别.
        row.level = level.isEmpty() ? base->level : records::DbText(level);
        row.housing = base->housing;
        row.allowance = base->allowance;
        row.special1 = base->special1;
        row.special2 = base->special2;
        row.total = sum.toFixed2();
        row.increase = (sum - before).toFixed2();
        summaryAllowance = total;
        summarySum = sum.toFixed2();
    } else {
        // Without any salary row, 津贴补贴 and 边远津贴 are looked up at the regrade month, and the
        // increase equals the whole sum.
        const QString allowance = GetAllowanceAmount(ctx.standards(), person.key(), category, chosenPost,
                                                     GetProfessionalPostLevel(person), regradeMonth);
        const QString remote =
            GetRemoteAreaAllowance(ctx.standards(), category, QString(chosenPost), regradeMonth);
        const Amount allowances = Val(teacherNurseEarned) + Val(allowance) + Val(special3) + Val(remote);
        const Amount sum = wages + allowances;
        row.level = level;
        row.teacherNurse = teacherNurseEarned;
        row.housing = QString();
        row.allowance = allowance;
        row.special1 = QString();
        row.special2 = QString();
        row.remote = remote;
        row.total = sum.toPlain();
        row.increase = sum.toPlain();
        summaryAllowance = allowances.toPlain();
        summarySum = sum.toFixed2();
    }
    person.insertSalary(row);
    // The summary's 级别 takes the row's value, which may be the one carried from the base row.
    person.writeSalarySummary({.category = category,
                               .post = chosenPost,
                               .step = step,
                               .level = row.level.toValue(),
                               .pay = wages.toPlain(),
                               .allowance = summaryAllowance,
                               .total = summarySum});
}

} // namespace kav
