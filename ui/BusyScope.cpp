#include "BusyScope.h"

#include "Db.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QProgressBar>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace kav {

namespace {

constexpr qint64 kRedrawMs = 50;

// Drops the clerk's input to the windows that were open when the outermost scope began.
class InputHold : public QObject {
  public:
    InputHold() {
        for (QWidget* w : QApplication::topLevelWidgets())
            m_held.emplace_back(w);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!isInput(event->type())) return false;
        // Input reaches a window's native handle first and its widgets next; it is held at
        // the widgets, where the window it belongs to is known.
        if (auto* widget = qobject_cast<QWidget*>(watched)) {
            const bool held = isHeld(widget);
            if (held && event->type() == QEvent::Close) event->ignore();
            return held;
        }
        // A shortcut's keys go to no widget: they start the command (an action, a shortcut) they
        // stand for, which belongs to the widgets it sits in.
        if (event->type() == QEvent::Shortcut)
            return std::ranges::any_of(ownersOf(watched), [this](const QWidget* w) { return isHeld(w); });
        return false;
    }

  private:
    bool isHeld(const QWidget* widget) const {
        const QWidget* window = widget->window();
        return std::any_of(m_held.begin(), m_held.end(),
                           [window](const QPointer<QWidget>& w) { return w == window; });
    }

    // The widgets a command belongs to: those an action is added to (its toolbar, its menus),
    // and the widget that owns it.
    static QList<QWidget*> ownersOf(QObject* command) {
        QList<QWidget*> owners;
        if (auto* action = qobject_cast<QAction*>(command))
            for (QObject* o : action->associatedObjects())
                if (auto* w = qobject_cast<QWidget*>(o)) owners << w;
        for (QObject* o = command->parent(); o; o = o->parent())
            if (auto* w = qobject_cast<QWidget*>(o)) {
                owners << w;
                break;
            }
        return owners;
    }

    static bool isInput(QEvent::Type type) {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Close:
            return true;
        default:
            return false;
        }
    }

    std::vector<QPointer<QWidget>> m_held;
};

struct State {
    int depth = 0;
    int paused = 0;
    InputHold* hold = nullptr;
    QElapsedTimer sinceRedraw;
};

State& state() {
    static State s;
    return s;
}

void redraw() {
    State& s = state();
    s.sinceRedraw.restart();
    QApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace

BusyScope::BusyScope(Db* db, QProgressBar* bar) : m_db(db), m_bar(bar), m_outermost(state().depth == 0) {
    State& s = state();
    ++s.depth;
    if (m_outermost) {
        s.hold = new InputHold;
        qApp->installEventFilter(s.hold);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    if (m_db) {
        m_previous = m_db->busyHandler();
        m_db->setBusyHandler([this] { tick(); });
    }
    // What the window showed just before (its progress panel) is drawn before the work starts.
    redraw();
}

BusyScope::~BusyScope() {
    State& s = state();
    // An enclosing scope on the same connection keeps the windows drawn again.
    if (m_db) m_db->setBusyHandler(std::move(m_previous));
    --s.depth;
    if (m_outermost) {
        qApp->removeEventFilter(s.hold);
        delete s.hold;
        s.hold = nullptr;
        QApplication::restoreOverrideCursor();
    }
}

void BusyScope::tick() {
    const State& s = state();
    if (!s.sinceRedraw.isValid() || s.sinceRedraw.elapsed() >= kRedrawMs) redraw();
}

bool BusyScope::isActive() {
    return state().depth > 0;
}

BusyScope::Pause::Pause() : m_active(isActive()) {
    if (m_active) QApplication::setOverrideCursor(Qt::ArrowCursor);
}

BusyScope::Pause::~Pause() {
    if (m_active) QApplication::restoreOverrideCursor();
}

void BusyScope::Sink::setRange(int maximum) {
    if (m_scope.m_bar) {
        m_scope.m_bar->setRange(0, std::max(maximum, 1));
        m_scope.m_bar->setValue(0);
    }
    m_scope.tick();
}

void BusyScope::Sink::setValue(int value) {
    if (QProgressBar* bar = m_scope.m_bar) bar->setValue(std::clamp(value, bar->minimum(), bar->maximum()));
    m_scope.tick();
}

} // namespace kav
