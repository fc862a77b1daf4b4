#pragma once
// The SQLite calls the database's own files (the connection, and the copies of a database file)
// share among themselves; not for the rest of the program.

#include <QString>

struct sqlite3;

namespace kav::dbcalls {

// The clerk's sentence first; the database's own text only as the detail after it.
QString withDetail(const QString& sentence, const QString& detail);

// A connection opened and keyed, the catalogue read once; rc is SQLITE_OK or why it failed
// (the connection then closed).
struct RawOpen {
    sqlite3* db = nullptr;
    int rc = 0; // SQLITE_OK
    QString message;
    bool keyFailed = false;
};

RawOpen openRaw(const QString& path, const QString& key, int flags, bool unchangeable);

} // namespace kav::dbcalls
