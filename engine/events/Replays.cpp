#include "Replays.h"

#include "Drivers.h"
#include "Progression.h"
#include "ReformRebuild.h"
#include "SqlBuild.h"
#include "Values.h"
#include "Vocabulary.h"
#include "records/CareerEvents.h"
#include "records/SalaryRows.h"

#include <QRegularExpression>

namespace kav {

namespace {

const QString kReform = QStringLiteral("2006.07");

// The columns an event is copied out and put back with, in the order of the put-back insert.
const QString kEventColumns =
    QStringLiteral("序号,变化年月,变化原因,职务类别,职务,岗位等级,非领导,特殊岗位,单位编号,所属单位");

bool hasEvents(Db& db, const QString& key) {
    return records::CareerEvents(db).newest(key).has_value();
}

// Copies the person's events into the emptied scratch table and takes them out of jlb; with
// a month, only the events after it (as text).
void takeEventsOut(Db& db, const QString& key, const QString& afterMonth) {
    db.exec(QStringLiteral("delete from tempjl"));
    const QString filter = afterMonth.isEmpty() ? QString() : QStringLiteral(" and 变化年月>?");
    QVariantList values{key};
    if (!afterMonth.isEmpty()) values << afterMonth;
    db.exec(QStringLiteral("insert into tempjl (%1,处理) select %1,处理 from jlb where 序号=?%2 "
                           "order by 变化年月, rowid")
                .arg(kEventColumns, filter),
            values);
    db.exec(QStringLiteral("delete from jlb where 序号=?%1").arg(filter), values);
}

void putEventBack(Db& db, const Row& event, const QString& processed) {
    // The scratch table has the columns of jlb.
    records::CareerEventRow row = records::ReadRow(event, records::CareerEvents::Columns());
    row.processed = processed;
    records::CareerEvents(db).insert(row);
}

// Puts the events of the scratch table back one at a time, in month order; each event that is
// replayed as pending is the newest when it goes back and is computed at once. The replay's
// transaction is open throughout, so a message due is collected for after its commit.
void putEventsBack(EngineContext& ctx, const QString& key, QStringList& missingHistory) {
    Db& db = ctx.db;
    const RecordSet events = db.query(QStringLiteral("select * from tempjl order by 变化年月, 编号"));
    if (events.isEmpty()) {
        ComputePersonSalary(ctx, key, missingHistory);
        return;
    }
    bool computedAny = false;
    for (const Row& event : events) {
        const QString month = event.text(QStringLiteral("变化年月"));
        if (!IsReplayedAsPending(month, event.text(QStringLiteral("变化原因")))) {
            putEventBack(db, event, vocab::YesText());
            continue;
        }
        // The first event after the reform of a history that has none yet: the reform
        // placement is built from the events put back so far. A start of work in 2006.07 is
        // placed by its own computation instead.
        if (ClassifyReplayMonth(month) == ReplayMonthKind::AfterReform &&
            !records::SalaryRows(db).hasAny(key) && hasEvents(db, key)) {
            RebuildReformPlacement(ctx, key);
            ComputePersonSalary(ctx, key, missingHistory);
        }
        putEventBack(db, event, vocab::NoText());
        ComputePersonSalary(ctx, key, missingHistory);
        computedAny = true;
    }
    if (!computedAny) {
        RebuildReformPlacement(ctx, key);
        ComputePersonSalary(ctx, key, missingHistory);
    }
}

} // namespace

ReplayMonthKind ClassifyReplayMonth(const QString& month) {
    static const QRegularExpression number(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    const QString t = month.trimmed();
    if (!number.match(t).hasMatch()) return ReplayMonthKind::NotANumber;
    // Read as a decimal number, exactly: 2006.1 (an unpadded October) is after 2006.07.
    return Val(t) > Val(kReform) ? ReplayMonthKind::AfterReform : ReplayMonthKind::NotAfter;
}

bool IsReplayedAsPending(const QString& month, const QString& reason) {
    switch (ClassifyReplayMonth(month)) {
    case ReplayMonthKind::AfterReform:
        return true;
    case ReplayMonthKind::NotAfter:
        return vocab::ParseChangeReason(reason) == vocab::ChangeReason::NewHire &&
               Val(month.trimmed()) == Val(kReform);
    case ReplayMonthKind::NotANumber:
        return false;
    }
    return false;
}

void ReplayAfterReform(EngineContext& ctx, const QString& key) {
    Db& db = ctx.db;
    Transaction tx(db);
    takeEventsOut(db, key, kReform);
    records::SalaryRows salaryRows(db);
    salaryRows.deleteAfter(key, kReform);
    salaryRows.refreshPromotionYears(key);
    if (salaryRows.hasAny(key)) {
        CopyNewestSalaryRowToSummary(db, key);
        // The yearly rows from 2007 on, as if nothing had happened after the reform.
        RunPersonProgression(ctx, key);
    }
    QStringList missingHistory;
    putEventsBack(ctx, key, missingHistory);
    tx.commit();
    ReportMissingSalaryHistory(ctx, missingHistory);
}

void ReplayAll(EngineContext& ctx, const QString& key) {
    Db& db = ctx.db;
    Transaction tx(db);
    takeEventsOut(db, key, QString());
    records::SalaryRows salaryRows(db);
    salaryRows.deleteAll(key);
    salaryRows.refreshPromotionYears(key);
    QStringList missingHistory;
    putEventsBack(ctx, key, missingHistory);
    tx.commit();
    ReportMissingSalaryHistory(ctx, missingHistory);
}

} // namespace kav
