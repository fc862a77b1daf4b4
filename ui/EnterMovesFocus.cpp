#include "EnterMovesFocus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QRadioButton>
#include <QWidget>

namespace kav {

namespace {

// Whether a and b are radio buttons of one exclusive choice.
bool SameChoice(const QWidget* a, const QWidget* b) {
    const auto* ra = qobject_cast<const QRadioButton*>(a);
    const auto* rb = qobject_cast<const QRadioButton*>(b);
    if (!ra || !rb) return false;
    if (ra->group() || rb->group()) return ra->group() == rb->group() && ra->group()->exclusive();
    return ra->autoExclusive() && rb->autoExclusive() && ra->parentWidget() == rb->parentWidget();
}

// Whether the widget can take the focus from the keyboard at this moment.
bool TakesFocusNow(const QWidget* w, const QWidget* window) {
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() && w->isEnabled() &&
           w->isVisibleTo(window);
}

// The ticked button of the choice the radio button belongs to, or the button itself.
QWidget* TickedOfChoice(QWidget* radio) {
    const auto* r = qobject_cast<QRadioButton*>(radio);
    if (!r || r->isChecked()) return radio;
    for (QWidget* w = radio->nextInFocusChain(); w != radio; w = w->nextInFocusChain())
        if (SameChoice(radio, w) && static_cast<QRadioButton*>(w)->isChecked() && w->isEnabled()) return w;
    return radio;
}

bool TakesNoText(const QObject* o) {
    const auto* b = qobject_cast<const QAbstractButton*>(o);
    return b && b->isCheckable();
}

} // namespace

QWidget* EnterMovesFocus::nextField(QWidget* w) {
    QWidget* window = w->window();
    for (QWidget* next = w->nextInFocusChain(); next && next != w; next = next->nextInFocusChain()) {
        if (!TakesFocusNow(next, window) || SameChoice(w, next)) continue;
        return TickedOfChoice(next);
    }
    return w;
}

bool EnterMovesFocus::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return QObject::eventFilter(watched, e);
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w) return QObject::eventFilter(watched, e);
    auto* key = static_cast<QKeyEvent*>(e);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // The key itself is swallowed: it must not reach the dialog's default button.
        nextField(w)->setFocus(Qt::TabFocusReason);
        return true;
    }
    const QString text = key->text();
    const bool typed = !text.isEmpty() && text.at(0).isPrint() && text != QLatin1String(" ") &&
                       !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (typed && TakesNoText(w)) {
        QWidget* next = nextField(w);
        if (next == w) return QObject::eventFilter(watched, e);
        next->setFocus(Qt::TabFocusReason);
        // The field's own key handling (its filter, its beep) decides what the character does.
        QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers(), text, key->isAutoRepeat(),
                        ushort(key->count()));
        QApplication::sendEvent(next, &again);
        return true;
    }
    return QObject::eventFilter(watched, e);
}

} // namespace kav
