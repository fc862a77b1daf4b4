#pragma once
// The lock files by which one running program at a time uses a file: taking one over, and why one
// could not be taken.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

#include <sys/types.h>

namespace kav {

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

// A login as the clerk reads it: "本用户" for the login this program runs as, "管理员（root）" for
// the administrator, "用户 www-data" by its name, and "用户号为 4242 的用户" for one the system
// knows no name for. Every text that names a login names it so.
QString LoginCalled(uid_t login);

// A file at a name the program must use (a lock file, a database file's log) that this login may
// not both read and write, in a folder this login may write (so the folder is not the cause):
// whose it is, whether this login may read it, and who may remove it. None when no such file
// stands there. A lock file this login cannot read is refused whether or not this login may
// remove it: a program of its owner's may hold it, and this login cannot tell. One it may read
// but not write is refused when it may not remove it either (one it may remove makes way, as
// LockFile::take says). A log is refused either way.
struct UnusableFile {
    QString owner;         // the login it belongs to, LoginCalled
    bool ownLogin = false; // it belongs to this login
    bool readable = false; // whether this login may read it
    QString mayRemove;     // who may remove it, in a few Chinese words, each login once
};
std::optional<UnusableFile> UnusableFileAt(const QString& path);

} // namespace kav
