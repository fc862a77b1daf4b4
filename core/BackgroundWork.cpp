/*
 * Runs long work on a worker thread while the calling thread waits in 10 ms steps and calls the
 * tick between them. It then joins the worker and rethrows whatever the work threw.
 */
#include "BackgroundWork.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace kav {

void RunInBackground(const std::function<void()>& work, const std::function<void()>& tick) {
    // With no tick there is nothing to do while waiting, so the work runs inline.
    if (!tick) {
        work();
        return;
    }
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::exception_ptr failure;
    std::thread worker;
    try {
        worker = std::thread([&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
            // Setting done under the mutex keeps the waiting predicate from missing the notify.
            const std::lock_guard<std::mutex> lock(mutex);
            done = true;
            finished.notify_one();
        });
    } catch (const std::system_error&) {
        // No thread to be had: the work runs here, undrawn rather than not at all.
        work();
        return;
    }
    std::unique_lock<std::mutex> lock(mutex);
    while (!finished.wait_for(lock, std::chrono::milliseconds(10), [&] { return done; })) {
        lock.unlock();
        try {
            tick();
        } catch (...) {
        }
        lock.lock();
    }
    lock.unlock();
    // Joining first keeps the worker's write to failure visible here and stops a joinable
    // std::thread from being destroyed, which would terminate.
    worker.join();
    if (failure) std::rethrow_exception(failure);
}

} // namespace kav
