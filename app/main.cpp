// The program: the application object, then the start-up road (splash, migration, login,
// main window) until the main window closes.
#include "Application.h"
#include "KeyboardHabits.h"
#include "StartUp.h"

int main(int argc, char** argv) {
    kav::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kavlor"));
    kav::InstallKeyboardHabits(app);
    return kav::RunProgram(app);
}
