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
// Fills the file that will stand at a target, given the temporary path beside it: the empty
// text when it went well, else the reason (in Chinese).
using FillFile = std::function<QString(const QString& temp)>;
// Looks at the filled file before it replaces anything: the empty text when it will do.
using CheckFile = std::function<QString(const QString& temp)>;

// Whether a file put in place may replace what stands at its name.
enum class Replace {
    Allowed,
    // Only where nothing stands at the name when the file is renamed there (a file or a link that
    // appeared meanwhile is left and the placing fails, "已经有了").
    Never,
};

// Puts a file in place, whole or not at all, the one way every copy of a database file goes:
// it is written beside the target (the target's name + ".copying", held locked while it is
// written), synced to disk, checked, and renamed over the target; then the folder is synced, so
// the new name survives a power loss. Where `replace` allows it, a target that is a link is the
// file it leads to: that file is replaced, beside itself, and the link stays (one that leads where
// no file can be made fails). The file put in place has the permissions of the file it replaces:
// its mode, its access ACL where the disk keeps one, its group where the system lets this login
// give it and its owner where this login may give it (an administrator): on a shared folder every
// login that could write the old file can write the new one, as far as this login may say so.
// The -wal, -shm and -journal beside the old target belong to it and would be replayed into the
// new file: they step aside before the rename, are removed after it, and come back when it fails.
// What a killed copy to the same target left at that temporary name (nobody holds its lock) is
// taken over; no other file of the folder is touched. False with the reason in `error` when
// anything failed; the target and its companions are then as they were. `tick`, when given, is
// called on this thread every few milliseconds while the syncs run on another (a window keeps
// being drawn).
bool PlaceFile(const QString& target, const FillFile& fill, const CheckFile& check, QString* error,
               const std::function<void()>& tick = {}, Replace replace = Replace::Allowed);
// PlaceFile with the bytes of `source`; `tick` as for PlaceFile, during the copy too.
bool CopyFileWhole(const QString& source, const QString& target, const CheckFile& check, QString* error,
                   const std::function<void()>& tick = {});
// The bytes of `source` into a new file `temp` (copied in the kernel where it can be); with a
// `tick`, on another thread while `tick` is called on this one. Empty on success, else the reason.
QString CopyBytes(const QString& source, const QString& temp, const std::function<void()>& tick = {});

// Whether two paths name the same file: the same path, through links, or a hard link.
bool SameFile(const QString& a, const QString& b);
// Whether a path names the database file, a file SQLite keeps beside it, or its lock file: files
// nothing but SQLite may open while the program works on the database (closing any other
// descriptor of them drops the locks SQLite holds on them), nor replace. Each is known however
// the path reaches it: through a linked folder, a link, or a second name of the same file, and
// one that is not there yet by the place it will have.
bool IsDatabaseFileOrCompanion(const QString& path, const QString& database);

// A file whose system lock (flock) tells whether a running program uses what the file stands for:
// the program's lock beside its database file, the temporary file of a copy in progress. The
// system lets go of the lock however the program ends, and no other descriptor of the file that
// this process closes drops it. The one way such a file is taken over.
class LockFile {
  public:
    // Declined: the question below was answered no; the file was left as it stood.
    enum class Outcome { Taken, Held, Declined, Failed };
    // What an unheld file says (up to 1 KB of a plain file, else nothing) is looked at before
    // anything is done with it: written over, or made way for. `needsAnswer` tells whether taking
    // it over waits for someone's answer; `answer` is that answer (none: never taken). The answer
    // may take the clerk minutes: it is asked with the file let go, so that a program started
    // meanwhile finds the file as it stands, unheld, rather than held in the name of whoever it
    // names. After a yes the file is taken over only while its name still gives the very file
    // asked about, as it stood; anything else there is looked at from the start again.
    struct TakeOverQuestion {
        std::function<bool(const QByteArray& said)> needsAnswer;
        std::function<bool(const QByteArray& said)> answer;
    };

    explicit LockFile(const QString& path) : m_path(path) {}
    // Lets go of the lock; the file stays.
    ~LockFile() { release(); }
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // Takes the lock when no running program holds it, making the file when it is missing. The
    // name is never followed through a symbolic link (a link standing there fails, ELOOP), and
    // what is locked is the file the name gives once the lock is had: another program may remove
    // or rename the file between its opening and its locking. Nothing standing at the name makes
    // it wait (a pipe with no writer, a device). A file no running program holds is first looked
    // at (`question`); then, when this program may not write it, or it is no plain file with this
    // one name (a pipe, a device, a second name of another file), it makes way for a file of this
    // program's own.
    Outcome take(const TakeOverQuestion& question = {});
    bool held() const { return m_fd >= 0; }
    QString path() const { return m_path; }
    // After Failed: the system's error number (ELOOP a link, EISDIR a folder at the name).
    int error() const { return m_error; }
    // What the file said when it was taken or asked about, or, after Held, what the holder wrote
    // in it.
    const QByteArray& text() const { return m_text; }
    // Replaces what the taken file holds with `text` (empty: the file is emptied).
    bool write(const QByteArray& text);
    // Whether the name still gives the file locked: something may have been renamed over it.
    bool stillNamed() const;
    // Removes the file, only while the name still gives it, then lets go of the lock.
    void removeAndRelease();
    void release();

  private:
    QString m_path;
    int m_fd = -1;
    int m_error = 0;
    QByteArray m_text;
};

// Why a lock file could not be taken, in a few Chinese words, from LockFile::error(): what stands
// at its name when that is the cause, else the system's cause.
QString LockFileFailure(int error);

// A file at a lock file's name that belongs to another login and that this login may neither use
// nor remove, in a folder this login may write (so the folder is not the cause): whose it is, and
// who may remove it. None when no such file stands there.
struct AnotherLoginsFile {
    QString owner;         // the login it belongs to
    bool readable = false; // whether this login may read it (else it cannot tell whether it is held)
    QString mayRemove;     // who may remove it, in a few Chinese words
};
std::optional<AnotherLoginsFile> AnotherLoginsFileAt(const QString& path);

// Why a file could not be read or written, in a few Chinese words ("磁盘已满"), from the system's
// error number; the system's own words where there are none of ours.
QString FileErrorReason(int error);
// The system's own words for an error number, in the program's language where the system has them.
QString SystemErrorText(int error);

// The files SQLite keeps beside a database file, as suffixes of its name.
const QStringList& DatabaseCompanions();

// The file a path reaches, every symbolic link on the way followed (the file itself and the
// folders that hold it); for a file not there yet, the place it will have (for a link to a file
// not there, in a folder that is, the place the link leads to).
QString RealPathOf(const QString& path);
// The lock file beside the program's database file, by which one program at a time holds it: beside
// the file itself, whichever path reaches it (a link to it, a linked folder).
QString ProgramLockFileOf(const QString& database);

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

// What stands at a database file's name (jbk.mdb in the program folder): the one answer to "is
// the database file missing?". Only Nothing leaves the name free for a file of the program's own.
// For a link the system's own answer decides: a link it follows to a file is that file. Where it
// cannot follow one, the links are walked, each taken from the real folder it lies in, only to say
// where following stopped and why; such a link is never taken for a missing file.
struct DatabaseFileLook {
    enum class Kind {
        Nothing,        // nothing at the name
        File,           // a file, or a link that leads to one
        NotAFile,       // a folder or another thing that is no file, or a link that leads to one
        Unreadable,     // the name itself cannot be looked at (`error`)
        LinkToNothing,  // a link whose last place holds nothing (a disk not connected)
        LinkRing,       // links that lead round to each other (`ring`)
        LinkUnfollowed, // a link the program cannot follow (`error`: a folder it may not enter,
                        // a mount that does not answer)
    };
    Kind kind = Kind::Nothing;
    // For a link: the file it leads to, or the place where following stopped (never a file that
    // is there).
    QString leadsTo;
    // For a ring: the links of the ring, in the order they lead to each other.
    QStringList ring;
    // The system's error number where following or looking failed.
    int error = 0;
};
DatabaseFileLook LookAtDatabaseFile(const QString& path);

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
