#pragma once
// A test program built with KAVLOR_TEST_SCREEN_WIDTH and _HEIGHT runs on a headless screen of
// that size, the smallest a clerk's desk has. Called before the application object is made.

#include <QByteArray>
#include <QString>
#include <QTemporaryFile>

#include <memory>

namespace kav::test {

// The headless platform reads the size of its screen from a file named in its arguments; the
// file is kept open until the application object has read it. Nothing is done on another platform.
inline std::unique_ptr<QTemporaryFile> HeadlessScreen(int width, int height) {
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
    // The platform reads its arguments as Latin-1: a TMPDIR whose name holds Chinese would name no
    // file. The file is named by its open descriptor instead, whatever folder it lies in.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=/proc/self/fd/" + QByteArray::number(file->handle()));
    return file;
}

// The screen the program's build asks for, or none.
inline std::unique_ptr<QTemporaryFile> TestScreen() {
#if defined(KAVLOR_TEST_SCREEN_WIDTH) && defined(KAVLOR_TEST_SCREEN_HEIGHT)
    return HeadlessScreen(KAVLOR_TEST_SCREEN_WIDTH, KAVLOR_TEST_SCREEN_HEIGHT);
#else
    return nullptr;
#endif
}

} // namespace kav::test
