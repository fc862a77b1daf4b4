/*
 * Each command builds a short-lived records object over the given database for this one call, and
 * hands it the person key and, where a month is stamped, the clock.
 */
#include "RetireeConversion.h"

#include "RetireeRecords.h"
#include "StaffRecords.h"

namespace kav {

void AddRetireeFromStaff(Db& db, const Clock& clock, const QString& personKey) {
    records::RetireeRecords(db).addFromStaff(clock, personKey);
}

void ConvertStaffToRetiree(Db& db, const Clock& clock, const QString& personKey) {
    records::RetireeRecords(db).convertFromStaff(clock, personKey);
}

void DeletePersonRecords(Db& db, const QString& personKey) {
    records::StaffRecords(db).deletePerson(personKey);
}

} // namespace kav
