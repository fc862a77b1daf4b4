#pragma once
// Files and drives. A "drive" here is the mount that holds a path; its kind comes from the
// block device and the file-system type behind it.

#include <QString>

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
// Copies a file over the destination (a folder path ending in a separator keeps the name).
// The copy goes to a temporary file beside the target, renamed into place. On failure it shows
// "Errors detected" and gives false.
bool CopyFileOver(const QString& source, const QString& destination, Notifier& notifier);
bool DriveReady(const QString& path);
bool FolderExists(const QString& path);
QString StripBackslash(const QString& path);
QString AddBackslash(const QString& path);

// The drive type number of a file-system type and removable flag; exposed for tests.
int DriveTypeOf(const QString& fileSystemType, bool removable, bool readOnlyOptical);

} // namespace kav
