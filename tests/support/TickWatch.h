#pragma once
// Watches whether the event loop keeps running while an operation works: a timer of 10 ms
// notes when it fires and whether the wait cursor showed; afterwards the longest stretch without
// a tick tells whether the windows could have been drawn meanwhile.
//
// A stretch counts the time the thread worked or waited for the disk, not the time it stood
// ready while other processes had the processors: on a busy machine a run of the event loop can
// be delayed by the scheduler alone, which no code of ours can prevent. The kernel's per-thread
// run-queue figure (/proc/thread-self/schedstat) gives that time; where it is missing, the whole
// stretch counts.

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace kav::test {

class TickWatch {
  public:
    TickWatch() {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_ticks.push_back(now());
            const QCursor* cursor = QApplication::overrideCursor();
            if (!cursor || cursor->shape() != Qt::WaitCursor) ++m_withoutWaitCursor;
        });
        m_clock.start();
        m_start = now();
        m_timer.start();
    }
    // Stops watching; the watch then holds the ticks of the operation.
    void stop() {
        m_end = now();
        m_timer.stop();
    }
    int ticks() const { return int(m_ticks.size()); }
    // The ticks at which the wait cursor was not shown.
    int ticksWithoutWaitCursor() const { return m_withoutWaitCursor; }
    qint64 elapsedMs() const { return m_end.wallMs - m_start.wallMs; }
    // The longest stretch, in milliseconds, from the start to the first tick, between two ticks,
    // or from the last tick to the end, without the time the thread stood waiting for a processor.
    qint64 longestGapMs() const {
        Moment last = m_start;
        qint64 longest = 0;
        auto gap = [&](const Moment& m) {
            longest = std::max(longest, (m.wallMs - last.wallMs) - (m.queuedMs - last.queuedMs));
            last = m;
        };
        for (const Moment& m : m_ticks)
            gap(m);
        gap(m_end);
        return longest;
    }

  private:
    struct Moment {
        qint64 wallMs = 0;
        qint64 queuedMs = 0; // time spent ready to run but not running, since the thread began
    };
    Moment now() const { return {m_clock.isValid() ? m_clock.elapsed() : 0, queuedMs()}; }
    static qint64 queuedMs() {
        QFile f(QStringLiteral("/proc/thread-self/schedstat"));
        if (!f.open(QIODevice::ReadOnly)) return 0;
        const QList<QByteArray> fields = f.readAll().simplified().split(' ');
        return fields.size() >= 2 ? fields[1].toLongLong() / 1000000 : 0;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    Moment m_start;
    std::vector<Moment> m_ticks;
    Moment m_end;
    int m_withoutWaitCursor = 0;
};

} // namespace kav::test
