/*
 * Turns a system error number into a short Chinese reason for a failed write or read. The few
 * common causes have fixed words, and any other number falls back to the system's own text from
 * strerror.
 */
#include "FileErrors.h"

#include "FileCalls.h"

#include <cerrno>
#include <cstring>

namespace kav {

namespace files {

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

// Only the permission case differs from a write; every other number gets the write reasons.
QString readReasonOf(int error) {
    if (error == EACCES || error == EPERM) return QStringLiteral("没有读取这个文件的权限");
    return reasonOf(error);
}

} // namespace files

QString FileErrorReason(int error) {
    return files::reasonOf(error);
}

QString SystemErrorText(int error) {
    // strerror's text is in the locale's encoding and language, hence fromLocal8Bit.
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace kav
