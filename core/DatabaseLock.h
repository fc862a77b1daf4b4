#pragma once
// Taking a database file's lock as a program's start takes it, and the words of a lock file or a
// log beside the database file that this login may not use.

#include <QString>

namespace kav {

class Notifier;
class ProgramLock;
struct UnusableFile;

// What a program takes a database file's lock for: to open the file (a start, a migration, the
// reopen of a backup or a restore), or to replace it with a file of its own (a backup's target).
enum class LockPurpose { Open, Replace };

// Takes `lock`, the lock of the database file at `path` (ProgramLockFileOf), as a program's start
// takes it: a lock file no running program holds is taken over, one that names another computer
// only once the clerk, asked through `notifier`, says no program there uses the file (without a
// notifier, never). Raises DbError of kind InUse, naming the holder, when another program holds it
// or may use it, and of kind Other when the lock file cannot be made (a folder this login may not
// write); the texts say what was not done for `purpose`.
void TakeDatabaseLock(ProgramLock& lock, const QString& path, Notifier* notifier,
                      LockPurpose purpose = LockPurpose::Open);

// What the clerk reads of a log of the database file (its -wal or -shm) this login may not use, as
// UnusableFileAt finds it. A write-ahead log with something in it may hold committed changes the
// file lacks: removed, they are lost, and a start of its owner's writes them into the file and
// removes it.
QString UnusableLogText(const QString& log, const UnusableFile& f);

} // namespace kav
