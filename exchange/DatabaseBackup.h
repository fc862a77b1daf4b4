#pragma once
// Backup of the database file to an exchange file, and restore from one.
//
// The exchange file is a copy of the closed database file in the rollback-journal mode, so any
// installation with the same key restores or merges it, also from a write-protected stick or a
// CD. Every copy is checked whole once written (CheckDatabaseFile), every time, and put in place
// whole or not at all (PlaceFile); nothing that lies beside a file stands in for its check.
// Every check and every message of refusal comes while the connection is still open; the
// connection is closed only around the copy and reopened whatever happened, the program holding
// its file throughout. Nothing is reported done but the copy that was checked.

#include "Clock.h"
#include "Db.h"
#include "Notifier.h"

#include <QDateTime>
#include <QString>

namespace kav::exchange {

// The program's own database file and its one connection.
struct LiveDatabase {
    Db& db;
    QString path; // the database file in the program folder
    QString key;
};

enum class ExchangeOutcome {
    Done,    // copied, checked and the connection open again
    Refused, // stopped at a check: nothing written, connection untouched
    Failed,  // tried and failed: the older files are as they were; see connectionOpen
};

// Why a backup may not be written to the disk that holds `folder`, in the words of the backup's
// refusal: a CD, a mount that is not ready, one of no kind the program can tell (a RAM disk). Empty
// when it may.
QString BackupDriveRefusal(const QString& folder);

// "开始备份": `typedPath` is the path box's text. The target is replaced only while this program
// holds its lock, taken as a start takes it: another program's database file there is refused,
// naming that program. On Done the copy at the target opened with the key and holds the core
// tables.
ExchangeOutcome BackupDatabase(LiveDatabase live, const QString& typedPath, Notifier& notifier);

// How many earlier database files a restore keeps beside the database file.
constexpr int kKeptBeforeRestore = 5;

// "开始恢复": `typedPath` is the path box's text. The file must end in "jbk.mdb", open with the
// key and hold the core tables; the clerk confirms, told where the current file is kept; it is
// kept beside itself under a dated name of its own (KeptFileName; the oldest of more than
// kKeptBeforeRestore kept files of that database file go, never another's nor the one just kept);
// the chosen file replaces the database file, while the program holds its lock, and is brought up
// to date. A reopen that fails puts the previous file back, only while this program holds the
// lock: a restored file another program opened meanwhile is left to it, and the clerk is told which
// program that is and where the previous file is kept. A lock refused for any other reason leaves
// the restored file in place too, the clerk told why it did not open, why the lock was refused and
// where the previous file is kept.
// `keptPath` receives the path the previous file was kept under.
ExchangeOutcome RestoreDatabase(LiveDatabase live, const QString& typedPath, const QDateTime& now,
                                Notifier& notifier, QString* keptPath = nullptr);

} // namespace kav::exchange
