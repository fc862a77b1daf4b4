#include "Replays.h"

#include "Drivers.h"
#include "PersonRecords.h"
#include "Progression.h"
#include "ReformRebuild.h"
#include "SqlBuild.h"
#include "StandardQuery.h"
#include "Values.h"
#include "Vocabulary.h"
#include "records/CareerEvents.h"
#include "records/SalaryRows.h"

#include <QRegularExpression>

namespace kav {

namespace {

const QString kReform = QStringLiteral("2006.07");

// The events taken out are kept in the scratch table tempjl too, as a copy of the last replay's
// events for whoever looks after it.
void copyIntoScratch(Db& db, const std::vector<records::CareerEventRow>& events) {
    db.exec(QStringLiteral("delete from tempjl"));
    for (const records::CareerEventRow& e : events)
        db.exec(QStringLiteral(
                    "insert into tempjl (序号,变化年月,变化原因,职务类别,职务,岗位等级,非领导,特殊岗位,"
                    "单位编号,所属单位,处理) values (?,?,?,?,?,?,?,?,?,?,?)"),
                {e.key.toValue(), e.month.toValue(), e.reason.toValue(), e.category.toValue(),
                 e.post.toValue(), e.postGrade.toValue(), e.nonLeader.toValue(), e.specialPost.toValue(),
                 e.unitCode.toValue(), e.unitName.toValue(), e.processed.toValue()});
}

void keepScratchCopy(Db& db, const std::vector<records::CareerEventRow>& events) {
    // The copy is the engine's own writing: the standards' answers kept so far still hold.
    const bool answersHeld = StandardAnswersHold(db);
    copyIntoScratch(db, events);
    PersonRowsWritten(db, answersHeld);
}

bool hasEvents(Db& db, const QString& key) {
    return person::CareerEvents(db).newest(key).has_value();
}

void putEventBack(Db& db, records::CareerEventRow row, const QString& processed) {
    row.processed = processed;
    person::CareerEvents(db).insert(row);
}

// Puts the events taken out back one at a time, in month order; each event that is replayed as
// pending is the newest when it goes back and is computed at once. The replay's transaction is
// open throughout, so a message due is collected for after its commit.
void putEventsBack(EngineContext& ctx, const QString& key, const std::vector<records::CareerEventRow>& events,
                   RunReport& report) {
    Db& db = ctx.db;
    if (events.empty()) {
        ComputePersonSalary(ctx, key, report);
        return;
    }
    bool computedAny = false;
    for (const records::CareerEventRow& event : events) {
        const QString month = event.month.text();
        if (!IsReplayedAsPending(month, event.reason.text())) {
            putEventBack(db, event, vocab::YesText());
            continue;
        }
        // The first event after the reform of a history that has none yet: the reform
        // placement is built from the events put back so far. A start of work in 2006.07 is
        // placed by its own computation instead.
        if (ClassifyReplayMonth(month) == ReplayMonthKind::AfterReform &&
            !person::SalaryRows(db).hasAny(key) && hasEvents(db, key)) {
            RebuildReformPlacement(ctx, key);
            ComputePersonSalary(ctx, key, report);
        }
        putEventBack(db, event, vocab::NoText());
        ComputePersonSalary(ctx, key, report);
        computedAny = true;
    }
    if (!computedAny) {
        RebuildReformPlacement(ctx, key);
        ComputePersonSalary(ctx, key, report);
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
    PersonSession person(ctx, key);
    // Taken out in the order they go back: by the stored month, then as entered.
    const std::vector<records::CareerEventRow> events = person.history().takeEventsOut(kReform);
    keepScratchCopy(db, events);
    person::SalaryRows salaryRows(db);
    salaryRows.deleteAfter(key, kReform);
    salaryRows.refreshPromotionYears(key);
    if (salaryRows.hasAny(key)) {
        CopyNewestSalaryRowToSummary(db, key);
        // The yearly rows from 2007 on, as if nothing had happened after the reform.
        RunPersonProgression(ctx, key);
    }
    RunReport report;
    putEventsBack(ctx, key, events, report);
    report.takeEmptyStandards(db, key);
    person.finish();
    tx.commit();
    TellRunEnd(ctx, report, RunKind::WholeHistory);
}

void ReplayAll(EngineContext& ctx, const QString& key) {
    Db& db = ctx.db;
    Transaction tx(db);
    PersonSession person(ctx, key);
    const std::vector<records::CareerEventRow> events = person.history().takeEventsOut(QString());
    keepScratchCopy(db, events);
    person::SalaryRows salaryRows(db);
    salaryRows.deleteAll(key);
    salaryRows.refreshPromotionYears(key);
    RunReport report;
    putEventsBack(ctx, key, events, report);
    report.takeEmptyStandards(db, key);
    person.finish();
    tx.commit();
    TellRunEnd(ctx, report, RunKind::WholeHistory);
}

} // namespace kav
