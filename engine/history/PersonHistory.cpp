/*
 * Holds one person's staff, education, appraisal, career-event and salary rows in memory, answers
 * the rules' questions from them, and writes the collected changes back. load() reads the rows
 * with their rowids and counts them, while the constructor numbers rows given in memory from 1.
 * Rows added later get ids from kFirstNewId upward, so an id at or above m_firstNewId marks a new
 * row. Deleted read rows are kept by rowid, processed marks in m_marked and written staff columns
 * in m_staffWritten, and flush() turns these into statements and then empties the object. Salary
 * writes move m_salaryVersion, which keys the summary sync and the cached last month, and
 * appraisal changes invalidate the appraisal facts.
 */
#include "PersonHistory.h"

#include "SqlBuild.h"
#include "Values.h"
#include "Vocabulary.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>

namespace kav {

using namespace Qt::StringLiterals;
using records::AppraisalRow;
using records::CareerEventRow;
using records::DbText;
using records::EducationRow;
using records::SalaryRow;
using records::StaffRow;

namespace {

// Rows added in memory are numbered from here: above any rowid a table of ours reaches, so they
// come after every row read, as a new row's rowid does.
constexpr qint64 kFirstNewId = qint64(1) << 60;

using records::SqlTrimmed;

// trim(col) = wanted, with the wanted text compared as given.
bool trimmedEquals(const DbText& column, QStringView wanted) {
    // A NULL column equals nothing, as SQL's NULL = x is never true.
    if (column.isNull()) return false;
    return SqlTrimmed(column.text()) == wanted; // equal as UTF-16 exactly when equal as stored
}

// trim(ifnull(col,'')) compared with trim(ifnull(other,'')).
int compareTrimmed(const DbText& a, const DbText& b) {
    return CompareStored(SqlTrimmed(a.text()), SqlTrimmed(b.text()));
}

// The rows in the order the record layer reads them.
bool salaryBefore(const PersonHistory::Entry<SalaryRow>& a, const PersonHistory::Entry<SalaryRow>& b) {
    // Passing the ids lets the record order fall back on the order of entry when the keys are
    // equal.
    return records::SalaryRows::Order().before(a.row, a.id, b.row, b.id);
}

bool careerBefore(const PersonHistory::Entry<CareerEventRow>& a,
                  const PersonHistory::Entry<CareerEventRow>& b) {
    return records::CareerEvents::Order().before(a.row, a.id, b.row, b.id);
}

// Copies the row and passes each listed column through StoredByBuilder, so an added row holds the
// text a write would store and later comparisons see that same text.
template <class RowT> RowT storedRow(const RowT& row, std::span<const records::Column<RowT>> columns) {
    RowT stored = row;
    for (const auto& c : columns)
        stored.*(c.member) = StoredByBuilder(row.*(c.member));
    return stored;
}

// A member pointer missing from StaffRecords::Columns() is a programming error, so it throws
// rather than returning null.
const records::Column<StaffRow>* staffColumn(DbText StaffRow::*member) {
    for (const auto& c : records::StaffRecords::Columns())
        if (c.member == member) return &c;
    throw std::logic_error("not a column of the staff row");
}

} // namespace

std::optional<QString> SqlTrim(const DbText& value) {
    // NULL stays nullopt, kept apart from the empty text.
    if (value.isNull()) return std::nullopt;
    return SqlTrimText(value.text());
}

QString SqlTrimText(const QString& text) {
    const QStringView t = SqlTrimmed(text);
    // When nothing was trimmed, the given QString is returned as it is instead of a new string
    // built from the view.
    return t.size() == text.size() ? text : t.toString();
}

PersonHistory::PersonHistory(QString key, std::optional<StaffRow> staff, std::vector<EducationRow> education,
                             std::vector<AppraisalRow> appraisals, std::vector<CareerEventRow> career,
                             std::vector<SalaryRow> salary)
    : m_key(std::move(key)), m_staff(std::move(staff)), m_education(std::move(education)) {
    // Rows given in memory are taken as entered in the order given.
    qint64 id = 1;
    // One counter runs across all three lists: appraisals get 1..n and career events and salary
    // rows continue after them, so each list's ids rise in the order given.
    for (AppraisalRow& r : appraisals)
        m_appraisals.push_back({id++, std::move(r)});
    for (CareerEventRow& r : career)
        m_career.push_back({id++, std::move(r)});
    for (SalaryRow& r : salary)
        m_salary.push_back({id++, std::move(r)});
    // Given in the order of entry: equal keys keep it.
    std::stable_sort(m_education.begin(), m_education.end(),
                     [](const EducationRow& a, const EducationRow& b) {
                         return records::EducationRecords::Order().compare(a, b) < 0;
                     });
    // Career and salary entries are put into the record layer's order, with the given ids breaking
    // ties.
    sortCareer();
    sortSalary();
    // Rows given here have ids below kFirstNewId, so changed() and flush() treat them as read
    // rows, and only rows added afterwards count as new.
    m_firstNewId = m_nextId = kFirstNewId;
}

PersonHistory PersonHistory::load(Db& db, const QString& key) {
    PersonHistory h;
    h.m_key = key;
    // Without a staff row m_staff stays empty, and every staff setter then does nothing.
    h.m_staff = records::StaffRecords(db).find(key);
    h.m_education = records::EducationRecords(db).inOrder(key);
    for (auto& [id, row] : records::AppraisalRecords(db).asEnteredWithIds(key))
        h.m_appraisals.push_back({id, std::move(row)});
    // Sorted by rowid, which is the order of entry that m_appraisals keeps. appraisalsInOrder()
    // sorts a copy by the record order.
    std::sort(h.m_appraisals.begin(), h.m_appraisals.end(),
              [](const auto& a, const auto& b) { return a.id < b.id; });
    // Also stores the number of columns the table holds in m_careerColumnsStored, which
    // careerUpdatesInPlace() compares with the columns the row type carries.
    for (records::NumberedCareerEvent& e :
         records::CareerEvents(db).inOrderNumbered(key, &h.m_careerColumnsStored))
        h.m_career.push_back({e.rowId, std::move(e.row)});
    for (auto& [id, row] : records::SalaryRows(db).inOrderWithIds(key))
        h.m_salary.push_back({id, std::move(row)});
    // The counts of rows read let flush() replace per-rowid deletes with one delete by person when
    // every read row was taken out.
    h.m_loadedAppraisals = int(h.m_appraisals.size());
    h.m_loadedCareer = int(h.m_career.size());
    // A copy of the career rows as read, in rowid order, paired with the rows put back in
    // careerUpdatesInPlace().
    h.m_loadedCareerRows = h.m_career;
    std::sort(h.m_loadedCareerRows.begin(), h.m_loadedCareerRows.end(),
              [](const auto& a, const auto& b) { return a.id < b.id; });
    h.m_loadedSalary = int(h.m_salary.size());
    // Every load starts new ids at the same value, far above the rowids read.
    h.m_firstNewId = h.m_nextId = kFirstNewId;
    return h;
}

bool PersonHistory::changed() const {
    const auto added = [this](const auto& rows) {
        // A row added since the load carries an id at or above m_firstNewId.
        return std::any_of(rows.begin(), rows.end(), [this](const auto& e) { return e.id >= m_firstNewId; });
    };
    // Changes to read rows show up only through the deleted lists, the marks and the staff writes.
    // No method here adds appraisals, so only career and salary rows are scanned for additions.
    return !m_staffWritten.empty() || !m_marked.isEmpty() || !m_deletedAppraisals.empty() ||
           !m_deletedCareer.empty() || !m_deletedSalary.empty() || added(m_career) || added(m_salary);
}

// A replay takes all of the person's career rows out and puts them back one by one, most often
// the same rows changed in 处理 alone. Deleting and inserting them again would leave them in the
// order put back under new rowids; as many rows are read as are put back, so they are written
// over the rows read instead, in that order, the changed columns only, bound as an insert binds
// them: the person's rows then read the same, in the same order. nullopt when the numbers or the
// keys differ, or the table has columns the rows do not carry (an insert would leave those empty).
std::optional<std::vector<PersonHistory::CareerUpdate>> PersonHistory::careerUpdatesInPlace() const {
    // The in-place path needs rows to have been read and every one of them taken out.
    if (m_loadedCareerRows.empty() || int(m_deletedCareer.size()) != m_loadedCareer) return std::nullopt;
    std::vector<const Entry<CareerEventRow>*> added;
    for (const auto& e : m_career) {
        // A read row still present means the replay did not take every row out, so deletes and
        // inserts are used instead.
        if (e.id < m_firstNewId) return std::nullopt;
        added.push_back(&e);
    }
    // With equal counts, the i-th row put back (by id, the order of adding) is written over the
    // i-th row read (by rowid). For example, rowids 7, 9 and 12 are read and three rows are added:
    // the first added overwrites 7 and the third overwrites 12.
    if (added.size() != m_loadedCareerRows.size()) return std::nullopt;
    std::sort(added.begin(), added.end(), [](const auto* a, const auto* b) { return a->id < b->id; });
    const auto columns = records::CareerEvents::Columns();
    if (m_careerColumnsStored != int(columns.size())) return std::nullopt;
    std::vector<CareerUpdate> updates;
    for (size_t i = 0; i < added.size(); ++i) {
        const CareerEventRow& now = added[i]->row;
        const CareerEventRow& read = m_loadedCareerRows[i].row;
        // A key that differs from the row it would overwrite rules out the whole in-place path.
        if (!(now.key == read.key)) return std::nullopt;
        CareerUpdate update{m_loadedCareerRows[i].id, &now, {}};
        for (const auto& c : columns)
            if (!(now.*(c.member) == read.*(c.member))) update.columns.push_back(&c);
        if (!update.columns.empty()) updates.push_back(std::move(update));
    }
    return updates;
}

void PersonHistory::flush(Db& db) {
    records::AppraisalRecords appraisals(db);
    records::CareerEvents career(db);
    records::SalaryRows salary(db);
    // When the number of deleted ids equals the number read, every read row is gone, so one
    // deleteAll by person replaces a statement per rowid.
    const auto deleteRows = [&](auto& table, const std::vector<qint64>& ids, int loaded) {
        if (ids.empty()) return;
        if (int(ids.size()) == loaded) {
            table.deleteAll(m_key);
            return;
        }
        for (qint64 id : ids)
            table.deleteById(m_key, id);
    };
    // Worked out before any delete, because the in-place path skips the career deletes: the rows
    // read stay and are overwritten.
    const std::optional<std::vector<CareerUpdate>> careerInPlace = careerUpdatesInPlace();
    deleteRows(appraisals, m_deletedAppraisals, m_loadedAppraisals);
    if (!careerInPlace) deleteRows(career, m_deletedCareer, m_loadedCareer);
    deleteRows(salary, m_deletedSalary, m_loadedSalary);

    // New rows in the order they were added, so that their rowids keep that order.
    const auto insertNew = [this](const auto& rows, auto insert) {
        // Pointers to the new entries only. Rows read are already in the table.
        std::vector<const std::remove_cvref_t<decltype(rows.front())>*> added;
        for (const auto& e : rows)
            if (e.id >= m_firstNewId) added.push_back(&e);
        // The vectors are kept in record order, so sorting by id restores the order of adding,
        // since nextId() only rises.
        std::sort(added.begin(), added.end(), [](const auto* a, const auto* b) { return a->id < b->id; });
        for (const auto* e : added)
            insert(e->row);
    };
    if (careerInPlace) {
        for (const CareerUpdate& update : *careerInPlace)
            career.updateColumnsById(m_key, update.id, *update.row, update.columns);
    } else {
        // New career rows go in by insert only when the rows read could not be overwritten in
        // place.
        insertNew(m_career, [&](const CareerEventRow& r) { career.insert(r); });
    }
    insertNew(m_salary, [&](const SalaryRow& r) { salary.insert(r); });
    // Marks are written only for read rows still present; a new row carries its processed value in
    // its insert.
    for (const Entry<CareerEventRow>& e : m_career)
        if (m_marked.contains(e.id)) career.setProcessedById(m_key, e.id, e.row.processed);

    // Values are taken from m_staff now, so a column written several times goes out once with its
    // last value. Without a staff row nothing is written.
    if (!m_staffWritten.empty() && m_staff) {
        std::vector<std::pair<const records::Column<StaffRow>*, QVariant>> columns;
        for (const records::Column<StaffRow>* c : m_staffWritten)
            columns.emplace_back(c, ((*m_staff).*(c->member)).toValue());
        records::StaffRecords(db).writeColumns(m_key, columns);
    }
    // The history is spent: what it holds is now in the tables under other rowids.
    m_staffWritten.clear();
    m_deletedAppraisals.clear();
    m_deletedCareer.clear();
    m_deletedSalary.clear();
    m_marked.clear();
    m_appraisals.clear();
    // Drops the appraisal facts worked out for the rows just cleared.
    appraisalsChanged();
    m_career.clear();
    m_salary.clear();
    m_education.clear();
    m_staff.reset();
    m_key.clear();
    // With no sync recorded, the next syncSalarySummary() writes the summary again.
    m_syncedAt.reset();
    m_lastChangeMonth.reset();
}

// --- staff row

QString PersonHistory::name() const {
    // Trimmed with QString::trimmed(), which cuts any whitespace, not only blanks.
    return m_staff ? m_staff->name.text().trimmed() : QString();
}

std::optional<records::PersonUnit> PersonHistory::ownUnit() const {
    if (!m_staff) return std::nullopt;
    // Both unit texts are taken as stored, untrimmed.
    return records::PersonUnit{m_staff->unitCode.text(), m_staff->unitName.text()};
}

void PersonHistory::setStaffColumn(DbText StaffRow::*member, const DbText& value) {
    if (!m_staff) return; // the update finds no row
    // The value it holds already: nothing to write (a run over persons it leaves as they are then
    // writes nothing, and its commit waits for no disk).
    if ((*m_staff).*member == value) return;
    (*m_staff).*member = value;
    // A column already listed is not added again; its place stays where it was first written.
    for (const records::Column<StaffRow>* w : m_staffWritten)
        if (w->member == member) return;
    // staffColumn() throws for a member outside the staff columns.
    m_staffWritten.push_back(staffColumn(member));
}

void PersonHistory::writeSalarySummary(const records::SalarySummary& s) {
    // The columns may now hold values other than the summary of the salary rows, so the next
    // syncSalarySummary() must write again.
    m_syncedAt.reset();
    const std::pair<DbText StaffRow::*, const std::optional<QVariant>*> columns[] = {
        {&StaffRow::workStart, &s.workStart}, {&StaffRow::category, &s.category}, {&StaffRow::post, &s.post},
        {&StaffRow::step, &s.step},           {&StaffRow::level, &s.level},       {&StaffRow::pay, &s.pay},
        {&StaffRow::allowance, &s.allowance}, {&StaffRow::total, &s.total}};
    for (const auto& [member, value] : columns)
        if (value->has_value()) setStaffColumn(member, StoredByBuilder(**value));
}

void PersonHistory::setTenureYear(const QString& year) {
    setStaffColumn(&StaffRow::tenureYear, DbText(year));
}

void PersonHistory::setStepYear(const QString& year) {
    setStaffColumn(&StaffRow::stepYear, DbText(year));
}

void PersonHistory::syncSalarySummary() {
    // The yearly steps sync after every year, most often with no row written since the last
    // sync: the summary already holds what it would be given again.
    if (m_syncedAt == m_salaryVersion) return;
    // The summary comes from the last row in salary order, or from null when there are no salary
    // rows.
    writeSalarySummary(records::SalaryRows::SummaryOf(m_salary.empty() ? nullptr : &m_salary.back().row));
    m_syncedAt = m_salaryVersion;
}

void PersonHistory::refreshPromotionYears() {
    const auto yearOfNewest = [this](vocab::SalaryReason reason) -> std::optional<QString> {
        const std::optional<SalaryRow> r = newestSalaryOfReason(vocab::SalaryReasonText(reason));
        if (!r) return std::nullopt;
        // The year is the first four characters of the trimmed month. For example, " 2019-07"
        // gives "2019".
        return SqlTrimText(r->month.text()).left(4);
    };
    // With no row of that reason, the step year gets a single blank and the tenure year the empty
    // text. Each is written only when it differs from what the staff row holds.
    setStepYear(yearOfNewest(vocab::SalaryReason::StepRaise).value_or(u" "_s));
    setTenureYear(yearOfNewest(vocab::SalaryReason::GradePromotion).value_or(u""_s));
}

// --- salary-change rows

void PersonHistory::sortSalary() {
    std::stable_sort(m_salary.begin(), m_salary.end(), salaryBefore);
}

std::vector<SalaryRow> PersonHistory::salaryInOrder() const {
    std::vector<SalaryRow> rows;
    rows.reserve(m_salary.size());
    for (const auto& e : m_salary)
        rows.push_back(e.row);
    return rows;
}

std::vector<std::pair<qint64, SalaryRow>> PersonHistory::salaryInOrderWithIds() const {
    std::vector<std::pair<qint64, SalaryRow>> rows;
    rows.reserve(m_salary.size());
    for (const auto& e : m_salary)
        rows.emplace_back(e.id, e.row);
    return rows;
}

std::optional<SalaryRow> PersonHistory::newestSalary() const {
    if (m_salary.empty()) return std::nullopt;
    // The last entry is the newest in salary order: by month, then total, then entry.
    return m_salary.back().row;
}

QString PersonHistory::lastChangeMonth() const {
    // Cached per salary version. Every salary write moves the version, so a value from before a
    // write is not returned.
    if (m_lastChangeMonth && m_lastChangeMonth->first == m_salaryVersion) return m_lastChangeMonth->second;
    const DbText* max = nullptr;
    for (const auto& e : m_salary) {
        if (e.row.month.isNull()) continue;
        // The greatest trimmed month wins, NULL months are skipped, and among equal months the
        // first is kept. With "2020-01" and " 2021-03 " the result is "2021-03"; it is empty when
        // there are no rows or all months are NULL.
        if (!max || compareTrimmed(e.row.month, *max) > 0) max = &e.row.month;
    }
    m_lastChangeMonth.emplace(m_salaryVersion, max ? SqlTrimText(max->text()) : QString());
    return m_lastChangeMonth->second;
}

bool PersonHistory::hasSalaryRowAt(const QString& reason, const QString& month) const {
    // Both arguments are trimmed once, outside the scan.
    const QStringView r = QStringView(reason).trimmed(), m = QStringView(month).trimmed();
    return std::any_of(m_salary.begin(), m_salary.end(), [&](const auto& e) {
        // The month first: most rows share a reason, few a month.
        return trimmedEquals(e.row.month, m) && trimmedEquals(e.row.reason, r);
    });
}

bool PersonHistory::hasSalaryReason(const QString& reason) const {
    const QString r = reason.trimmed();
    return std::any_of(m_salary.begin(), m_salary.end(),
                       [&](const auto& e) { return trimmedEquals(e.row.reason, r); });
}

std::optional<SalaryRow> PersonHistory::newestSalaryOfReason(const QString& reason) const {
    const QString r = reason.trimmed();
    for (auto it = m_salary.rbegin(); it != m_salary.rend(); ++it)
        if (trimmedEquals(it->row.reason, r)) return it->row;
    return std::nullopt;
}

bool PersonHistory::hasSalaryReasonInYear(const QString& reason, const QString& year) const {
    const QString r = reason.trimmed(), y = year.trimmed();
    return std::any_of(m_salary.begin(), m_salary.end(), [&](const auto& e) {
        if (e.row.month.isNull() || !trimmedEquals(e.row.reason, r)) return false;
        const QString& m = e.row.month.text();
        // The first four characters of the trimmed month are compared with the trimmed year, so
        // "2018-11" matches "2018". A row with a NULL month never matches.
        return CompareStored(SqlTrimmed(m).left(4), y) == 0;
    });
}

bool PersonHistory::hasOtherSalaryReasonBy(const QString& reason, const QString& month) const {
    const QString r = reason.trimmed(), m = month.trimmed();
    return std::any_of(m_salary.begin(), m_salary.end(), [&](const auto& e) {
        if (e.row.month.isNull()) return false;
        const QString &reasonText = e.row.reason.text(), &rowMonth = e.row.month.text();
        // A row counts when its trimmed reason differs and its trimmed month is at most the given
        // month as text. Rows with a NULL month are skipped.
        return CompareStored(SqlTrimmed(reasonText), r) != 0 && CompareStored(SqlTrimmed(rowMonth), m) <= 0;
    });
}

// Rows are the outer loop, so the first row in salary order that matches any reason wins, whatever
// the reason's place in the list.
const SalaryRow* PersonHistory::firstSalaryRowOfReasons(const QStringList& reasons) const {
    // Asked every year: the reasons are trimmed as views, without a list made each time.
    for (const auto& e : m_salary)
        for (const QString& r : reasons)
            if (trimmedEquals(e.row.reason, QStringView(r).trimmed())) return &e.row;
    return nullptr;
}

std::optional<SalaryRow> PersonHistory::firstSalaryOfReasons(const QStringList& reasons) const {
    if (const SalaryRow* row = firstSalaryRowOfReasons(reasons)) return *row;
    return std::nullopt;
}

void PersonHistory::insertSalary(const SalaryRow& row) {
    // The version moves on every write, so the cached last month and the summary sync see the
    // change.
    ++m_salaryVersion;
    Entry<SalaryRow> e{nextId(), storedRow(row, records::SalaryRows::Columns())};
    // upper_bound places the row after every row it does not come before. Its id is the greatest
    // yet, so among equal keys it goes last, as a freshly inserted row would read.
    m_salary.insert(std::upper_bound(m_salary.begin(), m_salary.end(), e, salaryBefore), std::move(e));
}

namespace {

// Compacts the rows in one pass, keeping their order. Only rows read are recorded as deleted; a
// new row simply vanishes, since it was never written.
template <class RowT, class Pred>
void eraseRows(std::vector<PersonHistory::Entry<RowT>>& rows, std::vector<qint64>& deleted, qint64 firstNewId,
               Pred pred) {
    auto keep = rows.begin();
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        if (pred(it->row)) {
            if (it->id < firstNewId) deleted.push_back(it->id);
        } else {
            if (keep != it) *keep = std::move(*it);
            ++keep;
        }
    }
    rows.erase(keep, rows.end());
}

} // namespace

void PersonHistory::deleteSalaryAfter(const QString& month) {
    ++m_salaryVersion;
    // 执行年月>? compares the stored text as it is; NULL is never greater.
    eraseRows(m_salary, m_deletedSalary, m_firstNewId, [&](const SalaryRow& r) {
        return !r.month.isNull() && CompareStored(r.month.text(), month) > 0;
    });
}

void PersonHistory::deleteAllSalary() {
    ++m_salaryVersion;
    // Every read row lands in m_deletedSalary, so flush() deletes them with one statement.
    eraseRows(m_salary, m_deletedSalary, m_firstNewId, [](const SalaryRow&) { return true; });
}

void PersonHistory::deleteAllSalaryBut(const QString& reason) {
    ++m_salaryVersion;
    const QString r = reason.trimmed();
    eraseRows(m_salary, m_deletedSalary, m_firstNewId, [&](const SalaryRow& row) {
        const QString& reasonText = row.reason.text();
        // Keeps only rows whose trimmed reason equals the trimmed given reason.
        return CompareStored(SqlTrimmed(reasonText), r) != 0;
    });
}

// --- career events

void PersonHistory::sortCareer() {
    std::stable_sort(m_career.begin(), m_career.end(), careerBefore);
}

std::vector<CareerEventRow> PersonHistory::careerInOrder() const {
    std::vector<CareerEventRow> rows;
    rows.reserve(m_career.size());
    for (const auto& e : m_career)
        rows.push_back(e.row);
    return rows;
}

std::optional<CareerEventRow> PersonHistory::newestEvent() const {
    if (m_career.empty()) return std::nullopt;
    return m_career.back().row;
}

std::vector<CareerEventRow> PersonHistory::newestTwoEvents() const {
    std::vector<CareerEventRow> rows;
    // Newest first: the last event, then the one before it, two at most.
    for (auto it = m_career.rbegin(); it != m_career.rend() && rows.size() < 2; ++it)
        rows.push_back(it->row);
    return rows;
}

std::optional<CareerEventRow> PersonHistory::firstEventOfReason(const QString& reason) const {
    const QString r = reason.trimmed();
    for (const auto& e : m_career)
        if (trimmedEquals(e.row.reason, r)) return e.row;
    return std::nullopt;
}

bool PersonHistory::hasEventMonth(const QString& month) const {
    const QString m = month.trimmed();
    // An empty month matches nothing, not even rows whose month is empty.
    if (m.isEmpty()) return false;
    return std::any_of(m_career.begin(), m_career.end(),
                       [&](const auto& e) { return trimmedEquals(e.row.month, m); });
}

void PersonHistory::markProcessed(const QString& month) {
    const QString m = month.trimmed();
    for (auto& e : m_career)
        if (const QString& rowMonth = e.row.month.text(); CompareStored(SqlTrimmed(rowMonth), m) == 0) {
            // Every row of that month is set, whether read or new.
            e.row.processed = DbText(vocab::YesText());
            // Only read rows need a separate write; a new row carries the mark in its insert.
            if (e.id < m_firstNewId) m_marked.insert(e.id);
        }
}

void PersonHistory::insertEvent(const CareerEventRow& row) {
    // Added like insertSalary(), but career writes move no version, since nothing is cached for
    // them.
    Entry<CareerEventRow> e{nextId(), storedRow(row, records::CareerEvents::Columns())};
    m_career.insert(std::upper_bound(m_career.begin(), m_career.end(), e, careerBefore), std::move(e));
}

namespace {

// Whether takeEventsOut(afterMonth) takes the event: every event without a month given, else
// those whose stored month is greater as text.
bool takenOutAfter(const CareerEventRow& r, const QString& afterMonth) {
    // An empty afterMonth takes every event. Otherwise a NULL month is never taken.
    return afterMonth.isEmpty() || (!r.month.isNull() && CompareStored(r.month.text(), afterMonth) > 0);
}

} // namespace

std::vector<CareerEventRow> PersonHistory::takeEventsOut(const QString& afterMonth) {
    std::vector<Entry<CareerEventRow>> taken;
    // Copied before eraseRows() moves the entries out.
    for (const auto& e : m_career)
        if (takenOutAfter(e.row, afterMonth)) taken.push_back(e);
    eraseRows(m_career, m_deletedCareer, m_firstNewId,
              [&](const CareerEventRow& r) { return takenOutAfter(r, afterMonth); });
    // By the stored month as it is (NULL first), then as entered.
    std::stable_sort(taken.begin(), taken.end(), [](const auto& a, const auto& b) {
        if (a.row.month.isNull() != b.row.month.isNull()) return a.row.month.isNull();
        const int m = CompareStored(a.row.month.text(), b.row.month.text());
        if (m != 0) return m < 0;
        return a.id < b.id;
    });
    std::vector<CareerEventRow> rows;
    rows.reserve(taken.size());
    for (auto& e : taken)
        rows.push_back(std::move(e.row));
    return rows;
}

std::vector<CareerEventRow> PersonHistory::pendingEvents() const {
    std::vector<CareerEventRow> rows;
    for (const auto& e : m_career)
        if (vocab::IsPendingMark(e.row.processed.text())) rows.push_back(e.row);
    return rows;
}

std::vector<CareerEventRow> PersonHistory::pendingEventsKeptBy(const QString& afterMonth) const {
    std::vector<CareerEventRow> rows;
    for (const auto& e : m_career)
        if (!takenOutAfter(e.row, afterMonth) && vocab::IsPendingMark(e.row.processed.text()))
            rows.push_back(e.row);
    return rows;
}

// --- education

std::optional<EducationRow> PersonHistory::newestEducation() const {
    if (m_education.empty()) return std::nullopt;
    return m_education.back();
}

std::optional<EducationRow> PersonHistory::newestEducationOnOrBefore(const QString& month) const {
    const QString m = month.trimmed();
    for (auto it = m_education.rbegin(); it != m_education.rend(); ++it)
        if (const QString& g = it->graduated.text(); CompareStored(SqlTrimmed(g), m) <= 0) return *it;
    return std::nullopt;
}

// --- appraisals

std::vector<AppraisalRow> PersonHistory::appraisalsInOrder() const {
    // A sorted copy on each call. m_appraisals itself stays as entered, because the facts are kept
    // index for index with it.
    std::vector<Entry<AppraisalRow>> sorted = m_appraisals;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return records::AppraisalRecords::Order().before(a.row, a.id, b.row, b.id);
    });
    std::vector<AppraisalRow> rows;
    for (auto& e : sorted)
        rows.push_back(std::move(e.row));
    return rows;
}

const std::vector<PersonHistory::AppraisalFacts>& PersonHistory::appraisalFacts() const {
    // The size check catches a change of rows even while the flag still reads valid.
    if (m_appraisalFactsValid && m_appraisalFacts.size() == m_appraisals.size()) return m_appraisalFacts;
    const QString undetermined = vocab::UndeterminedAppraisalText();
    m_appraisalFacts.clear();
    m_appraisalFacts.reserve(m_appraisals.size());
    m_appraisalResultsByYear.clear();
    for (const auto& e : m_appraisals) {
        AppraisalFacts f;
        f.yearNull = e.row.year.isNull();
        if (!f.yearNull) {
            f.year = SqlTrimmed(e.row.year.text()).toString();
            // Results are grouped by trimmed year in the order of entry. A row with a NULL year
            // joins no year.
            m_appraisalResultsByYear[f.year] << e.row.result.text();
        }
        f.weak = vocab::IsWeakAppraisal(e.row.result.text());
        f.undetermined = trimmedEquals(e.row.result, undetermined);
        m_appraisalFacts.push_back(std::move(f));
    }
    m_appraisalFactsValid = true;
    return m_appraisalFacts;
}

QStringList PersonHistory::appraisalResultsOfYear(const QString& year) const {
    // Called for its effect: it fills m_appraisalResultsByYear when the facts are stale.
    appraisalFacts();
    return m_appraisalResultsByYear.value(year.trimmed());
}

int PersonHistory::countWeakAppraisalsBefore(const QString& year) const {
    const QString y = year.trimmed();
    int n = 0;
    for (const AppraisalFacts& f : appraisalFacts())
        if (!f.yearNull && f.weak && CompareStored(f.year, y) < 0) ++n;
    return n;
}

bool PersonHistory::hasAppraisalYear(const QString& year) const {
    const QString y = year.trimmed();
    // An empty year matches nothing.
    if (y.isEmpty()) return false;
    const std::vector<AppraisalFacts>& facts = appraisalFacts();
    return std::any_of(facts.begin(), facts.end(),
                       [&](const AppraisalFacts& f) { return !f.yearNull && f.year == y; });
}

void PersonHistory::removeUndeterminedAppraisalOfYear(const QString& year) {
    const QString y = year.trimmed();
    const std::vector<AppraisalFacts>& facts = appraisalFacts();
    // Checked against the facts first, so when there is nothing to remove the rows and the cache
    // are left as they are.
    if (std::none_of(facts.begin(), facts.end(),
                     [&](const AppraisalFacts& f) { return f.undetermined && !f.yearNull && f.year == y; }))
        return;
    const QString undetermined = vocab::UndeterminedAppraisalText();
    eraseRows(m_appraisals, m_deletedAppraisals, m_firstNewId, [&](const AppraisalRow& r) {
        return trimmedEquals(r.year, y) && trimmedEquals(r.result, undetermined);
    });
    // The rows changed, so the facts are worked out again on the next question.
    appraisalsChanged();
}

} // namespace kav
