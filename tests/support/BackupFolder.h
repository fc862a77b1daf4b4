#pragma once
// A temporary folder on a disk a backup may be written to. A backup refuses a RAM disk, and TMPDIR
// is one on many machines: the folder then lies beside the test program, on the disk of the build.
// Where neither will do, it is an ordinary temporary folder, backupsAllowed() is false and
// whyNot() says why, for a test that backs up into it to skip with. For a test that acts as another
// login it is made inside a SharedTempDir instead, and backups are allowed as that folder's disk
// allows them (SharedBackupDir gives one on a disk that does).

#include "DatabaseBackup.h"
#include "SharedTempDir.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>
#include <string>

namespace kav::test {

class BackupFolder {
  public:
    BackupFolder()
        : BackupFolder(
              QStringList{QDir::tempPath(), QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath()}) {}
    explicit BackupFolder(const SharedTempDir& within) : BackupFolder(QStringList{PathOf(within)}) {}
    QString path() const { return m_dir->path(); }
    QString filePath(const QString& name) const { return m_dir->filePath(name); }
    bool backupsAllowed() const { return m_allowed; }
    // Why a backup may not be written here, as the line a skipped test prints.
    std::string whyNot() const {
        return QStringLiteral("no temporary folder on a disk a backup may be written to (%1)")
            .arg(m_why.join(QStringLiteral("; ")))
            .toStdString();
    }

  private:
    explicit BackupFolder(const QStringList& bases) {
        for (const QString& base : bases) {
            if (const QString refusal = exchange::BackupDriveRefusal(base); !refusal.isEmpty()) {
                m_why << QStringLiteral("%1: %2").arg(base, refusal);
                continue;
            }
            m_dir =
                std::make_unique<QTemporaryDir>(QDir(base).filePath(QStringLiteral("kavlor-backups-XXXXXX")));
            if (m_dir->isValid()) {
                m_allowed = true;
                return;
            }
            m_why << QStringLiteral("%1: %2").arg(base, m_dir->errorString());
        }
        m_dir = std::make_unique<QTemporaryDir>(
            QDir(bases.first()).filePath(QStringLiteral("kavlor-backups-XXXXXX")));
    }
    // A backup folder is never laid where the other login may not reach it.
    static QString PathOf(const SharedTempDir& shared) {
        if (!shared.isValid()) throw std::runtime_error(shared.whyNot());
        return shared.path();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    bool m_allowed = false;
    QStringList m_why;
};

// A SharedTempDir on a disk a backup may be written to, for a test that backs up as another login.
inline SharedTempDir SharedBackupDir() {
    return SharedTempDir([](const QString& folder) { return exchange::BackupDriveRefusal(folder); });
}

} // namespace kav::test
