#pragma once
// What every window of the program works with, handed over by constructor: the one database
// connection, the shared values, the message boxes, the settings, the clock, the program
// folder, and the way out to other programs (the help pages, the upgrade program).

#include "AppState.h"
#include "Clock.h"
#include "Db.h"
#include "NamePlaces.h"
#include "Notifier.h"
#include "Settings.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QWidget;

namespace kav {

// Starting something outside the program. The program uses the desktop and QProcess; tests
// record the requests instead.
class Launcher {
  public:
    virtual ~Launcher() = default;
    virtual bool openUrl(const QUrl& url) = 0;
    // Starts a program without waiting for it; no shell is involved.
    virtual bool startDetached(const QString& program, const QStringList& arguments,
                               const QString& workingFolder) = 0;
};

// Where every printed form goes when it is finished. The program sends it to the default printer
// (a PDF file counts as one) or shows it in the preview; tests record each sheet instead and may
// write it to PDF.
class Form;
class FormOutput {
  public:
    virtual ~FormOutput() = default;
    // False when no printer is installed; a form then prints nothing.
    virtual bool hasPrinter() = 0;
    // The sheets printed between beginPrint and endPrint are one print: on paper each sheet goes
    // out as it comes; without a paper printer the clerk names, at the beginning, the one PDF
    // file that takes them all. beginPrint is false when the clerk gave no name: print nothing.
    virtual bool beginPrint(const QString& name) {
        Q_UNUSED(name);
        return true;
    }
    // One sheet of the print, without a dialog. False, with the reason, when it was refused.
    virtual bool print(const Form& sheet, QString* error) = 0;
    // Ends the print (the PDF file is put in place). False, with the reason, when it failed.
    virtual bool endPrint(QString* error) {
        Q_UNUSED(error);
        return true;
    }
    // The preview at zoom 100, modal, from which the clerk prints or saves a PDF.
    virtual void preview(const Form& sheet) = 0;
};

class SystemLauncher : public Launcher {
  public:
    bool openUrl(const QUrl& url) override;
    bool startDetached(const QString& program, const QStringList& arguments,
                       const QString& workingFolder) override;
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
    // Set by the program once the form output exists; printing commands stay off without it.
    FormOutput* forms = nullptr;
    // The windows of the subsystems, which stand above this library: the program sets each one
    // it has; a command whose window is not set stays disabled. Each opens its window modally.
    struct SubsystemWindows {
        std::function<void(QWidget* parent)> print;
        std::function<void(QWidget* parent)> statistics;
        std::function<void(QWidget* parent)> retirees;
        // 人员维护 and the staff pop-up's 新增 and 修改.
        std::function<void(QWidget* parent)> staffEditor;
        // 高套低套: takes the code in DialogValue and hands the chosen one back the same way,
        // with DialogTag "gtdt".
        std::function<void(QWidget* parent)> placement;
        // 导入备份: DialogValue holds the current unit's code when it opens.
        std::function<void(QWidget* parent)> exchange;
        std::function<void(QWidget* parent)> transfer;
        std::function<void(QWidget* parent)> staffOrder;
        // 图例说明: the colours of the staff list and clearing the marks a merge left.
        std::function<void(QWidget* parent)> legend;
        // The settings hub's first three pictures.
        std::function<void(QWidget* parent)> units;
        std::function<void(QWidget* parent)> allowances;
        std::function<void(QWidget* parent)> remoteAllowances;
    } windows = {};

    // jbk.mdb in the program folder, as it stands there (a file, or a link to one).
    QString databaseName() const;
    // The program's database file: the file it opened, for the whole run (Db::programFile());
    // before the start has opened one, the file jbk.mdb in the program folder leads to now.
    QString databasePath() const;
    // What stands at jbk.mdb in the program folder: nothing there is the one case that brings the
    // migration.
    DatabaseFileLook lookAtDatabaseFile() const;
    // Why the program neither opens nor replaces what `look` found at jbk.mdb (a link it cannot
    // follow to a file, a folder, a name it cannot look at), for the clerk, with the system's
    // reason where there is one; the empty text when nothing stands there or a file does. Nothing
    // may be written in its place: the clerk's data may wait where it leads.
    QString databaseFileRefusal(const DatabaseFileLook& look) const;
};

// Twips (1/1440 inch) of the window design to pixels at 96 dots per inch.
inline int Tw(double twips) {
    return int(twips / 15.0 + 0.5);
}

} // namespace kav
