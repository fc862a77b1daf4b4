#pragma once
// Files and drives. A "drive" here is the mount that holds a path; its kind comes from the
// block device and the file-system type behind it.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kav {

class Notifier;

struct DriveInfoRecord {
    QString DriveLetter; // the mount point
    QString ShareName;   // the network source of a network mount, else empty
    QString Path;
    QString RootFolder;
    QString SerialNumber; // 'XXXX.XXXX'
    QString VolumeName;
    QString TotalSize;
    QString AvailableSpace;
    QString FreeSpace;
    QString DriveType; // 0 undetermined, 1 removable, 2 fixed, 3 network, 4 CD-ROM, 5 RAM disk
    QString FileSystem;
    QString IsReady; // '1' or '0'
};

// The record the last successful GetDriveInfo filled.
DriveInfoRecord& CurrentDriveInfo();

// True for an existing file named by an absolute path on a ready mount.
bool FileExists(const QString& path);
// Fills CurrentDriveInfo() from the mount that holds an absolute path; false (record left as
// it was) for a relative path or a mount that is not ready.
bool GetDriveInfo(const QString& path);
// "软盘" (removable), "硬盘" (local disk), "网络", "光驱", or the empty text.
QString GetDriveKind(const QString& path);

// The earlier files a restore keeps of a database file stand beside it, each named after the file
// it keeps and the time it was kept: "恢复前_<yyyyMMdd-HHmmss>_jbk.mdb" for jbk.mdb,
// "恢复前_<yyyyMMdd-HHmmss>_<name>_jbk.mdb" for a file of another name (so every one ends in
// "jbk.mdb" and the restore brings it back like any backup); the second and later of one second
// have "-2", "-3", ... after the time. Only the database's own are ever counted or removed.
QString KeptFileName(const QString& database, const QDateTime& when, int number = 1);
// The kept files of a database file, by path, the newest first.
QStringList KeptFilesOf(const QString& database);
// A restore keeps the previous file under its kept name as a second name of the file before the
// new one is renamed over it: killed between the two, it leaves the database file with a second
// name. When every other name of the file is such a kept name beside it (the program's own, of a
// restore that did not finish), they are removed and true is given: the file is the database as
// it was before that restore. False when the file has another name besides.
bool ForgetUnfinishedRestoresNames(const QString& database);

// Copies a file over the destination (a folder path ending in a separator keeps the name),
// through PlaceFile. On failure it shows "Errors detected" and gives false.
bool CopyFileOver(const QString& source, const QString& destination, Notifier& notifier);
bool DriveReady(const QString& path);
bool FolderExists(const QString& path);
QString StripBackslash(const QString& path);
QString AddBackslash(const QString& path);

// The drive type number of a file-system type and removable flag; exposed for tests.
int DriveTypeOf(const QString& fileSystemType, bool removable, bool readOnlyOptical);

} // namespace kav
