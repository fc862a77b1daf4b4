#include "Replays.h"

#include "Drivers.h"
#include "PersonHistory.h"
#include "Progression.h"
#include "ReformRebuild.h"
#include "SqlBuild.h"
#include "Standards.h"
#include "Values.h"
#include "Vocabulary.h"
#include "records/CareerEvents.h"
#include "records/SalaryRows.h"

#include <QRegularExpression>

namespace kav {

using namespace Qt::StringLiterals;

namespace {

// The events taken out are kept in the scratch table tempjl too, as a copy of the last replay's
// events for whoever looks after it. The copy is the engine's own writing: the standards' answers
// kept so far still hold.
void keepScratchCopy(EngineContext& ctx, const std::vector<records::CareerEventRow>& events) {
    const bool answersHeld = ctx.standards().holds();
    records::CareerEvents(ctx.db).copyIntoScratch(events);
    ctx.standards().personRowsWritten(answersHeld);
}

bool hasEvents(const PersonHistory& person) {
    return !person.careerEntries().empty();
}

void putEventBack(PersonHistory& person, records::CareerEventRow row, const QString& processed) {
    row.processed = processed;
    person.insertEvent(row);
}

// An event put back as processed that neither the reform placement (the events before 2006.07)
// nor a computation takes in is named at the end: marked done, it is never priced.
void noteIfUnpriced(const QString& key, const records::CareerEventRow& event, RunReport& report) {
    const QString month = event.month.trimmed();
    const ReplayMonthKind kind = ClassifyReplayMonth(month);
    const bool inReformMonth = kind == ReplayMonthKind::NotAfter && Val(month) == Val(kReformMonth);
    if (kind == ReplayMonthKind::NotANumber || inReformMonth)
        report.unpriced.push_back({key, month, event.reason.trimmed(), inReformMonth});
}

// Puts the events taken out back one at a time, in month order; each event that is replayed as
// pending is the newest when it goes back and is computed at once. The replay's transaction is
// open throughout, so a message due is collected for after its commit.
void putEventsBack(EngineContext& ctx, PersonHistory& person,
                   const std::vector<records::CareerEventRow>& events, RunReport& report) {
    if (events.empty()) {
        ComputePersonSalary(ctx, person, report);
        return;
    }
    bool computedAny = false;
    for (const records::CareerEventRow& event : events) {
        const QString month = event.month.text();
        if (!IsReplayedAsPending(month, event.reason.text())) {
            putEventBack(person, event, vocab::YesText());
            noteIfUnpriced(person.key(), event, report);
            continue;
        }
        // The first event after the reform of a history that has none yet: the reform
        // placement is built from the events put back so far. A start of work in 2006.07 is
        // placed by its own computation instead.
        if (ClassifyReplayMonth(month) == ReplayMonthKind::AfterReform && !person.hasAnySalary() &&
            hasEvents(person)) {
            RebuildReformPlacement(ctx, person);
            ComputePersonSalary(ctx, person, report);
        }
        putEventBack(person, event, vocab::NoText());
        ComputePersonSalary(ctx, person, report);
        computedAny = true;
    }
    if (!computedAny) {
        RebuildReformPlacement(ctx, person);
        ComputePersonSalary(ctx, person, report);
    }
}

} // namespace

ReplayMonthKind ClassifyReplayMonth(const QString& month) {
    static const QRegularExpression number(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    const QString t = month.trimmed();
    if (!number.match(t).hasMatch()) return ReplayMonthKind::NotANumber;
    // Read as a decimal number, exactly: 2006.1 (an unpadded October) is after 2006.07.
    return Val(t) > Val(kReformMonth) ? ReplayMonthKind::AfterReform : ReplayMonthKind::NotAfter;
}

bool IsReplayedAsPending(const QString& month, const QString& reason) {
    switch (ClassifyReplayMonth(month)) {
    case ReplayMonthKind::AfterReform:
        return true;
    case ReplayMonthKind::NotAfter:
        return vocab::ParseChangeReason(reason) == vocab::ChangeReason::NewHire &&
               Val(month.trimmed()) == Val(kReformMonth);
    case ReplayMonthKind::NotANumber:
        return false;
    }
    return false;
}

namespace {

// The box of a replay after the reform refused: the events up to the reform that were never
// computed, which the replay would leave out of the history.
void tellNeverComputedUpToReform(EngineContext& ctx, const QString& key, const QString& name,
                                 const std::vector<records::CareerEventRow>& events) {
    QStringList lines;
    for (const records::CareerEventRow& e : events)
        lines << (e.month.trimmed().isEmpty() ? u"（无年月）"_s : e.month.trimmed()) + u" "_s +
                     e.reason.trimmed();
    ctx.notifier.message(
        u"提示信息"_s,
        u"“%1”（%2）有2006.07及以前的简历还没有计算过（处理为“否”）：\n%3\n\n"
        u"重新核算只重算2006.07以后的简历，不会计算这些简历和2006套改工资，本次没有做任何修改。\n请%4，"
        u"按全部简历计算其工资历史。"_s.arg(name, key, lines.join(QLatin1Char('\n')), kWholeHistoryCommand),
        MsgIcon::Warning);
}

} // namespace

bool ReplayAfterReform(EngineContext& ctx, const QString& key) {
    const KeptStandards standards(ctx);
    RunReport report;
    std::vector<records::CareerEventRow> neverComputed;
    QString name;
    {
        Transaction tx(ctx.db);
        PersonHistory person = PersonHistory::load(ctx.db, key);
        neverComputed = person.pendingEventsKeptBy(kReformMonth);
        if (!neverComputed.empty()) {
            name = person.name();
        } else {
            // Taken out in the order they go back: by the stored month, then as entered.
            const std::vector<records::CareerEventRow> events = person.takeEventsOut(kReformMonth);
            keepScratchCopy(ctx, events);
            person.deleteSalaryAfter(kReformMonth);
            person.refreshPromotionYears();
            if (person.hasAnySalary()) {
                CopyNewestSalaryRowToSummary(person);
                // The yearly rows from 2007 on, as if nothing had happened after the reform.
                RunPersonProgression(ctx, person);
            }
            putEventsBack(ctx, person, events, report);
            report.takeEmptyStandards(ctx.standards(), key);
            WriteBack(ctx, person);
            tx.commit();
        }
    }
    // Told once the transaction is over: a box never waits inside one.
    if (!neverComputed.empty()) {
        tellNeverComputedUpToReform(ctx, key, name, neverComputed);
        return false;
    }
    TellRunEnd(ctx, report, RunKind::WholeHistory);
    return true;
}

void ReplayAll(EngineContext& ctx, const QString& key) {
    const KeptStandards standards(ctx);
    RunReport report;
    {
        Transaction tx(ctx.db);
        // The whole history computed again in memory: every event taken out and put back in
        // order, the salary rows rebuilt from nothing; then the scratch copy of the events taken
        // out and the person's rows are written.
        PersonHistory person = PersonHistory::load(ctx.db, key);
        const std::vector<records::CareerEventRow> events = person.takeEventsOut(QString());
        person.deleteAllSalary();
        person.refreshPromotionYears();
        putEventsBack(ctx, person, events, report);
        report.takeEmptyStandards(ctx.standards(), key);
        keepScratchCopy(ctx, events);
        WriteBack(ctx, person);
        tx.commit();
    }
    TellRunEnd(ctx, report, RunKind::WholeHistory);
}

} // namespace kav
