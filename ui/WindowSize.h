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

// The largest size a window may grow to for what it shows. Before it is shown: ScreenRoom. Once
// shown, a window is not moved for a new size, so it grows only as far as the screen's free
// area reaches to the right of it and below it, its frame included; it never has less room than
// the size it has.
QSize RoomToGrow(const QWidget* window);

} // namespace kav
