#pragma once
// Replays: the drivers compute only a person's newest career event, so when an older event is
// added, changed or deleted the history is recomputed by taking the events out, deleting the
// salary rows they produced, and putting the events back one at a time in month order, each in
// turn the newest and computed as CalcPersonSalary computes it. The whole replay works on the person's
// history in memory and writes the outcome once at its end; the events taken out are also
// copied into the scratch table tempjl.
//
// A replay is one transaction: when any step fails, the person's career events, salary rows
// and summary are left exactly as they were before the replay, and the error passes on.
// The window that started a replay reloads its own grid afterwards.

#include "EngineContext.h"

#include <QString>

namespace kav {

// Recomputes the history after the 2006 reform and keeps the history up to it: the events
// dated after 2006.07 are taken out, the salary rows after 2006.07 deleted, the yearly
// progression regenerated from what remains, and the events put back and computed in order.
// The history up to the reform is taken as it stands, so a person with an event on or before
// 2006.07 that was never computed (处理 reads 否) is refused: a box names the events and the
// replay of every event, nothing is changed, and the result is false.
bool ReplayAfterReform(EngineContext& ctx, const QString& personKey);

// Recomputes the whole history, the 2006 reform placement included: every event and every
// salary row of the person is taken out; events up to the reform go back as processed, and the
// reform placement is rebuilt from them before the first later event is computed.
void ReplayAll(EngineContext& ctx, const QString& personKey);

// How the put-back loop reads an event's 变化年月.
enum class ReplayMonthKind {
    AfterReform, // a number greater than 2006.07 (2006.1, the unpadded 2006.10, included)
    NotAfter,    // a number up to 2006.07
    NotANumber,  // empty, blank or not a plain decimal number
};
ReplayMonthKind ClassifyReplayMonth(const QString& month);

// Whether the put-back loop computes the event (puts it back pending): events after the
// reform, and a start of work (新参加工作) dated exactly 2006.07, whose first salary row only
// the new-hire placement can write. Events whose month is not a number are put back as
// processed and not computed: they cannot be placed in time.
bool IsReplayedAsPending(const QString& month, const QString& reason);

} // namespace kav
