#include "DatabaseLock.h"

#include "DbError.h"
#include "FileErrors.h"
#include "LockFile.h"
#include "NamePlaces.h"
#include "Notifier.h"
#include "ProgramLock.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <optional>

#include <sys/stat.h>

namespace kav {

namespace {

// What the clerk reads of a file beside the database file that the program must use and this
// login may not (UnusableFileAt): `what` it is and whose, what this login may not do with it and
// so cannot do (`unreadable`, `unwritable`: the rest of the sentence), how it may have been left,
// then `advice` and who may remove it. The lock file's refusal and the logs' say it alike.
QString unusableFileText(const QString& what, const QString& path, const UnusableFile& f,
                         const QString& unreadable, const QString& unwritable, const QString& advice) {
    QString text = QStringLiteral("%1 %2 属于%3，").arg(what, path, f.owner);
    if (f.ownLogin)
        text += f.readable ? QStringLiteral("但它的权限不允许本用户写入它")
                           : QStringLiteral("但它的权限不允许本用户读取它");
    else
        text += f.readable ? QStringLiteral("本用户不能写入它") : QStringLiteral("本用户不能读取它");
    text += (f.readable ? unwritable : unreadable) + QStringLiteral("。");
    // The program's own files are made for every login to read: one closed to this login was
    // another login's, or had its permissions changed since.
    if (!f.ownLogin)
        text += QStringLiteral("它可能是那个用户的工资程序没有正常结束（被强行关闭或断电）时留下的。");
    return text + QStringLiteral("\n\n") + advice + QStringLiteral("：%1。").arg(f.mayRemove);
}

// The login a file of UnusableFileAt belongs to, once named: "那个用户", or "本用户".
QString thatLogin(const UnusableFile& f) {
    return f.ownLogin ? f.owner : QStringLiteral("那个用户");
}

// What a log of the database file is called: its -wal, or its -shm.
QString logCalled(const QString& log) {
    return log.endsWith(QLatin1String("-wal")) ? QStringLiteral("日志文件")
                                               : QStringLiteral("日志的索引文件");
}

// A log of the database file (its -wal or -shm) this login may not use, as UnusableFileAt finds
// it. A write-ahead log with something in it may hold committed changes the file lacks: removed,
// they are lost, and a start of its owner's writes them into the file and removes it.
QString unusableLogText(const QString& log, const UnusableFile& f) {
    const bool wal = log.endsWith(QLatin1String("-wal"));
    const QString what = logCalled(log);
    QString advice;
    if (wal && QFileInfo(log).size() > 0)
        advice = QStringLiteral("日志文件里可能有还没有写入数据库文件的修改，删除它会丢失这些修改。") +
                 (f.ownLogin ? QStringLiteral("请改回它的权限，让本用户能读写它")
                             : QStringLiteral("请那个用户再启动一次工资程序并正常退出：修改会写入数据库文件，"
                                              "日志文件也随之删除")) +
                 QStringLiteral("。能删除它的是");
    else
        advice = QStringLiteral("请先确认%1已经没有工资程序在使用这个数据库文件，再请能删除这个%2的人删除它")
                     .arg(thatLogin(f), what);
    const QString needed = QStringLiteral("，而打开这个数据库文件要读写它");
    return unusableFileText(what, log, f, needed, needed, advice);
}

// A log of the database file that is a link the system follows to no file (its file gone, a folder
// on the way missing or closed to this login, a disk not connected): said as a link, with where
// following stopped and why. None for anything else at the name.
std::optional<QString> linkLeadingNowhereText(const QString& log) {
    const QByteArray name = QFile::encodeName(log);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode) || ::stat(name.constData(), &st) == 0)
        return std::nullopt;
    const NamePlace where = WhereNameLeads(log);
    // A link to a file not there, in a folder that is, leads to where the file would be made.
    const QString to = where.leads() ? where.place : where.stoppedAt;
    const QString what = logCalled(log);
    return QStringLiteral(
               "%1 %2 是一个指向别处的链接，它指向的 %3 到不了（%4），而打开这个数据库文件要读写它。"
               "\n\n如果那里本来就没有文件，请删除这个链接，打开数据库文件时会重新建立%1；"
               "如果那是一个没有连接的磁盘，请先连接它。")
        .arg(what, log, to, NotFollowedReason(where.leads() ? ENOENT : where.error));
}

} // namespace

QStringList LogsInTheWay(const QString& database) {
    // SQLite keeps the logs beside the file itself, whichever link reaches it.
    const QString file = RealPathOf(database);
    QStringList texts;
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        const QString log = file + suffix;
        if (const std::optional<QString> link = linkLeadingNowhereText(log))
            texts << *link;
        else if (const std::optional<UnusableFile> f = UnusableFileAt(log))
            texts << unusableLogText(log, *f);
    }
    return texts;
}

QString InTheWayText(const QString& notDone, const QStringList& texts) {
    if (texts.size() == 1) return notDone + QStringLiteral("：") + texts.first();
    QString text = notDone + QStringLiteral("：它旁边有 %1 个文件挡住了它。").arg(texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i)
        text += QStringLiteral("\n\n%1. ").arg(i + 1) + texts.at(i);
    return text;
}

void TakeDatabaseLock(ProgramLock& lock, const QString& path, Notifier* notifier, LockPurpose purpose) {
    const bool open = purpose == LockPurpose::Open;
    const QString lockFile = lock.path();
    const ProgramLock::Outcome outcome = lock.take([&](const ProgramLock::Holder& h) {
        if (!notifier) return false;
        const QString why =
            open ? QStringLiteral(
                       "两个程序同时使用同一个数据库文件会损坏数据。只有确认计算机 %1 上已经没有工资程序"
                       "在使用这个文件（那个程序已经退出，或那台计算机已经关机），才能继续打开它。")
                 : QStringLiteral(
                       "用别的文件替换一个正在使用的数据库文件，那个程序的数据会全部丢失。只有确认计算机 "
                       "%1 上已经没有工资程序在使用这个文件（那个程序已经退出，或那台计算机已经关机），"
                       "才能替换它。");
        return notifier->ask(
            QStringLiteral("系统提示"),
            QStringLiteral("数据库文件 %1 的锁文件 %2 表明，计算机 %3 上的工资程序正在使用这个"
                           "文件。本机不能知道那个程序是否还在运行：在共享文件夹上，那台计算"
                           "机的锁不一定能到达这里。\n\n%4\n\n"
                           "计算机 %3 上已经没有工资程序在使用这个文件了吗？")
                .arg(path, lockFile, h.computer, why.arg(h.computer)),
            MsgButtons::YesNoDefaultNo, MsgIcon::Question);
    });
    if (outcome == ProgramLock::Outcome::Taken) return;
    const ProgramLock::Holder h = lock.holder();
    switch (outcome) {
    case ProgramLock::Outcome::Held: {
        if (h.onThisComputer()) {
            const QString who =
                h.pid > 0 ? QStringLiteral("本机，进程 %1").arg(h.pid) : QStringLiteral("本机");
            throw DbError(DbError::Kind::InUse,
                          open ? QStringLiteral("数据库文件 %1 正由另一个工资程序使用（%2），"
                                                "两个程序不能同时打开同一个数据库文件。请先退出那个程序。")
                                     .arg(path, who)
                               : QStringLiteral("%1 是另一个工资程序（%2）正在使用的数据库文件，不能替换它。"
                                                "请选择其他位置或文件名。")
                                     .arg(path, who));
        }
        // That program's lock reaches this computer: it runs, and its lock file stays as it is.
        throw DbError(
            DbError::Kind::InUse,
            open ? QStringLiteral("数据库文件 %1 正由计算机 %2 上的另一个工资程序使用，"
                                  "两个程序不能同时打开同一个数据库文件。请先退出那个程序。\n\n"
                                  "那个程序退出后就可以再启动本程序。")
                       .arg(path, h.computer)
                 : QStringLiteral("%1 是计算机 %2 上的另一个工资程序正在使用的数据库文件，不能替换它。"
                                  "请选择其他位置或文件名。")
                       .arg(path, h.computer));
    }
    case ProgramLock::Outcome::Declined:
        throw DbError(
            DbError::Kind::InUse,
            open ? QStringLiteral("数据库文件 %1 可能正由计算机 %2 上的工资程序使用，本程序没有打开它。"
                                  "请先退出那台计算机上的工资程序，再启动本程序。")
                       .arg(path, h.computer)
                 : QStringLiteral("%1 可能正由计算机 %2 上的工资程序使用，本程序没有替换它。"
                                  "请选择其他位置或文件名。")
                       .arg(path, h.computer));
    default: {
        const int error = lock.error();
        const QString notDone =
            (open ? QStringLiteral("不能打开数据库文件 %1") : QStringLiteral("不能替换 %1")).arg(path);
        // A lock file this login may not use (another login's program left it, that login's files
        // closed to others; or one whose permissions shut this login out): the file is the cause,
        // not its folder.
        const std::optional<UnusableFile> other =
            error == EACCES || error == EPERM ? UnusableFileAt(lockFile) : std::nullopt;
        if (!other && (error == EACCES || error == EPERM || error == EROFS))
            throw DbError(
                DbError::Kind::Other,
                QStringLiteral("%1：数据库文件所在的文件夹 %2 不能写入（%3）。本程序要在那里建立锁文件 "
                               "%4，还要写数据库的日志文件。\n\n请让管理员给这个用户写入那个文件夹的"
                               "权限。")
                    .arg(notDone, QFileInfo(lockFile).absolutePath(), FileErrorReason(error), lockFile));
        QStringList inTheWay;
        if (other)
            inTheWay << unusableFileText(
                QStringLiteral("锁文件"), lockFile, *other,
                QStringLiteral("，所以不能知道%1的工资程序是否还在使用这个数据库文件").arg(thatLogin(*other)),
                QStringLiteral("，也不能删除它，所以不能用它锁住这个数据库文件"),
                QStringLiteral(
                    "请先确认%1已经没有工资程序在使用这个数据库文件，再请能删除这个锁文件的人删除它")
                    .arg(thatLogin(*other)));
        else
            inTheWay << QStringLiteral("不能建立锁文件 %1（%2）。").arg(lockFile, LockFileFailure(error));
        // Every file that stands in the way of the open is named at once: the logs beside the file
        // are looked at too, so that the clerk has them all removed in one go.
        if (open) inTheWay += LogsInTheWay(path);
        throw DbError(DbError::Kind::Other, InTheWayText(notDone, inTheWay));
    }
    }
}

} // namespace kav
