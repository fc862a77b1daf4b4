#include "ProgramLock.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kav {

namespace {

// "pid\nprogram\ncomputer\n", as Qt's own lock files are written.
ProgramLock::Holder readHolder(int fd) {
    char buffer[1024];
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
    ProgramLock::Holder h;
    if (n <= 0) return h;
    const QStringList lines = QString::fromUtf8(buffer, int(n)).split(QLatin1Char('\n'));
    bool ok = false;
    const qint64 pid = lines.value(0).trimmed().toLongLong(&ok);
    h.pid = ok && pid > 0 ? pid : 0;
    h.program = lines.value(1).trimmed();
    h.computer = lines.value(2).trimmed();
    return h;
}

bool writeAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

} // namespace

bool ProgramLock::Holder::onThisComputer() const {
    return computer.isEmpty() || computer == ThisComputer();
}

QString ProgramLock::ThisComputer() {
    return QSysInfo::machineHostName();
}

ProgramLock::ProgramLock(const QString& lockFile) : m_path(lockFile) {}

ProgramLock::~ProgramLock() {
    if (m_fd < 0) return;
    // Removed while still held: a program starting meanwhile finds either this file, held, or none.
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
}

ProgramLock::Outcome ProgramLock::take() {
    if (m_fd >= 0) return Outcome::Taken;
    const QByteArray name = QFile::encodeName(m_path);
    // A few rounds: the file may be removed or replaced by another program between our opening
    // it and locking it.
    for (int round = 0; round < 5; ++round) {
        bool writable = true;
        int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0 && (errno == EACCES || errno == EPERM)) {
            // A file this program may not write still tells whether anyone holds it.
            writable = false;
            fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        }
        if (fd < 0) return Outcome::Failed;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool held = errno == EWOULDBLOCK;
            if (held) m_holder = readHolder(fd);
            ::close(fd);
            return held ? Outcome::Held : Outcome::Failed;
        }
        struct stat locked {
        }, named{};
        const bool same = ::fstat(fd, &locked) == 0 && ::stat(name.constData(), &named) == 0 &&
                          locked.st_dev == named.st_dev && locked.st_ino == named.st_ino;
        if (!same) {
            ::close(fd);
            continue;
        }
        if (!writable || !S_ISREG(locked.st_mode)) {
            // Nobody holds it: it makes way for a file of our own.
            const bool removed = ::unlink(name.constData()) == 0;
            ::close(fd);
            if (!removed) return Outcome::Failed;
            continue;
        }
        const QByteArray text = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                                QCoreApplication::applicationName().toUtf8() + '\n' +
                                ThisComputer().toUtf8() + '\n';
        if (::ftruncate(fd, 0) != 0 || !writeAll(fd, text)) {
            ::unlink(name.constData());
            ::close(fd);
            return Outcome::Failed;
        }
        m_fd = fd;
        return Outcome::Taken;
    }
    return Outcome::Failed;
}

} // namespace kav
