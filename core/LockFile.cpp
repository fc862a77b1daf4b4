#include "LockFile.h"

#include "FileCalls.h"

#include <QFileInfo>

#include <cerrno>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kav {

using namespace files;

namespace {

// Up to 1 KB from the start of the file: what a lock file says.
QByteArray readStart(int fd) {
    char buffer[1024];
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
    return n > 0 ? QByteArray(buffer, int(n)) : QByteArray();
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

QString LoginCalled(uid_t login) {
    if (login == ::geteuid()) return QStringLiteral("本用户");
    if (login == 0) return QStringLiteral("管理员（root）");
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(login, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QStringLiteral("用户 %1").arg(QString::fromLocal8Bit(found->pw_name));
    return QStringLiteral("用户号为 %1 的用户").arg(login);
}

std::optional<UnusableFile> UnusableFileAt(const QString& path) {
    const QByteArray name = native(QFileInfo(path).absoluteFilePath());
    struct stat file {};
    if (::lstat(name.constData(), &file) != 0 ||
        ::faccessat(AT_FDCWD, name.constData(), R_OK | W_OK, AT_EACCESS) == 0)
        return std::nullopt;
    const QByteArray folder = native(QFileInfo(path).absolutePath());
    struct stat dir {};
    if (::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0 ||
        ::stat(folder.constData(), &dir) != 0)
        return std::nullopt;
    const uid_t me = ::geteuid();
    UnusableFile f;
    f.owner = LoginCalled(file.st_uid);
    f.ownLogin = file.st_uid == me;
    f.readable = ::faccessat(AT_FDCWD, name.constData(), R_OK, AT_EACCESS) == 0;
    QStringList who = {f.owner};
    // In a folder with the sticky bit only the file's owner, the folder's and an administrator may
    // remove a file; elsewhere every login that may write the folder. The administrator, who may
    // remove any, is named once, last unless the file is his.
    if (dir.st_mode & S_ISVTX) {
        if (dir.st_uid != file.st_uid && dir.st_uid != 0)
            who << (dir.st_uid == me ? QStringLiteral("本用户（文件夹的所有者）")
                                     : QStringLiteral("文件夹的所有者（%1）").arg(LoginCalled(dir.st_uid)));
    } else {
        who << (f.ownLogin ? QStringLiteral("能写这个文件夹的用户")
                           : QStringLiteral("能写这个文件夹的用户（本用户也可以）"));
    }
    if (file.st_uid != 0) who << LoginCalled(0);
    f.mayRemove = who.join(QStringLiteral("、"));
    return f;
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

} // namespace kav
