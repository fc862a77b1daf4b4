// The room a window has to grow once it is open: it stays where it stands, so it grows only as
// far as the screen reaches to its right and below.
#include "WindowSize.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

using namespace kav;

namespace {

void Settle() {
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
}

} // namespace

TEST(RoomToGrow, ReachesTheScreensEdgesFromWhereTheWindowStands) {
    const struct {
        const char* name;
        QPoint at;                        // where the window is shown, from the free area's corner
        bool touchesRight, touchesBottom; // grown to its room, its frame reaches that edge
    } cases[] = {
        {"near the corner: the room of the whole screen", {8, 8}, false, false},
        {"right of the middle", {300, 8}, true, false},
        {"low on the screen", {8, 250}, false, true},
        {"right and low", {300, 250}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget w;
        w.resize(200, 150);
        const QRect free = w.screen()->availableGeometry();
        EXPECT_EQ(RoomToGrow(&w), ScreenRoom(&w)) << "before it is shown";
        w.move(free.topLeft() + c.at);
        w.show();
        Settle();
        const QPoint stood = w.geometry().topLeft();
        const QSize room = RoomToGrow(&w);
        EXPECT_LE(room.width(), ScreenRoom(&w).width());
        EXPECT_LE(room.height(), ScreenRoom(&w).height());
        w.resize(room);
        Settle();
        EXPECT_EQ(w.geometry().topLeft(), stood);
        const QRect frame = w.frameGeometry();
        EXPECT_TRUE(free.contains(frame)) << frame.right() << "," << frame.bottom();
        if (c.touchesRight)
            EXPECT_EQ(frame.right(), free.right());
        else
            EXPECT_EQ(room.width(), ScreenRoom(&w).width());
        if (c.touchesBottom)
            EXPECT_EQ(frame.bottom(), free.bottom());
        else
            EXPECT_EQ(room.height(), ScreenRoom(&w).height());
    }
}

// A window the clerk has pushed partly past the screen's edge has no room to grow, and is never
// made smaller than it is.
TEST(RoomToGrow, IsNeverLessThanTheWindowsSize) {
    QWidget w;
    w.resize(300, 200);
    const QRect free = w.screen()->availableGeometry();
    w.move(free.right() - 100, free.bottom() - 100);
    w.show();
    Settle();
    EXPECT_EQ(RoomToGrow(&w), w.size());
}
