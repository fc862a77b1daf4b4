#include "EscapeKeepsOpen.h"

#include <QDialog>
#include <QKeyEvent>

namespace kav {

void EscapeKeepsOpen::install(QDialog* dialog) {
    dialog->installEventFilter(new EscapeKeepsOpen(dialog));
}

bool EscapeKeepsOpen::eventFilter(QObject* watched, QEvent* e) {
    // A key that reaches the dialog was not taken by the field that had it: a drop-down list or
    // a cell editor has already closed itself on Esc.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->matches(QKeySequence::Cancel)) {
        e->accept();
        return true;
    }
    return QObject::eventFilter(watched, e);
}

} // namespace kav
