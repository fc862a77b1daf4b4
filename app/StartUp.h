#pragma once
// The composition root: the program's objects (settings, clock, message boxes, the launcher, the
// printed forms' output, the database connection and the shared values) made once and wired
// together, and the road from the start of the program to the main window: the splash window
// opens the database file beside the program (the migration window takes over an earlier
// installation's file when there is none), then the login window lets an operator in.

#include "UiContext.h"

#include <QMetaObject>

#include <functional>

class QApplication;

namespace kav {

class Application;

enum class StartStep {
    Login,   // the database is open: on to the login
    Migrate, // no database file beside the program
    Stop,    // the file did not open; the reason has been shown
};

// The splash window's load: opens the program folder's jbk.mdb with the settings' key, taking
// the lock beside it (a second program on the same file is told so and stops).
StartStep OpenProgramDatabase(UiContext& ctx);

// Checkpoints the database whenever the event loop is about to wait and something was written
// since the last checkpoint, so no window has to remember it.
QMetaObject::Connection InstallIdleCheckpoint(Db& db);

// How the program tells an error that reached the application object: in a box, once the
// connection is free (never inside a transaction, nor while a call has it).
std::function<void(const QString&)> FailureReportOf(UiContext& ctx);

// From the splash window to the end of the run; the result is the program's exit code.
int RunStartUp(QApplication& app, UiContext& ctx);

// Hands the main window and the settings hub the windows of every subsystem (the print dialog
// needs the form output in ctx.forms).
void HandSubsystemWindows(UiContext& ctx);

// The program: settings, clock, message boxes, the form output, the subsystem windows, the
// database connection and the shared values live here for the whole run.
int RunProgram(Application& app);

} // namespace kav
