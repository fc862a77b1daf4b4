#pragma once
// The mouse wheel in a window test, as the mouse gives it: a spontaneous event to the widget under
// the pointer, passed on to what holds it while nobody takes it.

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

namespace kav::test {

// Notches of the wheel over the middle of `over`; negative ones turn it towards the clerk.
inline void Wheel(QWidget* over, int notches) {
    const QPoint at = over->rect().center();
    QWidget* under = over->childAt(at);
    QWidget* target = under ? under : over;
    const QPoint local = target->mapFrom(over, at);
    QWheelEvent e(QPointF(local), QPointF(target->mapToGlobal(local)), QPoint(), QPoint(0, 120 * notches),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&e);
    qApp->notify(target, &e);
    QApplication::processEvents();
}

} // namespace kav::test
