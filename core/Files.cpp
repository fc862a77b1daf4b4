#include "Files.h"

#include "Notifier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <cstdio>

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

} // namespace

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
    const QString temp = target + QStringLiteral(".copying");
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath() &&
        QFileInfo::exists(target)) {
        number = 1;
        error = QStringLiteral("源文件与目标文件相同");
    } else {
        QFile::remove(temp);
        QFile in(source);
        if (!QFile::copy(source, temp)) {
            number = in.exists() ? 2 : 53;
            error = in.exists() ? QStringLiteral("不能写入目标文件") : QStringLiteral("源文件不存在");
        } else {
            QFile(temp).setPermissions(QFile(source).permissions() | QFileDevice::WriteOwner);
            // rename() replaces the target in one step: it is never seen half-written.
            if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) !=
                0) {
                number = 75;
                error = QStringLiteral("不能替换目标文件");
            }
        }
        if (number != 0) QFile::remove(temp);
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
