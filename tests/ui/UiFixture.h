#pragma once
// A program folder for window tests: a fresh database file beside a settings file that names
// its key, the shared values, a recording notifier, a fixed clock and a launcher that records
// what would have been started.

#include "TestDb.h"
#include "UiContext.h"

#include <QDate>
#include <QDir>
#include <QSettings>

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

struct UiFixture {
    explicit UiFixture(const QList<QPair<QString, QString>>& extraSettings = {}) {
        QList<QPair<QString, QString>> values = {{QStringLiteral("database/password"), kTestKey}};
        values += extraSettings;
        WriteSettings(t.folder(), values);
        settings = std::make_unique<Settings>(t.folder());
        ctx = std::make_unique<UiContext>(
            UiContext{t.db(), state, notifier, *settings, clock, launcher, t.folder()});
    }
    Db& db() { return t.db(); }

    TempDb t;
    AppState state;
    RecordingNotifier notifier;
    FixedClock clock{QDate(2024, 3, 15)};
    RecordingLauncher launcher;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<UiContext> ctx;
};

} // namespace kav::test
