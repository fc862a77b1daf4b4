#pragma once
// Where a name leads: the file a path reaches through links, as the system follows them, whether
// two paths, or a path and the database, are the same file, and the names of the database's own
// files beside it.

#include <QString>
#include <QStringList>

#include <optional>

#include <sys/types.h>

namespace kav {

// Whether the last name of a path is followed when it is a link.
enum class LastName {
    Followed,   // opened or made where the link leads, as a file is opened or made
    AsItStands, // the name itself, as a rename onto it takes it (its folder still followed)
};

// Where a name leads, as the system itself follows it when a file is opened or made there: the one
// reading of a name for everything that checks, locks or writes a file, so that what is checked
// and locked is what is written. Every link on the way is followed the system's way (a link's
// ".." is taken from the real folder the link lies in, never from its text), the last one too
// unless asked otherwise; a link to a file not there yet, in a folder that is there, leads to the
// place where the file will be made. A name the system follows to no place a file can have (a "/"
// after a file, a "/" at the end of a name with nothing there, a folder on the way not there, links
// in a ring, a folder this login may not enter) leads nowhere, and no other reading stands in.
struct NamePlace {
    // The real place: no link, "." or ".." left in it. Empty when the name leads nowhere.
    QString place;
    // Why the name leads nowhere: the system's error number (0 when it leads somewhere).
    int error = 0;
    // Whether the name itself is a link.
    bool link = false;
    // For a link that leads nowhere: where following stopped (never a file that is there).
    QString stoppedAt;
    bool leads() const { return error == 0; }
};
NamePlace WhereNameLeads(const QString& name, LastName last = LastName::Followed);
// Why a name leads nowhere, in a few Chinese words, from NamePlace::error.
QString NotFollowedReason(int error);
// The refusal of a name that leads nowhere, naming it (and, for a link, where following stopped)
// with the cause, as a clause of a longer sentence.
QString NotFollowedText(const QString& name, const NamePlace& where);

// The files SQLite keeps beside a database file, as suffixes of its name.
const QStringList& DatabaseCompanions();

// The lock file beside the program's database file, by which one program at a time holds it: beside
// the file itself, whichever path reaches it (a link to it, a linked folder).
QString ProgramLockFileOf(const QString& database);

// A file as the system knows it, whatever names reach it: its device and inode.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId&) const = default;
};
// The file `path` reaches, links followed; none when it reaches none.
std::optional<FileId> FileIdOf(const QString& path);

// Whether two paths name the same file: the same path, through links, or a hard link.
bool SameFile(const QString& a, const QString& b);
// Whether a path names the database file, a file SQLite keeps beside it, or its lock file: files
// nothing but SQLite may open while the program works on the database (closing any other
// descriptor of them drops the locks SQLite holds on them), nor replace. Each is known however
// the path reaches it: through a linked folder, a link, or a second name of the same file, and
// one that is not there yet by the place it will have.
bool IsDatabaseFileOrCompanion(const QString& path, const QString& database);

// The place WhereNameLeads gives; for a name that leads nowhere, the name made absolute as it
// stands (nothing real is found there).
QString RealPathOf(const QString& path);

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

} // namespace kav
