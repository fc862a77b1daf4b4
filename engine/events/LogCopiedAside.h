#pragma once
// While a long run writes, another connection to the same file copies the log into the file on a
// thread of its own, a quarter of a second apart, so that the run never waits for the copy and
// the sync of the file that ends it. Copying without waiting (SQLite's passive checkpoint) takes
// no lock the writer or the readers need. When its connection cannot be had, nothing is copied
// aside and the writer's own copying (at the size the caller set) does it.

#include "Db.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace kav {

class LogCopiedAside {
  public:
    explicit LogCopiedAside(const Db& writer);
    // Stops the copying and closes its connection, which copies the rest of the log in (the
    // writer's transaction must be over by then, as it is at the end of a run).
    ~LogCopiedAside();
    LogCopiedAside(const LogCopiedAside&) = delete;
    LogCopiedAside& operator=(const LogCopiedAside&) = delete;

  private:
    void copy(const Db& writer);

    std::mutex m_mutex;
    std::condition_variable m_stopped;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace kav
