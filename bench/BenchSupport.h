#pragma once
// What the benchmark programs share: the best time of several rounds, a bare read that touches
// every value the way a window's load does, and a notifier that prints instead of showing.

#include "Db.h"
#include "Notifier.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace kav::bench {

// The fastest of `rounds` runs in milliseconds; `prepare`, when given, runs untimed before each.
inline double bestMs(int rounds, const std::function<void()>& run,
                     const std::function<void()>& prepare = {}) {
    double best = 1e18;
    for (int i = 0; i < rounds; ++i) {
        if (prepare) prepare();
        QElapsedTimer t;
        t.start();
        run();
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

// Runs the statement and reads every value as text; the count of characters keeps the reads
// from being optimised away.
inline qsizetype readAll(Db& db, const QString& sql, const QVariantList& values = {}) {
    qsizetype chars = 0;
    for (const Row& r : db.query(sql, values))
        for (int i = 0; i < r.size(); ++i)
            chars += r.at(i).toString().size();
    return chars;
}

// Prints every message to stderr, so that a benchmark shows what a window would have shown, and
// gives every question the one answer it was made with.
class StderrNotifier : public Notifier {
  public:
    explicit StderrNotifier(bool answer = false) : m_answer(answer) {}
    void message(const QString& title, const QString& text, MsgIcon) override {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    }
    bool ask(const QString&, const QString&, MsgButtons, MsgIcon) override { return m_answer; }

  private:
    bool m_answer;
};

} // namespace kav::bench
