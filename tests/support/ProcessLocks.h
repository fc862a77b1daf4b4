#pragma once
// The locks this process holds on a file, as the kernel lists them in /proc/locks: one
// "kind type start end" text a lock ("POSIX READ 128 128"), joined by "; " in their order.

#include <QFile>
#include <QStringList>

#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace kav::test {

inline std::string LocksHeldOn(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly)) return {};
    const QString pid = QString::number(::getpid());
    const QString inode = QStringLiteral(":%1").arg(quint64(st.st_ino));
    QStringList held;
    // "1: POSIX  ADVISORY  READ 4242 08:01:1234 128 128"
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QStringList f = QString::fromLatin1(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() < 8 || f.at(1) == QLatin1String("->")) continue;
        if (f.at(4) != pid || !f.at(5).endsWith(inode)) continue;
        held << QStringList{f.at(1), f.at(3), f.at(6), f.at(7)}.join(QLatin1Char(' '));
    }
    held.sort();
    return held.join(QStringLiteral("; ")).toStdString();
}

} // namespace kav::test
