#include "Drivers.h"

#include "CategoryChange.h"
#include "Confirmation.h"
#include "GradeHandlers.h"
#include "NewHirePlacement.h"
#include "NewHireWithPost.h"
#include "PostChange.h"
#include "Progression.h"
#include "RecordHelpers.h"
#include "RecordQueries.h"
#include "ReformRebuild.h"
#include "SqlBuild.h"
#include "Values.h"

#include <array>
#include <utility>

namespace kav {

const QString kNoSalaryHistoryMessage =
    QStringLiteral("请输入参加工作信息计算一次,如果是套改前参加工作请输入套改前信息,计算后再添加简历!");

namespace {

const QString kReformMonth = QStringLiteral("2006.07");
const QString kPending = QStringLiteral("否");

// The reasons with a handler of their own, in the order the dispatch tests them.
const std::array<std::pair<ChangeReason, const char*>, 11> kReasonTexts{{
    {ChangeReason::NewHire, "新参加工作"},
    {ChangeReason::Confirmation, "转正定级"},
    {ChangeReason::Detention, "拘役、缓刑"},
    {ChangeReason::LabourReeducation, "劳动教养"},
    {ChangeReason::Demotion, "降级降职"},
    {ChangeReason::RemovalFromPost, "撤职"},
    {ChangeReason::KeptOnProbation, "留用察看"},
    {ChangeReason::Award, "奖励"},
    {ChangeReason::HighFixed1, "高定固1"},
    {ChangeReason::HighFixed2, "高定固2"},
    {ChangeReason::FloatToFixed, "浮转固"},
}};

// The newest career event of a person, as the dispatch reads it.
struct NewestEvent {
    bool exists = false;
    QString month;    // 变化年月, trimmed
    QString reason;   // 变化原因, trimmed
    QString category; // 职务类别, trimmed
    QString post;     // 职务, trimmed (NULL reads empty)
    bool pending = false;
};

NewestEvent readNewestEvent(Db& db, const QString& key) {
    // Among events of one month the one entered last is the newer, as everywhere in the engine.
    const RecordSet rows = db.query(QStringLiteral("select 变化年月, 变化原因, 职务类别, 职务, 处理 from jlb "
                                                   "where 序号=? order by 变化年月 desc, rowid desc limit 1"),
                                    {key});
    NewestEvent e;
    if (rows.isEmpty()) return e;
    const Row& r = rows.first();
    e.exists = true;
    e.month = r.text(QStringLiteral("变化年月")).trimmed();
    e.reason = r.text(QStringLiteral("变化原因")).trimmed();
    e.category = r.text(QStringLiteral("职务类别")).trimmed();
    e.post = r.text(QStringLiteral("职务")).trimmed();
    // Only the word 否 waits; anything else, an empty or missing flag included, is processed.
    e.pending = r.text(QStringLiteral("处理")).trimmed() == kPending;
    return e;
}

bool hasStaffRow(Db& db, const QString& key) {
    return db.scalar(QStringLiteral("select 1 from dab where 序号=? limit 1"), {key}).isValid();
}

bool hasSalaryRow(Db& db, const QString& key) {
    return db.scalar(QStringLiteral("select 1 from gzbd where 序号=? limit 1"), {key}).isValid();
}

// The rows that an event makes obsolete: everything dated after its month.
void deleteLaterRows(Db& db, const QString& key, const QString& month) {
    db.exec(QStringLiteral("delete from gzbd where 序号=? and 执行年月>?"), {key, month});
}

// The post-change branch copies the newest row into the summary with the pay and allowance
// sums worked out from its columns.
void copyNewestRowWithSums(Db& db, const QString& key) {
    const std::optional<Row> r = NewestSalaryRow(db, key);
    if (!r) return;
    const Amount pay = Val(r->value(QStringLiteral("岗位工资"))) + Val(r->value(QStringLiteral("薪级工资")));
    Amount allowances;
    for (const char* column : {"教护", "房贴", "津贴补贴", "特殊津贴1", "特殊津贴2", "特殊津贴3", "边远津贴"})
        allowances += Val(r->value(QString::fromUtf8(column)));
    db.exec(BuildUpdateSql(QStringLiteral("dab"), QStringLiteral("序号=?"), {key},
                           QStringLiteral("职务类别,职务,档次,级别,工资,津贴,合计"),
                           {r->value(QStringLiteral("职务类别")), r->value(QStringLiteral("职务")),
                            r->value(QStringLiteral("档次")), r->value(QStringLiteral("级别")), pay.toPlain(),
                            allowances.toPlain(), r->value(QStringLiteral("合计"))}));
}

QVariant trimmedOrNull(const QVariant& v) {
    if (!v.isValid()) return v;
    return v.toString().trimmed();
}

} // namespace

void CopyNewestSalaryRowToSummary(Db& db, const QString& key) {
    const std::optional<Row> r = NewestSalaryRow(db, key);
    if (!r) return;
    const QVariant empty = QString();
    db.exec(BuildUpdateSql(QStringLiteral("dab"), QStringLiteral("序号=?"), {key},
                           QStringLiteral("职务类别,职务,级别,档次,合计"),
                           {trimmedOrNull(r->value(QStringLiteral("职务类别"))),
                            trimmedOrNull(Nz(r->value(QStringLiteral("职务")), empty)),
                            trimmedOrNull(Nz(r->value(QStringLiteral("级别")), empty)),
                            trimmedOrNull(Nz(r->value(QStringLiteral("档次")), empty)),
                            trimmedOrNull(r->value(QStringLiteral("合计")))}));
}

namespace {

// Whether the event was computed, or has to wait until the person has a salary history.
enum class Outcome { Computed, NoSalaryHistory };

Outcome postChangeBranch(EngineContext& ctx, const QString& key, const NewestEvent& event) {
    Db& db = ctx.db;
    // The later rows were deleted before the dispatch and nothing has written one since, so
    // they are not deleted a second time here.
    copyNewestRowWithSums(db, key);
    if (event.month < kReformMonth) {
        RebuildReformPlacement(ctx, key);
        return Outcome::Computed;
    }
    // Nothing to price the change from. The message waits until no transaction is open (a box
    // shown inside one would hold the write lock for as long as it stays open).
    if (!hasSalaryRow(db, key)) return Outcome::NoSalaryHistory;
    if (HasCategoryChanged(db, key))
        ApplyCategoryChange(ctx, key);
    else
        ApplyPostChange(ctx, key);
    return Outcome::Computed;
}

Outcome dispatch(EngineContext& ctx, const QString& key, const NewestEvent& event) {
    Db& db = ctx.db;
    switch (ParseChangeReason(event.reason)) {
    case ChangeReason::NewHire:
        db.exec(QStringLiteral("delete from gzbd where 序号=?"), {key});
        // A post left NULL names no post, like the empty text.
        if (event.post.isEmpty())
            PlaceNewHire(ctx, key, event.category, event.month, GetLatestEducation(db, key));
        else
            PlaceNewHireWithPost(ctx, key);
        return Outcome::Computed;
    case ChangeReason::Confirmation:
        ApplyConfirmation(ctx, key);
        return Outcome::Computed;
    case ChangeReason::Detention:
        ApplyDetention(ctx, key);
        return Outcome::Computed;
    case ChangeReason::LabourReeducation:
        ApplyLabourReeducation(ctx, key);
        return Outcome::Computed;
    case ChangeReason::Demotion:
        ApplyDemotion(ctx, key);
        return Outcome::Computed;
    case ChangeReason::RemovalFromPost:
        ApplyRemovalFromPost(ctx, key);
        return Outcome::Computed;
    case ChangeReason::KeptOnProbation:
        ApplyKeptOnProbation(ctx, key);
        return Outcome::Computed;
    case ChangeReason::Award:
        ApplyAward(ctx, key);
        return Outcome::Computed;
    case ChangeReason::HighFixed1:
        ApplyHighFixed1(ctx, key);
        return Outcome::Computed;
    case ChangeReason::HighFixed2:
        ApplyHighFixed2(ctx, key);
        return Outcome::Computed;
    case ChangeReason::FloatToFixed:
        ApplyFloatToFixed(ctx, key);
        return Outcome::Computed;
    case ChangeReason::PostChange:
        return postChangeBranch(ctx, key, event);
    }
    return Outcome::Computed;
}

// Marks the event processed, whatever the handler wrote. Every event of the person in that
// month is marked, and a month stored with blanks or as NULL is matched by its trimmed text,
// so a processed event never stays pending for a formatting reason.
void markProcessed(Db& db, const QString& key, const QString& month) {
    db.exec(QStringLiteral("update jlb set 处理='是' where 序号=? and trim(coalesce(变化年月,''))=?"),
            {key, month});
}

enum class SummaryRefresh { Full, FiveColumns };

// Steps shared by both drivers: delete the later rows, refresh the summary, dispatch, mark.
// An event that cannot be priced yet stays pending, so the computation that follows the
// missing start of work prices it; its person is added to the list of those to tell.
void computeEvent(EngineContext& ctx, const QString& key, const NewestEvent& event, SummaryRefresh refresh,
                  QStringList& missingHistory) {
    Db& db = ctx.db;
    deleteLaterRows(db, key, event.month);
    if (refresh == SummaryRefresh::Full) {
        SyncSalarySummary(db, key);
    } else {
        CopyNewestSalaryRowToSummary(db, key);
    }
    RefreshPromotionYears(db, key);
    if (dispatch(ctx, key, event) == Outcome::NoSalaryHistory) {
        if (!missingHistory.contains(key)) missingHistory << key;
        return;
    }
    markProcessed(db, key, event.month);
}

QString personName(Db& db, const QString& key) {
    return NzText(db.scalar(QStringLiteral("select 姓名 from dab where 序号=?"), {key})).trimmed();
}

} // namespace

ChangeReason ParseChangeReason(const QString& text) {
    const QString t = text.trimmed();
    for (const auto& [reason, name] : kReasonTexts)
        if (t == QString::fromUtf8(name)) return reason;
    return ChangeReason::PostChange;
}

QString ChangeReasonText(ChangeReason reason) {
    for (const auto& [r, name] : kReasonTexts)
        if (r == reason) return QString::fromUtf8(name);
    return QStringLiteral("职务变动");
}

void ComputePersonSalary(EngineContext& ctx, const QString& personKey, QStringList& missingHistory) {
    Db& db = ctx.db;
    Transaction tx(db);
    if (hasStaffRow(db, personKey)) {
        const NewestEvent event = readNewestEvent(db, personKey);
        if (event.exists && event.pending)
            computeEvent(ctx, personKey, event, SummaryRefresh::Full, missingHistory);
    }
    RunPersonProgression(ctx, personKey);
    tx.commit();
}

void CalcPersonSalary(EngineContext& ctx, const QString& personKey) {
    QStringList missingHistory;
    ComputePersonSalary(ctx, personKey, missingHistory);
    ReportMissingSalaryHistory(ctx, missingHistory);
}

void ReportMissingSalaryHistory(EngineContext& ctx, const QStringList& personKeys) {
    if (personKeys.isEmpty()) return;
    const QString title = QStringLiteral("提示信息");
    if (personKeys.size() == 1) {
        const QString& key = personKeys.first();
        ctx.notifier.message(
            title, QStringLiteral("“%1”（%2）：").arg(personName(ctx.db, key), key) + kNoSalaryHistoryMessage,
            MsgIcon::Warning);
        return;
    }
    // One line a person, key and name apart by a tab, so the list pastes into a sheet.
    QStringList lines;
    for (const QString& key : personKeys)
        lines << key + QLatin1Char('\t') + personName(ctx.db, key);
    ctx.notifier.detailedMessage(
        title,
        kNoSalaryHistoryMessage +
            QStringLiteral("\n\n共%1人的最新简历未能计算，人员名单见详细信息。").arg(personKeys.size()),
        lines.join(QLatin1Char('\n')), MsgIcon::Warning);
}

void CalcUnitSalaries(EngineContext& ctx) {
    Db& db = ctx.db;
    const QString unit = ctx.CurrentUnitCode;
    const RecordSet staff =
        db.query(QStringLiteral("select 序号 from dab where 单位编号=? order by 序号"), {unit});
    if (!staff.isEmpty() && ctx.progress) {
        ctx.progress->setRange(staff.size());
        // Each pass counts from 0, so the value never lies beyond the new range.
        ctx.progress->setValue(0);
    }
    int done = 0;
    QStringList missingHistory;
    for (const Row& row : staff) {
        const QString key = row.text(QStringLiteral("序号")).trimmed();
        {
            Transaction tx(db);
            const NewestEvent event = readNewestEvent(db, key);
            if (event.exists && event.pending)
                computeEvent(ctx, key, event, SummaryRefresh::FiveColumns, missingHistory);
            tx.commit();
        }
        ++done;
        if (ctx.progress) ctx.progress->setValue(done);
    }
    // The progression serves the unit the run was started for, whatever a handler left here.
    ctx.CurrentUnitCode = unit;
    RunUnitProgression(ctx);
    // Once for the whole run, after its last transaction.
    ReportMissingSalaryHistory(ctx, missingHistory);
}

} // namespace kav
