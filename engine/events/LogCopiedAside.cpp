/*
 * Runs a thread whose own connection copies the writer's log aside every 250 ms until the
 * destructor sets the stop flag; the mutex guards only that flag and is released during each copy.
 */
#include "LogCopiedAside.h"

#include <chrono>
#include <system_error>

namespace kav {

LogCopiedAside::LogCopiedAside(const Db& writer) {
    try {
        m_thread = std::thread([this, &writer] { copy(writer); });
    } catch (const std::system_error&) {
        // No thread: the writer copies its log itself.
    }
}

LogCopiedAside::~LogCopiedAside() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_stopped.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void LogCopiedAside::copy(const Db& writer) {
    Db db;
    try {
        db.openLogCopierOf(writer);
    } catch (const DbError&) {
        return;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate is checked before each wait, so a stop set meanwhile ends the loop without
    // another copy.
    while (!m_stopped.wait_for(lock, std::chrono::milliseconds(250), [this] { return m_stop; })) {
        lock.unlock();
        db.copyLogAside();
        lock.lock();
    }
    lock.unlock();
    db.close();
}

} // namespace kav
