#pragma once
// The size a window opens with: as it was designed, but never past the screen it opens on, so
// that on the smallest screen a clerk has every part of it can be reached.

#include <QSize>

class QWidget;

namespace kav {

// What the desktop adds around a window: its title bar and borders. The window itself gets the
// screen's free area less this.
inline constexpr QSize kWindowFrame{16, 40};

// The largest size a window may have on the screen it opens on, with its frame on that screen.
QSize ScreenRoom(const QWidget* window);

// Resizes a window to its designed size, within ScreenRoom.
void ResizeWithinScreen(QWidget* window, const QSize& designed);

} // namespace kav
