#pragma once
// The lock file beside the program's database file: one program at a time holds the file, for the
// whole of its run.
//
// "Held" means a running program holds the system's lock on the lock file (LockFile, Files.h).
// What the file says (the process, the program, the computer) only tells a second program whom
// to ask: a file no running program holds is taken over, whether it is empty, unreadable, or
// names a process gone meanwhile. One that names another computer is taken over only once the
// clerk says no program there uses the database: on a shared folder that computer's lock may not
// reach this one. The clerk is asked with the file let go: a program started meanwhile finds it
// unheld and asks its own clerk, and only the very file asked about is taken over after a yes.

#include "LockFile.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace kav {

class ProgramLock {
  public:
    // What the lock file said when another program held it, or before it was taken over.
    struct Holder {
        qint64 pid = 0; // 0 when it said none (a program only just starting)
        QString program;
        QString computer; // empty when it said none
        // Whether that computer is this one (or the file did not say).
        bool onThisComputer() const;
    };
    // Declined: the file names another computer and taking it over was not agreed.
    enum class Outcome { Taken, Held, Declined, Failed };
    // Asked, with the lock file let go, before a lock file naming another computer is taken over.
    using TakeOverQuestion = std::function<bool(const Holder& named)>;

    explicit ProgramLock(const QString& lockFile);
    // Removes the lock file (only while it is still this program's), then lets go of the lock.
    ~ProgramLock();
    ProgramLock(const ProgramLock&) = delete;
    ProgramLock& operator=(const ProgramLock&) = delete;

    // Takes the lock when no running program holds it, and writes this program into the file.
    // Once taken, it is kept to the end: taking it again is Taken at once while the lock file is
    // still the one locked; when something else stands at its name now, the lock is taken anew
    // there, and the file held before stays held.
    Outcome take(const TakeOverQuestion& mayTakeOver = {});
    // After Held or Declined: who holds it, or whom it named, as the file says.
    const Holder& holder() const { return m_holder; }
    // After Failed: the system's error number (LockFile::error()).
    int error() const { return m_error; }
    QString path() const { return m_path; }

    // This computer's name, as the lock file gives it.
    static QString ThisComputer();

  private:
    QString m_path;
    // The lock file at the name, and those held before whose file no longer stands there: a lock
    // once taken is never let go before the end.
    std::unique_ptr<LockFile> m_file;
    std::vector<std::unique_ptr<LockFile>> m_gone;
    Holder m_holder;
    int m_error = 0;
};

} // namespace kav
