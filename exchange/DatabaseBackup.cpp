#include "DatabaseBackup.h"

#include "DatabaseCopies.h"
#include "DatabaseLock.h"
#include "Files.h"
#include "NamePlaces.h"
#include "PlaceFile.h"
#include "ProgramLock.h"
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
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kav::exchange {

namespace {

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// The connection again, as the program holds it.
QString reopen(LiveDatabase& live, Notifier& notifier) {
    try {
        live.db.openLocked(live.path, live.key, &notifier);
    } catch (const DbError& e) {
        return e.clerkText();
    }
    return QString();
}

// Whether the file at `path` is still a copy of `size` bytes that opens with the key.
bool isCopyAt(const QString& path, qint64 size, const QString& key, const std::function<void()>& tick) {
    if (QFileInfo(path).size() != size) return false;
    try {
        Db copy;
        copy.setBusyHandler(tick);
        copy.openReadOnly(path, key);
    } catch (const DbError&) {
        return false;
    }
    return true;
}

qint64 sizeWithLog(const QString& path) {
    return QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size();
}

} // namespace

QString BackupDriveRefusal(const QString& folder) {
    const QString kind = GetDriveKind(folder);
    if (kind == QLatin1String("光驱")) return QStringLiteral("不能备份到光盘，请重新选择！");
    if (kind.isEmpty()) {
        // A mount that is not ready, or of no kind we can tell (a RAM disk is gone at the next
        // start): nothing could be checked there.
        if (!DriveReady(folder)) return QStringLiteral("软盘没有准备好，请检查！");
        return QStringLiteral("保存位置所在的磁盘不能识别，请重新选择！");
    }
    return QString();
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
    if (path.endsWith(QLatin1Char('/')) || QFileInfo(path).isDir())
        return refuse(QStringLiteral("保存路径是一个文件夹，请输入备份文件的名称！"));
    // The name is read once, the system's way, and every check, the lock and the copy use the
    // place it leads to: a link is the file it leads to (the copy lands beside that file, and the
    // link stays). A name that leads nowhere a file can be is refused, never read another way.
    const NamePlace where = WhereNameLeads(path);
    if (!where.leads()) {
        if (where.error == ENOENT && !where.link)
            return refuse(QStringLiteral("保存路径不存在，请重新选择！"));
        return refuse(
            QStringLiteral("不能备份到这个文件：%1。请重新选择！").arg(NotFollowedText(path, where)));
    }
    const QString place = where.place;
    if (QFileInfo(place).isDir())
        return refuse(QStringLiteral("保存路径是一个文件夹，请输入备份文件的名称！"));
    const QString folder = QFileInfo(place).absolutePath();

    if (const QString refusal = BackupDriveRefusal(folder); !refusal.isEmpty()) return refuse(refusal);
    // What is copied is the file the program opened: a path that reaches another file by now (a
    // folder on it renamed, a link moved) is refused, while the connection is still open.
    const auto programFileMoved = [&]() -> QString {
        try {
            live.db.checkProgramFileAt(live.path);
        } catch (const DbError& e) {
            return e.clerkText();
        }
        return QString();
    };
    if (const QString moved = programFileMoved(); !moved.isEmpty())
        return refuse(QStringLiteral("备份没有进行。") + moved);
    if (IsDatabaseFileOrCompanion(place, live.path))
        return refuse(QStringLiteral("不能备份到正在使用的数据库文件，请选择其他位置或文件名！"));
    if (!QFileInfo(folder).isWritable())
        return refuse(QStringLiteral("保存位置不能写入（只读或没有权限），请重新选择！"));
    const QStorageInfo storage(folder);
    if (storage.isValid() && storage.bytesAvailable() >= 0 &&
        storage.bytesAvailable() < sizeWithLog(live.path))
        return refuse(QStringLiteral("保存位置的磁盘空间不足，请重新选择！"));
    // The target may be another program's database file (a program folder's jbk.mdb on a shared
    // folder): it is replaced only while this program holds its lock, taken as a start takes it,
    // so that no program works on it meanwhile and none is left working in a file put aside.
    ProgramLock targetLock(ProgramLockFileOf(place));
    try {
        TakeDatabaseLock(targetLock, place, &notifier, LockPurpose::Replace);
    } catch (const DbError& e) {
        return refuse(QStringLiteral("不能备份到这个文件。") + e.clerkText());
    }
    // The clerk may have taken minutes to answer about the target's lock.
    if (const QString moved = programFileMoved(); !moved.isEmpty())
        return refuse(QStringLiteral("备份没有进行。") + moved);

    // The connection closes only around the copy; closing puts the log into the file, so the
    // file alone holds every committed change.
    // A window that runs the copy keeps being drawn through the connection's busy handler.
    const std::function<void()> tick = live.db.busyHandler();
    live.db.close();
    const qint64 expected = QFileInfo(live.path).size();
    QString error;
    // A log the close could not empty holds committed changes the file lacks: a copy of the
    // file alone would miss them.
    const bool logLeft = QFileInfo(live.path + QStringLiteral("-wal")).size() > 0;
    if (logLeft) error = QStringLiteral("数据库的日志文件不能写入数据库文件（磁盘已满或不能写入？）");
    // The exchange file keeps no log: it must open from a write-protected stick or a CD, where
    // no -shm can be made beside it.
    qint64 checkedSize = -1;
    const bool copied =
        !logLeft && PlaceFile(
                        place,
                        [&](const QString& temp) {
                            if (QString why = CopyBytes(live.path, temp, tick); !why.isEmpty()) return why;
                            // The bytes copied are the program's file's: its path still reaches it
                            // once the copy is made.
                            if (QString moved = programFileMoved(); !moved.isEmpty()) return moved;
                            if (QFileInfo(temp).size() != expected)
                                return QStringLiteral("复制出的文件大小与数据库文件不同");
                            return MakeExchangeFile(temp, live.key, tick);
                        },
                        [&](const QString& temp) {
                            const QString why = CheckDatabaseFile(temp, live.key, tick);
                            if (!why.isEmpty()) return QStringLiteral("复制出的文件不能使用：") + why;
                            checkedSize = QFileInfo(temp).size();
                            return QString();
                        },
                        &error, tick);
    const QString reopenError = reopen(live, notifier);
    if (!copied) {
        QString text = QStringLiteral("备份没有完成，原有的文件没有改变。\n") + error;
        if (!reopenError.isEmpty()) text += QStringLiteral("\n\n数据库文件不能重新打开：") + reopenError;
        notifier.notice(text);
        return ExchangeOutcome::Failed;
    }
    // Done is said only of the checked copy standing at its name: something else may have taken
    // the name since (a sync tool, a program saving a file of that name).
    if (!isCopyAt(place, checkedSize, live.key, tick)) {
        QString text =
            QStringLiteral("备份没有完成：%1 已不是刚才复制并检查过的文件（复制之后它被别的文件替换了），"
                           "请重新备份。")
                .arg(path);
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

namespace {

// The name the current file is kept under: the first of this second's names still free.
QString freeKeptPath(const QString& database, const QDateTime& now) {
    const QDir folder = QFileInfo(database).absoluteDir();
    int n = 1;
    while (QFileInfo::exists(folder.filePath(KeptFileName(database, now, n))))
        ++n;
    return folder.filePath(KeptFileName(database, now, n));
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
    // The chosen name is read once, the system's way: the file checked is the file read, and its
    // log is the one beside that file (a link's own folder holds none of it).
    const NamePlace where = WhereNameLeads(path);
    const QString source = where.place;
    if (!where.leads() || !FileExists(source))
        return refuse(QStringLiteral("没有备份的文件，不能恢复，请检查！"));
    if (live.db.isProgramFile(source))
        return refuse(QStringLiteral("所选文件就是正在使用的数据库文件，不能用它恢复！"));
    if (QFileInfo(source + QStringLiteral("-wal")).size() > 0)
        return refuse(QStringLiteral("所选文件旁边有尚未写入文件的日志（%1），文件可能正被另一个程序使用。"
                                     "请先关闭那个程序，再恢复数据。")
                          .arg(source + QStringLiteral("-wal")));
    // The database file is replaced only while this program holds its lock: it has held it since
    // the start, unless something was put at the lock's name meanwhile.
    try {
        live.db.holdLock(live.path, &notifier);
    } catch (const DbError& e) {
        return refuse(QStringLiteral("恢复没有进行。") + e.clerkText());
    }
    // The database file itself, read once the system's way: the file kept, the folder of its kept
    // files and the file replaced are that file, whichever link reaches it.
    const QString database = RealPathOf(live.path);

    // The chosen file is copied beside the database file and the copy, once written, is checked
    // whole, every time, whatever lies beside the file: the bytes put in place are the bytes
    // checked, even when the chosen file changes while it is read (a second clerk saving it again,
    // a sync tool). A damaged page anywhere would otherwise surface only in a clerk's later query.
    // With no log beside it (refused above) the file alone holds all its data, so a copy of its
    // bytes is the whole database, exactly as the installation that made it left it. The copy
    // replaces nothing until it has passed and the clerk has agreed.
    // A window that runs the restore keeps being drawn through the connection's busy handler.
    const std::function<void()> tick = live.db.busyHandler();
    const QString kept = freeKeptPath(database, now);
    enum class Stop { Failed, Refused, Cancelled };
    Stop stop = Stop::Failed;
    QString error;
    bool closed = false, keptMade = false;
    // The file put in place, as the system knows it: the program's file once it stands there.
    std::optional<FileId> placedFile;
    const bool placed = PlaceFile(
        database, [&](const QString& temp) { return CopyBytes(source, temp, tick); },
        [&](const QString& temp) {
            if (QString unsound = CheckDatabaseFile(temp, live.key, tick); !unsound.isEmpty()) {
                stop = Stop::Refused;
                // The copy is the chosen file as it was read: the clerk knows it by its own name.
                return unsound.replace(temp, path);
            }
            if (!notifier.confirm(
                    QStringLiteral(
                        "恢复数据将用所选文件\n%1\n替换现在的数据库文件。现在的数据库文件另存为\n%2\n"
                        "您确认要恢复数据吗？")
                        .arg(path, QDir::toNativeSeparators(kept)))) {
                stop = Stop::Cancelled;
                return QStringLiteral("cancelled");
            }
            // The clerk may have taken minutes to answer: the lock is looked at again.
            try {
                live.db.holdLock(live.path, &notifier);
            } catch (const DbError& e) {
                return e.clerkText();
            }
            live.db.close();
            closed = true;
            if (QFileInfo(database + QStringLiteral("-wal")).size() > 0)
                return QStringLiteral("数据库的日志文件不能写入数据库文件（磁盘已满或不能写入？）");
            // The previous file stays under its dated name: a second name of the file itself (never
            // of a link standing at its name) where the disk allows it, else a copy.
            QString why;
            if (::linkat(AT_FDCWD, native(database).constData(), AT_FDCWD, native(kept).constData(),
                         AT_SYMLINK_FOLLOW) != 0 &&
                !CopyFileWhole(database, kept, {}, &why, tick))
                return QStringLiteral("不能保存现在的数据库文件：") + why;
            keptMade = true;
            placedFile = FileIdOf(temp);
            return QString();
        },
        &error, tick);
    if (!placed) {
        if (stop == Stop::Refused) return refuse(QStringLiteral("所选文件不能用来恢复数据。") + error);
        if (stop == Stop::Cancelled) return ExchangeOutcome::Refused;
        if (keptMade) QFile::remove(kept);
        QString text = QStringLiteral("恢复没有完成，现在的数据库文件没有改变。\n") + error;
        if (closed) {
            const QString reopenError = reopen(live, notifier);
            if (!reopenError.isEmpty()) text += QStringLiteral("\n\n数据库文件不能重新打开：") + reopenError;
        }
        notifier.notice(text);
        return ExchangeOutcome::Failed;
    }
    if (keptPath) *keptPath = kept;
    if (placedFile) live.db.programFileReplaced(*placedFile);

    QString failure;
    bool takenMeanwhile = false;
    try {
        live.db.openLocked(live.path, live.key, &notifier);
        // An older installation's file gets its later tables and columns now.
        RunStartupUpgrade(live.db);
        live.db.checkpointIfChanged();
    } catch (const DbError& e) {
        failure = e.clerkText();
        // Another program has the restored file now (its lock file was deleted meanwhile, and that
        // program started): its work may already be in it.
        takenMeanwhile = e.kind() == DbError::Kind::InUse;
    }
    if (!failure.isEmpty()) {
        live.db.close();
        // The earlier file goes back only while this program holds the lock: never over a file
        // another program works on, nor while the lock, which keeps every other program out, is
        // not had. Why the lock was refused is said beside why the restored file was not opened
        // (once, when that was the same refusal).
        QString lockRefused;
        if (!takenMeanwhile) {
            try {
                live.db.holdLock(live.path, &notifier);
            } catch (const DbError& e) {
                takenMeanwhile = e.kind() == DbError::Kind::InUse;
                lockRefused = e.clerkText();
            }
        }
        const QString alsoRefused = lockRefused == failure ? QString() : lockRefused;
        const QString keptAt = QDir::toNativeSeparators(kept);
        if (takenMeanwhile) {
            if (!alsoRefused.isEmpty()) failure += QStringLiteral("\n\n") + alsoRefused;
            notifier.notice(
                QStringLiteral(
                    "数据已恢复到 %1，但本程序不能重新打开它：%2\n\n另一个工资程序在恢复的这段时间里"
                    "打开了恢复的数据库文件，本程序没有把原来的数据库文件放回去，以免替换那个程序"
                    "正在使用的文件。原来的数据库文件保存在 %3。")
                    .arg(live.path, failure, keptAt));
            return ExchangeOutcome::Failed;
        }
        if (!lockRefused.isEmpty()) {
            QString text =
                QStringLiteral("数据已恢复到 %1，但本程序不能重新打开它：%2").arg(live.path, failure);
            if (!alsoRefused.isEmpty())
                text += QStringLiteral("\n\n本程序也不能再锁住这个数据库文件：") + alsoRefused;
            notifier.notice(
                text + QStringLiteral("\n\n没有锁，本程序不能把原来的数据库文件放回去（那样可能替换另一个"
                                      "程序正在使用的文件）。原来的数据库文件保存在 %1。")
                           .arg(keptAt));
            return ExchangeOutcome::Failed;
        }
        QString back;
        std::optional<FileId> putBack;
        if (CopyFileWhole(
                kept, database,
                [&](const QString& temp) {
                    putBack = FileIdOf(temp);
                    return QString();
                },
                &back, tick)) {
            if (putBack) live.db.programFileReplaced(*putBack);
        } else {
            failure += QStringLiteral("\n\n原来的数据库文件也不能放回：") + back +
                       QStringLiteral("\n它保存在 %1。").arg(kept);
        }
        const QString reopenError = reopen(live, notifier);
        if (!reopenError.isEmpty()) failure += QStringLiteral("\n\n数据库文件不能重新打开：") + reopenError;
        notifier.notice(QStringLiteral("恢复的数据库文件不能使用，已放回原来的数据库文件。\n") + failure);
        return ExchangeOutcome::Failed;
    }

    // Only a few earlier files are kept: the oldest of this database file's own go once a restore
    // has succeeded. Another database file in the same folder keeps its own. The file just kept
    // is one of them whatever the times in the others' names say (kept while the clock was
    // ahead): it is never removed.
    QStringList others = KeptFilesOf(database);
    others.removeAll(kept);
    for (qsizetype i = kKeptBeforeRestore - 1; i < others.size(); ++i)
        QFile::remove(others.at(i));
    return ExchangeOutcome::Done;
}

} // namespace kav::exchange
