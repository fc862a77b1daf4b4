#pragma once
// The system calls the file helpers share among themselves; not for the rest of the program.

#include <QByteArray>
#include <QFile>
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

} // namespace kav::files
