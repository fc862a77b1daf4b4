#pragma once
// The migration: an earlier installation's database file taken over as the program's own, when the
// program folder has none.

#include "Db.h"
#include "NamePlaces.h"
#include "Notifier.h"

#include <QString>

namespace kav {

struct MigrationResult {
    enum class Outcome {
        Placed,        // the checked copy stands at the name now
        Standing,      // something stood at the name by then (a file, a link, working or not), or
                       // the name could not be looked at: left
        Refused,       // the lock: another program holds the file, or its folder cannot be written
        SourceRefused, // the chosen file cannot serve (another key, damaged, not ours)
        CopyFailed,    // the copy or its placing failed; nothing changed at the name
    };
    Outcome outcome = Outcome::CopyFailed;
    // Why, for the three failures: the clerk's text.
    QString reason;
    // For Standing: what was seen at the name (a file, or what the start refuses, with its cause;
    // where looking itself failed, why).
    DatabaseFileLook look = {};
};

// Takes over `source`, an earlier installation's file, as the database file at `name` (jbk.mdb in
// the program folder). Whatever stands at the name by now (a file, a link, working or not) is never
// replaced (Standing). Otherwise the program's lock of the file to be made is taken into `program`,
// as a start takes it (another program holding it: Refused, naming the holder), and the name is
// looked at again. Only then is the source opened with the key, checked and copied there; a file or
// a link that appears at the name meanwhile is left too (Standing). On Placed the lock stays with
// `program` for the start that follows; otherwise nothing of the migration's stays behind, neither
// the lock nor the program's file (Db::programFile()): the start that follows takes the lock of the
// file it opens, as every start does.
MigrationResult MigrateDatabaseFile(Db& program, const QString& name, const QString& source,
                                    const QString& key, Notifier* notifier);

} // namespace kav
