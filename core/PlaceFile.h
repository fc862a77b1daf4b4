#pragma once
// Putting a file in place, whole or not at all, and the copy of a file's bytes it is filled with.

#include <QString>

#include <functional>

namespace kav {

// Fills the file that will stand at a target, given the temporary path beside it: the empty
// text when it went well, else the reason (in Chinese).
using FillFile = std::function<QString(const QString& temp)>;
// Looks at the filled file before it replaces anything: the empty text when it will do.
using CheckFile = std::function<QString(const QString& temp)>;

// Whether a file put in place may replace what stands at its name.
enum class Replace {
    Allowed,
    // Only where nothing stands at the name when the file is renamed there (a file or a link that
    // appeared meanwhile is left and the placing fails, "已经有了").
    Never,
};

// What is put in place: a database file, whose -wal, -shm and -journal beside the file it replaces
// belong to that file, or any other file (a PDF), which has no companions: the files beside it are
// left as they stand, and it never replaces a file this login may not write.
enum class PlacedFile { Database, Other };

// Why a file other than a database file may not be put at `place`, the place its name leads to, in
// a few Chinese words: a file standing there that this login may not write (read-only, another
// login's). Empty when it may.
QString OtherFileRefusal(const QString& place);

// Puts a file in place, whole or not at all, the one way every copy of a database file goes: it is
// written beside the target (the target's name + ".copying", held locked while it is written),
// synced to disk, checked, and renamed over the target; then the folder is synced, so the new name
// survives a power loss. The target is the place its name leads to, read once the system's way
// (WhereNameLeads): where `replace` allows it, a link is the file it leads to, replaced beside
// itself while the link stays; a name that leads nowhere a file can be is not written. A caller
// that checks or locks the target first hands over the place it checked. The file put in place has
// the permissions of the file it replaces: its mode, its access ACL where the disk keeps one, its
// group where the system lets this login give it and its owner where this login may give it (an
// administrator). A file this login could not give its owner or group becomes this login's; where
// the disk keeps ACLs the former owner and group keep their access through entries of their own,
// and nobody else gains any: on a shared folder every login that could write the old file can write
// the new one. Where the disk keeps no ACL, the former owner keeps only what the group and others
// may. For a database file the -wal, -shm and -journal beside the old target belong to it and would
// be replayed into the new file: they step aside before the rename, are removed after it, and come
// back when it fails. Any other file is refused where a file this login may not write stands
// (OtherFileRefusal), and nothing beside it is touched. What a killed copy to the same target left
// at that temporary name (nobody holds its lock) is taken over; no other file of the folder is
// touched; a copy to the same target that is still running is not, and this one is refused. False
// with the reason in `error` when anything failed; the target and its companions are then as they
// were. `tick`, when given, is called on this thread every few milliseconds while the syncs run on
// another (a window keeps being drawn).
bool PlaceFile(const QString& target, const FillFile& fill, const CheckFile& check, QString* error,
               const std::function<void()>& tick = {}, Replace replace = Replace::Allowed,
               PlacedFile kind = PlacedFile::Database);
// PlaceFile with the bytes of `source`; `tick` as for PlaceFile, during the copy too.
bool CopyFileWhole(const QString& source, const QString& target, const CheckFile& check, QString* error,
                   const std::function<void()>& tick = {});
// The bytes of `source` into a new file `temp` (copied in the kernel where it can be); with a
// `tick`, on another thread while `tick` is called on this one. Empty on success, else the reason.
QString CopyBytes(const QString& source, const QString& temp, const std::function<void()>& tick = {});

} // namespace kav
