/*
 * Writes the two automatic rows at the start of a new hire's career. ConfirmAfterProbation gets
 * the probation length and level from ProbationTermsOf. For 24-month categories it may first call
 * ApplyApprenticeSecondYear. It then brings in any allowance standards still to apply and writes
 * the 转正定级 row through WriteProgressionRow. ApplyApprenticeSecondYear builds its 学徒第二年 row field
 * by field, carrying the allowance columns of the newest salary row when one exists, inserts it
 * and rewrites the staff summary. Both return without writing when the person has no staff
 * summary, or when a row of their own reason already exists.
 */
#include "AutoConfirmation.h"

#include "AllowanceChange.h"
#include "AllowanceLookups.h"
#include "EntryPosts.h"
#include "GradeKey.h"
#include "PersonHistory.h"
#include "RecordQueries.h"
#include "SalaryRowWriter.h"
#include "SqlBuild.h"
#include "Values.h"
#include "Vocabulary.h"
#include "YearlySteps.h"
#include "records/CareerEvents.h"
#include "records/SalaryRows.h"
#include "records/StaffRecords.h"

namespace kav {

using namespace prog;

// The category is parsed trimmed and the education is trimmed and compared exactly. The first list
// that holds the education decides. For example, 事业专技 with 硕士 gives {12, "12"}. An education
// outside the lists, or an unknown category, gives the default {0, empty}.
ProbationTerms ProbationTermsOf(const QString& category, const QString& education) {
    const vocab::StaffCategory c = vocab::ParseStaffCategoryTrimmed(category);
    const QString e = education.trimmed();
    // Each literal is converted from UTF-8 for each comparison, so only these exact spellings
    // match.
    auto among = [&](std::initializer_list<const char*> list) {
        for (const char* s : list)
            if (e == QString::fromUtf8(s)) return true;
        return false;
    };
    if (c == vocab::StaffCategory::CivilServant) return {12, QString()}; // the 级别 comes from the grade
    if (c == vocab::StaffCategory::OrganSkilledWorker) return {24, QStringLiteral("初级工")};
    if (c == vocab::StaffCategory::OrganGeneralWorker) return {12, QStringLiteral("普工")};
    // Institution workers get no level here. ConfirmAfterProbation fills 级别 only when their grade
    // key has a dot.
    if (c == vocab::StaffCategory::InstitutionSkilledWorker) return {24, QString()};
    if (c == vocab::StaffCategory::InstitutionGeneralWorker) return {12, QString()};
    if (c == vocab::StaffCategory::InstitutionManagement) {
        if (among({"初中", "高中", "中专", "专科", "大学专科"})) return {12, QStringLiteral("10")};
        if (among({"本科", "大学本科", "双学士", "研究生班"})) return {12, QStringLiteral("9")};
        if (among({"硕士研究生", "硕士", "研究生"})) return {12, QStringLiteral("8")};
        if (among({"博士研究生", "博士"})) return {12, QStringLiteral("7")};
        return {};
    }
    if (c == vocab::StaffCategory::InstitutionProfessional) {
        if (among({"初中", "高中", "中专", "专科", "大学专科"})) return {12, QStringLiteral("13")};
        // Unlike 事业管理, 事业专技 groups the master's degrees with 本科 at level 12.
        if (among({"本科", "大学本科", "双学士", "研究生班", "硕士研究生", "硕士", "研究生"}))
            return {12, QStringLiteral("12")};
        if (among({"博士研究生", "博士"})) return {12, QStringLiteral("10")};
        return {};
    }
    return {};
}

void ConfirmAfterProbation(EngineContext& ctx, PersonHistory& person) {
    std::optional<records::StaffRow> summary = person.staff();
    if (!summary) return;
    const QString category = summary->category.trimmed();
    if (!vocab::IsKnown(vocab::ParseStaffCategoryTrimmed(category))) return;
    // Without a leading 新参加工作 record there is no probation to end.
    const QString start = GetStartWorkMonth(person);
    // This runs before the start month is checked, so it also happens for a person who then
    // returns without a confirmation.
    RemoveStartYearUndeterminedAppraisal(person);
    if (!IsMonthText(start)) return;
    // Education is read 12 months after the start whatever the probation length, as
    // ProbationTermsOf expects.
    QString education = GetEducationAt(person, AddMonths(start, 12));
    const ProbationTerms terms = ProbationTermsOf(category, education);
    QString confirmation = AddMonths(start, terms.months);
    const QString grade = GetConfirmationGrade(ctx.standards(), person, confirmation, education);
    // A grade key with a dot, such as 24.5, splits into level 24 and step 5 and replaces
    // terms.level. A key without a dot is written whole as the step, and terms.level stays.
    QString level = terms.level, step = grade;
    if (const GradeKeyParts parts = SplitGradeKey(grade); parts.hasDot) {
        level = parts.level;
        step = parts.step;
    }
    const QString currentMonth = ctx.clock.currentMonth();
    const QString confirmationReason = vocab::SalaryReasonText(vocab::SalaryReason::Confirmation);
    // This is read before any apprentice row is written. The 学徒第二年 row also needs a 24-month
    // probation that ends after kReformMonth and a first year that ended before the current month.
    const bool confirmed = person.hasSalaryReason(confirmationReason);

    // The apprentice year belongs to an apprentice only: a skilled worker hired into a post was
    // confirmed at hire and never serves one.
    if (terms.months == 24 && confirmation > kReformMonth && AddMonths(start, 12) < currentMonth &&
        !confirmed)
        ApplyApprenticeSecondYear(ctx, person);
    // A probation still running at the current month stops here. 'YYYY.MM' texts order correctly
    // as strings.
    if (confirmation > currentMonth) return;

    // Re-read, because the apprentice row may have rewritten the summary.
    summary = person.staff();
    if (!summary) return;
    // Standards are applied only when the newest jtbt standard predates the confirmation. They run
    // from the last change month up to the confirmation. With no standards the month reads
    // 2050.01, so nothing is applied.
    if (GetLastAllowanceStandardMonth(ctx.standards()) < confirmation)
        ApplyAllowanceStandards(ctx, person, GetLastChangeMonth(person), confirmation);
    // A probation that ended by the reform month is covered by the reform placement.
    if (confirmation <= kReformMonth) return;

    const QString post = GetEntryPost(category, education);
    // A civil servant whose entry post is other than 办事员 or 科员 is marked as a non-leading post.
    const QString nonLeader = vocab::ParseStaffCategory(category) == vocab::StaffCategory::CivilServant &&
                                      post != QStringLiteral("办事员") && post != QStringLiteral("科员")
                                  ? vocab::YesText()
                                  : QString();
    // Checked again here after the rows written above, since those may include a confirmation.
    if (person.hasSalaryReason(confirmationReason)) return;
    const RowsView<records::CareerEventRow> career = person.careerRows();
    if (career.empty()) return;
    const records::CareerEventRow& newest = career.back();
    // The row month counts from the newest career record, not from the start. For example, a
    // newest record of 2010.03 with a 12-month probation dates the row 2011.03.
    const QString rowMonth = AddMonths(newest.month.trimmed(), terms.months);
    // An unusable record month gives an empty month, and no row is written.
    if (rowMonth.isEmpty()) return;

    const bool hasRows = person.hasAnySalary();
    ProgressionRow row;
    row.key = person.key();
    row.reason = confirmationReason;
    row.category = summary->category.text();
    row.unitName = summary->unitName.text();
    row.month = row.allowanceMonth = rowMonth;
    row.post = row.wagePost = post;
    row.nonLeader = nonLeader;
    row.specialPost = GetSpecialPostKind(person);
    row.level = level;
    row.step = step;
    row.gradeKey = grade;
    row.wageEducation = GetLatestEducation(person);
    row.recomputeTeacherNurse = true;
    row.lookUpAllowance = true;
    row.allowanceCategory = newest.category.text();
    // Without earlier salary rows the increase is measured from zero rather than from the summary
    // total.
    row.increaseBase = hasRows ? Val(summary->total.toValue()) : Amount();
    row.writeWithoutPreviousRow = true;
    WriteProgressionRow(ctx, person, row);
}

void ApplyApprenticeSecondYear(EngineContext& ctx, PersonHistory& person) {
    const std::optional<records::StaffRow> summary = person.staff();
    if (!summary) return;
    // This side effect persists in ctx and supplies the unit code of the row written below.
    ctx.CurrentUnitCode = summary->unitCode.trimmed();
    const QString latestEducation = GetLatestEducation(person);
    // The second-year wage follows the latest education, not the education at hire.
    const QString wage = GetApprenticeSecondYearWage(latestEducation);
    const std::optional<records::CareerEventRow> hire =
        person.firstEventOfReason(vocab::ChangeReasonText(vocab::ChangeReason::NewHire));
    if (!hire) return;
    const QString month = AddMonths(hire->month.trimmed(), 12);
    if (month.isEmpty()) return;

    const std::optional<records::SalaryRow> prev = person.newestSalary();
    if (prev && person.hasSalaryReason(vocab::SalaryReasonText(vocab::SalaryReason::ApprenticeSecondYear)))
        return;
    // Without a previous row, carried is a blank row, and carriedOrEmpty never lets its columns
    // through.
    const records::SalaryRow carried = prev.value_or(records::SalaryRow{});
    auto carriedOrEmpty = [&](const records::DbText& value) {
        return prev ? value : records::DbText(QString());
    };

    // 教护 is recomputed from the new wage when earned; otherwise it is carried from the previous
    // row, or left empty without one.
    const records::DbText teacherNurse = EarnsTeacherNurseAllowance(person)
                                             ? records::DbText(TeacherNurseAmount(Val(wage)))
                                             : carriedOrEmpty(carried.teacherNurse);
    const QString category = summary->category.text();
    const QString post = GetEntryPost(category.trimmed(), latestEducation);
    // The special post comes from the previous row when there is one, else from the hire record.
    const records::DbText specialPost = prev ? prev->specialPost : records::DbText(hire->specialPost.text());

    QString sum, increase, summaryWage, summarySum;
    QString summaryAllowance;
    // With a previous row, 教护 and the six carried allowance columns are totalled. For example, a
    // wage of 1000 with 350 of allowances and a summary total of 1200 gives a sum of 1350.00 and
    // an increase of 150.00.
    if (prev) {
        Amount allowances = Val(teacherNurse.toValue());
        for (const records::DbText* c : {&carried.housing, &carried.allowance, &carried.special1,
                                         &carried.special2, &carried.special3, &carried.remote})
            allowances += Val(c->toValue());
        const QString total = allowances.toFixed2();
        const Amount s = Val(wage) + Val(total);
        sum = s.toFixed2();
        increase = (s - Val(summary->total.toValue())).toFixed2();
        summaryWage = Val(wage).toPlain();
        summaryAllowance = total;
        summarySum = sum;
    } else {
        // Without a previous row, the sum is wage plus 教护, and the increase equals the sum. The
        // summary total adds the 津贴 the summary already holds.
        const Amount s = Val(wage) + Val(teacherNurse.toValue());
        sum = increase = s.toPlain();
        summaryWage = s.toFixed2();
        summarySum = (s + Val(summary->allowance.toValue())).toFixed2();
    }
    records::SalaryRow row;
    row.key = person.key();
    row.unitCode = ctx.CurrentUnitCode;
    row.unitName = summary->unitName;
    row.reason = vocab::SalaryReasonText(vocab::SalaryReason::ApprenticeSecondYear);
    row.month = month;
    row.category = category;
    row.post = post;
    // An apprentice row has no grade: the non-leading flag, 级别, 档次 and the grade wage are written
    // empty.
    row.nonLeader = QString();
    row.specialPost = specialPost;
    row.level = QString();
    row.step = QString();
    row.postWage = wage;
    row.gradeWage = QString();
    row.teacherNurse = teacherNurse;
    row.housing = carriedOrEmpty(carried.housing);
    row.allowance = carriedOrEmpty(carried.allowance);
    row.special1 = carriedOrEmpty(carried.special1);
    row.special2 = carriedOrEmpty(carried.special2);
    row.special3 = carriedOrEmpty(carried.special3);
    row.remote = carriedOrEmpty(carried.remote);
    row.total = sum;
    row.increase = increase;
    row.approvalMonth = QString();
    person.insertSalary(row);
    // Only with a previous row does the summary's 津贴 take the carried total.
    if (prev)
        person.writeSalarySummary({.category = category,
                                   .post = QString(),
                                   .step = QString(),
                                   .level = QString(),
                                   .pay = summaryWage,
                                   .allowance = summaryAllowance,
                                   .total = summarySum});
    else
        // 津贴 stays as it was.
        person.writeSalarySummary({.category = category,
                                   .post = QString(),
                                   .step = QString(),
                                   .level = QString(),
                                   .pay = summaryWage,
                                   .total = summarySum});
}

} // namespace kav
