#include "EnterMovesFocus.h"

#include <QKeyEvent>
#include <QWidget>

namespace kav {

bool EnterMovesFocus::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (auto* w = qobject_cast<QWidget*>(watched)) {
                // The key itself is swallowed: it must not reach the dialog's default button.
                if (QWidget* next = w->nextInFocusChain()) {
                    while (next != w && !(next->focusPolicy() & Qt::TabFocus))
                        next = next->nextInFocusChain();
                    next->setFocus(Qt::TabFocusReason);
                }
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, e);
}

} // namespace kav
