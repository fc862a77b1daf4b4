/*
 * Decides and writes the yearly January raise row for one person, reading appraisals from khb and
 * salary changes from gzbd. ApplyYearlyStepRaise first lets the allowance catch-up and the
 * education regrade refresh the staff summary. It then hands 公务员, 机关技工 and 机关普工 to a two-year step
 * raise, and categories that IsInstitution accepts to a yearly scale raise. Each returns Stop,
 * NoRecord or Written, and every outcome except Stop ends with SyncSalarySummary. The exported
 * appraisal counters share the private query helpers above them.
 */
#include "StepRaise.h"

#include "AllowanceChange.h"
#include "EducationRegrade.h"
#include "GradeKey.h"
#include "GradeScale.h"
#include "Progression.h"
#include "RecordHelpers.h"
#include "RecordQueries.h"
#include "StandardLookups.h"
#include "Values.h"

namespace kav {

using namespace prog;

namespace {

// The appraisal result of the year, or nothing when the year has no appraisal.
std::optional<QString> appraisalOf(Db& db, const QString& key, const QString& year) {
    // With several rows for the year, the earliest inserted (lowest rowid) decides.
    const RecordSet rs = db.query(
        QStringLiteral("select 考核结果 from khb where 序号=? and 考核年度=? order by rowid"), {key, year});
    if (rs.isEmpty()) return std::nullopt;
    return rs.first().text(QStringLiteral("考核结果")).trimmed();
}

// Whether the person has a salary-change row other than 新参加工作 by December of the year.
bool hasWorkedRowBy(Db& db, const QString& key, const QString& year) {
    // Months compare as text against 'YYYY.12', so any row dated in or before December of the year
    // counts.
    return db.scalar(QStringLiteral(
                         "select count(*) from gzbd where 序号=? and trim(ifnull(变化原因,''))<>'新参加工作' "
                         "and 执行年月<=?"),
                     {key, year.trimmed() + QStringLiteral(".12")})
               .toLongLong() > 0;
}

// A passed year of the two counts: a passed appraisal counts even before the first such row.
bool countsAsPassed(Db& db, const QString& key, int year) {
    const QString y = QString::number(year);
    const std::optional<QString> result = appraisalOf(db, key, y);
    if (result) return IsPassedAppraisal(*result);
    // With no appraisal row, the year counts only through a worked salary row.
    return hasWorkedRowBy(db, key, y);
}

// Both ends are inclusive; from greater than to gives 0.
int countPassed(Db& db, const QString& key, int from, int to) {
    int n = 0;
    for (int y = from; y <= to; ++y)
        if (countsAsPassed(db, key, y)) ++n;
    return n;
}

// The year of the newest row of the reason (by 执行年月), optionally only of the institution
// categories; nothing without one.
std::optional<int> newestYearOf(Db& db, const QString& key, const QString& reason, bool institutionOnly) {
    QString sql = QStringLiteral("select 执行年月 from gzbd where 序号=? and 变化原因=?");
    if (institutionOnly)
        sql += QStringLiteral(" and trim(职务类别) in ('事业管理','事业专技','事业技工','事业普工')");
    // Rows are ascending, so last() is the newest month.
    sql += QStringLiteral(" order by 执行年月, rowid");
    const RecordSet rs = db.query(sql, {key, reason});
    if (rs.isEmpty()) return std::nullopt;
    // Only the leading four characters are read, e.g. '2019.07' gives 2019.
    return WholeOf(rs.last().text(QStringLiteral("执行年月")).trimmed().left(4));
}

// Stop skips the summary sync; NoRecord still syncs, only without a new row.
enum class Outcome { Stop, NoRecord, Written };

bool isOrganCategory(const QString& c) {
    return c == QStringLiteral("公务员") || c == QStringLiteral("机关技工") ||
           c == QStringLiteral("机关普工");
}

} // namespace

bool IsAppraisalYearPassed(EngineContext& ctx, const QString& personKey, const QString& year) {
    const std::optional<QString> result = appraisalOf(ctx.db, personKey, year);
    // A passed or missing appraisal is not enough alone: the worked row is always required too.
    if (result && !IsPassedAppraisal(*result)) return false;
    return hasWorkedRowBy(ctx.db, personKey, year);
}

bool IsFailedAppraisal(EngineContext& ctx, const QString& personKey, const QString& year) {
    const std::optional<QString> result = appraisalOf(ctx.db, personKey, year);
    return result && IsFailedStartYearAppraisal(*result);
}

int CountPassedYearsSinceLastStep(EngineContext& ctx, const QString& personKey, const QString& year) {
    // With no 正常晋档 row the count starts at 2006.
    const int base = newestYearOf(ctx.db, personKey, kReasonStepRaise, false).value_or(2006);
    // E.g. last step in 2019, year '2022': 2019, 2020 and 2021 are tested, so at most 3.
    return countPassed(ctx.db, personKey, base, WholeOf(year) - 1);
}

int CountPassedYearsSinceReform(EngineContext& ctx, const QString& personKey, const QString& endYear) {
    return countPassed(ctx.db, personKey, 2006, WholeOf(endYear));
}

bool ScaleRoseByPostChange(EngineContext& ctx, const QString& personKey, const QString& year) {
    Db& db = ctx.db;
    const RecordSet changes =
        db.query(QStringLiteral(
                     "select * from gzbd where 序号=? and 变化原因 in ('聘用岗位','职务变动') and 执行年月>? "
                     "and 执行年月<=? order by 执行年月, val(合计)"),
                 {personKey, JanuaryOf(year), JanuaryOf(ShiftYear(year, 1))});
    if (changes.isEmpty()) return false;
    // Among rows of the newest month, ordering by val(合计) makes the highest total the change
    // taken.
    const Row& change = changes.last();
    // The comparison row is the newest one strictly before that change's month.
    const RecordSet earlier = db.query(
        QStringLiteral("select * from gzbd where 序号=? and 执行年月<? order by 执行年月, val(合计)"),
        {personKey, change.text(QStringLiteral("执行年月"))});
    if (earlier.isEmpty()) return false;
    const Row& before = earlier.last();
    // A rise across a category change does not count.
    return Val(before.value(QStringLiteral("薪级工资"))) < Val(change.value(QStringLiteral("薪级工资"))) &&
           before.text(QStringLiteral("职务类别")) == change.text(QStringLiteral("职务类别"));
}

void ApplyYearlyStepRaise(EngineContext& ctx, const QString& personKey, const QString& year) {
    Db& db = ctx.db;
    const QString january = JanuaryOf(year);
    const RecordSet career = CareerRows(ctx, personKey);
    const QString newestEvent = career.isEmpty() ? QString() : career.last().text(QStringLiteral("变化年月"));
    // Without a staff row nothing is written or synced.
    std::optional<Row> summary = ReadStaff(db, personKey);
    if (!summary) return;

    // Both calls may rewrite summary, so the category, level and step below are read only after
    // them.
    CatchUpAllowanceStandards(ctx, personKey, january, summary);
    RegradeBeforeYear(ctx, personKey, year, summary);
    // Without a post record the summary is not synced either.
    if (!HasPostRecord(db, personKey)) return;

    const QString category = summary->text(QStringLiteral("职务类别")).trimmed();
    const QString level = summary->text(QStringLiteral("级别")).trimmed();
    // E.g. 档次 '3' gives 4; an empty or non-numeric step presumably gives 1 through WholeOf.
    const int newStep = WholeOf(summary->text(QStringLiteral("档次"))) + 1;
    const Amount before = Val(summary->value(QStringLiteral("合计")));

    // A step past the last key of the scale is never taken: the person stays on the last step,
    // and the year writes nothing. The keys decide, not the amounts, so a scale shipped with
    // empty amounts still ends where its keys end.
    auto pastTopOfScale = [&](const QString& post, const QString& newKey) {
        return !IsGradeInTable(db, category, post, newKey);
    };

    auto stepRaise = [&]() -> Outcome {
        // A career event already in or after this January blocks the raise for the year.
        if (newestEvent >= january) return Outcome::Stop;
        // The start must lie before January of year - 2 (year - 3 for 机关技工); a person without
        // a leading 新参加工作 record ('2050-01-01') never gets here.
        const int wait = category == QStringLiteral("机关技工") ? 3 : 2;
        // E.g. year '2024', wait 2: the start month must be before January 2022.
        if (!(Val(GetStartWorkMonth(db, personKey)) < Val(JanuaryOf(ShiftYear(year, -wait)))))
            return Outcome::Stop;
        const int y = WholeOf(year);
        // 考核年起 2022 lets the earliest raise fall in 2024.
        if (y < WholeOf(summary->text(QStringLiteral("考核年起"))) + 2) return Outcome::Stop;
        if (const auto last = newestYearOf(db, personKey, kReasonStepRaise, false); last && y < *last + 2)
            return Outcome::Stop;
        // Only a grade promotion in an institution category resets the two-year wait.
        if (const auto last = newestYearOf(db, personKey, kReasonGradePromotion, true); last && y < *last + 2)
            return Outcome::Stop;
        const std::optional<Row> prev = NewestSalaryRow(db, personKey);
        // A step raise already at this January ends as NoRecord, so the summary is still resynced.
        if (!prev || HasSalaryRowAt(db, personKey, kReasonStepRaise, january)) return Outcome::NoRecord;
        if (CountPassedYearsSinceLastStep(ctx, personKey, year) < 2) return Outcome::Stop;

        ProgressionRow row;
        row.key = personKey;
        row.reason = kReasonStepRaise;
        row.category = category;
        row.unitName = summary->text(QStringLiteral("所属单位"));
        row.month = row.allowanceMonth = january;
        row.post = row.wagePost = prev->text(QStringLiteral("职务"));
        row.nonLeader = prev->text(QStringLiteral("非领导"));
        row.specialPost = prev->text(QStringLiteral("特殊岗位"));
        row.level = level;
        row.step = QString::number(newStep);
        // A 公务员 key combines level and step; other categories key by the step alone.
        row.gradeKey = category == QStringLiteral("公务员")
                           ? ComposeGradeKey(GradeWholeNumber(level), newStep)
                           : row.step;
        row.wageEducation = GetLatestEducation(db, personKey);
        row.increaseBase = before;
        if (pastTopOfScale(row.post, row.gradeKey)) return Outcome::NoRecord;
        if (!WriteProgressionRow(ctx, row).written) return Outcome::NoRecord;
        SetStaffYear(db, personKey, QStringLiteral("考核年起"), year);
        return Outcome::Written;
    };

    auto scaleRaise = [&]() -> Outcome {
        if (!(GetStartWorkMonth(db, personKey) < JanuaryOf(ShiftYear(year, -1)))) return Outcome::Stop;
        // Any row dated after this January means later history exists, and nothing is written.
        if (db.scalar(QStringLiteral("select count(*) from gzbd where 序号=? and 执行年月>?"),
                      {personKey, january})
                .toLongLong() > 0)
            return Outcome::NoRecord;
        // A post change that already raised 薪级工资 last year replaces this year's raise.
        if (ScaleRoseByPostChange(ctx, personKey, ShiftYear(year, -1))) return Outcome::NoRecord;
        const std::optional<Row> prev = NewestSalaryRow(db, personKey);
        if (!prev || HasSalaryRowAt(db, personKey, kReasonGradePromotion, january) ||
            HasSalaryRowAt(db, personKey, kReasonConfirmation, january))
            return Outcome::NoRecord;
        if (!(newestEvent < january)) return Outcome::NoRecord;
        if (!IsAppraisalYearPassed(ctx, personKey, ShiftYear(year, -1))) return Outcome::NoRecord;

        ProgressionRow row;
        row.key = personKey;
        row.reason = kReasonGradePromotion;
        row.category = category;
        row.unitName = summary->text(QStringLiteral("所属单位"));
        row.month = row.allowanceMonth = january;
        row.post = prev->text(QStringLiteral("职务"));
        const QString prevLevel = prev->text(QStringLiteral("级别"));
        // The wage post is the previous row's level when it has one, else its post.
        row.wagePost = prevLevel.isEmpty() ? row.post : prevLevel;
        row.nonLeader = prev->text(QStringLiteral("非领导"));
        row.specialPost = prev->text(QStringLiteral("特殊岗位"));
        row.level = level;
        row.step = row.gradeKey = QString::number(newStep);
        row.recomputeTeacherNurse = true;
        row.increaseBase = before;
        if (pastTopOfScale(row.post, row.gradeKey)) return Outcome::NoRecord;
        if (!WriteProgressionRow(ctx, row).written) return Outcome::NoRecord;
        SetStaffYear(db, personKey, QStringLiteral("考核年起"), year);
        return Outcome::Written;
    };

    // An empty career or a category of neither group keeps NoRecord and only syncs.
    Outcome outcome = Outcome::NoRecord;
    if (!career.isEmpty()) {
        if (isOrganCategory(category))
            outcome = stepRaise();
        else if (IsInstitution(category))
            outcome = scaleRaise();
    }
    if (outcome == Outcome::Stop) return;
    SyncSalarySummary(db, personKey);
}

} // namespace kav
