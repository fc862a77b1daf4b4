#pragma once
// The .xls sheets of the import tests, written once per test program by the fixture script
// under Debian's own interpreter with python3-xlwt.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <string>

namespace kav::test {

class ImportFixtures {
  public:
    // True once the script has written the sheets; log() says why not.
    static bool ready() {
        if (!s_dir) {
            s_dir = new QTemporaryDir;
            QProcess p;
            p.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral(KAVLOR_XLS_FIXTURE_SCRIPT), QStringLiteral("import"), s_dir->path()});
            const bool done = p.waitForFinished(120000);
            s_ready = done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
            if (!s_ready) s_log = p.readAllStandardError().toStdString() + p.errorString().toStdString();
        }
        return s_ready;
    }
    static const std::string& log() { return s_log; }
    static QString path(const QString& name) { return s_dir->filePath(name); }
    // A sheet kept in the repository beside the script.
    static QString committed(const QString& name) {
        return QStringLiteral(KAVLOR_XLS_FIXTURE_DIR "/") + name;
    }

  private:
    static inline QTemporaryDir* s_dir = nullptr;
    static inline bool s_ready = false;
    static inline std::string s_log;
};

} // namespace kav::test
