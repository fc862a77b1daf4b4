#pragma once
// What every window of the program works with, handed over by constructor: the one database
// connection, the shared values, the message boxes, the settings, the clock, the program
// folder, and the way out to other programs (the help pages, the upgrade program).

#include "AppState.h"
#include "Clock.h"
#include "Db.h"
#include "Notifier.h"
#include "Settings.h"

#include <QString>
#include <QStringList>
#include <QUrl>

namespace kav {

// Starting something outside the program. The program uses the desktop and QProcess; tests
// record the requests instead.
class Launcher {
public:
    virtual ~Launcher() = default;
    virtual bool openUrl(const QUrl& url) = 0;
    // Starts a program without waiting for it; no shell is involved.
    virtual bool startDetached(const QString& program, const QStringList& arguments, const QString& workingFolder) = 0;
};

class SystemLauncher : public Launcher {
public:
    bool openUrl(const QUrl& url) override;
    bool startDetached(const QString& program, const QStringList& arguments, const QString& workingFolder) override;
};

struct UiContext {
    Db& db;
    AppState& state;
    Notifier& notifier;
    Settings& settings;
    const Clock& clock;
    Launcher& launcher;
    // The program folder: the database file, help/ and the upgrade program stand there.
    QString folder;

    QString databasePath() const;
};

// Twips (1/1440 inch) of the window design to pixels at 96 dots per inch.
inline int Tw(double twips) { return int(twips / 15.0 + 0.5); }

} // namespace kav
