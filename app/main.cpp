// The program: the application object, then the start-up road (splash, migration, login,
// main window) until the main window closes.
#include "StartUp.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kavlor"));
    return kav::RunProgram(app);
}
