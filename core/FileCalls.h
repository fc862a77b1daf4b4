#pragma once
// The system calls the file helpers share among themselves; not for the rest of the program.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

namespace kav::files {

inline QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// Why a file could not be written, in a few Chinese words, from the system's error number.
QString reasonOf(int error);
// The same for a file that was to be read: no permission there is no permission to read.
QString readReasonOf(int error);

// Writes all of `size` bytes, through interrupted and short writes.
bool writeAll(int fd, const char* data, ssize_t size);

void syncFolder(const QString& folder);

inline bool sameStat(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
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

LinkWalk walkLinks(const QByteArray& path);

} // namespace kav::files
