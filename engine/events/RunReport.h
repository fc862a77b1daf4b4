#pragma once
// What a computation tells the clerk at its end, gathered while it runs: the persons it left as
// they were (their history cannot be computed from the newest event alone, or there is nothing to
// compute it from), the events a replay marked done without pricing them, and the wage standards
// found without an amount, from which a salary was priced as 0. It is told once, after the
// computation's last commit: a box never waits inside a transaction.

#include "EngineContext.h"
#include "Standards.h"

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace kav {

// What a clerk does for a person who has no salary history and no start of work to compute one
// from: a post change arrived first.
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
    // Persons left as they were whose career holds a start (a start of work, or an event before
    // the reform) but whose history the newest event alone does not give: older events pending,
    // or no salary row to price from. The replay of every event computes them. Each once.
    QStringList wholeHistory;
    // Persons without a salary row to price from and without a start in their career: the start
    // of work is to be typed first. Each once, never also in wholeHistory.
    QStringList startOfWork;
    // Events a replay marked done (处理 是) without pricing them, in the order met: one dated
    // 2006.07 that is no start of work (the reform placement is settled from the career before
    // it), or one whose month does not read as a month.
    struct UnpricedEvent {
        QString key;
        QString month;  // 变化年月, trimmed
        QString reason; // 变化原因, trimmed
        bool inReformMonth = false;
    };
    std::vector<UnpricedEvent> unpriced;
    // The empty standards met, each with the persons whose computation priced from it.
    std::map<EmptyStandard, QStringList> emptyStandards;

    void addWholeHistory(const QString& key);
    void addStartOfWork(const QString& key);
    // The persons left not computed, in the order of the two lists.
    QStringList uncomputed() const { return wholeHistory + startOfWork; }
    // The empty standards the look-ups noted since they were last taken, as met by the person.
    void takeEmptyStandards(Standards& standards, const QString& key);
};

// How the end is told. The first lines say what the run did and, for the persons it left, what
// to do next; the details hold the lists, one line a person.
// - UnitRun: always one box: "已计算完毕！" when every person was computed, else the unit's
//   number of persons, how many were computed (a person with no salary row never counts) and how
//   many left as they were, with what to do for each group.
// - OnePerson: a computation from a window; a box only when there is something to tell.
// - WholeHistory: a replay or an import, which computed the whole history already: a box only
//   when there is something to tell, without the advice to replay every event.
// The events a replay marked done without pricing follow, and then the empty standards, naming
// each standard and its persons.
enum class RunKind { UnitRun, OnePerson, WholeHistory };
void TellRunEnd(EngineContext& ctx, const RunReport& report, RunKind kind);

// The words for a standard table in a message: its Chinese name and the table, such as
// "机关技术工人岗位工资标准（jggrzw）".
QString StandardTableCaption(const QString& table);

} // namespace kav
