#pragma once
// What a computation tells the clerk at its end, gathered while it runs: the persons whose
// newest career event waits for a salary history (nothing to price it from), those whose older
// events are still pending, and the wage standards found without an amount, from which a
// salary was priced as 0. It is told once, after the computation's last commit: a box never
// waits inside a transaction.

#include "EngineContext.h"
#include "Standards.h"

#include <QString>
#include <QStringList>

#include <map>

namespace kav {

// The message shown when a post change arrives for a person who has no salary-change row yet.
extern const QString kNoSalaryHistoryMessage;
// The unit run's closing words when every person was computed.
extern const QString kUnitRunDoneMessage;
// Where a clerk has a person's whole history computed, every career event in month order with
// the 2006 reform placement: the person editor's replay of all events. The other computations
// price the newest event only, or the events after the reform.
extern const QString kWholeHistoryCommand;

struct RunReport {
    // The persons the run went through (a unit run counts its staff).
    int persons = 0;
    // Persons whose newest event waits for a salary history, in the order met, each once.
    QStringList waiting;
    // Persons computed up to their newest event whose older events still wait (处理 reads 否):
    // not computed as a whole, each once and never also among the waiting.
    QStringList olderPending;
    // The empty standards met, each with the persons whose computation priced from it.
    std::map<EmptyStandard, QStringList> emptyStandards;

    void addWaiting(const QString& key);
    void addOlderPending(const QString& key);
    // The persons left not (wholly) computed, in the order met.
    QStringList uncomputed() const { return waiting + olderPending; }
    // The empty standards the look-ups noted since they were last taken, as met by the person.
    void takeEmptyStandards(Standards& standards, const QString& key);
    bool hasNews() const { return !waiting.isEmpty() || !olderPending.isEmpty() || !emptyStandards.empty(); }
};

// How the end is told:
// - UnitRun: always one box. When persons were left uncomputed it is the warning, with the
//   unit's number of persons, how many were computed and how many not (a person counts as
//   computed only when none of his events is left waiting), and as its details how such a
//   person's whole history is computed and the lists; otherwise "已计算完毕！".
// - OnePerson: a computation from a window; a box only when there is something to tell, and for
//   a person left uncomputed it says how the whole history is computed.
// - WholeHistory: a replay or an import, which computed the whole history already: a box only
//   when there is something to tell, without that advice.
// The empty standards, when any, follow in the same box, naming each standard and its persons.
enum class RunKind { UnitRun, OnePerson, WholeHistory };
void TellRunEnd(EngineContext& ctx, const RunReport& report, RunKind kind);

// The words for a standard table in a message: its Chinese name and the table, such as
// "机关技术工人岗位工资标准（jggrzw）".
QString StandardTableCaption(const QString& table);

} // namespace kav
