#include "Files.h"

#include "BackgroundWork.h"
#include "Notifier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace kav {

namespace {

bool isSeparator(QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// The block device's removable flag, following partitions to their disk.
bool deviceRemovable(const QByteArray& device) {
    QString name = QFileInfo(QString::fromLocal8Bit(device)).canonicalFilePath();
    if (!name.startsWith(QLatin1String("/dev/"))) return false;
    name = name.mid(5);
    for (int i = 0; i < 3 && !name.isEmpty(); ++i) {
        QFile f(QStringLiteral("/sys/class/block/%1/removable").arg(name));
        if (f.open(QIODevice::ReadOnly)) return f.readAll().trimmed() == "1";
        // A partition: its parent folder in sysfs is the disk.
        const QString link = QFileInfo(QStringLiteral("/sys/class/block/%1").arg(name)).canonicalFilePath();
        name = QFileInfo(QFileInfo(link).path()).fileName();
    }
    return false;
}

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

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
        return SystemErrorText(error);
    }
}

// The same for a file that was to be read: no permission there is no permission to read.
QString readReasonOf(int error) {
    if (error == EACCES || error == EPERM) return QStringLiteral("没有读取这个文件的权限");
    return reasonOf(error);
}

bool renameFile(const QString& from, const QString& to) {
    return std::rename(native(from).constData(), native(to).constData()) == 0;
}

void removeWithCompanions(const QString& path) {
    QFile::remove(path);
    for (const QString& c : DatabaseCompanions())
        QFile::remove(path + c);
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

// Empty when the file's data reached the disk, else the reason.
QString syncFile(const QString& path) {
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return QStringLiteral("不能打开 %1：%2").arg(path, reasonOf(errno));
    QString failure;
    if (::fsync(fd) != 0) failure = QStringLiteral("写入 %1 时出错：%2").arg(path, reasonOf(errno));
    ::close(fd);
    return failure;
}

void syncFolder(const QString& folder) {
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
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

// Up to 1 KB from the start of the file: what a lock file says.
QByteArray readStart(int fd) {
    char buffer[1024];
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
    return n > 0 ? QByteArray(buffer, int(n)) : QByteArray();
}

bool sameStat(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the name still gives the file open at `fd`.
bool namedBy(int fd, const QByteArray& name) {
    struct stat open {
    }, named{};
    return ::fstat(fd, &open) == 0 && ::lstat(name.constData(), &named) == 0 && sameStat(open, named);
}

// What a held lock file says. A program that has only just taken it writes itself into it a
// moment later: it is read again until two readings agree, so that what it says is the holder.
QByteArray heldText(int fd) {
    QByteArray said = readStart(fd);
    for (int i = 0; i < 5; ++i) {
        ::usleep(20 * 1000);
        const QByteArray again = readStart(fd);
        if (again == said) break;
        said = again;
    }
    return said;
}

// How the system follows a path, walked name by name so that where it stops, and why, can be
// said. Each link is read and its target taken from the real folder the link lies in, as the
// system takes it ("sub/../a.mdb" beside a linked folder "sub" leads beside the folder "sub" leads
// to, not beside the link). Only ever asked after the system's own answer, to explain it.
struct LinkWalk {
    QByteArray at;                // the real place reached, or where following stopped
    int error = 0;                // 0: reached; else the system's reason it stopped at `at`
    bool lastNameMissing = false; // stopped only because the last name is not in its folder
    QList<QByteArray> ring;       // for links that lead round: the links of the ring, in order
};

QByteArray joined(const QByteArray& folder, const QByteArray& name) {
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

LinkWalk walkLinks(const QByteArray& path) {
    LinkWalk walk;
    std::deque<QByteArray> pending;
    const auto prepend = [&pending](const QByteArray& p) {
        const QList<QByteArray> names = p.split('/');
        for (auto n = names.crbegin(); n != names.crend(); ++n)
            if (!n->isEmpty()) pending.push_front(*n);
    };
    prepend(path);
    if (!path.startsWith('/')) prepend(QFile::encodeName(QDir::currentPath()));
    QByteArray folder = "/";
    // Each link met, with what was still to follow after it: met twice so, the links lead round.
    QList<QByteArray> met, links;
    for (;;) {
        if (pending.empty()) {
            walk.at = folder;
            return walk;
        }
        const QByteArray name = pending.front();
        pending.pop_front();
        if (name == ".") continue;
        if (name == "..") {
            folder = folder.left(std::max<qsizetype>(folder.lastIndexOf('/'), 1));
            continue;
        }
        const QByteArray next = joined(folder, name);
        struct stat st {};
        if (::lstat(next.constData(), &st) != 0) {
            walk.error = errno;
            walk.at = next;
            walk.lastNameMissing = walk.error == ENOENT && pending.empty();
            // What was still to follow, as far as it names places, to say which file was sought.
            if (walk.error == ENOENT)
                for (const QByteArray& n : pending) {
                    if (n == "." || n == "..") break;
                    walk.at = joined(walk.at, n);
                }
            return walk;
        }
        if (S_ISLNK(st.st_mode)) {
            QByteArray key = next + '\0';
            for (const QByteArray& n : pending)
                key += n + '/';
            if (const qsizetype first = met.indexOf(key); first >= 0) {
                walk.error = ELOOP;
                walk.at = next;
                walk.ring = links.mid(first);
                return walk;
            }
            if (links.size() >= 40) {
                // Longer than the system follows, and no ring.
                walk.error = ELOOP;
                walk.at = next;
                return walk;
            }
            met << key;
            links << next;
            QByteArray target(qsizetype(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, Qt::Uninitialized);
            const ssize_t n = ::readlink(next.constData(), target.data(), size_t(target.size()));
            if (n < 0) {
                walk.error = errno;
                walk.at = next;
                return walk;
            }
            target.truncate(n);
            if (target.startsWith('/')) folder = "/";
            prepend(target);
            continue;
        }
        if (!pending.empty() && !S_ISDIR(st.st_mode)) {
            // A file where a folder was to be: the place sought inside it is not there.
            walk.error = ENOTDIR;
            walk.at = joined(next, pending.front());
            return walk;
        }
        folder = next;
    }
}

// A lock file as it stood when someone was asked about it: the same file, not changed since (its
// status changes with every write, rename or new name), saying the same.
struct AskedAbout {
    struct stat file;
    QByteArray said;
    bool is(const AskedAbout& other) const {
        return sameStat(file, other.file) && file.st_ctim.tv_sec == other.file.st_ctim.tv_sec &&
               file.st_ctim.tv_nsec == other.file.st_ctim.tv_nsec && file.st_size == other.file.st_size &&
               said == other.said;
    }
};

} // namespace

namespace {

// A login's name, or its number where the system knows no name for it.
QString loginName(uid_t uid) {
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QStringLiteral("（用户号 %1）").arg(uid);
}

} // namespace

std::optional<AnotherLoginsFile> AnotherLoginsFileAt(const QString& path) {
    const QByteArray name = native(QFileInfo(path).absoluteFilePath());
    struct stat file {};
    if (::lstat(name.constData(), &file) != 0 || file.st_uid == ::geteuid()) return std::nullopt;
    const QByteArray folder = native(QFileInfo(path).absolutePath());
    struct stat dir {};
    if (::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0 ||
        ::stat(folder.constData(), &dir) != 0)
        return std::nullopt;
    AnotherLoginsFile f;
    f.owner = loginName(file.st_uid);
    f.readable = ::faccessat(AT_FDCWD, name.constData(), R_OK, AT_EACCESS) == 0;
    QStringList who = {QStringLiteral("用户 %1").arg(f.owner)};
    // In a folder with the sticky bit only the file's owner, the folder's and an administrator may
    // remove a file; elsewhere every login that may write the folder.
    if (dir.st_mode & S_ISVTX) {
        if (dir.st_uid == ::geteuid())
            who << QStringLiteral("本用户（文件夹的所有者）");
        else if (dir.st_uid != file.st_uid && dir.st_uid != 0)
            who << QStringLiteral("文件夹的所有者用户 %1").arg(loginName(dir.st_uid));
    } else {
        who << QStringLiteral("能写这个文件夹的用户（本用户也可以）");
    }
    who << QStringLiteral("管理员（root）");
    f.mayRemove = who.join(QStringLiteral("、"));
    return f;
}

QString FileErrorReason(int error) {
    return reasonOf(error);
}

QString SystemErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

LockFile::Outcome LockFile::take(const TakeOverQuestion& question) {
    release();
    m_error = 0;
    m_text.clear();
    const QByteArray name = native(m_path);
    // The file a yes was given for, as it stood when asked about.
    std::optional<AskedAbout> agreed;
    // A few rounds: the file may be removed or replaced by another program between its opening
    // and its locking, or while the clerk is asked about it.
    for (int round = 0; round < 8; ++round) {
        // Opened without waiting: a pipe's opening would wait for a writer.
        bool writable = true;
        int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
        if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
            // A file this program may not write still tells whether anyone holds it, and what
            // it says.
            const int refused = errno;
            writable = false;
            fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
            // No file there to read: the folder is what may not be written.
            if (fd < 0 && errno == ENOENT) errno = refused;
        }
        if (fd < 0) {
            m_error = errno;
            return Outcome::Failed;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int e = errno;
            if (e != EWOULDBLOCK) {
                ::close(fd);
                m_error = e;
                return Outcome::Failed;
            }
            m_text = heldText(fd);
            // A holder that made way for a file of its own holds the one it left only a moment:
            // what that one says is not the holder's.
            const bool named = namedBy(fd, name);
            ::close(fd);
            if (!named) continue;
            return Outcome::Held;
        }
        struct stat locked {};
        if (::fstat(fd, &locked) != 0 || !namedBy(fd, name)) {
            ::close(fd);
            continue;
        }
        // What it says is read, and asked about, before anything is done with it.
        const bool plain = S_ISREG(locked.st_mode);
        m_text = plain ? readStart(fd) : QByteArray();
        const AskedAbout now{locked, m_text};
        if (question.needsAnswer && question.needsAnswer(m_text) && !(agreed && agreed->is(now))) {
            ::close(fd);
            if (!question.answer || !question.answer(m_text)) return Outcome::Declined;
            agreed = now;
            continue;
        }
        if (!writable || !plain || locked.st_nlink != 1) {
            // Nobody holds it: it makes way for a file of this program's own.
            const bool removed = ::unlink(name.constData()) == 0;
            const int e = errno;
            ::close(fd);
            if (!removed) {
                m_error = e;
                return Outcome::Failed;
            }
            continue;
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        m_fd = fd;
        return Outcome::Taken;
    }
    m_error = EAGAIN;
    return Outcome::Failed;
}

bool LockFile::write(const QByteArray& text) {
    if (m_fd < 0 || ::ftruncate(m_fd, 0) != 0) return false;
    if (!writeAll(m_fd, text.constData(), text.size())) return false;
    m_text = text;
    return true;
}

bool LockFile::stillNamed() const {
    return m_fd >= 0 && namedBy(m_fd, native(m_path));
}

void LockFile::removeAndRelease() {
    // Removed while still held: a program starting meanwhile finds either this file, held, or none.
    if (stillNamed()) ::unlink(native(m_path).constData());
    release();
}

void LockFile::release() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

QString LockFileFailure(int error) {
    switch (error) {
    case ELOOP:
        return QStringLiteral("那里是一个指向别处的链接，程序不通过链接写这个文件，请删除这个链接");
    case EISDIR:
        return QStringLiteral("那里是一个文件夹，请删除这个文件夹或给它改名");
    default:
        return reasonOf(error);
    }
}

const QStringList& DatabaseCompanions() {
    static const QStringList c = {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};
    return c;
}

QString ProgramLockFileOf(const QString& database) {
    return RealPathOf(database) + QStringLiteral(".lock");
}

namespace {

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
    QString dst = QFileInfo(target).absoluteFilePath();
    // A name that is a link is the file it leads to: that file is replaced, beside itself, and the
    // link stays. A link to a file not there yet leads to where it is made; one that leads nowhere
    // a file can be made is not replaced by a file either. Where nothing may be replaced, a link is
    // something standing at the name, and the rename below leaves it.
    if (replace == Replace::Allowed && QFileInfo(dst).isSymLink()) {
        const LinkWalk walk = walkLinks(native(dst));
        if (walk.error != 0 && !walk.lastNameMissing) {
            if (error)
                *error = QStringLiteral("%1 是一个链接，它指向的 %2 到不了（%3），没有替换它")
                             .arg(dst, QFile::decodeName(walk.at), reasonOf(walk.error));
            return false;
        }
        dst = QFile::decodeName(walk.at);
    }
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

namespace {

// The path with its folder followed through links, its own name kept: every path that reaches a
// place through a linked folder gives the same text, also for a file not there yet.
QString placeOf(const QString& path) {
    const QFileInfo fi(path);
    const QString folder = QFileInfo(fi.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? fi.absoluteFilePath() : QDir(folder).filePath(fi.fileName());
}

} // namespace

QString RealPathOf(const QString& path) {
    const QString real = QFileInfo(path).canonicalFilePath();
    if (!real.isEmpty()) return real;
    // A link to a file not there yet leads to where that file will be made, when its folder is
    // there.
    if (QFileInfo(path).isSymLink()) {
        const LinkWalk walk = walkLinks(native(QFileInfo(path).absoluteFilePath()));
        if (walk.lastNameMissing) return QFile::decodeName(walk.at);
    }
    return placeOf(path);
}

bool IsDatabaseFileOrCompanion(const QString& path, const QString& database) {
    if (SameFile(path, database)) return true;
    const QFileInfo db(database);
    QStringList names = {placeOf(database)};
    if (db.exists()) names << db.canonicalFilePath();
    QStringList files;
    for (const QString& n : std::as_const(names)) {
        files << n;
        for (const QString& c : DatabaseCompanions())
            files << n + c;
        files << ProgramLockFileOf(n);
    }
    // Where a file is there, a second name of it or a link to it is that file.
    for (const QString& f : std::as_const(files))
        if (SameFile(path, f)) return true;
    // A link to a file that is not there yet but will be one of them once followed, as the system
    // follows it.
    return files.contains(placeOf(path)) || files.contains(RealPathOf(path));
}

namespace {

const QString kKeptPrefix = QStringLiteral("恢复前_");

// What follows the time in the name of a database file's kept files.
QString keptEnding(const QString& database) {
    const QString name = QFileInfo(database).fileName();
    return name == QLatin1String("jbk.mdb") ? QStringLiteral("_jbk.mdb")
                                            : QLatin1Char('_') + name + QStringLiteral("_jbk.mdb");
}

} // namespace

QString KeptFileName(const QString& database, const QDateTime& when, int number) {
    QString time = when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (number > 1) time += QLatin1Char('-') + QString::number(number);
    return kKeptPrefix + time + keptEnding(database);
}

QStringList KeptFilesOf(const QString& database) {
    // The time has a fixed form, so one name never reads as another database's: "恢复前_<time>_a.mdb_jbk.mdb"
    // is a.mdb's alone, never jbk.mdb's nor "a.mdb_jbk.mdb"'s.
    static const QString time = QStringLiteral("([0-9]{8}-[0-9]{6})(?:-([0-9]{1,9}))?");
    const QRegularExpression form(QLatin1Char('^') + QRegularExpression::escape(kKeptPrefix) + time +
                                  QRegularExpression::escape(keptEnding(database)) + QLatin1Char('$'));
    const QDir folder(QFileInfo(database).absolutePath());
    struct Kept {
        QString time;
        int number;
        QString path;
    };
    std::vector<Kept> kept;
    for (const QString& name :
         folder.entryList({kKeptPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch m = form.match(name);
        if (!m.hasMatch()) continue;
        kept.push_back(
            {m.captured(1), m.captured(2).isEmpty() ? 1 : m.captured(2).toInt(), folder.filePath(name)});
    }
    std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) {
        return a.time != b.time ? a.time > b.time : a.number > b.number;
    });
    QStringList paths;
    for (const Kept& k : kept)
        paths << k.path;
    return paths;
}

bool ForgetUnfinishedRestoresNames(const QString& database) {
    const QString real = RealPathOf(database);
    struct stat file {};
    if (::stat(native(real).constData(), &file) != 0 || !S_ISREG(file.st_mode) || file.st_nlink <= 1)
        return true;
    QStringList own;
    for (const QString& kept : KeptFilesOf(real)) {
        struct stat k {};
        if (::lstat(native(kept).constData(), &k) == 0 && S_ISREG(k.st_mode) && sameStat(k, file))
            own << kept;
    }
    if (nlink_t(own.size()) + 1 != file.st_nlink) return false;
    for (const QString& kept : std::as_const(own))
        if (::unlink(native(kept).constData()) != 0) return false;
    syncFolder(QFileInfo(real).absolutePath());
    return ::stat(native(real).constData(), &file) == 0 && file.st_nlink == 1;
}

DatabaseFileLook LookAtDatabaseFile(const QString& path) {
    using Kind = DatabaseFileLook::Kind;
    DatabaseFileLook look;
    const QByteArray name = native(QFileInfo(path).absoluteFilePath());
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0) {
        if (errno == ENOENT) return look;
        look.kind = Kind::Unreadable;
        look.error = errno;
        return look;
    }
    if (!S_ISLNK(st.st_mode)) {
        look.kind = S_ISREG(st.st_mode) ? Kind::File : Kind::NotAFile;
        return look;
    }
    // A link: the system's own answer decides. What it follows to a file is that file, whatever
    // folders its links pass through.
    if (::stat(name.constData(), &st) == 0) {
        look.kind = S_ISREG(st.st_mode) ? Kind::File : Kind::NotAFile;
        look.leadsTo = RealPathOf(path);
        return look;
    }
    const int refused = errno;
    // Where it stopped, and through which links, is found by walking them.
    const LinkWalk walk = walkLinks(name);
    look.leadsTo = QFile::decodeName(walk.at);
    if (refused == ENOENT || refused == ENOTDIR) {
        look.kind = Kind::LinkToNothing;
    } else if (refused == ELOOP && !walk.ring.isEmpty()) {
        look.kind = Kind::LinkRing;
        for (const QByteArray& link : walk.ring)
            look.ring << QFile::decodeName(link);
    } else {
        // A folder it may not enter, a mount that does not answer, links longer than the system
        // follows.
        look.kind = Kind::LinkUnfollowed;
        look.error = refused;
    }
    return look;
}

DriveInfoRecord& CurrentDriveInfo() {
    static DriveInfoRecord record;
    return record;
}

int DriveTypeOf(const QString& fs, bool removable, bool readOnlyOptical) {
    static const QStringList network = {"nfs",        "nfs4", "cifs", "smb3", "smbfs",
                                        "fuse.sshfs", "9p",   "afs",  "ceph"};
    static const QStringList optical = {"iso9660", "udf"};
    static const QStringList ram = {"tmpfs", "ramfs"};
    const QString t = fs.toLower();
    if (network.contains(t)) return 3;
    if (optical.contains(t) || readOnlyOptical) return 4;
    if (removable) return 1;
    if (ram.contains(t)) return 5;
    if (t.isEmpty()) return 0;
    return 2;
}

bool DriveReady(const QString& path) {
    if (!QDir::isAbsolutePath(path)) return false;
    QStorageInfo si(path);
    return si.isValid() && si.isReady();
}

bool GetDriveInfo(const QString& path) {
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) return false;
    // The mount of the nearest existing folder along the path.
    QString probe = path;
    while (!QFileInfo::exists(probe) && probe.size() > 1)
        probe = QFileInfo(probe).path();
    QStorageInfo si(probe);
    if (!si.isValid() || !si.isReady()) return false;
    DriveInfoRecord r;
    const QString fs = QString::fromLocal8Bit(si.fileSystemType());
    const bool removable = deviceRemovable(si.device());
    const int type = DriveTypeOf(fs, removable, false);
    r.DriveLetter = si.rootPath();
    r.ShareName = type == 3 ? QString::fromLocal8Bit(si.device()) : QString();
    r.Path = si.rootPath();
    r.RootFolder = si.rootPath();
    const uint serial = qHash(si.device()) ^ qHash(si.rootPath());
    const QString hex = QStringLiteral("%1").arg(serial, 8, 16, QLatin1Char('0')).toUpper();
    r.SerialNumber = hex.left(4) + QLatin1Char('.') + hex.mid(4);
    r.VolumeName = si.name();
    r.TotalSize = QString::number(si.bytesTotal());
    r.AvailableSpace = QString::number(si.bytesAvailable());
    r.FreeSpace = QString::number(si.bytesFree());
    r.DriveType = QString::number(type);
    r.FileSystem = fs;
    r.IsReady = QStringLiteral("1");
    CurrentDriveInfo() = r;
    return true;
}

QString GetDriveKind(const QString& path) {
    if (!GetDriveInfo(path)) return QString();
    switch (CurrentDriveInfo().DriveType.toInt()) {
    case 1:
        return QStringLiteral("软盘");
    case 2:
        return QStringLiteral("硬盘");
    case 3:
        return QStringLiteral("网络");
    case 4:
        return QStringLiteral("光驱");
    default:
        return QString();
    }
}

QString StripBackslash(const QString& path) {
    QString p = path.trimmed();
    if (p.size() > 1 && isSeparator(p.back())) p.chop(1);
    return p;
}

QString AddBackslash(const QString& path) {
    QString p = path.trimmed();
    if (p.isEmpty() || !isSeparator(p.back())) p += QLatin1Char('/');
    return p;
}

bool FolderExists(const QString& path) {
    QString p = path;
    // A point among the last five characters marks a file path: test its folder.
    if (p.right(5).contains(QLatin1Char('.'))) p = QFileInfo(p).path();
    p = StripBackslash(p);
    return !p.isEmpty() && QFileInfo(p).isDir();
}

bool FileExists(const QString& path) {
    if (path.trimmed().isEmpty()) return false;
    if (!GetDriveInfo(path)) return false;
    if (CurrentDriveInfo().DriveType == QLatin1String("0")) return false;
    if (path.size() > 3 && !FolderExists(path)) return false;
    return QFileInfo(path).isFile();
}

bool CopyFileOver(const QString& source, const QString& destination, Notifier& notifier) {
    QString target = destination;
    if (!target.isEmpty() && isSeparator(target.back())) target += QFileInfo(source).fileName();
    QString error;
    int number = 0;
    if (SameFile(source, target)) {
        number = 1;
        error = QStringLiteral("源文件与目标文件相同");
    } else if (!QFileInfo(source).isFile()) {
        number = 53;
        error = QStringLiteral("源文件不存在");
    } else if (!CopyFileWhole(source, target, {}, &error)) {
        number = 75;
    }
    if (number == 0) return true;
    notifier.message(QStringLiteral("Errors detected"),
                     QStringLiteral("Error: %1  %2\n\nError while copying a file\n\nFROM: %3\nTO: %4")
                         .arg(number)
                         .arg(error, source, destination),
                     MsgIcon::Information);
    return false;
}

} // namespace kav
