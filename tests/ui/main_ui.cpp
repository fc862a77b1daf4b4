// The window tests need one application object for the whole run; they run headless, with the
// program's keyboard habits, on the screen the test program's build asks for (HeadlessScreen.h).
#include "HeadlessScreen.h"
#include "KeyboardHabits.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const auto screen = kav::test::TestScreen();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    kav::InstallKeyboardHabits(app);
    return RUN_ALL_TESTS();
}
