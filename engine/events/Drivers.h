#pragma once
// The engine's two entry points, and the vocabulary of change reasons they dispatch on.
//
// Only a person's newest career event is ever computed, and only while its 处理 flag reads 否.
// Computing it first throws away every salary-change row dated after the event's month, so
// the handler builds on the salary the person had in that month; the event is then marked 是
// and the yearly progression is regenerated up to the current year. An event dated before
// 2006.07, whatever its reason, is taken into the reform placement, which is settled from the
// whole career before the reform, so the events up to it are marked with it. A post change of a
// person without any salary-change row has nothing to be priced from and stays 否.
//
// Computing the newest event alone gives a person's history only when his older events were
// computed before: a person left with an event pending, or without any salary-change row, is left
// exactly as he was (nothing of the computation is written) and listed at the end with what to
// do next; a person counts as computed only when his history stands computed. Older events are
// taken in by the replays (Replays.h), which put a person's events back one at a time. What
// there is to tell is told once no transaction is open (a box never waits inside one).
//
// Each person's computation loads the person's history once, computes on it and writes it back
// once, in one transaction: an error rolls that person back and passes on as DbError. A unit run
// commits its persons in groups (CommitGroups.h), so an error ends the run and the persons
// computed before it keep their results.

#include "EngineContext.h"
#include "RunReport.h"
#include "Vocabulary.h"

#include <QString>
#include <QStringList>

namespace kav {

// The summary refresh of the unit run and the replays: 职务类别, 职务, 级别, 档次 and 合计 of the
// person's newest salary-change row, trimmed (NULL post and grade as the empty text); 工资 and
// 津贴 are left as they are. Without a salary-change row nothing is written.
void CopyNewestSalaryRowToSummary(PersonHistory& person);

// Brings one person's salary history up to date: computes the newest career event when it is
// pending, then regenerates the yearly progression (in every case, also for a key without a
// staff row). The person's history is loaded, computed and written back in one transaction, or
// left as it was when it does not stand computed; what there is to tell (RunReport.h) comes
// after it.
void CalcPersonSalary(EngineContext& ctx, const QString& personKey);

// The same computation on a history the caller loaded and writes back whatever it holds (a
// replay, an import, which compute the older events themselves): a post change left waiting is
// added to the report, for the caller to tell after its commit.
void ComputePersonSalary(EngineContext& ctx, PersonHistory& person, RunReport& report);

// Computes the pending newest event and the yearly progression of every person of the unit
// ctx.CurrentUnitCode, in the order of 序号, each person written back or left as he was as
// CalcPersonSalary decides. ctx.progress (when set) gets the number of persons as its range and
// counts them. A unit without staff leaves the bar alone. The run ends with one box
// (RunKind::UnitRun).
void CalcUnitSalaries(EngineContext& ctx);

} // namespace kav
