#include "GradePromotion.h"

#include "AllowanceChange.h"
#include "EducationRegrade.h"
#include "GradeKey.h"
#include "GradeScale.h"
#include "PersonHistory.h"
#include "PlacementCodes.h"
#include "RecordQueries.h"
#include "ReformPlacement.h"
#include "StandardLookups.h"
#include "StepRaise.h"
#include "Values.h"
#include "Vocabulary.h"
#include "YearStart.h"
#include "YearlySteps.h"
#include "records/CareerEvents.h"
#include "records/SalaryRows.h"
#include "records/StaffRecords.h"

namespace kav {

using namespace prog;

namespace {

using records::CareerEventRow;
using records::DbText;
using records::StaffRow;

const QString kCivilServant = vocab::StaffCategoryText(vocab::StaffCategory::CivilServant);

bool isCivilServant(const DbText& category) {
    return vocab::ParseStaffCategoryTrimmed(category.text()) == vocab::StaffCategory::CivilServant;
}

bool isNewHire(const CareerEventRow& event) {
    return vocab::ParseChangeReason(event.reason.text()) == vocab::ChangeReason::NewHire;
}

// The year work began: that of the person's 新参加工作 career record, 0 without one.
int startYearOf(const PersonHistory& person) {
    const std::optional<CareerEventRow> hire =
        person.firstEventOfReason(vocab::ChangeReasonText(vocab::ChangeReason::NewHire));
    return hire ? WholeOf(hire->month.trimmed().left(4)) : 0;
}

// Career rows that can start a post: every reason but 奖励 and 浮转固, oldest first.
std::vector<CareerEventRow> postCareerRows(const PersonHistory& person) {
    std::vector<CareerEventRow> rows;
    for (const CareerEventRow& r : person.careerRows()) {
        const vocab::ChangeReason reason = vocab::ParseChangeReason(r.reason.text());
        if (reason != vocab::ChangeReason::Award && reason != vocab::ChangeReason::FloatToFixed)
            rows.push_back(r);
    }
    return rows;
}

// The 级别 of the newest salary row of the reason dated after the reform month, or nothing.
std::optional<QString> newestLevelAfterReform(const PersonHistory& person, vocab::SalaryReason reason,
                                              bool afterReformOnly) {
    std::optional<QString> level;
    for (const records::SalaryRow& r : person.salaryRows())
        if (vocab::ParseSalaryReason(r.reason.text()) == reason &&
            (!afterReformOnly || r.month.trimmed() > kReformMonth))
            level = r.level.text();
    return level;
}

// Credited service years at a year: year - start year + 1 + schooling - weak appraisals before it.
int serviceYearsAt(const PersonHistory& person, int startYear, int year) {
    return year - startYear + 1 + GetSchoolingAdjustment(person) -
           CountWeakAppraisalsBefore(person, QString::number(year));
}

// The 级别 the civil-servant reform table gives for a post, or nothing when it has no entry.
std::optional<int> reformLevel(const QString& post, int yearsInPost, int serviceYears) {
    QString p = post;
    const QString placed = LookupReformPlacement(kCivilServant, p, yearsInPost, serviceYears);
    if (placed.isEmpty()) return std::nullopt;
    return GradeLevelOf(placed);
}

struct Settled {
    int level = 0;
    int step = 0;
    QString key() const { return ComposeGradeKey(level, step); }
};

// One 级别 up, or one 档次 when the post's highest 级别 is reached; never onto a grade the wage
// table does not hold (the person then stays where the table ends, or where they are).
Settled settleGrade(Standards& standards, const StaffRow& summary) {
    const int level = WholeOf(summary.level.text());
    const int step = WholeOf(summary.step.text());
    const QString post = summary.post.text();
    const int ceiling = WholeOf(GetPostGradeCeiling(standards, post));
    const Settled wanted =
        level - 1 < ceiling ? Settled{level, step + 1} : Settled{level - 1, step - 1 <= 0 ? 1 : step - 1};
    const QString kept =
        KeepGradeInTable(standards, kCivilServant, post, wanted.key(), ComposeGradeKey(level, step));
    return {GradeLevelOf(kept), GradeStepOf(kept)};
}

// Whether the settled grade is the one the person already holds: then there is no promotion.
bool isCurrentGrade(const StaffRow& summary, const Settled& grade) {
    return WholeOf(summary.level.text()) == grade.level && WholeOf(summary.step.text()) == grade.step;
}

enum class WriteOutcome { StopAll, Nothing, Written };

WriteOutcome writePromotion(EngineContext& ctx, PersonHistory& person, const QString& year,
                            const StaffRow& summary, const Settled& grade) {
    const QString promotion = vocab::SalaryReasonText(vocab::SalaryReason::GradePromotion);
    if (person.hasSalaryReasonInYear(vocab::SalaryReasonText(vocab::SalaryReason::Regrade), year))
        return WriteOutcome::StopAll;
    const QString january = JanuaryOf(year);
    const std::optional<records::SalaryRow> prev = person.newestSalary();
    if (!prev || person.hasSalaryRowAt(promotion, january)) return WriteOutcome::Nothing;
    // At the top of the post's scale the promotion has nowhere to go.
    if (isCurrentGrade(summary, grade)) return WriteOutcome::Nothing;

    const QString category = summary.category.text();
    ProgressionRow row;
    row.key = person.key();
    row.reason = promotion;
    row.category = category;
    row.unitName = summary.unitName.text();
    row.month = row.allowanceMonth = january;
    row.post = row.wagePost = prev->post.text();
    row.nonLeader = prev->nonLeader.text();
    row.specialPost = prev->specialPost.text();
    row.level = QString::number(grade.level);
    row.step = QString::number(grade.step);
    row.gradeKey = grade.key();
    row.wageEducation = GetEducationAt(person, january);
    row.increaseBase = Val(summary.total.toValue());
    const WrittenRow written = WriteProgressionRow(ctx, person, row);
    if (!written.written) return WriteOutcome::Nothing;

    // A promotion that gains more than one step's pay restarts the wait for the next step.
    const QString oldKey = ComposeGradeKey(WholeOf(summary.level.text()), WholeOf(summary.step.text()));
    const Amount oldWage = Val(GetGradeWage(ctx.standards(), category, row.post, oldKey));
    const Amount increment =
        Val(GetStepIncrement(ctx.standards(), category, QString::number(grade.level + 1), QString()));
    if (increment < Val(written.gradeWage) - oldWage) person.setStepYear(year);
    person.setTenureYear(year);
    return WriteOutcome::Written;
}

} // namespace

bool IsGradePromotionDue(EngineContext& ctx, PersonHistory& person, const QString& year) {
    if (!HasPostRecord(person)) return false;
    const int y = WholeOf(year);
    const int firstPostYear = WholeOf(FirstPostRecordMonth(person).trimmed().left(4));
    // Only for a person who started work before January five years back, or whose first post
    // record lies five or more years back. Compared as numbers: '2050-01-01' counts as 2050.
    // Reading the start month, a 不定等次 appraisal of the start year goes.
    RemoveStartYearUndeterminedAppraisal(person);
    if (Val(JanuaryOf(QString::number(y - 5))) <= Val(GetStartWorkMonth(person)) && firstPostYear > y - 5)
        return false;

    const std::optional<StaffRow> staff = person.staff();
    const QString tenure = staff ? staff->tenureYear.trimmed() : QString();
    int base = 2006;
    const std::optional<records::SalaryRow> promotion =
        person.newestSalaryOfReason(vocab::SalaryReasonText(vocab::SalaryReason::GradePromotion));
    if (promotion) {
        const QString baseYear = promotion->month.trimmed().left(4);
        base = WholeOf(baseYear);
        if (tenure.isEmpty()) person.setTenureYear(baseYear);
    } else if (!tenure.isEmpty()) {
        base = WholeOf(tenure);
    }
    if (y < base + 5) return false;
    int passed = 0;
    for (int v = base; v <= y - 1; ++v)
        if (IsAppraisalYearPassed(ctx, person, QString::number(v))) ++passed;
    return passed > 4;
}

bool IsGradeDueByReformTable(EngineContext& ctx, PersonHistory& person, const QString& year) {
    const std::optional<StaffRow> staff = person.staff();
    if (!staff) return false;
    const QString post = staff->post.text();
    const int level = WholeOf(staff->level.text());
    const int y = WholeOf(year);
    const int startYear = startYearOf(person);

    int yearsInPost = 0;
    for (const CareerEventRow& r : postCareerRows(person)) {
        if (r.post.trimmed() != post.trimmed()) continue;
        QString postStart = r.month.text();
        if (isNewHire(r)) {
            // A hire's post counts from the confirmation when there is one.
            const std::optional<records::SalaryRow> confirmation =
                person.firstSalaryOfReasons({vocab::SalaryReasonText(vocab::SalaryReason::Confirmation)});
            if (confirmation) postStart = confirmation->month.text();
        }
        const int postYear = WholeOf(postStart.trimmed().left(4));
        if (postYear > y) return false;
        yearsInPost = y - postYear + 1;
        break;
    }
    if (!isCivilServant(staff->category)) return false;

    const std::optional<int> tableLevel =
        reformLevel(post, yearsInPost, serviceYearsAt(person, startYear, y));
    if (!tableLevel) return false;
    return level > *tableLevel + GetLowPlacementGradeShift(person);
}

bool IsGradeDueAfterPromotion(EngineContext& ctx, PersonHistory& person, const QString& year) {
    // A statement that fails while the catch-up is weighed only means it is not due, and nothing
    // is reported; every other exception is a fault and passes on.
    try {
        const std::optional<StaffRow> staff = person.staff();
        if (!staff) return false;
        const int y = WholeOf(year);
        const int startYear = startYearOf(person);
        const std::vector<CareerEventRow> career = postCareerRows(person);
        if (career.size() < 2) return false;

        const Amount currentWage = Val(GetPostWage(ctx.standards(), staff->category.text(),
                                                   QString(staff->post.text()), vocab::NoText(), QString()));
        std::optional<CareerEventRow> earlier;
        for (int i = int(career.size()) - 2; i >= 0; --i) {
            const CareerEventRow& r = career.at(size_t(i));
            if (!isCivilServant(r.category) || isNewHire(r)) return false;
            const Amount wage = Val(GetPostWage(ctx.standards(), r.category.text(), QString(r.post.text()),
                                                vocab::NoText(), QString()));
            if (wage < currentWage) {
                earlier = r;
                break;
            }
        }
        if (!earlier) return false;
        const int earlierYear = WholeOf(earlier->month.trimmed().left(4));
        if (earlierYear > y) return false;
        const QString earlierPost = earlier->post.text();

        const std::optional<int> tableLevel =
            reformLevel(earlierPost, y - earlierYear + 1, serviceYearsAt(person, startYear, y));
        if (!tableLevel) return false;
        const int level2006 =
            reformLevel(earlierPost, 2006 - earlierYear + 1, serviceYearsAt(person, startYear, 2006))
                .value_or(0);

        const int level = WholeOf(staff->level.text());
        const int shift = GetLowPlacementGradeShift(person);
        if (shift != 0) return level > *tableLevel + shift;
        if (level > *tableLevel) return true;
        if (level == *tableLevel)
            return HasNoPostChangeSinceReform(ctx, person) ||
                   (level2006 > *tableLevel && IsOneGradeAboveReform(ctx, person));
        return false;
    } catch (const DbError&) {
        return false;
    }
}

bool IsOneGradeAboveReform(EngineContext& ctx, PersonHistory& person) {
    const std::optional<QString> change =
        newestLevelAfterReform(person, vocab::SalaryReason::PostChange, true);
    const std::optional<QString> reform = newestLevelAfterReform(person, vocab::SalaryReason::Reform, false);
    if (!change || !reform) return false;
    return WholeOf(*change) == WholeOf(*reform) - 1;
}

bool HasNoPostChangeSinceReform(EngineContext& ctx, PersonHistory& person) {
    return !newestLevelAfterReform(person, vocab::SalaryReason::PostChange, true);
}

void ApplyYearlyGradePromotion(EngineContext& ctx, PersonHistory& person, const QString& year) {
    const QString january = JanuaryOf(year);
    std::optional<StaffRow> summary = person.staff();
    if (!summary) return;

    CatchUpAllowanceStandards(ctx, person, january, summary);
    if (!HasPostRecord(person)) return;
    // A year gets its records only after the person's last career event.
    const RowsView<CareerEventRow> career = person.careerRows();
    if (!career.empty() && career.back().month.text() >= january) return;
    RegradeBeforeYear(ctx, person, year, summary);

    const bool tenureEmpty = summary->tenureYear.trimmed().isEmpty();
    const bool promotedBefore =
        person.hasSalaryReason(vocab::SalaryReasonText(vocab::SalaryReason::GradePromotion));

    std::optional<Settled> grade;
    bool byTable = false;
    if (IsGradePromotionDue(ctx, person, year)) {
        grade = settleGrade(ctx.standards(), *summary);
        if (writePromotion(ctx, person, year, *summary, *grade) == WriteOutcome::StopAll) return;
    } else if (IsGradeDueByReformTable(ctx, person, year) || IsGradeDueAfterPromotion(ctx, person, year)) {
        byTable = true;
        grade = settleGrade(ctx.standards(), *summary);
    }
    // The table catch-up, only for a person who has never been promoted.
    if (byTable && tenureEmpty && !promotedBefore &&
        IsAppraisalYearPassed(ctx, person, ShiftYear(year, -1))) {
        if (writePromotion(ctx, person, year, *summary, *grade) == WriteOutcome::StopAll) return;
    }
    person.syncSalarySummary();
}

} // namespace kav
