#include "GradePromotion.h"

#include "AllowanceChange.h"
#include "EducationRegrade.h"
#include "GradeKey.h"
#include "GradeScale.h"
#include "PlacementCodes.h"
#include "Progression.h"
#include "RecordHelpers.h"
#include "RecordQueries.h"
#include "ReformPlacement.h"
#include "StandardLookups.h"
#include "StepRaise.h"
#include "Values.h"

namespace kav {

using namespace prog;

namespace {

const QString kCivilServant = QStringLiteral("公务员");

// The year work began: that of the person's 新参加工作 career record, 0 without one.
int startYearOf(Db& db, const QString& key) {
    const RecordSet rs = db.query(
        QStringLiteral(
            "select 变化年月 from jlb where 序号=? and trim(变化原因)='新参加工作' order by 变化年月, rowid"),
        {key});
    return rs.isEmpty() ? 0 : WholeOf(rs.first().text(QStringLiteral("变化年月")).trimmed().left(4));
}

// Career rows that can start a post: every reason but 奖励 and 浮转固, oldest first.
RecordSet postCareerRows(Db& db, const QString& key) {
    return db.query(
        QStringLiteral(
            "select * from jlb where 序号=? and trim(ifnull(变化原因,'')) not in ('奖励','浮转固') "
            "order by 变化年月, rowid"),
        {key});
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
Settled settleGrade(Db& db, const Row& summary) {
    const int level = WholeOf(summary.text(QStringLiteral("级别")));
    const int step = WholeOf(summary.text(QStringLiteral("档次")));
    const QString post = summary.text(QStringLiteral("职务"));
    const int ceiling = WholeOf(GetPostGradeCeiling(db, post));
    const Settled wanted =
        level - 1 < ceiling ? Settled{level, step + 1} : Settled{level - 1, step - 1 <= 0 ? 1 : step - 1};
    const QString kept =
        KeepGradeInTable(db, kCivilServant, post, wanted.key(), ComposeGradeKey(level, step));
    return {GradeLevelOf(kept), GradeStepOf(kept)};
}

// Whether the settled grade is the one the person already holds: then there is no promotion.
bool isCurrentGrade(const Row& summary, const Settled& grade) {
    return WholeOf(summary.text(QStringLiteral("级别"))) == grade.level &&
           WholeOf(summary.text(QStringLiteral("档次"))) == grade.step;
}

enum class WriteOutcome { StopAll, Nothing, Written };

WriteOutcome writePromotion(EngineContext& ctx, const QString& key, const QString& year, const Row& summary,
                            const Settled& grade) {
    Db& db = ctx.db;
    if (db.scalar(QStringLiteral(
                      "select count(*) from gzbd where 序号=? and 变化原因='转定级' and 执行年月 like ?"),
                  {key, year.trimmed() + QStringLiteral("%")})
            .toLongLong() > 0)
        return WriteOutcome::StopAll;
    const QString january = JanuaryOf(year);
    const std::optional<Row> prev = NewestSalaryRow(db, key);
    if (!prev || HasSalaryRowAt(db, key, kReasonGradePromotion, january)) return WriteOutcome::Nothing;
    // At the top of the post's scale the promotion has nowhere to go.
    if (isCurrentGrade(summary, grade)) return WriteOutcome::Nothing;

    const QString category = summary.text(QStringLiteral("职务类别"));
    ProgressionRow row;
    row.key = key;
    row.reason = kReasonGradePromotion;
    row.category = category;
    row.unitName = summary.text(QStringLiteral("所属单位"));
    row.month = row.allowanceMonth = january;
    row.post = row.wagePost = prev->text(QStringLiteral("职务"));
    row.nonLeader = prev->text(QStringLiteral("非领导"));
    row.specialPost = prev->text(QStringLiteral("特殊岗位"));
    row.level = QString::number(grade.level);
    row.step = QString::number(grade.step);
    row.gradeKey = grade.key();
    row.wageEducation = GetEducationAt(db, key, january);
    row.increaseBase = Val(summary.value(QStringLiteral("合计")));
    const WrittenRow written = WriteProgressionRow(ctx, row);
    if (!written.written) return WriteOutcome::Nothing;

    // A promotion that gains more than one step's pay restarts the wait for the next step.
    const QString oldKey = ComposeGradeKey(WholeOf(summary.text(QStringLiteral("级别"))),
                                           WholeOf(summary.text(QStringLiteral("档次"))));
    const Amount oldWage = Val(GetGradeWage(db, category, row.post, oldKey));
    const Amount increment = Val(GetStepIncrement(db, category, QString::number(grade.level + 1), QString()));
    if (increment < Val(written.gradeWage) - oldWage) SetStaffYear(db, key, QStringLiteral("考核年起"), year);
    SetStaffYear(db, key, QStringLiteral("任职时间"), year);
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

    const std::optional<Row> staff = ReadStaff(db, personKey);
    const QString tenure = staff ? staff->text(QStringLiteral("任职时间")).trimmed() : QString();
    int base = 2006;
    const RecordSet promotions = db.query(
        QStringLiteral(
            "select 执行年月 from gzbd where 序号=? and 变化原因='正常晋级' order by 执行年月, rowid"),
        {personKey});
    if (!promotions.isEmpty()) {
        const QString baseYear = promotions.last().text(QStringLiteral("执行年月")).trimmed().left(4);
        base = WholeOf(baseYear);
        if (tenure.isEmpty()) SetStaffYear(db, personKey, QStringLiteral("任职时间"), baseYear);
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
    const std::optional<Row> staff = ReadStaff(db, personKey);
    if (!staff) return false;
    const QString post = staff->text(QStringLiteral("职务"));
    const int level = WholeOf(staff->text(QStringLiteral("级别")));
    const int y = WholeOf(year);
    const int startYear = startYearOf(db, personKey);

    int yearsInPost = 0;
    for (const Row& r : postCareerRows(db, personKey)) {
        if (r.text(QStringLiteral("职务")).trimmed() != post.trimmed()) continue;
        QString postStart = r.text(QStringLiteral("变化年月"));
        if (r.text(QStringLiteral("变化原因")).trimmed() == kReasonNewHire) {
            // A hire's post counts from the confirmation when there is one.
            const RecordSet confirmations =
                db.query(QStringLiteral("select 执行年月 from gzbd where 序号=? and 变化原因='转正定级' "
                                        "order by 执行年月, rowid"),
                         {personKey});
            if (!confirmations.isEmpty()) postStart = confirmations.first().text(QStringLiteral("执行年月"));
        }
        const int postYear = WholeOf(postStart.trimmed().left(4));
        if (postYear > y) return false;
        yearsInPost = y - postYear + 1;
        break;
    }
    if (staff->text(QStringLiteral("职务类别")).trimmed() != kCivilServant) return false;

    const std::optional<int> tableLevel =
        reformLevel(post, yearsInPost, serviceYearsAt(db, personKey, startYear, y));
    if (!tableLevel) return false;
    return level > *tableLevel + GetLowPlacementGradeShift(db, personKey);
}

bool IsGradeDueAfterPromotion(EngineContext& ctx, const QString& personKey, const QString& year) {
    try {
        Db& db = ctx.db;
        const std::optional<Row> staff = ReadStaff(db, personKey);
        if (!staff) return false;
        const int y = WholeOf(year);
        const int startYear = startYearOf(db, personKey);
        const RecordSet career = postCareerRows(db, personKey);
        if (career.size() < 2) return false;

        const Amount currentWage =
            Val(GetPostWage(db, staff->text(QStringLiteral("职务类别")), staff->text(QStringLiteral("职务")),
                            QStringLiteral("否"), QString()));
        std::optional<Row> earlier;
        for (int i = career.size() - 2; i >= 0; --i) {
            const Row& r = career.at(i);
            if (r.text(QStringLiteral("职务类别")).trimmed() != kCivilServant ||
                r.text(QStringLiteral("变化原因")).trimmed() == kReasonNewHire)
                return false;
            const Amount wage =
                Val(GetPostWage(db, r.text(QStringLiteral("职务类别")), r.text(QStringLiteral("职务")),
                                QStringLiteral("否"), QString()));
            if (wage < currentWage) {
                earlier = r;
                break;
            }
        }
        if (!earlier) return false;
        const int earlierYear = WholeOf(earlier->text(QStringLiteral("变化年月")).trimmed().left(4));
        if (earlierYear > y) return false;
        const QString earlierPost = earlier->text(QStringLiteral("职务"));

        const std::optional<int> tableLevel =
            reformLevel(earlierPost, y - earlierYear + 1, serviceYearsAt(db, personKey, startYear, y));
        if (!tableLevel) return false;
        const int level2006 =
            reformLevel(earlierPost, 2006 - earlierYear + 1, serviceYearsAt(db, personKey, startYear, 2006))
                .value_or(0);

        const int level = WholeOf(staff->text(QStringLiteral("级别")));
        const int shift = GetLowPlacementGradeShift(db, personKey);
        if (shift != 0) return level > *tableLevel + shift;
        if (level > *tableLevel) return true;
        if (level == *tableLevel)
            return HasNoPostChangeSinceReform(ctx, personKey) ||
                   (level2006 > *tableLevel && IsOneGradeAboveReform(ctx, personKey));
        return false;
    } catch (...) {
        // Whatever goes wrong here only means the catch-up is not due.
        return false;
    }
}

bool IsOneGradeAboveReform(EngineContext& ctx, const QString& personKey) {
    Db& db = ctx.db;
    const RecordSet changes = db.query(
        QStringLiteral("select 级别 from gzbd where 序号=? and 变化原因='职务变动' and 执行年月>'2006.07' "
                       "order by 执行年月, val(合计)"),
        {personKey});
    const RecordSet reform = db.query(
        QStringLiteral(
            "select 级别 from gzbd where 序号=? and 变化原因='2006套改' order by 执行年月, val(合计)"),
        {personKey});
    if (changes.isEmpty() || reform.isEmpty()) return false;
    return WholeOf(changes.last().text(QStringLiteral("级别"))) ==
           WholeOf(reform.last().text(QStringLiteral("级别"))) - 1;
}

bool HasNoPostChangeSinceReform(EngineContext& ctx, const QString& personKey) {
    return ctx.db
               .scalar(QStringLiteral("select count(*) from gzbd where 序号=? and 变化原因='职务变动' and "
                                      "执行年月>'2006.07'"),
                       {personKey})
               .toLongLong() == 0;
}

void ApplyYearlyGradePromotion(EngineContext& ctx, const QString& personKey, const QString& year) {
    Db& db = ctx.db;
    const QString january = JanuaryOf(year);
    std::optional<Row> summary = ReadStaff(db, personKey);
    if (!summary) return;

    CatchUpAllowanceStandards(ctx, personKey, january, summary);
    if (!HasPostRecord(db, personKey)) return;
    // A year gets its records only after the person's last career event.
    const RecordSet career = CareerRows(ctx, personKey);
    if (!career.isEmpty() && career.last().text(QStringLiteral("变化年月")) >= january) return;
    RegradeBeforeYear(ctx, personKey, year, summary);

    const bool tenureEmpty = summary->text(QStringLiteral("任职时间")).trimmed().isEmpty();
    const bool promotedBefore = HasSalaryRowOfReason(db, personKey, kReasonGradePromotion);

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
    SyncSalarySummary(db, personKey);
}

} // namespace kav
