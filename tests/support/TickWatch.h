#pragma once
// Watches whether the event loop keeps running while an operation works: a timer of 10 ms
// notes when it fires and whether the wait cursor showed; afterwards the longest stretch without
// a tick tells whether the windows could have been drawn meanwhile.

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace kav::test {

class TickWatch {
  public:
    TickWatch() {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_ticks.push_back(m_clock.elapsed());
            const QCursor* cursor = QApplication::overrideCursor();
            if (!cursor || cursor->shape() != Qt::WaitCursor) ++m_withoutWaitCursor;
        });
        m_clock.start();
        m_timer.start();
    }
    // Stops watching; the watch then holds the ticks of the operation.
    void stop() {
        m_end = m_clock.elapsed();
        m_timer.stop();
    }
    int ticks() const { return int(m_ticks.size()); }
    // The ticks at which the wait cursor was not shown.
    int ticksWithoutWaitCursor() const { return m_withoutWaitCursor; }
    qint64 elapsedMs() const { return m_end; }
    // The longest stretch, in milliseconds, from the start to the first tick, between two ticks,
    // or from the last tick to the end.
    qint64 longestGapMs() const {
        qint64 last = 0, longest = 0;
        for (qint64 t : m_ticks) {
            longest = std::max(longest, t - last);
            last = t;
        }
        return std::max(longest, m_end - last);
    }

  private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    std::vector<qint64> m_ticks;
    qint64 m_end = 0;
    int m_withoutWaitCursor = 0;
};

} // namespace kav::test
