// The composition root's tests run under the program's own application object, headless, with
// the program's keyboard habits, on the smallest screen a clerk's desk has (HeadlessScreen.h).
#include "Application.h"
#include "HeadlessScreen.h"
#include "KeyboardHabits.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const auto screen = kav::test::TestScreen();
    ::testing::InitGoogleTest(&argc, argv);
    kav::Application app(argc, argv);
    kav::InstallKeyboardHabits(app);
    return RUN_ALL_TESTS();
}
