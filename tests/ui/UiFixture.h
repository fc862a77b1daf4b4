#pragma once
// A program folder for window tests: a fresh database file beside a settings file that names
// its key, the shared values, a recording notifier, a fixed clock and a launcher that records
// what would have been started.

#include "SharedTempDir.h"
#include "TestDb.h"
#include "UiContext.h"

#include <QDate>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace kav::test {

class RecordingLauncher : public Launcher {
  public:
    bool openUrl(const QUrl& url) override {
        urls << url;
        return result;
    }
    bool startDetached(const QString& program, const QStringList& arguments,
                       const QString& workingFolder) override {
        programs << program;
        argumentLists << arguments;
        folders << workingFolder;
        return result;
    }
    QList<QUrl> urls;
    QStringList programs;
    QList<QStringList> argumentLists;
    QStringList folders;
    bool result = true;
};

// Writes kavlor.ini in a folder.
inline void WriteSettings(const QString& folder, const QList<QPair<QString, QString>>& values) {
    QSettings s(QDir(folder).filePath(QStringLiteral("kavlor.ini")), QSettings::IniFormat);
    for (const auto& [k, v] : values)
        s.setValue(k, v);
    s.sync();
}

// The program's objects around a connection and its program folder, as the composition root
// wires them, with settings that name the test key (and `extraSettings`).
struct ProgramObjects {
    ProgramObjects(Db& db, const QString& folder, const QList<QPair<QString, QString>>& extraSettings = {}) {
        QList<QPair<QString, QString>> values = {{QStringLiteral("database/password"), kTestKey}};
        values += extraSettings;
        WriteSettings(folder, values);
        settings = std::make_unique<Settings>(folder);
        ctx = std::make_unique<UiContext>(UiContext{db, state, notifier, *settings, clock, launcher, folder});
    }

    AppState state;
    RecordingNotifier notifier;
    FixedClock clock{QDate(2024, 3, 15)};
    RecordingLauncher launcher;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<UiContext> ctx;
};

// What the fixtures below stand on, made before the program's objects that use it.
struct WithTempDb {
    TempDb t;
};
struct WithEmptyFolder {
    WithEmptyFolder() = default;
    explicit WithEmptyFolder(const SharedTempDir& within) : dir(within.folderTemplate()) {}
    QTemporaryDir dir;
    Db db;
};

// A database made from data/ in the program folder, open.
struct UiFixture : WithTempDb, ProgramObjects {
    explicit UiFixture(const QList<QPair<QString, QString>>& extraSettings = {})
        : ProgramObjects(t.db(), t.folder(), extraSettings) {}
    Db& db() { return t.db(); }
};

// An empty program folder whose settings name the test key.
struct ProgramFolder : WithEmptyFolder, ProgramObjects {
    ProgramFolder() : ProgramObjects(db, dir.path()) {}
    // In a folder of its own inside `within`, for a test that acts as another login.
    explicit ProgramFolder(const SharedTempDir& within)
        : WithEmptyFolder(within), ProgramObjects(db, dir.path()) {}
    QString target() const { return QDir(dir.path()).filePath("jbk.mdb"); }
    // Everything in the folder but the settings file.
    QStringList contents() const {
        QStringList names =
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        names.removeAll("kavlor.ini");
        return names;
    }
};

} // namespace kav::test
