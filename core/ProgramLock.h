#pragma once
// The lock file beside the program's database file: one program at a time holds the file.
//
// "Held" means a running program holds the system's lock on the lock file (flock, which the
// system lets go of however the program ends, and which no other descriptor of the file closed in
// this process drops). What the file says (the process, the program, the computer) only tells a
// second program whom to ask: a file no running program holds is taken over, whatever it says,
// whether it is empty, unreadable, or names a process or a computer gone meanwhile.

#include <QString>

namespace kav {

class ProgramLock {
  public:
    // What the lock file said when another program held it.
    struct Holder {
        qint64 pid = 0; // 0 when it said none (a program only just starting)
        QString program;
        QString computer; // empty when it said none
        // Whether that computer is this one (or the file did not say).
        bool onThisComputer() const;
    };
    enum class Outcome { Taken, Held, Failed };

    explicit ProgramLock(const QString& lockFile);
    // Removes the lock file, then lets go of the lock.
    ~ProgramLock();
    ProgramLock(const ProgramLock&) = delete;
    ProgramLock& operator=(const ProgramLock&) = delete;

    // Takes the lock when no running program holds it, and writes this program into the file.
    Outcome take();
    // After Held: who holds it, as the file says.
    const Holder& holder() const { return m_holder; }
    QString path() const { return m_path; }

    // This computer's name, as the lock file gives it.
    static QString ThisComputer();

  private:
    QString m_path;
    int m_fd = -1;
    Holder m_holder;
};

} // namespace kav
