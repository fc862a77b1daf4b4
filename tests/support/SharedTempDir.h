#pragma once
// A temporary folder that the logins a test acts as reach as well as this one: a test run as root
// lays files there that a child of another login opens, or that child makes its own files there.
// TMPDIR may be a folder no other login may enter (a private one in a home), so the folder is made
// in the first of TMPDIR, /tmp, /var/tmp and /dev/shm where a child of each of those logins enters
// it and makes a folder in it. Where none will do, isValid() is false and whyNot() says why, for
// the test, or the one row of a table that acts as another login, to skip with.
//
// The folder is open to every login (mode 0777); a test makes its fixture in a folder of its own
// inside it (TempDb, BackupFolder and ProgramFolder take a SharedTempDir; QTemporaryDir takes
// folderTemplate()) and gives that folder the mode it needs.

#include "AnotherUser.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kav::test {

// A login of one group, as SaidByLogin becomes it.
struct LoginOfGroup {
    uid_t uid;
    gid_t gid;
};

// The logins a test run as root acts as: nobody (whom SaidByAnotherUser becomes), www-data (a login
// every Debian system has, the owner of another login's files), and a login the system has no name
// for, of a group of its own, who reaches a folder only as every login does.
inline constexpr std::array<LoginOfGroup, 3> kLoginsTheTestsActAs = {
    {{65534, 65534}, {33, 33}, {4243, 4243}}};

class SharedTempDir {
  public:
    // What else makes a folder unfit, as its reason (a backup refuses a RAM disk: SharedBackupDir in
    // BackupFolder.h); empty where it will do.
    using Refusal = std::function<QString(const QString& folder)>;

    explicit SharedTempDir(const Refusal& refusal = {}) {
        QStringList seen;
        for (const QString& base : {QDir::tempPath(), QStringLiteral("/tmp"), QStringLiteral("/var/tmp"),
                                    QStringLiteral("/dev/shm")}) {
            const QString real = QFileInfo(base).canonicalFilePath();
            if (real.isEmpty()) {
                m_why << QStringLiteral("%1: not there").arg(base);
                continue;
            }
            if (seen.contains(real)) continue;
            seen << real;
            if (refusal) {
                if (const QString refused = refusal(base); !refused.isEmpty()) {
                    m_why << QStringLiteral("%1: %2").arg(base, refused);
                    continue;
                }
            }
            auto dir =
                std::make_unique<QTemporaryDir>(QDir(base).filePath(QStringLiteral("kavlor-shared-XXXXXX")));
            if (!dir->isValid()) {
                m_why << QStringLiteral("%1: %2").arg(base, dir->errorString());
                continue;
            }
            if (::chmod(QFile::encodeName(dir->path()).constData(), 0777) != 0) {
                m_why << QStringLiteral("%1: %2").arg(base, QString::fromLocal8Bit(std::strerror(errno)));
                continue;
            }
            if (const QString refused = RefusedByALogin(dir->path()); !refused.isEmpty()) {
                m_why << QStringLiteral("%1: %2").arg(base, refused);
                continue;
            }
            m_dir = std::move(dir);
            return;
        }
    }

    bool isValid() const { return m_dir != nullptr; }
    QString path() const { return m_dir ? m_dir->path() : QString(); }
    QString filePath(const QString& name) const { return m_dir ? m_dir->filePath(name) : QString(); }
    // The template of a folder of one's own inside it: QTemporaryDir dir(shared.folderTemplate()).
    // Asked of a SharedTempDir that is not valid, it throws what whyNot() says: the fixture is never
    // laid where the other login may not reach it.
    QString folderTemplate() const {
        if (!m_dir) throw std::runtime_error(whyNot());
        return m_dir->filePath(QStringLiteral("XXXXXX"));
    }
    // Why no folder will do, as the line a skipped test prints.
    std::string whyNot() const {
        return QStringLiteral("no temporary folder that the logins the tests act as may enter and write (%1)")
            .arg(m_why.join(QStringLiteral("; ")))
            .toStdString();
    }

  private:
    // What the first login that may not make a folder in `folder` meets; empty when every one may.
    // Only root acts as other logins; any other login acts as itself, and made the folder.
    static QString RefusedByALogin(const QString& folder) {
        if (::geteuid() != 0) return {};
        const QByteArray probe = QFile::encodeName(QDir(folder).filePath(QStringLiteral("probe")));
        for (const LoginOfGroup& login : kLoginsTheTestsActAs) {
            const QString said = SaidByLogin(login.uid, login.gid, [&probe] {
                if (::mkdir(probe.constData(), 0700) != 0)
                    return QString::fromLocal8Bit(std::strerror(errno));
                ::rmdir(probe.constData());
                return QStringLiteral("made");
            });
            if (said == QLatin1String("made")) continue;
            const passwd* named = ::getpwuid(login.uid);
            return QStringLiteral("login %1%2 may not make a folder there: %3")
                .arg(QString::number(login.uid),
                     named ? QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(named->pw_name)) : QString(),
                     said);
        }
        return {};
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_why;
};

} // namespace kav::test
