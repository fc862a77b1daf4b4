/*
 * Path, drive and kept-file helpers built on Qt's file classes and direct system calls.
 * GetDriveInfo fills the one shared DriveInfoRecord from the mount holding a path, and
 * GetDriveKind and FileExists read their answer from that record after calling it. KeptFileName,
 * KeptFilesOf and ForgetUnfinishedRestoresNames share one naming form, so the files one makes are
 * the ones the others find. CopyFileOver reports failures through the Notifier it is given.
 */
#include "Files.h"

#include "FileCalls.h"
#include "NamePlaces.h"
#include "Notifier.h"
#include "PlaceFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kav {

using namespace files;

namespace {

bool isSeparator(QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// The block device's removable flag, following partitions to their disk.
bool deviceRemovable(const QByteArray& device) {
    // The canonical path resolves links such as "/dev/disk/by-..." to the real node; a device that
    // does not exist gives an empty path and so false.
    QString name = QFileInfo(QString::fromLocal8Bit(device)).canonicalFilePath();
    if (!name.startsWith(QLatin1String("/dev/"))) return false;
    name = name.mid(5);
    for (int i = 0; i < 3 && !name.isEmpty(); ++i) {
        QFile f(QStringLiteral("/sys/class/block/%1/removable").arg(name));
        if (f.open(QIODevice::ReadOnly)) return f.readAll().trimmed() == "1";
        // A partition: its parent folder in sysfs is the disk.
        const QString link = QFileInfo(QStringLiteral("/sys/class/block/%1").arg(name)).canonicalFilePath();
        // For "sda1" the canonical sysfs path ends ".../sda/sda1", so its parent folder's name
        // "sda" is tried next; at most three levels are climbed.
        name = QFileInfo(QFileInfo(link).path()).fileName();
    }
    return false;
}

} // namespace

namespace {

const QString kKeptPrefix = QStringLiteral("恢复前_");

// What follows the time in the name of a database file's kept files.
QString keptEnding(const QString& database) {
    const QString name = QFileInfo(database).fileName();
    // jbk.mdb itself gets no name in its ending, so its kept files read "恢复前_<time>_jbk.mdb".
    return name == QLatin1String("jbk.mdb") ? QStringLiteral("_jbk.mdb")
                                            : QLatin1Char('_') + name + QStringLiteral("_jbk.mdb");
}

} // namespace

QString KeptFileName(const QString& database, const QDateTime& when, int number) {
    QString time = when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // The first of one second has no number; a second one gets "-2" after the time.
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
        // The time text sorts in the same order as the time it stands for, so comparing strings,
        // then numbers, both descending, puts the newest first.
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
    // A file that is missing, not regular, or has only one name has nothing to forget.
    if (::stat(native(real).constData(), &file) != 0 || !S_ISREG(file.st_mode) || file.st_nlink <= 1)
        return true;
    QStringList own;
    for (const QString& kept : KeptFilesOf(real)) {
        struct stat k {};
        // lstat keeps a symbolic link from counting as a second name of the file.
        if (::lstat(native(kept).constData(), &k) == 0 && S_ISREG(k.st_mode) && sameStat(k, file))
            own << kept;
    }
    // Removal happens only when the kept names account for every other link: with st_nlink 3,
    // exactly two kept names must share the file's device and inode.
    if (nlink_t(own.size()) + 1 != file.st_nlink) return false;
    for (const QString& kept : std::as_const(own))
        if (::unlink(native(kept).constData()) != 0) return false;
    // The folder is synced so the removed names stay removed after a crash.
    syncFolder(QFileInfo(real).absolutePath());
    return ::stat(native(real).constData(), &file) == 0 && file.st_nlink == 1;
}

DriveInfoRecord& CurrentDriveInfo() {
    static DriveInfoRecord record;
    return record;
}

// Checks run in order, so a network or optical type wins over the removable flag, and removable
// wins over a RAM file system; an empty type gives 0, anything else 2.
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
    // Climbs "/a/b/c" to "/a/b", "/a" and so on until a path exists or only "/" is left.
    while (!QFileInfo::exists(probe) && probe.size() > 1)
        probe = QFileInfo(probe).path();
    QStorageInfo si(probe);
    if (!si.isValid() || !si.isReady()) return false;
    // Built in a local record and assigned last, so any earlier return leaves the shared record
    // untouched.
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
    // The hash is printed as 8 upper-case hexadecimal digits and split four and four, giving the
    // "XXXX.XXXX" form.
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
    // Types 0 (undetermined) and 5 (RAM) have no kind and give the empty text, as does a failed
    // GetDriveInfo.
    default:
        return QString();
    }
}

QString StripBackslash(const QString& path) {
    QString p = path.trimmed();
    // A lone separator is kept, so "/" stays "/".
    if (p.size() > 1 && isSeparator(p.back())) p.chop(1);
    return p;
}

QString AddBackslash(const QString& path) {
    QString p = path.trimmed();
    // An empty path becomes "/".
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
    // Type 0 means the mount gave no file-system type.
    if (CurrentDriveInfo().DriveType == QLatin1String("0")) return false;
    if (path.size() > 3 && !FolderExists(path)) return false;
    return QFileInfo(path).isFile();
}

bool CopyFileOver(const QString& source, const QString& destination, Notifier& notifier) {
    QString target = destination;
    // A destination ending in a separator gets the source's file name, so "/dst/" copies "a.mdb"
    // to "/dst/a.mdb".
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
    // The message shows the number and the destination as given, not the target with the file name
    // added.
    notifier.message(QStringLiteral("Errors detected"),
                     QStringLiteral("Error: %1  %2\n\nError while copying a file\n\nFROM: %3\nTO: %4")
                         .arg(number)
                         .arg(error, source, destination),
                     MsgIcon::Information);
    return false;
}

} // namespace kav
