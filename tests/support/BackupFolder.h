#pragma once
// A temporary folder on a disk a backup may be written to. A backup refuses a RAM disk, and TMPDIR
// is one on many machines: the folder then lies beside the test program, on the disk of the build.
// Where neither will do, it is an ordinary temporary folder, backupsAllowed() is false and
// whyNot() says why, for a test that backs up into it to skip with.

#include "DatabaseBackup.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace kav::test {

class BackupFolder {
  public:
    BackupFolder() {
        const QString bases[] = {QDir::tempPath(),
                                 QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath()};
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
        m_dir = std::make_unique<QTemporaryDir>();
    }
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
    std::unique_ptr<QTemporaryDir> m_dir;
    bool m_allowed = false;
    QStringList m_why;
};

} // namespace kav::test
