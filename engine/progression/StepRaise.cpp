/*
 * Decides and writes one person's step raise for one year. ApplyYearlyStepRaise first runs the
 * allowance catch-up and the regrade, then picks a path by staff category: organ categories go to
 * stepRaise and institution categories to scaleRaise. Each path checks its timing and appraisal
 * rules, writes one row through WriteProgressionRow, records the step year, and returns Stop,
 * NoRecord or Written. Every outcome except Stop ends with syncSalarySummary. The appraisal
 * helpers above count passed years from the appraisal rows, falling back to salary rows.
 */
#include "StepRaise.h"

#include "AllowanceChange.h"
#include "EducationRegrade.h"
#include "GradeKey.h"
#include "GradeScale.h"
#include "PersonHistory.h"
#include "RecordQueries.h"
#include "StandardLookups.h"
#include "Values.h"
#include "Vocabulary.h"
#include "YearStart.h"
#include "YearlySteps.h"
#include "records/AppraisalRecords.h"
#include "records/SalaryRows.h"
#include "records/StaffRecords.h"

namespace kav {

using namespace prog;

namespace {

// The appraisal result of the year, or nothing when the year has no appraisal.
std::optional<QString> appraisalOf(const PersonHistory& person, const QString& year) {
    // Only the first result of the year is used when there are several.
    const QStringList results = person.appraisalResultsOfYear(year);
    if (results.isEmpty()) return std::nullopt;
    return results.first().trimmed();
}

// Whether the person has a salary-change row other than 新参加工作 by December of the year.
bool hasWorkedRowBy(const PersonHistory& person, const QString& year) {
    // The cut-off month is December of the year: "2010" gives "2010.12".
    return person.hasOtherSalaryReasonBy(vocab::SalaryReasonText(vocab::SalaryReason::NewHire),
                                         year.trimmed() + QStringLiteral(".12"));
}

// A passed year of the two counts: a passed appraisal counts even before the first such row.
bool countsAsPassed(const PersonHistory& person, int year) {
    const QString y = QString::number(year);
    const std::optional<QString> result = appraisalOf(person, y);
    // A recorded result decides on its own. A year without a result counts only when a salary row
    // other than 新参加工作 exists by December.
    if (result) return vocab::IsPassedAppraisal(*result);
    return hasWorkedRowBy(person, y);
}

// Counts the years from..to, both ends included; from greater than to gives 0.
int countPassed(const PersonHistory& person, int from, int to) {
    int n = 0;
    for (int y = from; y <= to; ++y)
        if (countsAsPassed(person, y)) ++n;
    return n;
}

// The year of the newest row of the reason (by 执行年月), optionally only of the institution
// categories; nothing without one.
std::optional<int> newestYearOf(const PersonHistory& person, vocab::SalaryReason reason,
                                bool institutionOnly) {
    std::optional<records::SalaryRow> newest;
    if (!institutionOnly) {
        newest = person.newestSalaryOfReason(vocab::SalaryReasonText(reason));
    } else {
        // Keeps the last match in the view's order, so the newest row is the one latest in the
        // view.
        const records::SalaryRow* found = nullptr;
        const RowsView<records::SalaryRow> inOrder = person.salaryRows();
        for (const records::SalaryRow& r : inOrder)
            if (vocab::ParseSalaryReason(r.reason.text()) == reason &&
                vocab::IsInstitution(vocab::ParseStaffCategoryTrimmed(r.category.text())))
                found = &r;
        if (found) newest = *found;
    }
    if (!newest) return std::nullopt;
    // The year is the first four characters of the trimmed month: "2012.07" gives 2012.
    return WholeOf(newest->month.trimmed().left(4));
}

// Stop skips the summary sync; NoRecord and Written both sync it.
enum class Outcome { Stop, NoRecord, Written };

bool isOrganCategory(vocab::StaffCategory c) {
    return vocab::IsCivilServant(c) || vocab::IsOrganWorker(c);
}

} // namespace

// This is stricter than countsAsPassed. A failed result returns false, but a passed result still
// needs a salary row other than 新参加工作 by December.
bool IsAppraisalYearPassed(EngineContext& ctx, PersonHistory& person, const QString& year) {
    const std::optional<QString> result = appraisalOf(person, year);
    if (result && !vocab::IsPassedAppraisal(*result)) return false;
    return hasWorkedRowBy(person, year);
}

bool IsFailedAppraisal(EngineContext& ctx, PersonHistory& person, const QString& year) {
    const std::optional<QString> result = appraisalOf(person, year);
    // A year without an appraisal is never failed.
    return result && vocab::IsFailedStartYearAppraisal(*result);
}

int CountPassedYearsSinceLastStep(EngineContext& ctx, PersonHistory& person, const QString& year) {
    // Counts from the year of the newest step raise, that year included, or from 2006 when there
    // is none. With a last raise in 2010 and year "2013", the years 2010 to 2012 give at most 3.
    const int base = newestYearOf(person, vocab::SalaryReason::StepRaise, false).value_or(2006);
    return countPassed(person, base, WholeOf(year) - 1);
}

int CountPassedYearsSinceReform(EngineContext& ctx, PersonHistory& person, const QString& endYear) {
    // Counts 2006 through endYear, both ends included.
    return countPassed(person, 2006, WholeOf(endYear));
}

bool ScaleRoseByPostChange(EngineContext& ctx, PersonHistory& person, const QString& year) {
    const RowsView<records::SalaryRow> rows = person.salaryRows();
    const QString from = JanuaryOf(year);
    const QString to = JanuaryOf(ShiftYear(year, 1));
    const records::SalaryRow* change = nullptr;
    // Asked every year of every person: the months are compared as trimmed views, and only of
    // the rows whose reason counts.
    for (const records::SalaryRow& r : rows) {
        const std::optional<vocab::SalaryReason> reason = vocab::ParseSalaryReason(r.reason.text());
        if (reason != vocab::SalaryReason::Hired && reason != vocab::SalaryReason::PostChange) continue;
        const QStringView month = QStringView(r.month.text()).trimmed();
        // The months are compared as text, with the start excluded and the end included. For year
        // "2012", a row at "2012.01" does not count and a row at "2013.01" does. When several rows
        // match, the last in the view wins.
        if (month > from && month <= to) change = &r;
    }
    if (!change) return false;
    const records::SalaryRow* before = nullptr;
    const QStringView changeMonth = QStringView(change->month.text()).trimmed();
    for (const records::SalaryRow& r : rows)
        if (!r.month.isNull() && QStringView(r.month.text()).trimmed() < changeMonth) before = &r;
    // The row before is the last row in view order whose month is earlier than the change month.
    // It is true only when the grade wage rose and the category did not change.
    if (!before) return false;
    return Val(before->gradeWage.toValue()) < Val(change->gradeWage.toValue()) &&
           before->category.text() == change->category.text();
}

void ApplyYearlyStepRaise(EngineContext& ctx, PersonHistory& person, const QString& year) {
    const QString january = JanuaryOf(year);
    const RowsView<records::CareerEventRow> career = person.careerRows();
    // The month text of the last career row in the view, or empty when there are none.
    const QString newestEvent = career.empty() ? QString() : career.back().month.text();
    std::optional<records::StaffRow> summary = person.staff();
    // Without a staff summary, nothing runs, not even the sync.
    if (!summary) return;

    CatchUpAllowanceStandards(ctx, person, january, summary);
    RegradeBeforeYear(ctx, person, year, summary);
    // Without a post record, the function returns without syncing.
    if (!HasPostRecord(person)) return;

    const QString category = summary->category.trimmed();
    const vocab::StaffCategory kind = vocab::ParseStaffCategory(category);
    const QString level = summary->level.trimmed();
    // The step comes from the summary as read after the two calls above: step "4" gives 5.
    const int newStep = WholeOf(summary->step.text()) + 1;
    // The increase of the written row is measured against this total.
    const Amount before = Val(summary->total.toValue());

    // A step past the last key of the scale is never taken: the person stays on the last step,
    // and the year writes nothing. The keys decide, not the amounts, so a scale shipped with
    // empty amounts still ends where its keys end.
    auto pastTopOfScale = [&](const QString& post, const QString& newKey) {
        return !IsGradeInTable(ctx.standards(), category, post, newKey);
    };

    auto stepRaise = [&]() -> Outcome {
        // A career event in or after January of the year (compared as text) blocks the raise for
        // this year.
        if (newestEvent >= january) return Outcome::Stop;
        // The start must lie before January of year - 2 (year - 3 for 机关技工); a person without
        // a leading 新参加工作 record ('2050-01-01') never gets here.
        const int wait = kind == vocab::StaffCategory::OrganSkilledWorker ? 3 : 2;
        RemoveStartYearUndeterminedAppraisal(person);
        // The months are compared as numbers. For year 2012, a start of "2009.05" (2009.05) is
        // before "2010.01" (2010.01), so the check passes.
        if (!(Val(GetStartWorkMonth(person)) < Val(JanuaryOf(ShiftYear(year, -wait))))) return Outcome::Stop;
        const int y = WholeOf(year);
        // With a step year of 2011, the earliest raise is in 2013.
        if (y < WholeOf(summary->stepYear.text()) + 2) return Outcome::Stop;
        if (const auto last = newestYearOf(person, vocab::SalaryReason::StepRaise, false);
            last && y < *last + 2)
            return Outcome::Stop;
        if (const auto last = newestYearOf(person, vocab::SalaryReason::GradePromotion, true);
            last && y < *last + 2)
            return Outcome::Stop;
        const std::optional<records::SalaryRow> prev = person.newestSalary();
        // NoRecord still lets the summary sync run.
        if (!prev || person.hasSalaryRowAt(vocab::SalaryReasonText(vocab::SalaryReason::StepRaise), january))
            return Outcome::NoRecord;
        if (CountPassedYearsSinceLastStep(ctx, person, year) < 2) return Outcome::Stop;

        ProgressionRow row;
        row.key = person.key();
        row.reason = vocab::SalaryReasonText(vocab::SalaryReason::StepRaise);
        row.category = category;
        row.unitName = summary->unitName.text();
        row.month = row.allowanceMonth = january;
        row.post = row.wagePost = prev->post.text();
        row.nonLeader = prev->nonLeader.text();
        row.specialPost = prev->specialPost.text();
        row.level = level;
        row.step = QString::number(newStep);
        // For civil servants the key is built from the level and the new step; other categories
        // use the step text alone.
        row.gradeKey =
            vocab::IsCivilServant(kind) ? ComposeGradeKey(GradeWholeNumber(level), newStep) : row.step;
        row.wageEducation = GetLatestEducation(person);
        row.increaseBase = before;
        if (pastTopOfScale(row.post, row.gradeKey)) return Outcome::NoRecord;
        if (!WriteProgressionRow(ctx, person, row).written) return Outcome::NoRecord;
        person.setStepYear(year);
        return Outcome::Written;
    };

    auto scaleRaise = [&]() -> Outcome {
        RemoveStartYearUndeterminedAppraisal(person);
        if (!(GetStartWorkMonth(person) < JanuaryOf(ShiftYear(year, -1)))) return Outcome::Stop;
        if (person.lastChangeMonth() > january) return Outcome::NoRecord;
        // If a hire or post change already raised the scale during the previous year, no promotion
        // is written.
        if (ScaleRoseByPostChange(ctx, person, ShiftYear(year, -1))) return Outcome::NoRecord;
        const std::optional<records::SalaryRow> prev = person.newestSalary();
        if (!prev ||
            person.hasSalaryRowAt(vocab::SalaryReasonText(vocab::SalaryReason::GradePromotion), january) ||
            person.hasSalaryRowAt(vocab::SalaryReasonText(vocab::SalaryReason::Confirmation), january))
            return Outcome::NoRecord;
        if (!(newestEvent < january)) return Outcome::NoRecord;
        // The previous year's appraisal is judged by IsAppraisalYearPassed.
        if (!IsAppraisalYearPassed(ctx, person, ShiftYear(year, -1))) return Outcome::NoRecord;

        ProgressionRow row;
        row.key = person.key();
        row.reason = vocab::SalaryReasonText(vocab::SalaryReason::GradePromotion);
        row.category = category;
        row.unitName = summary->unitName.text();
        row.month = row.allowanceMonth = january;
        row.post = prev->post.text();
        const QString prevLevel = prev->level.text();
        // The wage post is the previous row's level when it is set, and its post otherwise.
        row.wagePost = prevLevel.isEmpty() ? row.post : prevLevel;
        row.nonLeader = prev->nonLeader.text();
        row.specialPost = prev->specialPost.text();
        row.level = level;
        row.step = row.gradeKey = QString::number(newStep);
        // Only this path recomputes 教护; the step-raise row carries it.
        row.recomputeTeacherNurse = true;
        row.increaseBase = before;
        if (pastTopOfScale(row.post, row.gradeKey)) return Outcome::NoRecord;
        if (!WriteProgressionRow(ctx, person, row).written) return Outcome::NoRecord;
        person.setStepYear(year);
        return Outcome::Written;
    };

    Outcome outcome = Outcome::NoRecord;
    // With no career rows, or a category that is neither organ nor institution, the outcome stays
    // NoRecord and only the sync runs.
    if (!career.empty()) {
        if (isOrganCategory(kind))
            outcome = stepRaise();
        else if (vocab::IsInstitution(kind))
            outcome = scaleRaise();
    }
    if (outcome == Outcome::Stop) return;
    person.syncSalarySummary();
}

} // namespace kav
