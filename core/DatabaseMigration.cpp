#include "DatabaseMigration.h"

#include "DatabaseCopies.h"
#include "NamePlaces.h"
#include "PlaceFile.h"

#include <QScopeGuard>

namespace kav {

MigrationResult MigrateDatabaseFile(Db& program, const QString& name, const QString& source,
                                    const QString& key, Notifier* notifier) {
    using Outcome = MigrationResult::Outcome;
    // Whatever stands at the name, or cannot be looked at, is left as it is, and said as seen.
    DatabaseFileLook seen;
    const auto standing = [&] {
        seen = LookAtDatabaseFile(name);
        return seen.kind != DatabaseFileLook::Kind::Nothing;
    };
    if (standing()) return {Outcome::Standing, {}, seen};
    // Where the file will be, its folder followed through links: the lock is the one a start on
    // this folder takes.
    const QString target = RealPathOf(name);
    try {
        program.holdLock(target, notifier);
    } catch (const DbError& e) {
        return {Outcome::Refused, e.clerkText()};
    }
    // A migration that puts nothing in place leaves nothing of its own behind, neither the lock nor
    // the program's file: what stands at the name by then may be a link to a file elsewhere, whose
    // lock lies beside that file, and the start that follows takes the lock of what it opens, as
    // every start does. Only the start after a file put in place goes on with this lock.
    auto letGo = qScopeGuard([&] { program.releaseLock(); });
    // Looked at again with the lock had: another program's migration may have put its file there
    // meanwhile, or the clerk, asked about the lock, may have taken minutes.
    if (standing()) return {Outcome::Standing, {}, seen};
    // The file is opened with the key and its tables are looked at before anything lands in the
    // program folder: a foreign or damaged file would otherwise stop every later start. The same
    // connection is the copy's source, so the changes an earlier installation committed into its
    // log but never into the file come along.
    Db sourceDb;
    try {
        sourceDb.openReadOnly(source, key);
    } catch (const DbError& e) {
        return {Outcome::SourceRefused, e.clerkText()};
    }
    try {
        PlaceDatabaseCopy(sourceDb, target, key, Replace::Never);
    } catch (const DbError& e) {
        // Something was put at the name while the copy was made: it is left as it is.
        if (standing()) return {Outcome::Standing, {}, seen};
        return {Outcome::CopyFailed, e.clerkText()};
    }
    letGo.dismiss();
    return {Outcome::Placed, {}};
}

} // namespace kav
