#pragma once
// Where a name leads: the file a path reaches through links, as the system
// follows them, and whether two paths, or a path and the database, are the same
// file.

#include <QString>
#include <QStringList>

namespace kav {

// Whether two paths name the same file: the same path, through links, or a hard
// link.
bool SameFile(const QString& a, const QString& b);
// Whether a path names the database file, a file SQLite keeps beside it, or its
// lock file: files nothing but SQLite may open while the program works on the
// database (closing any other descriptor of them drops the locks SQLite holds
// on them), nor replace. Each is known however the path reaches it: through a
// linked folder, a link, or a second name of the same file, and one that is not
// there yet by the place it will have.
bool IsDatabaseFileOrCompanion(const QString& path, const QString& database);

// The file a path reaches, every symbolic link on the way followed (the file
// itself and the folders that hold it); for a file not there yet, the place it
// will have (for a link to a file not there, in a folder that is, the place the
// link leads to).
QString RealPathOf(const QString& path);

// What stands at a database file's name (jbk.mdb in the program folder): the
// one answer to "is the database file missing?". Only Nothing leaves the name
// free for a file of the program's own. For a link the system's own answer
// decides: a link it follows to a file is that file. Where it cannot follow
// one, the links are walked, each taken from the real folder it lies in, only
// to say where following stopped and why; such a link is never taken for a
// missing file.
struct DatabaseFileLook {
    enum class Kind {
        Nothing,        // nothing at the name
        File,           // a file, or a link that leads to one
        NotAFile,       // a folder or another thing that is no file, or a link that leads
                        // to one
        Unreadable,     // the name itself cannot be looked at (`error`)
        LinkToNothing,  // a link whose last place holds nothing (a disk not
                        // connected)
        LinkRing,       // links that lead round to each other (`ring`)
        LinkUnfollowed, // a link the program cannot follow (`error`: a folder it
                        // may not enter, a mount that does not answer)
    };
    Kind kind = Kind::Nothing;
    // For a link: the file it leads to, or the place where following stopped
    // (never a file that is there).
    QString leadsTo;
    // For a ring: the links of the ring, in the order they lead to each other.
    QStringList ring;
    // The system's error number where following or looking failed.
    int error = 0;
};
DatabaseFileLook LookAtDatabaseFile(const QString& path);

} // namespace kav
