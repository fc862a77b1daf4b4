// The window tests need one application object for the whole run; they run headless, with the
// program's keyboard habits. A test program built with KAVLOR_TEST_SCREEN_WIDTH and _HEIGHT
// runs on a headless screen of that size, the smallest a clerk's desk has.
#include "KeyboardHabits.h"

#include <QApplication>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <memory>

namespace {

#if defined(KAVLOR_TEST_SCREEN_WIDTH) && defined(KAVLOR_TEST_SCREEN_HEIGHT)
// The headless platform reads the size of its screen from a file named in its arguments; the
// file is kept until the application object has read it.
std::unique_ptr<QTemporaryFile> HeadlessScreen(int width, int height) {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform != "offscreen") return nullptr;
    auto file = std::make_unique<QTemporaryFile>();
    if (!file->open()) return nullptr;
    file->write(QStringLiteral(R"({"screens": [{"name": "desk", "x": 0, "y": 0, "width": %1, "height": %2,
"logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                    .arg(width)
                    .arg(height)
                    .toUtf8());
    file->flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + file->fileName().toLocal8Bit());
    return file;
}
#endif

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#if defined(KAVLOR_TEST_SCREEN_WIDTH) && defined(KAVLOR_TEST_SCREEN_HEIGHT)
    const auto screen = HeadlessScreen(KAVLOR_TEST_SCREEN_WIDTH, KAVLOR_TEST_SCREEN_HEIGHT);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    kav::InstallKeyboardHabits(app);
    return RUN_ALL_TESTS();
}
