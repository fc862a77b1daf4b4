#pragma once
// The yearly progression: the records no career event causes. For every year from 2007 (2008
// for some categories) up to the current one the drivers call the grade promotion, the step
// raise and the new hire's confirmation in a fixed order, and afterwards the education regrade
// once more against the current month. Each yearly procedure looks for its own record first,
// so the drivers may run any number of times over unchanged data and write nothing the second
// time; they never delete anything themselves.
//
// What the yearly procedures share stands in YearlySteps.h, so that none of them includes this
// driver.

#include "EngineContext.h"
#include "records/StaffRecords.h"

#include <QString>

namespace kav {

// Regenerates one person's yearly records up to the current year in the person's history, then
// applies the education regrade against the current month. Sets ctx.CurrentUnitCode to the
// person's unit.
void RunPersonProgression(EngineContext& ctx, PersonHistory& person);

// One person of a unit run, listed by the unit's staff rows: the yearly records with the category
// the staff row holds now (a career event computed just before may have changed it), the new rows
// under the listed unit. currentMonth is fixed once per run.
void ProgressUnitMember(EngineContext& ctx, PersonHistory& person, const records::StaffRow& listed,
                        const QString& currentMonth);

// The same for every person of the unit ctx.CurrentUnitCode, in the order of 序号, advancing
// ctx.progress once per person: each person's history loaded, progressed and written back in a
// transaction of its own. An error ends the run, and what was done for the persons before stays.
void RunUnitProgression(EngineContext& ctx);

} // namespace kav
