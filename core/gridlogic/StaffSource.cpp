/*
 * Lists persons for the staff grid and checks, stores and deletes one person at a time. setUnit
 * and setListing choose what load reads; load fills cells in Col order and records each row's unit
 * name, so loadedUnitNames lines up only with the rows of the last load. A new person is stored
 * under the unit last given to setUnit, named from the app state or the unit table.
 */
#include "StaffSource.h"

#include "StaffRecords.h"
#include "UnitRecords.h"
#include "Values.h"

namespace kav::gridlogic {

using namespace Qt::StringLiterals;

void StaffSource::setListing(Listing listing, const QString& argument) {
    m_listing = listing;
    m_argument = argument.trimmed();
}

std::vector<LoadedRow> StaffSource::load() {
    // Cleared first so the names match only this load's rows.
    m_unitNames.clear();
    records::StaffRecords dab(m_db);
    std::vector<records::StaffListRow> persons;
    // A search ignores the unit; Unit and Duty lists need one, and with no unit code set they
    // return no rows.
    if (m_listing == Listing::Search)
        // The text is taken literally: % and _ are no wildcards.
        persons = dab.searchName(m_argument);
    else if (!m_unitCode.isEmpty())
        persons =
            m_listing == Listing::Unit ? dab.listUnit(m_unitCode) : dab.listPost(m_unitCode, m_argument);

    std::vector<LoadedRow> rows;
    rows.reserve(persons.size());
    // Rows are numbered from 1 in the order the records come.
    int n = 0;
    for (const records::StaffListRow& p : persons) {
        LoadedRow row;
        row.cells = {QString::number(++n), p.key, p.name, p.sex, p.born, p.placement};
        // One stored amount shows the same whichever list finds the person.
        row.cells << FormatAmount(p.pay.toValue()) << FormatAmount(p.allowance.toValue())
                  << FormatAmount(p.total.toValue());
        // Only the Unit listing carries the check mark; other lists leave it empty.
        if (m_listing == Listing::Unit) row.checkMark = p.checkMark;
        m_unitNames << p.unitName;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<QString> StaffSource::unitNameOf(const QString& key) {
    const std::optional<records::PersonUnit> unit = records::StaffRecords(m_db).ownUnit(key.trimmed());
    if (!unit) return std::nullopt;
    return unit->name.trimmed();
}

QString StaffSource::nextPersonKey() {
    return records::StaffRecords(m_db).nextPersonKey();
}

Verdict StaffSource::check(const RowTexts& row) {
    const QString key = row.text(Key).trimmed();
    if (key.isEmpty()) return Verdict::warning(u"人员编号不能为空，请重新输入！"_s);
    // The trimmed key must be exactly five characters: "0012" and "000123" are both refused.
    if (key.size() != 5) return Verdict::warning(u"人员代码必须输入5位字符，请重新输入！"_s);
    // A birth month the clerk typed that is no month is kept as typed and refused, so that it
    // neither replaces the stored one nor is stored as empty.
    const QString birth = row.text(Birth).trimmed();
    // Only a birth month the clerk changed is tested, so a stored value left as it was passes.
    if (birth != row.storedText(Birth).trimmed() && !birth.isEmpty() && NormalizeYearMonth(birth) != birth)
        return Verdict::warning(u"出生年月输入错误，请重新输入！"_s);
    // Stored rows skip the duplicate test.
    if (row.mark != RowMark::New) return Verdict::pass();
    if (records::StaffRecords(m_db).exists(key)) return Verdict::warning(u"人员代码重复，请重新输入！"_s);
    return Verdict::pass();
}

QString StaffSource::unitName() {
    // The app state's name serves when the listed unit is the current one, and also when the unit
    // table has no name for it.
    if (m_unitCode == m_state.CurrentUnitCode) return m_state.CurrentUnitName;
    return records::UnitRecords(m_db).nameOf(m_unitCode).value_or(m_state.CurrentUnitName);
}

Verdict StaffSource::store(const RowTexts& row) {
    records::StaffRecords dab(m_db);
    if (row.mark == RowMark::Edited) {
        // An edit writes only sex, birth and placement, found by the key stored at load; false
        // becomes a NoPerson refusal.
        const bool stored =
            dab.updateFromList(row.storedText(Key), row.text(Sex), row.text(Birth), row.text(Placement));
        return StoreVerdict(stored ? records::Written::Stored : records::Written::NoPerson);
    }
    records::StaffListRow p;
    p.key = row.text(Key);
    p.name = row.text(Name);
    p.sex = row.text(Sex);
    p.born = row.text(Birth);
    p.placement = row.text(Placement);
    p.pay = row.text(Pay);
    p.allowance = row.text(Allowance);
    p.total = row.text(Total);
    // The result of the add is not read; a pass is returned once it returns.
    dab.addFromList(p, {m_unitCode, unitName()});
    return Verdict::pass();
}

void StaffSource::remove(const RowTexts& row) {
    // A row that was never stored has nothing to delete.
    if (row.mark == RowMark::New) return;
    const QString key = row.storedText(Key).trimmed();
    // A blank stored key deletes nothing.
    if (key.isEmpty()) return;
    records::StaffRecords(m_db).deletePerson(key);
}

} // namespace kav::gridlogic
