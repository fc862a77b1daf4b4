#pragma once
// A long operation run from a window: the wait cursor is shown, the clerk's input to the windows
// already open is held off, the keys of their shortcuts too (so no second command starts and no
// transaction is entered twice),
// and the windows keep being drawn at least every 50 ms: on every few thousand steps of a
// database statement and whenever the operation calls tick(). A window that opens meanwhile
// (a message box) takes input as usual. Scopes nest; the outermost one does the work.

#include "ProgressSink.h"

#include <functional>

class QProgressBar;

namespace kav {

class Db;

class BusyScope {
  public:
    // `db`, when given, keeps the windows drawn while its statements run; `bar`, when given,
    // is moved by progress().
    explicit BusyScope(Db* db = nullptr, QProgressBar* bar = nullptr);
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

    // Lets the windows redraw when the last redraw is 50 ms old; cheap to call often.
    void tick();
    // A run's progress: moves the bar (when given) and keeps the windows drawn.
    ProgressSink& progress() { return m_sink; }

    // Whether a scope is open anywhere in the program.
    static bool isActive();

    // While a message box is up during a scope: the usual cursor for it.
    class Pause {
      public:
        Pause();
        ~Pause();
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

      private:
        bool m_active;
    };

  private:
    class Sink : public ProgressSink {
      public:
        explicit Sink(BusyScope& scope) : m_scope(scope) {}
        void setRange(int maximum) override;
        void setValue(int value) override;

      private:
        BusyScope& m_scope;
    };

    Db* m_db;
    std::function<void()> m_previous;
    QProgressBar* m_bar;
    Sink m_sink{*this};
    bool m_outermost;
};

} // namespace kav
