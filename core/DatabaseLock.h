#pragma once
// Taking a database file's lock as a program's start takes it, and the words of a lock file or a
// log beside the database file that this login may not use.

#include <QString>
#include <QStringList>

namespace kav {

class Notifier;
class ProgramLock;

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

// The logs beside the database file (its -wal and -shm, beside the file itself) that stand in the
// way of its open, each said for the clerk: one this login may not read and write (UnusableFileAt:
// whose it is and who may remove it; one that may hold changes is to be written into the file by
// its own login's start, not removed), or a link the system follows to no file (where following
// stopped, and why). Empty when none does.
QStringList LogsInTheWay(const QString& database);
// A refusal that names every file standing in the way at once: `notDone` (what was not done, "不能
// 打开数据库文件 …"), then each file's text, numbered where there are several.
QString InTheWayText(const QString& notDone, const QStringList& texts);

} // namespace kav
