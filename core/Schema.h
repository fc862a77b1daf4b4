#pragma once
// Bringing a database file of an earlier version up to date at start-up.

#include "Db.h"

namespace kav {

// The eight steps in their order, then the indexes. Each step probes for its table or column
// and acts only on exactly that absence. The steps read whole tables, so they run only while the
// file is not marked as brought up to date; once they have all gone through, the mark is left in
// the file and later starts only ensure the indexes.
void RunStartupUpgrade(Db& db);

// Whether the next start-up upgrade runs its full-table steps (the file has not been marked).
bool FullUpgradeNeeded(Db& db);
// Clears the mark: called by the merge of a reported file, whose unit rows come in as that file
// holds them (an empty 排序 included), for the full steps to repair. A sheet import brings none:
// its persons get keys of this file and go into a unit it has. Part of the caller's transaction.
void MarkFullUpgradeNeeded(Db& db);

// Person keys, unit sort numbers, retiree tables. False when a step ended on an error it does not
// await (a key repair that rolled back): it is tried again at the next start.
bool UpgradeSchema(Db& db);
void EnsureArchiveTables(Db& db);
void EnsureTempCareerTable(Db& db);
void EnsureAllowancePostColumn(Db& db);
void EnsureServiceColumns(Db& db);
void EnsureIndustryAllowanceColumns(Db& db);
void EnsureRemoteAllowanceDate(Db& db);
void EnsureIdentityColumns(Db& db);
void EnsureIndexes(Db& db);

// Cuts retirees' keys to five characters (run on every activation of the main window); a cut
// that would give a key another person holds is not made.
void CutRetireeKeys(Db& db);

// The create statements of the current schema and its indexes, as shipped.
QString SchemaScript();
QString IndexScript();

} // namespace kav
