/*
 * Bounds window sizes by the screen: ScreenRoom takes its free area less the desktop's frame,
 * ResizeWithinScreen caps a designed size by it, and RoomToGrow caps it further by what lies right
 * of and below a shown window.
 */
#include "WindowSize.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace kav {

QSize ScreenRoom(const QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // A free area of 1920×1040 gives 1904×1000; expandedTo keeps a very small screen from giving a
    // negative size.
    return (screen->availableGeometry().size() - kWindowFrame).expandedTo(QSize(0, 0));
}

void ResizeWithinScreen(QWidget* window, const QSize& designed) {
    window->resize(designed.boundedTo(ScreenRoom(window)));
}

QSize RoomToGrow(const QWidget* window) {
    const QSize room = ScreenRoom(window);
    const QScreen* screen = window->screen();
    if (!window->isVisible() || !screen) return room;
    const QRect free = screen->availableGeometry();
    const QRect inside = window->geometry();
    const QRect frame = window->frameGeometry();
    // The window's own edges stay where they are; its frame's right and lower borders follow.
    const QSize fromHere(free.right() - (frame.right() - inside.right()) - inside.left() + 1,
                         free.bottom() - (frame.bottom() - inside.bottom()) - inside.top() + 1);
    // A window that already reaches past the free area keeps its size rather than being told to
    // shrink.
    return fromHere.boundedTo(room).expandedTo(window->size());
}

} // namespace kav
