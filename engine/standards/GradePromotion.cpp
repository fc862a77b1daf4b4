#include "GradePromotion.h"

#include "AllowanceChange.h"
#include "EducationRegrade.h"
#include "GradeKey.h"
#include "GradeScale.h"
#include "PersonRecords.h"
#include "PlacementCodes.h"
#include "RecordQueries.h"
#include "ReformPlacement.h"
#include "StandardLookups.h"
#include "StepRaise.h"
#include "Values.h"
#include "Vocabulary.h"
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
int startYearOf(Db& db, const QString& key) {
    const std::optional<CareerEventRow> hire =
        person::CareerEvents(db).firstOfReason(key, vocab::ChangeReasonText(vocab::ChangeReason::NewHire));
    return hire ? WholeOf(hire->month.trimmed().left(4)) : 0;
}

// Career rows that can start a post: every reason but 奖励 and 浮转固, oldest first.
std::vector<CareerEventRow> postCareerRows(Db& db, const QString& key) {
    std::vector<CareerEventRow> rows;
    for (const CareerEventRow& r : person::CareerEvents(db).rows(key)) {
        const vocab::ChangeReason reason = vocab::ParseChangeReason(r.reason.text());
        if (reason != vocab::ChangeReason::Award && reason != vocab::ChangeReason::FloatToFixed)
            rows.push_back(r);
    }
    return rows;
}

// The 级别 of the newest salary row of the reason dated after the reform month, or nothing.
std::optional<QString> newestLevelAfterReform(Db& db, const QString& key, vocab::SalaryReason reason,
                                              bool afterReformOnly) {
    std::optional<QString> level;
    for (const records::SalaryRow& r : person::SalaryRows(db).rows(key))
        if (vocab::ParseSalaryReason(r.reason.text()) == reason &&
            (!afterReformOnly || r.month.trimmed() > kReformMonth))
            level = r.level.text();
    return level;
}

// Credited service years at a year: year - start year + 1 + schooling - weak appraisals before it.
int serviceYearsAt(Db& db, const QString& key, int startYear, int year) {
    return year - startYear + 1 + GetSchoolingAdjustment(db, key) -
           CountWeakAppraisalsBefore(db, key, QString::number(year));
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
Settled settleGrade(Db& db, const StaffRow& summary) {
    const int level = WholeOf(summary.level.text());
    const int step = WholeOf(summary.step.text());
    const QString post = summary.post.text();
    const int ceiling = WholeOf(GetPostGradeCeiling(db, post));
    const Settled wanted =
        level - 1 < ceiling ? Settled{level, step + 1} : Settled{level - 1, step - 1 <= 0 ? 1 : step - 1};
    const QString kept =
        KeepGradeInTable(db, kCivilServant, post, wanted.key(), ComposeGradeKey(level, step));
    return {GradeLevelOf(kept), GradeStepOf(kept)};
}

// Whether the settled grade is the one the person already holds: then there is no promotion.
bool isCurrentGrade(const StaffRow& summary, const Settled& grade) {
    return WholeOf(summary.level.text()) == grade.level && WholeOf(summary.step.text()) == grade.step;
}

enum class WriteOutcome { StopAll, Nothing, Written };

WriteOutcome writePromotion(EngineContext& ctx, const QString& key, const QString& year,
                            const StaffRow& summary, const Settled& grade) {
    Db& db = ctx.db;
    person::SalaryRows salaryRows(db);
    const QString promotion = vocab::SalaryReasonText(vocab::SalaryReason::GradePromotion);
    if (salaryRows.hasReasonInYear(key, vocab::SalaryReasonText(vocab::SalaryReason::Regrade), year))
        return WriteOutcome::StopAll;
    const QString january = JanuaryOf(year);
    const std::optional<records::SalaryRow> prev = salaryRows.newest(key);
    if (!prev || salaryRows.hasRowAt(key, promotion, january)) return WriteOutcome::Nothing;
    // At the top of the post's scale the promotion has nowhere to go.
    if (isCurrentGrade(summary, grade)) return WriteOutcome::Nothing;

    const QString category = summary.category.text();
    ProgressionRow row;
    row.key = key;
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
    row.wageEducation = GetEducationAt(db, key, january);
    row.increaseBase = Val(summary.total.toValue());
    const WrittenRow written = WriteProgressionRow(ctx, row);
    if (!written.written) return WriteOutcome::Nothing;

    // A promotion that gains more than one step's pay restarts the wait for the next step.
    const QString oldKey = ComposeGradeKey(WholeOf(summary.level.text()), WholeOf(summary.step.text()));
    const Amount oldWage = Val(GetGradeWage(db, category, row.post, oldKey));
    const Amount increment = Val(GetStepIncrement(db, category, QString::number(grade.level + 1), QString()));
    person::StaffRecords staff(db);
    if (increment < Val(written.gradeWage) - oldWage) staff.setStepYear(key, year);
    staff.setTenureYear(key, year);
    return WriteOutcome::Written;
}

} // namespace

bool IsGradePromotionDue(EngineContext& ctx, const QString& personKey, const QString& year) {
    Db& db = ctx.db;
    if (!HasPostRecord(db, personKey)) return false;
    const int y = WholeOf(year);
    const int firstPostYear = WholeOf(FirstPostRecordMonth(db, personKey).trimmed().left(4));
    // Only for a person who started work before January five years back, or whose first post
    // record lies five or more years back. Compared as numbers: '2050-01-01' counts as 2050.
    if (Val(JanuaryOf(QString::number(y - 5))) <= Val(GetStartWorkMonth(db, personKey)) &&
        firstPostYear > y - 5)
        return false;

    person::StaffRecords staffRecords(db);
    const std::optional<StaffRow> staff = staffRecords.find(personKey);
    const QString tenure = staff ? staff->tenureYear.trimmed() : QString();
    int base = 2006;
    const std::optional<records::SalaryRow> promotion = person::SalaryRows(db).newestOfReason(
        personKey, vocab::SalaryReasonText(vocab::SalaryReason::GradePromotion));
    if (promotion) {
        const QString baseYear = promotion->month.trimmed().left(4);
        base = WholeOf(baseYear);
        if (tenure.isEmpty()) staffRecords.setTenureYear(personKey, baseYear);
    } else if (!tenure.isEmpty()) {
        base = WholeOf(tenure);
    }
    if (y < base + 5) return false;
    int passed = 0;
    for (int v = base; v <= y - 1; ++v)
        if (IsAppraisalYearPassed(ctx, personKey, QString::number(v))) ++passed;
    return passed > 4;
}

bool IsGradeDueByReformTable(EngineContext& ctx, const QString& personKey, const QString& year) {
    Db& db = ctx.db;
    const std::optional<StaffRow> staff = person::StaffRecords(db).find(personKey);
    if (!staff) return false;
    const QString post = staff->post.text();
    const int level = WholeOf(staff->level.text());
    const int y = WholeOf(year);
    const int startYear = startYearOf(db, personKey);

    int yearsInPost = 0;
    for (const CareerEventRow& r : postCareerRows(db, personKey)) {
        if (r.post.trimmed() != post.trimmed()) continue;
        QString postStart = r.month.text();
        if (isNewHire(r)) {
            // A hire's post counts from the confirmation when there is one.
            const std::optional<records::SalaryRow> confirmation = person::SalaryRows(db).firstOfReasons(
                personKey, {vocab::SalaryReasonText(vocab::SalaryReason::Confirmation)});
            if (confirmation) postStart = confirmation->month.text();
        }
        const int postYear = WholeOf(postStart.trimmed().left(4));
        if (postYear > y) return false;
        yearsInPost = y - postYear + 1;
        break;
    }
    if (!isCivilServant(staff->category)) return false;

    const std::optional<int> tableLevel =
        reformLevel(post, yearsInPost, serviceYearsAt(db, personKey, startYear, y));
    if (!tableLevel) return false;
    return level > *tableLevel + GetLowPlacementGradeShift(db, personKey);
}

bool IsGradeDueAfterPromotion(EngineContext& ctx, const QString& personKey, const QString& year) {
    // A statement that fails while the catch-up is weighed only means it is not due, and nothing
    // is reported; every other exception is a fault and passes on.
    try {
        Db& db = ctx.db;
        const std::optional<StaffRow> staff = person::StaffRecords(db).find(personKey);
        if (!staff) return false;
        const int y = WholeOf(year);
        const int startYear = startYearOf(db, personKey);
        const std::vector<CareerEventRow> career = postCareerRows(db, personKey);
        if (career.size() < 2) return false;

        const Amount currentWage = Val(
            GetPostWage(db, staff->category.text(), QString(staff->post.text()), vocab::NoText(), QString()));
        std::optional<CareerEventRow> earlier;
        for (int i = int(career.size()) - 2; i >= 0; --i) {
            const CareerEventRow& r = career.at(size_t(i));
            if (!isCivilServant(r.category) || isNewHire(r)) return false;
            const Amount wage =
                Val(GetPostWage(db, r.category.text(), QString(r.post.text()), vocab::NoText(), QString()));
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
            reformLevel(earlierPost, y - earlierYear + 1, serviceYearsAt(db, personKey, startYear, y));
        if (!tableLevel) return false;
        const int level2006 =
            reformLevel(earlierPost, 2006 - earlierYear + 1, serviceYearsAt(db, personKey, startYear, 2006))
                .value_or(0);

        const int level = WholeOf(staff->level.text());
        const int shift = GetLowPlacementGradeShift(db, personKey);
        if (shift != 0) return level > *tableLevel + shift;
        if (level > *tableLevel) return true;
        if (level == *tableLevel)
            return HasNoPostChangeSinceReform(ctx, personKey) ||
                   (level2006 > *tableLevel && IsOneGradeAboveReform(ctx, personKey));
        return false;
    } catch (const DbError&) {
        return false;
    }
}

bool IsOneGradeAboveReform(EngineContext& ctx, const QString& personKey) {
    const std::optional<QString> change =
        newestLevelAfterReform(ctx.db, personKey, vocab::SalaryReason::PostChange, true);
    const std::optional<QString> reform =
        newestLevelAfterReform(ctx.db, personKey, vocab::SalaryReason::Reform, false);
    if (!change || !reform) return false;
    return WholeOf(*change) == WholeOf(*reform) - 1;
}

bool HasNoPostChangeSinceReform(EngineContext& ctx, const QString& personKey) {
    return !newestLevelAfterReform(ctx.db, personKey, vocab::SalaryReason::PostChange, true);
}

void ApplyYearlyGradePromotion(EngineContext& ctx, const QString& personKey, const QString& year) {
    Db& db = ctx.db;
    const QString january = JanuaryOf(year);
    std::optional<StaffRow> summary = person::StaffRecords(db).find(personKey);
    if (!summary) return;

    CatchUpAllowanceStandards(ctx, personKey, january, summary);
    if (!HasPostRecord(db, personKey)) return;
    // A year gets its records only after the person's last career event.
    const RowsView<CareerEventRow> career = CareerRows(ctx, personKey);
    if (!career.empty() && career.back().month.text() >= january) return;
    RegradeBeforeYear(ctx, personKey, year, summary);

    person::SalaryRows salaryRows(db);
    const bool tenureEmpty = summary->tenureYear.trimmed().isEmpty();
    const bool promotedBefore =
        salaryRows.hasReason(personKey, vocab::SalaryReasonText(vocab::SalaryReason::GradePromotion));

    std::optional<Settled> grade;
    bool byTable = false;
    if (IsGradePromotionDue(ctx, personKey, year)) {
        grade = settleGrade(db, *summary);
        if (writePromotion(ctx, personKey, year, *summary, *grade) == WriteOutcome::StopAll) return;
    } else if (IsGradeDueByReformTable(ctx, personKey, year) ||
               IsGradeDueAfterPromotion(ctx, personKey, year)) {
        byTable = true;
        grade = settleGrade(db, *summary);
    }
    // The table catch-up, only for a person who has never been promoted.
    if (byTable && tenureEmpty && !promotedBefore &&
        IsAppraisalYearPassed(ctx, personKey, ShiftYear(year, -1))) {
        if (writePromotion(ctx, personKey, year, *summary, *grade) == WriteOutcome::StopAll) return;
    }
    salaryRows.syncSalarySummary(personKey);
}

} // namespace kav
