/*
 * Loads the rows of the window's two grids. The staff list fills its cells and a parallel list of
 * unit names inside one transaction. The salary list appends each record's id to its texts.
 */
#include "StaffListing.h"

#include "GridTexts.h"
#include "RecordQueries.h"
#include "SalaryRows.h"
#include "StaffRecords.h"

namespace kav::stafflist {

void StaffListSource::setListing(Listing listing, const QString& unitCode, const QString& argument) {
    m_listing = listing;
    m_unitCode = unitCode.trimmed();
    m_argument = argument.trimmed();
}

std::vector<gridlogic::LoadedRow> StaffListSource::load() {
    // This is cleared first so that each name's index matches the index of a row from this load.
    m_unitNames.clear();
    Transaction t(m_db);
    records::StaffRecords dab(m_db);
    std::vector<records::StaffListRow> persons;
    // An empty search text lists nobody; searchName is not called.
    if (m_listing == Listing::Search)
        persons = m_argument.isEmpty() ? persons : dab.searchName(m_argument);
    else if (m_listing == Listing::Unit)
        persons = dab.listUnit(m_unitCode);
    else
        persons = dab.listPost(m_unitCode, m_argument);

    std::vector<gridlogic::LoadedRow> rows;
    rows.reserve(persons.size());
    int n = 0;
    for (const records::StaffListRow& p : persons) {
        gridlogic::LoadedRow row;
        // The first cell counts rows from 1. The start-work month is looked up per person, inside
        // the transaction.
        row.cells = {QString::number(++n),           p.key,      p.name, p.sex, p.born,
                     GetStartWorkMonth(m_db, p.key), p.category, p.post};
        m_unitNames << p.unitName;
        rows.push_back(std::move(row));
    }
    // This commits only after every row has been read, start-work months included.
    t.commit();
    return rows;
}

std::vector<gridlogic::LoadedRow> SalaryListSource::load() {
    std::vector<gridlogic::LoadedRow> rows;
    // Without a person key no records are read and the grid is left empty.
    if (m_key.isEmpty()) return rows;
    for (const auto& [id, r] : records::SalaryRows(m_db).inOrderWithIds(m_key)) {
        QStringList cells = gridlogic::SalaryRowTexts(r, gridlogic::SalaryAmounts::AsStored);
        // The id goes after the shown texts. The window matches it to keep a record active across
        // reloads.
        cells << QString::number(id);
        rows.push_back({cells, {}});
    }
    return rows;
}

} // namespace kav::stafflist
