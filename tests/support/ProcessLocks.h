#pragma once
// The locks this process holds on a file, as the kernel lists them in /proc/locks: one
// "kind type start end" text a lock ("POSIX READ 128 128"), joined by "; " in their order.
//
// /proc/locks is a list the kernel walks while other processes take and drop locks: read in
// pieces while it changes, it can give an entry twice or not at all. It is read whole in one call,
// and again until two readings agree, so that the answer is what this process holds.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kav::test {

// /proc/locks as one read gives it (the kernel fills one call's buffer in one walk of its list).
inline QByteArray ReadProcLocks() {
    const int fd = ::open("/proc/locks", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    QByteArray text(1 << 22, Qt::Uninitialized);
    const ssize_t n = ::read(fd, text.data(), size_t(text.size()));
    ::close(fd);
    text.truncate(n > 0 ? int(n) : 0);
    return text;
}

inline std::string LocksHeldOnOnce(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    const QString pid = QString::number(::getpid());
    const QString inode = QStringLiteral(":%1").arg(quint64(st.st_ino));
    QStringList held;
    // "1: POSIX  ADVISORY  READ 4242 08:01:1234 128 128"
    for (const QByteArray& line : ReadProcLocks().split('\n')) {
        const QStringList f = QString::fromLatin1(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() < 8 || f.at(1) == QLatin1String("->")) continue;
        if (f.at(4) != pid || !f.at(5).endsWith(inode)) continue;
        held << QStringList{f.at(1), f.at(3), f.at(6), f.at(7)}.join(QLatin1Char(' '));
    }
    held.sort();
    return held.join(QStringLiteral("; ")).toStdString();
}

inline std::string LocksHeldOn(const QString& path) {
    std::string last = LocksHeldOnOnce(path);
    for (int i = 0; i < 50; ++i) {
        const std::string again = LocksHeldOnOnce(path);
        if (again == last) return again;
        last = again;
    }
    return last;
}

} // namespace kav::test
