#include "Drivers.h"

#include "CategoryChange.h"
#include "CommitGroups.h"
#include "Confirmation.h"
#include "GradeHandlers.h"
#include "NewHirePlacement.h"
#include "NewHireWithPost.h"
#include "PersonHistory.h"
#include "PostChange.h"
#include "Progression.h"
#include "RecordQueries.h"
#include "ReformRebuild.h"
#include "SqlBuild.h"
#include "Values.h"
#include "Vocabulary.h"
#include "records/CareerEvents.h"
#include "records/SalaryRows.h"
#include "records/SalarySums.h"
#include "records/StaffRecords.h"

#include <array>
#include <utility>

namespace kav {

namespace {

// The newest career event of a person, as the dispatch reads it.
struct NewestEvent {
    bool exists = false;
    QString month;    // 变化年月, trimmed
    QString reason;   // 变化原因, trimmed
    QString category; // 职务类别, trimmed
    QString post;     // 职务, trimmed (NULL reads empty)
    bool pending = false;
};

NewestEvent readNewestEvent(const PersonHistory& person) {
    NewestEvent e;
    const std::optional<records::CareerEventRow> r = person.newestEvent();
    if (!r) return e;
    e.exists = true;
    e.month = r->month.trimmed();
    e.reason = r->reason.trimmed();
    e.category = r->category.trimmed();
    e.post = r->post.trimmed();
    e.pending = vocab::IsPendingMark(r->processed.text());
    return e;
}

// A column of the newest row trimmed, NULL kept.
QVariant trimmedOrNull(const records::DbText& v) {
    return v.isNull() ? QVariant() : QVariant(v.trimmed());
}

// The post-change branch copies the newest row into the summary with the pay and allowance
// sums worked out from its columns.
void copyNewestRowWithSums(PersonHistory& person) {
    const std::optional<records::SalaryRow> r = person.newestSalary();
    if (!r) return;
    const salarysums::RowAmounts amounts = salarysums::RowAmounts::of(*r);
    const Amount pay = salarysums::Pay(amounts);
    // The seven allowances added exactly: the copy keeps the stored 合计 beside them.
    const Amount allowances = salarysums::AllowanceSum(amounts);
    person.writeSalarySummary({.category = r->category.toValue(),
                               .post = r->post.toValue(),
                               .step = r->step.toValue(),
                               .level = r->level.toValue(),
                               .pay = pay.toPlain(),
                               .allowance = allowances.toPlain(),
                               .total = r->total.toValue()});
}

} // namespace

void CopyNewestSalaryRowToSummary(PersonHistory& person) {
    const std::optional<records::SalaryRow> r = person.newestSalary();
    if (!r) return;
    person.writeSalarySummary({.category = trimmedOrNull(r->category),
                               .post = r->post.trimmed(),
                               .step = r->step.trimmed(),
                               .level = r->level.trimmed(),
                               .total = trimmedOrNull(r->total)});
}

namespace {

// Whether the event was computed (by itself, or as the last event before the reform together
// with those before it), or has to wait until the person has a salary history.
enum class Outcome { Computed, ReformPlaced, NoSalaryHistory };

Outcome postChangeBranch(EngineContext& ctx, PersonHistory& person) {
    // The later rows were deleted before the dispatch and nothing has written one since, so
    // they are not deleted a second time here.
    copyNewestRowWithSums(person);
    // Nothing to price the change from. The message waits until no transaction is open (a box
    // shown inside one would hold the write lock for as long as it stays open).
    if (!person.hasAnySalary()) return Outcome::NoSalaryHistory;
    if (HasCategoryChanged(person))
        ApplyCategoryChange(ctx, person);
    else
        ApplyPostChange(ctx, person);
    return Outcome::Computed;
}

// An event dated before 2006.07, whatever its reason, is taken into the reform placement, which
// is settled from the career before the reform as a whole (the newest post before it, the one
// before that, the start of work), as the replay of every event takes it. The handlers price an
// event in its own month from the salary of that month: before the reform there is none, and a
// row priced there at the reform's wages would start the history wrongly.
Outcome placeWithTheReform(EngineContext& ctx, PersonHistory& person) {
    copyNewestRowWithSums(person);
    RebuildReformPlacement(ctx, person);
    return Outcome::ReformPlaced;
}

Outcome dispatch(EngineContext& ctx, PersonHistory& person, const NewestEvent& event) {
    if (event.month < kReformMonth) return placeWithTheReform(ctx, person);
    switch (vocab::ParseChangeReason(event.reason)) {
    case vocab::ChangeReason::NewHire:
        person.deleteAllSalary();
        // A post left NULL names no post, like the empty text.
        if (event.post.isEmpty())
            PlaceNewHire(ctx, person, event.category, event.month, GetLatestEducation(person));
        else
            PlaceNewHireWithPost(ctx, person);
        return Outcome::Computed;
    case vocab::ChangeReason::Confirmation:
        ApplyConfirmation(ctx, person);
        return Outcome::Computed;
    case vocab::ChangeReason::Detention:
        ApplyDetention(ctx, person);
        return Outcome::Computed;
    case vocab::ChangeReason::LabourReeducation:
        ApplyLabourReeducation(ctx, person);
        return Outcome::Computed;
    case vocab::ChangeReason::Demotion:
        ApplyDemotion(ctx, person);
        return Outcome::Computed;
    case vocab::ChangeReason::RemovalFromPost:
        ApplyRemovalFromPost(ctx, person);
        return Outcome::Computed;
    case vocab::ChangeReason::KeptOnProbation:
        ApplyKeptOnProbation(ctx, person);
        return Outcome::Computed;
    case vocab::ChangeReason::Award:
        ApplyAward(ctx, person);
        return Outcome::Computed;
    case vocab::ChangeReason::HighFixed1:
        ApplyHighFixed1(ctx, person);
        return Outcome::Computed;
    case vocab::ChangeReason::HighFixed2:
        ApplyHighFixed2(ctx, person);
        return Outcome::Computed;
    case vocab::ChangeReason::FloatToFixed:
        ApplyFloatToFixed(ctx, person);
        return Outcome::Computed;
    case vocab::ChangeReason::PostChange:
        return postChangeBranch(ctx, person);
    }
    return Outcome::Computed;
}

// Marks the event processed, whatever the handler wrote. Every event of the person in that
// month is marked, and a month stored with blanks or as NULL is matched by its trimmed text,
// so a processed event never stays pending for a formatting reason.
void markProcessed(PersonHistory& person, const QString& month) {
    person.markProcessed(month);
}

// The reform placement is settled from the career before the reform as a whole, so the events
// up to the one computed (all dated before 2006.07) were computed with it, as the replay of
// every event takes them. Events without a month play no part in the placement and keep their
// mark.
void markPlacedFrom(PersonHistory& person, const QString& month) {
    QStringList months;
    for (const records::CareerEventRow& e : person.pendingEvents())
        if (const QString m = e.month.trimmed(); !m.isEmpty() && m <= month && !months.contains(m))
            months << m;
    for (const QString& m : months)
        person.markProcessed(m);
}

enum class SummaryRefresh { Full, FiveColumns };

// Steps shared by both drivers: delete the later rows, refresh the summary, dispatch, mark.
// An event that cannot be priced yet stays pending, so the computation that follows the
// missing start of work prices it. Returns whether it was priced.
bool computeEvent(EngineContext& ctx, PersonHistory& person, const NewestEvent& event,
                  SummaryRefresh refresh) {
    // The rows that the event makes obsolete: everything dated after its month.
    person.deleteSalaryAfter(event.month);
    if (refresh == SummaryRefresh::Full) {
        person.syncSalarySummary();
    } else {
        CopyNewestSalaryRowToSummary(person);
    }
    person.refreshPromotionYears();
    const Outcome outcome = dispatch(ctx, person, event);
    if (outcome == Outcome::NoSalaryHistory) return false;
    markProcessed(person, event.month);
    if (outcome == Outcome::ReformPlaced) markPlacedFrom(person, event.month);
    return true;
}

// Whether the replay of every event can build the person's history from his career: it places
// the reform from the events dated before it, and a start of work by itself.
bool careerHoldsAStart(const PersonHistory& person) {
    for (const records::CareerEventRow& e : person.careerRows()) {
        if (vocab::ParseChangeReason(e.reason.text()) == vocab::ChangeReason::NewHire) return true;
        if (const QString m = e.month.trimmed(); !m.isEmpty() && m < kReformMonth) return true;
    }
    return false;
}

// A driver computes the newest event alone, so a person's history stands computed only when
// nothing of his is left pending and he has a salary row to show for it. Anyone else is left as
// he was (nothing of the computation is to be written) and listed with what to do next.
bool keepComputation(const PersonHistory& person, RunReport& report) {
    if (!person.hasStaffRow()) return true;
    if (person.pendingEvents().empty() && person.hasAnySalary()) return true;
    if (careerHoldsAStart(person))
        report.addWholeHistory(person.key());
    else
        report.addStartOfWork(person.key());
    return false;
}

// Writes the person's computation back when it stands computed; otherwise lists him and writes
// nothing of it, and the caller leaves its transaction uncommitted.
bool settlePerson(EngineContext& ctx, PersonHistory& person, RunReport& report) {
    if (!keepComputation(person, report)) {
        // No salary of his was priced from an empty standard: none was written.
        ctx.standards().takeEmpty();
        return false;
    }
    report.takeEmptyStandards(ctx.standards(), person.key());
    WriteBack(ctx, person);
    return true;
}

// The newest event, when it is pending, as both drivers compute it.
void computeNewestEvent(EngineContext& ctx, PersonHistory& person, SummaryRefresh refresh) {
    if (!person.hasStaffRow()) return;
    const NewestEvent event = readNewestEvent(person);
    if (event.exists && event.pending) computeEvent(ctx, person, event, refresh);
}

} // namespace

void ComputePersonSalary(EngineContext& ctx, PersonHistory& person, RunReport& report) {
    if (person.hasStaffRow()) {
        const NewestEvent event = readNewestEvent(person);
        if (event.exists && event.pending && !computeEvent(ctx, person, event, SummaryRefresh::Full))
            report.addStartOfWork(person.key());
    }
    RunPersonProgression(ctx, person);
    report.takeEmptyStandards(ctx.standards(), person.key());
}

void CalcPersonSalary(EngineContext& ctx, const QString& personKey) {
    const KeptStandards standards(ctx);
    RunReport report;
    {
        Transaction tx(ctx.db);
        PersonHistory person = PersonHistory::load(ctx.db, personKey);
        computeNewestEvent(ctx, person, SummaryRefresh::Full);
        RunPersonProgression(ctx, person);
        if (settlePerson(ctx, person, report)) tx.commit();
    }
    TellRunEnd(ctx, report, RunKind::OnePerson);
}

void CalcUnitSalaries(EngineContext& ctx) {
    Db& db = ctx.db;
    const QString unit = ctx.CurrentUnitCode;
    const std::vector<records::StaffRow> staff = records::StaffRecords(db).inUnitByKey(unit);
    if (!staff.empty() && ctx.progress) {
        ctx.progress->setRange(int(staff.size()));
        ctx.progress->setValue(0);
    }
    const QString currentMonth = ctx.clock.currentMonth();
    // Nothing edits a standard while the run lasts: each is read once for all the persons.
    const KeptStandards standards(ctx);
    RunReport report;
    report.persons = int(staff.size());
    InCommitGroups(db, int(staff.size()), [&](int i) {
        const records::StaffRow& row = staff[std::size_t(i)];
        const QString key = row.key.trimmed();
        {
            // The person's pending event and the yearly rows after it are one piece of work: a
            // run that stops between them would leave the event done and its years missing.
            Transaction tx(db);
            PersonHistory person = PersonHistory::load(db, key);
            computeNewestEvent(ctx, person, SummaryRefresh::FiveColumns);
            ProgressUnitMember(ctx, person, row, currentMonth);
            if (settlePerson(ctx, person, report)) tx.commit();
        }
        if (ctx.progress) ctx.progress->setValue(i + 1);
    });
    ctx.CurrentUnitCode = unit;
    // Once for the whole run, after its last commit.
    TellRunEnd(ctx, report, RunKind::UnitRun);
}

} // namespace kav
