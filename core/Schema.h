#pragma once
// Bringing a database file of an earlier version up to date at start-up.

#include "Db.h"

namespace kav {

// The eight steps in their order, then the indexes. Each step probes for its table or column
// and acts only on exactly that absence.
void RunStartupUpgrade(Db& db);

void UpgradeSchema(Db& db); // person keys, unit sort numbers, retiree tables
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
