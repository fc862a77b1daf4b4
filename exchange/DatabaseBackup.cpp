#include "DatabaseBackup.h"

#include "Files.h"
#include "Schema.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kav::exchange {

namespace {

const char* const kCompanions[] = {"-wal", "-shm", "-journal"};

QString reasonOf(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("磁盘已满");
    case EFBIG:
        return QStringLiteral("文件超过了这个磁盘允许的大小");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有写入的权限");
    case EROFS:
        return QStringLiteral("磁盘是只读的");
    case ENOENT:
        return QStringLiteral("文件或文件夹不存在");
    case EIO:
        return QStringLiteral("读写磁盘时出错");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

bool renameFile(const QString& from, const QString& to) {
    return std::rename(native(from).constData(), native(to).constData()) == 0;
}

void removeWithCompanions(const QString& path) {
    QFile::remove(path);
    for (const char* c : kCompanions)
        QFile::remove(path + QLatin1String(c));
}

// Writes all of `size` bytes, through interrupted and short writes.
bool writeAll(int fd, const char* data, ssize_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// The bytes of `source` into a new file `temp`, synced. Empty on success, else the reason.
QString copyBytes(const QString& source, const QString& temp) {
    const int in = ::open(native(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return QStringLiteral("不能读取 %1：%2").arg(source, reasonOf(errno));
    struct stat st {};
    ::fstat(in, &st);
    const int out = ::open(native(temp).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                           (st.st_mode & 0666) | S_IWUSR | S_IRUSR);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        return QStringLiteral("不能建立 %1：%2").arg(temp, reasonOf(e));
    }
    QString failure;
    // In the kernel where it can (no trip through this process); read and write where it cannot.
    bool inKernel = true;
    for (;;) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(1) << 30, 0);
        if (n > 0) continue;
        if (n == 0) break;
        if (errno == EINTR) continue;
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) {
            inKernel = false;
            break;
        }
        failure = QStringLiteral("写入 %1 时出错：%2").arg(temp, reasonOf(errno));
        break;
    }
    QByteArray buffer(inKernel ? 0 : 1 << 20, Qt::Uninitialized);
    while (!inKernel && failure.isEmpty()) {
        const ssize_t n = ::read(in, buffer.data(), size_t(buffer.size()));
        if (n < 0) {
            if (errno == EINTR) continue;
            failure = QStringLiteral("读取 %1 时出错：%2").arg(source, reasonOf(errno));
            break;
        }
        if (n == 0) break;
        if (!writeAll(out, buffer.constData(), n)) {
            failure = QStringLiteral("写入 %1 时出错：%2").arg(temp, reasonOf(errno));
            break;
        }
    }
    // The copy must be on the disk before it replaces anything.
    if (failure.isEmpty() && ::fsync(out) != 0)
        failure = QStringLiteral("写入 %1 时出错：%2").arg(temp, reasonOf(errno));
    if (::close(out) != 0 && failure.isEmpty())
        failure = QStringLiteral("写入 %1 时出错：%2").arg(temp, reasonOf(errno));
    ::close(in);
    return failure;
}

void syncFolder(const QString& folder) {
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Copies, lets `check` look at the temporary copy (empty answer: good), then renames it into place.
bool copyChecked(const QString& source, const QString& target, QString* error,
                 const std::function<QString(const QString&)>& check) {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    const QString dst = QFileInfo(target).absoluteFilePath();
    const QString temp = dst + QStringLiteral(".copying");
    removeWithCompanions(temp);
    if (QString why = copyBytes(source, temp); !why.isEmpty()) {
        removeWithCompanions(temp);
        return fail(why);
    }
    if (check) {
        if (QString why = check(temp); !why.isEmpty()) {
            removeWithCompanions(temp);
            return fail(why);
        }
    }
    // Whatever opening the copy left at its temporary name is empty.
    for (const char* c : kCompanions)
        QFile::remove(temp + QLatin1String(c));

    // The old target's companions step aside with it and come back if the rename fails.
    QStringList moved;
    auto putBack = [&] {
        for (const QString& m : std::as_const(moved))
            renameFile(m + QStringLiteral(".replaced"), m);
    };
    for (const char* c : kCompanions) {
        const QString companion = dst + QLatin1String(c);
        if (!QFileInfo::exists(companion)) continue;
        const QString aside = companion + QStringLiteral(".replaced");
        QFile::remove(aside);
        if (!renameFile(companion, aside)) {
            putBack();
            removeWithCompanions(temp);
            return fail(QStringLiteral("不能移走 %1").arg(companion));
        }
        moved << companion;
    }
    if (!renameFile(temp, dst)) {
        const int e = errno;
        putBack();
        removeWithCompanions(temp);
        return fail(QStringLiteral("不能替换 %1：%2").arg(dst, reasonOf(e)));
    }
    for (const QString& m : std::as_const(moved))
        QFile::remove(m + QStringLiteral(".replaced"));
    syncFolder(QFileInfo(dst).absolutePath());
    return true;
}

// The connection again, as the program holds it.
QString reopen(LiveDatabase& live) {
    try {
        live.db.openLocked(live.path, live.key);
    } catch (const DbError& e) {
        return e.text();
    }
    return QString();
}

bool isLiveFileOrCompanion(const QString& target, const QString& live) {
    if (SameFile(target, live)) return true;
    const QString abs = QFileInfo(target).absoluteFilePath();
    const QFileInfo liveInfo(live);
    QStringList names = {liveInfo.absoluteFilePath()};
    if (liveInfo.exists()) names << liveInfo.canonicalFilePath();
    for (const QString& n : std::as_const(names)) {
        for (const char* c : kCompanions)
            if (abs == n + QLatin1String(c)) return true;
        if (abs == n + QStringLiteral(".lock")) return true;
    }
    // A link whose target does not exist yet but would be the live file once followed.
    const QFileInfo fi(target);
    if (fi.isSymLink() && QFileInfo(fi.symLinkTarget()).absoluteFilePath() == liveInfo.absoluteFilePath())
        return true;
    return false;
}

qint64 sizeWithLog(const QString& path) {
    return QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size();
}

} // namespace

bool SameFile(const QString& a, const QString& b) {
    const QFileInfo fa(a), fb(b);
    if (fa.absoluteFilePath() == fb.absoluteFilePath()) return true;
    if (!fa.exists() || !fb.exists()) return false;
    if (fa.canonicalFilePath() == fb.canonicalFilePath()) return true;
    struct stat sa {
    }, sb{};
    if (::stat(native(a).constData(), &sa) != 0 || ::stat(native(b).constData(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool CopyFileWhole(const QString& source, const QString& target, QString* error) {
    return copyChecked(source, target, error, {});
}

ExchangeOutcome BackupDatabase(LiveDatabase live, const QString& typedPath, Notifier& notifier) {
    const QString path = typedPath.trimmed();
    auto refuse = [&](const QString& text) {
        notifier.notice(text);
        return ExchangeOutcome::Refused;
    };
    if (path == QLatin1String("jbk.mdb")) {
        notifier.message(QStringLiteral("信息提示"), QStringLiteral("请选择保存文件的位置！"),
                         MsgIcon::Warning);
        return ExchangeOutcome::Refused;
    }
    if (path.isEmpty()) return refuse(QStringLiteral("请选择要备份文件的位置！"));
    if (!QDir::isAbsolutePath(path)) {
        notifier.message(QStringLiteral("信息提示"), QStringLiteral("请选择保存文件的位置！"),
                         MsgIcon::Warning);
        return ExchangeOutcome::Refused;
    }
    const QFileInfo target(path);
    if (path.endsWith(QLatin1Char('/')) || target.isDir())
        return refuse(QStringLiteral("保存路径是一个文件夹，请输入备份文件的名称！"));
    const QString folder = target.absolutePath();
    if (!QFileInfo(folder).isDir()) return refuse(QStringLiteral("保存路径不存在，请重新选择！"));

    const QString kind = GetDriveKind(folder);
    if (kind == QLatin1String("光驱")) return refuse(QStringLiteral("不能备份到光盘，请重新选择！"));
    if (kind.isEmpty()) {
        // A mount that is not ready, or of no kind we can tell: nothing could be checked there.
        if (!DriveReady(folder)) return refuse(QStringLiteral("软盘没有准备好，请检查！"));
        return refuse(QStringLiteral("保存位置所在的磁盘不能识别，请重新选择！"));
    }
    if (isLiveFileOrCompanion(path, live.path))
        return refuse(QStringLiteral("不能备份到正在使用的数据库文件，请选择其他位置或文件名！"));
    if (!QFileInfo(folder).isWritable())
        return refuse(QStringLiteral("保存位置不能写入（只读或没有权限），请重新选择！"));
    const QStorageInfo storage(folder);
    if (storage.isValid() && storage.bytesAvailable() >= 0 &&
        storage.bytesAvailable() < sizeWithLog(live.path))
        return refuse(QStringLiteral("保存位置的磁盘空间不足，请重新选择！"));

    // The connection closes only around the copy; closing puts the log into the file, so the
    // file alone holds every committed change.
    live.db.close();
    const qint64 expected = QFileInfo(live.path).size();
    QString error;
    // A log the close could not empty holds committed changes the file lacks: a copy of the
    // file alone would miss them.
    const bool logLeft = QFileInfo(live.path + QStringLiteral("-wal")).size() > 0;
    if (logLeft) error = QStringLiteral("数据库的日志文件不能写入数据库文件（磁盘已满或不能写入？）");
    const bool copied = !logLeft && copyChecked(live.path, path, &error, [&](const QString& temp) {
        if (QFileInfo(temp).size() != expected) return QStringLiteral("复制出的文件大小与数据库文件不同");
        const QString why = CheckDatabaseFile(temp, live.key);
        return why.isEmpty() ? QString() : QStringLiteral("复制出的文件不能打开：") + why;
    });
    const QString reopenError = reopen(live);
    if (!copied) {
        QString text = QStringLiteral("备份没有完成，原有的文件没有改变。\n") + error;
        if (!reopenError.isEmpty()) text += QStringLiteral("\n\n数据库文件不能重新打开：") + reopenError;
        notifier.notice(text);
        return ExchangeOutcome::Failed;
    }
    if (!reopenError.isEmpty()) {
        notifier.notice(QStringLiteral("数据已备份到 %1，但数据库文件不能重新打开：").arg(path) +
                        reopenError);
        return ExchangeOutcome::Failed;
    }
    return ExchangeOutcome::Done;
}

QString KeptFileName(const QDateTime& when) {
    return QStringLiteral("恢复前_%1_jbk.mdb").arg(when.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

namespace {

// The earlier files kept by restores, newest first (their names sort by time).
QStringList keptFiles(const QString& folder) {
    QDir dir(folder);
    return dir.entryList({QStringLiteral("恢复前_*_jbk.mdb")}, QDir::Files, QDir::Name | QDir::Reversed);
}

QString freeKeptPath(const QString& folder, const QDateTime& now) {
    QDir dir(folder);
    QString name = KeptFileName(now);
    for (int n = 2; QFileInfo::exists(dir.filePath(name)); ++n)
        name = KeptFileName(now).replace(QStringLiteral("_jbk.mdb"), QStringLiteral("-%1_jbk.mdb").arg(n));
    return dir.filePath(name);
}

} // namespace

ExchangeOutcome RestoreDatabase(LiveDatabase live, const QString& typedPath, const QDateTime& now,
                                Notifier& notifier, QString* keptPath) {
    const QString path = typedPath.trimmed();
    if (path.right(7) != QLatin1String("jbk.mdb")) {
        notifier.message(QStringLiteral("系统提示"), QStringLiteral("文件名或路径有误"),
                         MsgIcon::Information);
        return ExchangeOutcome::Refused;
    }
    auto refuse = [&](const QString& text) {
        notifier.notice(text);
        return ExchangeOutcome::Refused;
    };
    if (!FileExists(path)) return refuse(QStringLiteral("没有备份的文件，不能恢复，请检查！"));
    if (SameFile(path, live.path))
        return refuse(QStringLiteral("所选文件就是正在使用的数据库文件，不能用它恢复！"));
    if (QFileInfo(path + QStringLiteral("-wal")).size() > 0)
        return refuse(QStringLiteral("所选文件旁边有尚未写入文件的日志（%1），文件可能正被另一个程序使用。"
                                     "请先关闭那个程序，再恢复数据。")
                          .arg(path + QStringLiteral("-wal")));

    // The file is opened with the key and its tables are looked at before anything changes.
    // With no log beside it (refused above) the file alone holds all its data, so a copy of its
    // bytes is the whole database, exactly as the installation that made it left it.
    {
        Db source;
        try {
            source.openReadOnly(path, live.key);
        } catch (const DbError& e) {
            return refuse(QStringLiteral("所选文件不能用来恢复数据。") + e.text());
        }
    }
    const QString folder = QFileInfo(live.path).absolutePath();
    const QString kept = freeKeptPath(folder, now);
    if (!notifier.confirm(
            QStringLiteral("恢复数据将用所选文件\n%1\n替换现在的数据库文件。现在的数据库文件另存为\n%2\n"
                           "您确认要恢复数据吗？")
                .arg(path, QFileInfo(kept).fileName())))
        return ExchangeOutcome::Refused;

    live.db.close();
    auto giveUp = [&](const QString& why) {
        const QString reopenError = reopen(live);
        QString text = QStringLiteral("恢复没有完成，现在的数据库文件没有改变。\n") + why;
        if (!reopenError.isEmpty()) text += QStringLiteral("\n\n数据库文件不能重新打开：") + reopenError;
        notifier.notice(text);
        return ExchangeOutcome::Failed;
    };
    if (QFileInfo(live.path + QStringLiteral("-wal")).size() > 0)
        return giveUp(QStringLiteral("数据库的日志文件不能写入数据库文件（磁盘已满或不能写入？）"));
    // The previous file stays under its dated name: a second name for the same file where the
    // disk allows it, else a copy.
    QString error;
    if (::link(native(live.path).constData(), native(kept).constData()) != 0 &&
        !CopyFileWhole(live.path, kept, &error))
        return giveUp(QStringLiteral("不能保存现在的数据库文件：") + error);
    if (keptPath) *keptPath = kept;
    const qint64 expected = QFileInfo(path).size();
    const bool placed = copyChecked(path, live.path, &error, [&](const QString& temp) {
        if (QFileInfo(temp).size() != expected) return QStringLiteral("复制出的文件大小与所选文件不同");
        const QString why = CheckDatabaseFile(temp, live.key);
        return why.isEmpty() ? QString() : QStringLiteral("复制出的文件不能打开：") + why;
    });
    if (!placed) {
        QFile::remove(kept);
        if (keptPath) keptPath->clear();
        return giveUp(error);
    }

    QString failure;
    try {
        live.db.openLocked(live.path, live.key);
        // An older installation's file gets its later tables and columns now.
        RunStartupUpgrade(live.db);
        live.db.checkpointIfChanged();
    } catch (const DbError& e) {
        failure = e.text();
    }
    if (!failure.isEmpty()) {
        live.db.close();
        QString back;
        if (!CopyFileWhole(kept, live.path, &back))
            failure += QStringLiteral("\n\n原来的数据库文件也不能放回：") + back +
                       QStringLiteral("\n它保存在 %1。").arg(kept);
        const QString reopenError = reopen(live);
        if (!reopenError.isEmpty()) failure += QStringLiteral("\n\n数据库文件不能重新打开：") + reopenError;
        notifier.notice(QStringLiteral("恢复的数据库文件不能使用，已放回原来的数据库文件。\n") + failure);
        return ExchangeOutcome::Failed;
    }

    // Only a few earlier files are kept: the oldest go once a restore has succeeded.
    const QStringList all = keptFiles(folder);
    for (int i = kKeptBeforeRestore; i < all.size(); ++i)
        QFile::remove(QDir(folder).filePath(all.at(i)));
    return ExchangeOutcome::Done;
}

} // namespace kav::exchange
