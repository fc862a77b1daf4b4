#include "PlaceFile.h"

#include "BackgroundWork.h"
#include "FileCalls.h"
#include "Files.h"
#include "LockFile.h"
#include "NamePlaces.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace kav {

using namespace files;

namespace {

bool renameFile(const QString& from, const QString& to) {
    return std::rename(native(from).constData(), native(to).constData()) == 0;
}

void removeWithCompanions(const QString& path) {
    QFile::remove(path);
    for (const QString& c : DatabaseCompanions())
        QFile::remove(path + c);
}

// Empty when the file's data reached the disk, else the reason.
QString syncFile(const QString& path) {
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return QStringLiteral("不能打开 %1：%2").arg(path, reasonOf(errno));
    QString failure;
    if (::fsync(fd) != 0) failure = QStringLiteral("写入 %1 时出错：%2").arg(path, reasonOf(errno));
    ::close(fd);
    return failure;
}

const QString kCopying = QStringLiteral(".copying");

// The temporary file of a copy in progress, locked for as long as the copy runs: the lock tells a
// copy that was killed (the system released its lock) from one that is running. What a killed copy
// to the same target left is emptied once the lock is had, and what looking at it left removed.
class CopyingLock {
  public:
    explicit CopyingLock(const QString& path) : m_file(path) {
        m_outcome = m_file.take();
        if (m_outcome == LockFile::Outcome::Taken && !m_file.write({})) {
            m_file.release();
            m_outcome = LockFile::Outcome::Failed;
        }
        if (!held()) return;
        for (const QString& c : DatabaseCompanions())
            QFile::remove(path + c);
    }
    bool held() const { return m_file.held(); }
    // Why it is not held, as the end of a sentence naming the file.
    QString failure() const {
        if (m_outcome == LockFile::Outcome::Held) return QStringLiteral("（另一个复制正在进行）");
        return QStringLiteral("：") + LockFileFailure(m_file.error());
    }

  private:
    LockFile m_file;
    LockFile::Outcome m_outcome = LockFile::Outcome::Failed;
};

QString copyBytes(const QString& source, const QString& temp) {
    const int in = ::open(native(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return QStringLiteral("不能读取 %1：%2").arg(source, readReasonOf(errno));
    struct stat st {};
    ::fstat(in, &st);
    const int out = ::open(native(temp).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                           (st.st_mode & 0666) | S_IWUSR | S_IRUSR);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        return QStringLiteral("不能建立 %1：%2").arg(temp, reasonOf(e));
    }
    // A copy made from a read-only medium is a file the clerk may write.
    ::fchmod(out, (st.st_mode & 0666) | S_IWUSR | S_IRUSR);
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
            failure = QStringLiteral("读取 %1 时出错：%2").arg(source, readReasonOf(errno));
            break;
        }
        if (n == 0) break;
        if (!writeAll(out, buffer.constData(), n)) {
            failure = QStringLiteral("写入 %1 时出错：%2").arg(temp, reasonOf(errno));
            break;
        }
    }
    if (::close(out) != 0 && failure.isEmpty())
        failure = QStringLiteral("写入 %1 时出错：%2").arg(temp, reasonOf(errno));
    ::close(in);
    return failure;
}

} // namespace

QString CopyBytes(const QString& source, const QString& temp, const std::function<void()>& tick) {
    // Writing a few hundred megabytes may wait on the disk for seconds at a time.
    QString failure;
    RunInBackground([&] { failure = copyBytes(source, temp); }, tick);
    return failure;
}

namespace {

// The system's attribute that holds a file's access ACL, copied as it stands.
const char* const kAccessAcl = "system.posix_acl_access";

// Gives the file at `temp` what decides who may read and write the file standing at `target`: its
// owner and group where this login may give them (the owner only an administrator may give), its
// access ACL where the disk keeps one, and its mode. Whoever could write the old file can write
// the new one, as far as this login may say so.
void takePermissionsOf(const QString& target, const QString& temp) {
    struct stat old {};
    if (::stat(native(target).constData(), &old) != 0 || !S_ISREG(old.st_mode)) return;
    const QByteArray name = native(temp);
    struct stat now {};
    if (::stat(name.constData(), &now) != 0) return;
    if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
        // A login that may not give the owner may still give a group it is a member of.
        if (::chown(name.constData(), old.st_uid, old.st_gid) != 0) {
            const int given = ::chown(name.constData(), uid_t(-1), old.st_gid);
            Q_UNUSED(given);
        }
    }
    // The new file may have been given its folder's default ACL: the old file's own stands instead,
    // or none where it had none.
    const QByteArray from = native(target);
    const ssize_t size = ::getxattr(from.constData(), kAccessAcl, nullptr, 0);
    QByteArray acl(size > 0 ? size : 0, Qt::Uninitialized);
    if (size > 0 && ::getxattr(from.constData(), kAccessAcl, acl.data(), size_t(acl.size())) == size)
        ::setxattr(name.constData(), kAccessAcl, acl.constData(), size_t(acl.size()), 0);
    else if (size < 0 && errno == ENODATA)
        ::removexattr(name.constData(), kAccessAcl);
    // With an ACL the mode's group bits are its mask: the old mode gives the old mask.
    ::chmod(name.constData(), old.st_mode & 0777);
}

// Renames `from` to `to` only where nothing stands at `to`. Where the file system cannot say so
// in one step, the name is looked at just before: the program's own writers are kept off by the
// database file's lock, which its caller holds.
bool renameWhereNothingStands(const QString& from, const QString& to) {
    const QByteArray f = native(from), t = native(to);
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    struct stat st {};
    if (::lstat(t.constData(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(f.constData(), t.constData()) == 0;
}

} // namespace

bool PlaceFile(const QString& target, const FillFile& fill, const CheckFile& check, QString* error,
               const std::function<void()>& tick, Replace replace) {
    // The name is read once, the system's way, and the place it leads to is what is written: a link
    // is the file it leads to, replaced beside itself while the link stays, and a link to a file not
    // there yet leads to where it is made. Where nothing may be replaced, a link is something
    // standing at the name, and the rename below leaves it. A name that leads nowhere a file can be
    // is not written.
    const NamePlace where =
        WhereNameLeads(target, replace == Replace::Allowed ? LastName::Followed : LastName::AsItStands);
    if (!where.leads()) {
        if (error) *error = NotFollowedText(target, where) + QStringLiteral("，没有写入");
        return false;
    }
    const QString dst = where.place;
    const QString temp = dst + kCopying;
    auto fail = [&](const QString& why) {
        removeWithCompanions(temp);
        if (error) *error = why;
        return false;
    };
    const QString folder = QFileInfo(dst).absolutePath();
    // A copy to this very target that is still running (another program) is not trampled on; the
    // ".copying" files of other names are not this copy's to clear, whoever left them.
    CopyingLock lock(temp);
    if (!lock.held()) {
        if (error) *error = QStringLiteral("不能建立 %1").arg(temp) + lock.failure();
        return false;
    }
    if (QString why = fill(temp); !why.isEmpty()) return fail(why);
    // The copy must be on the disk before it replaces anything.
    QString synced;
    RunInBackground([&] { synced = syncFile(temp); }, tick);
    if (!synced.isEmpty()) return fail(synced);
    if (check) {
        if (QString why = check(temp); !why.isEmpty()) return fail(why);
    }
    // Whatever looking at the copy left at its temporary name is empty.
    for (const QString& c : DatabaseCompanions())
        QFile::remove(temp + c);

    // The old target's companions step aside with it and come back if the rename fails.
    QStringList moved;
    auto putBack = [&] {
        for (const QString& m : std::as_const(moved))
            renameFile(m + QStringLiteral(".replaced"), m);
    };
    for (const QString& c : DatabaseCompanions()) {
        const QString companion = dst + c;
        if (!QFileInfo::exists(companion)) continue;
        const QString aside = companion + QStringLiteral(".replaced");
        QFile::remove(aside);
        if (!renameFile(companion, aside)) {
            putBack();
            return fail(QStringLiteral("不能移走 %1").arg(companion));
        }
        moved << companion;
    }
    takePermissionsOf(dst, temp);
    const bool renamed =
        replace == Replace::Never ? renameWhereNothingStands(temp, dst) : renameFile(temp, dst);
    if (!renamed) {
        const int e = errno;
        putBack();
        if (e == EEXIST) return fail(QStringLiteral("%1 已经有了，没有替换它").arg(dst));
        return fail(QStringLiteral("不能替换 %1：%2").arg(dst, reasonOf(e)));
    }
    for (const QString& m : std::as_const(moved))
        QFile::remove(m + QStringLiteral(".replaced"));
    RunInBackground([&] { syncFolder(folder); }, tick);
    return true;
}

bool CopyFileWhole(const QString& source, const QString& target, const CheckFile& check, QString* error,
                   const std::function<void()>& tick) {
    return PlaceFile(
        target, [&](const QString& temp) { return CopyBytes(source, temp, tick); }, check, error, tick);
}

} // namespace kav
