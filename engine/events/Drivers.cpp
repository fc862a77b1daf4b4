#include "Drivers.h"

#include "CategoryChange.h"
#include "Confirmation.h"
#include "GradeHandlers.h"
#include "NewHirePlacement.h"
#include "NewHireWithPost.h"
#include "PersonRecords.h"
#include "PostChange.h"
#include "Progression.h"
#include "RecordQueries.h"
#include "ReformRebuild.h"
#include "SqlBuild.h"
#include "Values.h"
#include "Vocabulary.h"
#include "records/CareerEvents.h"
#include "records/SalaryRows.h"
#include "records/StaffRecords.h"

#include <array>
#include <utility>

namespace kav {

namespace {

const QString kReformMonth = QStringLiteral("2006.07");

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
    NewestEvent e;
    const std::optional<records::CareerEventRow> r = person::CareerEvents(db).newest(key);
    if (!r) return e;
    e.exists = true;
    e.month = r->month.trimmed();
    e.reason = r->reason.trimmed();
    e.category = r->category.trimmed();
    e.post = r->post.trimmed();
    // Only the word 否 waits; anything else, an empty or missing flag included, is processed.
    e.pending = r->processed.trimmed() == vocab::NoText();
    return e;
}

// A column of the newest row trimmed, NULL kept.
QVariant trimmedOrNull(const records::DbText& v) {
    return v.isNull() ? QVariant() : QVariant(v.trimmed());
}

// The post-change branch copies the newest row into the summary with the pay and allowance
// sums worked out from its columns.
void copyNewestRowWithSums(Db& db, const QString& key) {
    const std::optional<records::SalaryRow> r = person::SalaryRows(db).newest(key);
    if (!r) return;
    const Amount pay = Val(r->postWage.toValue()) + Val(r->gradeWage.toValue());
    Amount allowances;
    for (const records::DbText* column :
         {&r->teacherNurse, &r->housing, &r->allowance, &r->special1, &r->special2, &r->special3, &r->remote})
        allowances += Val(column->toValue());
    person::StaffRecords(db).writeSalarySummary(key, {.category = r->category.toValue(),
                                                      .post = r->post.toValue(),
                                                      .step = r->step.toValue(),
                                                      .level = r->level.toValue(),
                                                      .pay = pay.toPlain(),
                                                      .allowance = allowances.toPlain(),
                                                      .total = r->total.toValue()});
}

} // namespace

void CopyNewestSalaryRowToSummary(Db& db, const QString& key) {
    const std::optional<records::SalaryRow> r = person::SalaryRows(db).newest(key);
    if (!r) return;
    person::StaffRecords(db).writeSalarySummary(key, {.category = trimmedOrNull(r->category),
                                                      .post = r->post.trimmed(),
                                                      .step = r->step.trimmed(),
                                                      .level = r->level.trimmed(),
                                                      .total = trimmedOrNull(r->total)});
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
    if (!person::SalaryRows(db).hasAny(key)) return Outcome::NoSalaryHistory;
    if (HasCategoryChanged(db, key))
        ApplyCategoryChange(ctx, key);
    else
        ApplyPostChange(ctx, key);
    return Outcome::Computed;
}

Outcome dispatch(EngineContext& ctx, const QString& key, const NewestEvent& event) {
    Db& db = ctx.db;
    switch (vocab::ParseChangeReason(event.reason)) {
    case vocab::ChangeReason::NewHire:
        person::SalaryRows(db).deleteAll(key);
        // A post left NULL names no post, like the empty text.
        if (event.post.isEmpty())
            PlaceNewHire(ctx, key, event.category, event.month, GetLatestEducation(db, key));
        else
            PlaceNewHireWithPost(ctx, key);
        return Outcome::Computed;
    case vocab::ChangeReason::Confirmation:
        ApplyConfirmation(ctx, key);
        return Outcome::Computed;
    case vocab::ChangeReason::Detention:
        ApplyDetention(ctx, key);
        return Outcome::Computed;
    case vocab::ChangeReason::LabourReeducation:
        ApplyLabourReeducation(ctx, key);
        return Outcome::Computed;
    case vocab::ChangeReason::Demotion:
        ApplyDemotion(ctx, key);
        return Outcome::Computed;
    case vocab::ChangeReason::RemovalFromPost:
        ApplyRemovalFromPost(ctx, key);
        return Outcome::Computed;
    case vocab::ChangeReason::KeptOnProbation:
        ApplyKeptOnProbation(ctx, key);
        return Outcome::Computed;
    case vocab::ChangeReason::Award:
        ApplyAward(ctx, key);
        return Outcome::Computed;
    case vocab::ChangeReason::HighFixed1:
        ApplyHighFixed1(ctx, key);
        return Outcome::Computed;
    case vocab::ChangeReason::HighFixed2:
        ApplyHighFixed2(ctx, key);
        return Outcome::Computed;
    case vocab::ChangeReason::FloatToFixed:
        ApplyFloatToFixed(ctx, key);
        return Outcome::Computed;
    case vocab::ChangeReason::PostChange:
        return postChangeBranch(ctx, key, event);
    }
    return Outcome::Computed;
}

// Marks the event processed, whatever the handler wrote. Every event of the person in that
// month is marked, and a month stored with blanks or as NULL is matched by its trimmed text,
// so a processed event never stays pending for a formatting reason.
void markProcessed(Db& db, const QString& key, const QString& month) {
    person::CareerEvents(db).markProcessed(key, month);
}

enum class SummaryRefresh { Full, FiveColumns };

// Steps shared by both drivers: delete the later rows, refresh the summary, dispatch, mark.
// An event that cannot be priced yet stays pending, so the computation that follows the
// missing start of work prices it; its person is added to the list of those to tell.
void computeEvent(EngineContext& ctx, const QString& key, const NewestEvent& event, SummaryRefresh refresh,
                  RunReport& report) {
    Db& db = ctx.db;
    person::SalaryRows salaryRows(db);
    // The rows that the event makes obsolete: everything dated after its month.
    salaryRows.deleteAfter(key, event.month);
    if (refresh == SummaryRefresh::Full) {
        salaryRows.syncSalarySummary(key);
    } else {
        CopyNewestSalaryRowToSummary(db, key);
    }
    salaryRows.refreshPromotionYears(key);
    if (dispatch(ctx, key, event) == Outcome::NoSalaryHistory) {
        report.addWaiting(key);
        return;
    }
    markProcessed(db, key, event.month);
}

} // namespace

void ComputePersonSalary(EngineContext& ctx, const QString& personKey, RunReport& report) {
    Db& db = ctx.db;
    Transaction tx(db);
    PersonSession person(ctx, personKey);
    if (person::StaffRecords(db).exists(personKey)) {
        const NewestEvent event = readNewestEvent(db, personKey);
        if (event.exists && event.pending) computeEvent(ctx, personKey, event, SummaryRefresh::Full, report);
    }
    RunPersonProgression(ctx, personKey);
    report.takeEmptyStandards(db, personKey);
    person.finish();
    tx.commit();
}

void CalcPersonSalary(EngineContext& ctx, const QString& personKey) {
    RunReport report;
    ComputePersonSalary(ctx, personKey, report);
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
    const StandardAnswers answers(db);
    int done = 0;
    RunReport report;
    report.persons = int(staff.size());
    for (const records::StaffRow& row : staff) {
        const QString key = row.key.trimmed();
        {
            // The person's pending event and the yearly rows after it are one piece of work: a
            // run that stops between them would leave the event done and its years missing.
            Transaction tx(db);
            PersonSession person(ctx, key);
            const NewestEvent event = readNewestEvent(db, key);
            if (event.exists && event.pending)
                computeEvent(ctx, key, event, SummaryRefresh::FiveColumns, report);
            ProgressUnitMember(ctx, key, row, currentMonth);
            report.takeEmptyStandards(db, key);
            person.finish();
            tx.commit();
        }
        ++done;
        if (ctx.progress) ctx.progress->setValue(done);
    }
    ctx.CurrentUnitCode = unit;
    // Once for the whole run, after its last transaction.
    TellRunEnd(ctx, report, RunKind::UnitRun);
}

} // namespace kav
