#pragma once
// Copies of a database file: the one check that a file is a sound database of ours, the exchange
// file made of a closed copy, and a copy of an open database put in place.

#include "Db.h"
#include "PlaceFile.h"

#include <QString>

#include <functional>

namespace kav {

// The one answer to "is this file a sound database of ours", asked before any file is trusted
// (migration, backup, restore, merge): it opens with the key, holds the core and the standard
// tables, and every page of it passes SQLite's quick check. Nothing is written to it, and it is
// read from read-only media too. The empty text when it is sound, else the reason in Chinese.
// `tick`, when given, is called on this thread every few milliseconds while the check runs on
// another (a window keeps being drawn).
QString CheckDatabaseFile(const QString& path, const QString& key, const std::function<void()>& tick = {});

// Makes a closed copy of the database file an exchange file: switched from the write-ahead log
// to the rollback journal, so that any installation opens it where no -shm can be made beside it
// (a write-protected stick, a CD). Empty on success, else the reason. `tick` as for the check.
QString MakeExchangeFile(const QString& path, const QString& key, const std::function<void()>& tick = {});

// Puts a copy of the database open in `source` at `target` through PlaceFile: SQLite's online
// backup (so committed pages still in the source's write-ahead log come along) fills it, and it
// must pass CheckDatabaseFile with the row counts of the source before it replaces the target.
// On failure the target is as it was and DbError says why in Chinese. The source and the target
// are never the same file. With Replace::Never nothing standing at `target` is replaced.
void PlaceDatabaseCopy(Db& source, const QString& target, const QString& key,
                       Replace replace = Replace::Allowed);

} // namespace kav
