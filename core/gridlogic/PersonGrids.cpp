/*
 * Sources for the grids of one person's records. PersonGridSource holds the database, the app
 * state and the trimmed person key, which setPersonKey must set before a load or a store; load
 * returns nothing without a key and otherwise defers to each subclass's loadPerson. Each subclass
 * maps its column enum onto one record table: check refuses a bad or already used key of a new
 * row, store updates an Edited row through the key it was loaded with and adds any other row under
 * the person's own unit, and remove deletes by the loaded key. The salary source only loads and
 * deletes.
 */
#include "PersonGrids.h"

#include "AppraisalRecords.h"
#include "CareerEvents.h"
#include "EducationRecords.h"
#include "GridTexts.h"
#include "SalaryRows.h"
#include "Values.h"

namespace kav::gridlogic {

using namespace Qt::StringLiterals;

// ---- common ground ----

bool PersonGridSource::personStored() {
    // An empty key never reaches the database.
    return !m_personKey.isEmpty() && records::StaffRecords(m_db).exists(m_personKey);
}

std::vector<LoadedRow> PersonGridSource::load() {
    if (m_personKey.isEmpty()) return {};
    return loadPerson();
}

records::PersonUnit PersonGridSource::personUnit() {
    // The current unit from the app state is the fallback handed to ownUnitOr.
    return records::StaffRecords(m_db).ownUnitOr(m_personKey,
                                                 {m_state.CurrentUnitCode, m_state.CurrentUnitName});
}

Verdict PersonGridSource::keyIsFree(const RowTexts& row, int column, bool taken) {
    // Only new rows are refused for a used key; an edited row passes even when its key is taken.
    if (row.mark != RowMark::New || !taken) return Verdict::pass();
    // The column is passed on as the cell the grid empties.
    return Verdict::notice(u"无效的数据请检查！"_s, column);
}

// ---- education ----

std::vector<LoadedRow> EducationSource::loadPerson() {
    std::vector<LoadedRow> rows;
    // Cells in Col order: month, level, years, then the counts flag as a tick "1"/"0", which store
    // turns back into 是/否.
    for (const records::EducationRow& r : records::EducationRecords(db()).inOrder(personKey()))
        rows.push_back(
            {{r.graduated.trimmed(), r.level.trimmed(), r.years.trimmed(), CheckText(r.counts.text())}, {}});
    return rows;
}

Verdict EducationSource::check(const RowTexts& row) {
    const QString month = row.text(Month).trimmed();
    // Only a new row's month is tested for form, and a blank month passes this test.
    if (row.mark == RowMark::New && !month.isEmpty() && NormalizeYearMonth(month) != month)
        return Verdict::warning(u"毕业年月输入错误，请重新输入！"_s);
    const bool taken =
        row.mark == RowMark::New && records::EducationRecords(db()).hasMonth(personKey(), month);
    return keyIsFree(row, Month, taken);
}

Verdict EducationSource::store(const RowTexts& row) {
    records::EducationRecords xlb(db());
    const QString counts = YesNo(row.text(Counts));
    if (row.mark == RowMark::Edited)
        return StoreVerdict(xlb.update(personKey(), row.storedText(Month), row.text(Month), row.text(Level),
                                       row.text(Years), counts));
    // Every row that is not Edited is added.
    const records::PersonUnit unit = personUnit();
    return StoreVerdict(xlb.add(personKey(), row.text(Month), row.text(Level), row.text(Years), counts,
                                unit.code, unit.name));
}

void EducationSource::remove(const RowTexts& row) {
    // The record is named by the month it was stored under; a row never stored has none.
    if (row.mark == RowMark::New) return;
    records::EducationRecords(db()).remove(personKey(), row.storedText(Month));
}

// ---- appraisals ----

std::vector<LoadedRow> AppraisalSource::loadPerson() {
    std::vector<LoadedRow> rows;
    for (const records::AppraisalRow& r : records::AppraisalRecords(db()).inOrder(personKey()))
        rows.push_back({{r.year.trimmed(), r.result.trimmed()}, {}});
    return rows;
}

Verdict AppraisalSource::check(const RowTexts& row) {
    const bool taken =
        row.mark == RowMark::New && records::AppraisalRecords(db()).hasYear(personKey(), row.text(Year));
    return keyIsFree(row, Year, taken);
}

Verdict AppraisalSource::store(const RowTexts& row) {
    records::AppraisalRecords khb(db());
    // The year of a stored appraisal is its name and is not rewritten.
    if (row.mark == RowMark::Edited)
        return StoreVerdict(khb.updateResult(personKey(), row.storedText(Year), row.text(Result)));
    const records::PersonUnit unit = personUnit();
    return StoreVerdict(khb.add(personKey(), row.text(Year), row.text(Result), unit.code, unit.name));
}

void AppraisalSource::remove(const RowTexts& row) {
    if (row.mark == RowMark::New) return;
    records::AppraisalRecords(db()).remove(personKey(), row.storedText(Year));
}

// ---- career events ----

std::vector<LoadedRow> CareerSource::loadPerson() {
    std::vector<LoadedRow> rows;
    for (const records::NumberedCareerEvent& e : records::CareerEvents(db()).inOrderNumbered(personKey())) {
        const records::CareerEventRow& r = e.row;
        // Cells follow the Col enum, with the event's row id as the hidden column 8.
        rows.push_back({{r.month.trimmed(), r.reason.trimmed(), r.category.trimmed(), r.post.trimmed(),
                         r.postGrade.trimmed(), CheckText(r.nonLeader.text()),
                         SpecialPostShown(r.specialPost.text()), QString::number(e.rowId)},
                        {}});
    }
    return rows;
}

Verdict CareerSource::check(const RowTexts& row) {
    // Tested for every row whatever its mark.
    if (row.text(Category).trimmed().isEmpty()) return Verdict::warning(u"职务类别不能为空，请重新输入！"_s);
    // An event without a month is never computed: a new one is not stored, and an edit of a
    // stored one is refused (it can be deleted).
    if (row.mark == RowMark::New) {
        const QString month = row.text(Month).trimmed();
        if (month.isEmpty()) return Verdict::warning(u"变化年月不能为空，请重新输入！"_s);
        if (!IsMonthInForm(month)) return Verdict::warning(u"变化年月输入错误，请重新输入！"_s);
    } else if (row.mark == RowMark::Edited && !IsMonthInForm(row.storedText(Month))) {
        return Verdict::warning(u"没有有效变化年月的简历无效，请删除后重新输入！"_s);
    }
    const bool taken =
        row.mark == RowMark::New && records::CareerEvents(db()).hasMonth(personKey(), row.text(Month));
    return keyIsFree(row, Month, taken);
}

Verdict CareerSource::store(const RowTexts& row) {
    // The tick of the non-leader column goes in as 是/否.
    const records::CareerEventInput in{row.text(Month),  row.text(Reason), row.text(Category),
                                       row.text(Post),   row.text(Level),  YesNo(row.text(NonLeading)),
                                       row.text(Special)};
    records::CareerEvents jlb(db());
    if (row.mark == RowMark::Edited)
        return StoreVerdict(jlb.updateEvent(personKey(), row.storedText(Month), in));
    const records::PersonUnit unit = personUnit();
    return StoreVerdict(jlb.addEvent(personKey(), in, unit.code, unit.name));
}

void CareerSource::remove(const RowTexts& row) {
    if (row.mark == RowMark::New) return;
    records::CareerEvents jlb(db());
    const QString stored = row.storedText(Month).trimmed();
    // A stored month names the record; only a row whose stored month is blank falls back to the
    // hidden row id.
    if (!stored.isEmpty()) {
        jlb.deleteEvent(personKey(), stored);
        return;
    }
    bool ok = false;
    const qint64 rowId = row.storedText(RowId).toLongLong(&ok);
    // A row id that does not parse as a number deletes nothing.
    if (ok) jlb.deleteEventByRowId(personKey(), rowId);
}

// ---- salary history ----

std::vector<LoadedRow> SalarySource::loadPerson() {
    std::vector<LoadedRow> rows;
    for (const records::SalaryRow& r : records::SalaryRows(db()).inOrder(personKey()))
        rows.push_back({SalaryRowTexts(r, SalaryAmounts::History), {}});
    return rows;
}

// Unlike the other sources no mark is tested: the texts stored at load choose the record for every
// row.
void SalarySource::remove(const RowTexts& row) {
    // The record is named by the reason and month the row was loaded with.
    records::SalaryRows(db()).deleteChosen(personKey(), row.storedText(Month), row.storedText(Reason));
}

} // namespace kav::gridlogic
