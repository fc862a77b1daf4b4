#pragma once
// Persons of a long run computed on helper threads while the calling thread writes them back.
//
// A person's computation reads the person's own rows and the standard tables and writes nothing
// until the person is written back; no person's rows are written by anything but that person's
// write-back. So a helper reads through a connection of its own to the same file, with standards
// of its own, and computes a person whole in memory, and what it reads is what the calling thread
// would read at that moment (the writes still uncommitted are other persons'). The calling
// thread takes the results in the persons' order and does all the writing, so the file is written
// exactly as by a run on one thread.
//
// The calling thread computes a person itself, on its own connection, when no helper has taken
// it by the time it is due: while the helpers open their connections, and throughout when there
// are none (a single processor, a file that cannot be opened a second time, a short run). The
// result is the same either way.

#include "EngineContext.h"

#include <QtGlobal>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace kav {

template <class Result> class ComputedAhead {
  public:
    // Computes person `i` on the context given (a helper's, or the caller's own).
    using Compute = std::function<Result(EngineContext& ctx, int i)>;

    // Helpers start at once for a run of at least kFewest persons. At most kAhead results wait
    // to be taken, so the memory held does not grow with the run.
    static constexpr int kFewest = 64;
    static constexpr int kAhead = 64;
    static constexpr int kMostHelpers = 4;
    // A helper reads each person's pages once; a small cache of its own keeps the indexes.
    static constexpr int kHelperCacheMb = 16;

    ComputedAhead(EngineContext& ctx, int count, Compute compute)
        : m_ctx(ctx), m_unit(ctx.CurrentUnitCode), m_count(count), m_compute(std::move(compute)),
          m_slots(std::size_t(kAhead)) {
        const int processors = int(std::thread::hardware_concurrency());
        int helpers = count < kFewest ? 0 : std::min(kMostHelpers, processors - 1);
        // KAVLOR_ENGINE_HELPERS lowers the number (0: the calling thread computes every person).
        bool limited = false;
        const int limit = qEnvironmentVariableIntValue("KAVLOR_ENGINE_HELPERS", &limited);
        if (limited) helpers = std::min(helpers, std::max(0, limit));
        for (int h = 0; h < helpers; ++h) {
            try {
                m_threads.emplace_back([this] { help(); });
            } catch (const std::system_error&) {
                break; // fewer helpers, or none: the calling thread computes the rest
            }
        }
    }

    ~ComputedAhead() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        for (std::thread& t : m_threads)
            t.join();
        m_ctx.db.addStatements(m_helperStatements);
    }

    ComputedAhead(const ComputedAhead&) = delete;
    ComputedAhead& operator=(const ComputedAhead&) = delete;

    // Person `i`'s result, taken in order (0, 1, 2, ...): computed here when no helper has taken
    // it yet, else waited for. A failure of its computation is raised here.
    Result take(int i) {
        std::unique_lock<std::mutex> lock(m_mutex);
        Slot& slot = m_slots[std::size_t(i % kAhead)];
        // A person no helper has taken yet is computed here at once: the calling thread never
        // waits for a helper still opening its connection, nor for none at all.
        m_changed.wait(lock, [&] { return (slot.index == i && slot.done) || m_next == i; });
        if (slot.index == i && slot.done) {
            std::optional<Result> result = std::move(slot.result);
            const std::exception_ptr failure = slot.failure;
            slot = Slot{};
            m_taken = i + 1;
            lock.unlock();
            m_changed.notify_all();
            if (failure) std::rethrow_exception(failure);
            return std::move(*result);
        }
        ++m_next;
        m_taken = i + 1;
        lock.unlock();
        m_changed.notify_all();
        return m_compute(m_ctx, i);
    }

  private:
    struct Slot {
        int index = -1;
        bool done = false;
        std::optional<Result> result;
        std::exception_ptr failure;
    };

    void help() {
        Db db;
        std::optional<Standards> standards;
        try {
            db.openReaderOf(m_ctx.db);
            db.setPageCacheMegabytes(kHelperCacheMb);
            standards.emplace(db);
        } catch (...) {
            // Without its connection this helper takes no person: the others and the calling
            // thread compute them.
            leave(db);
            return;
        }
        EngineContext ctx{db, m_ctx.clock, m_ctx.notifier, m_unit, nullptr, &*standards};
        for (;;) {
            int i = 0;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock,
                               [&] { return m_stop || m_next >= m_count || m_next < m_taken + kAhead; });
                if (m_stop || m_next >= m_count) break;
                i = m_next++;
                m_slots[std::size_t(i % kAhead)].index = i;
            }
            std::optional<Result> result;
            std::exception_ptr failure;
            try {
                result.emplace(m_compute(ctx, i));
            } catch (...) {
                failure = std::current_exception();
            }
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                Slot& slot = m_slots[std::size_t(i % kAhead)];
                slot.result = std::move(result);
                slot.failure = failure;
                slot.done = true;
            }
            m_changed.notify_all();
        }
        standards.reset();
        leave(db);
    }

    // A helper's end: its connection closed, its statements counted.
    void leave(Db& db) {
        const quint64 statements = db.statementCount();
        db.close();
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_helperStatements += statements;
    }

    EngineContext& m_ctx;
    const QString m_unit;
    const int m_count;
    const Compute m_compute;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Slot> m_slots;
    std::vector<std::thread> m_threads;
    int m_next = 0;  // the next person no one has taken to compute
    int m_taken = 0; // the persons the calling thread has taken
    bool m_stop = false;
    quint64 m_helperStatements = 0;
};

} // namespace kav
