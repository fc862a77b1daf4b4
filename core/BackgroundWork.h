#pragma once
// Work that holds the calling thread in one call for a long time (a whole-file check, a sync to
// disk, a checkpoint, deriving a key) gives the caller no moment to let its windows be drawn.
// Such work runs on a thread of its own while the caller's thread waits and calls `tick` every
// few milliseconds.

#include <functional>

namespace kav {

// Runs `work` and returns when it is done, rethrowing what it threw. With a `tick`, the work runs
// on another thread and `tick` is called on this one about every 10 ms meanwhile (what `tick`
// throws is ignored); without one, the work runs here. The work must not touch what `tick` does.
void RunInBackground(const std::function<void()>& work, const std::function<void()>& tick);

} // namespace kav
