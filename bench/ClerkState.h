#pragma once
// A generated province as a clerk leaves it: each person's career computed up to the event before
// the newest, which waits (处理 否) for the next computation, and now and then a person whose
// career was typed whole and never computed. A call of its own beside the generator, which
// leaves every event waiting and no salary row: this one runs the engine.

#include "Db.h"

#include <QDate>

namespace kav::bench {

struct ClerkState {
    // The day the older events were computed on (the yearly rows run up to its year).
    QDate today = QDate(2026, 12, 1);
    // Every this-many-th person (in the order of 序号) is left typed whole; 0 for none.
    int typedWholeEvery = 50;
};

struct ClerkSummary {
    int computed = 0;   // persons whose older events were computed
    int typedWhole = 0; // persons left typed whole (with more than one event)
    int newestOnly = 0; // persons whose one event waits, with nothing older to compute
    int salaryRows = 0; // the salary rows written
};

// Each person with more than one event has his events but the newest computed by the replay of
// every event (as 重新核算全部工资 computes them), the newest put back waiting after them.
ClerkSummary LeaveAsAClerkLeavesIt(Db& db, const ClerkState& state);

} // namespace kav::bench
