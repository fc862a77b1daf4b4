#pragma once
// The .xls sheets of the import tests, written once per test program by the fixture script
// under Debian's own interpreter with python3-xlwt.

#include <QDir>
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
    // A large sheet written on demand by the script in `mode` ("bench": an organ staff sheet,
    // "four": a four-sheet workbook) with `count` persons; empty when the script failed.
    static QString large(const QString& mode, int count) {
        if (!ready()) return QString();
        const QString folder = s_dir->filePath(QStringLiteral("%1-%2").arg(mode).arg(count));
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(KAVLOR_XLS_FIXTURE_SCRIPT), mode, folder, QString::number(count)});
        if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            s_log = p.readAllStandardError().toStdString() + p.errorString().toStdString();
            return QString();
        }
        return QDir(folder).filePath(mode == QLatin1String("four") ? QStringLiteral("four_many.xls")
                                                                   : QStringLiteral("organ_bench.xls"));
    }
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
