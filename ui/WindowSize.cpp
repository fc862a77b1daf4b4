#include "WindowSize.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace kav {

QSize ScreenRoom(const QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return (screen->availableGeometry().size() - kWindowFrame).expandedTo(QSize(0, 0));
}

void ResizeWithinScreen(QWidget* window, const QSize& designed) {
    window->resize(designed.boundedTo(ScreenRoom(window)));
}

} // namespace kav
