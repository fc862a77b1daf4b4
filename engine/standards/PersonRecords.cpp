/*
 * Keeps, for each connection on the current thread, the person history that is open on it, and
 * routes the calls of kav::person either into that history or to the record layer's tables.
 * PersonSession loads a history, registers it as the open one while remembering any other person's
 * history it displaces, and when it finishes puts that one back before flushing its own changes. A
 * session for a person whose history is already open only borrows it and never writes. Each
 * person:: method asks OpenHistory with its key first and falls back to the matching records::
 * class only when no session of that person is open.
 */
#include "PersonRecords.h"

#include <exception>
#include <utility>
#include <vector>

namespace kav {

namespace {

// The open history of each connection: one computation runs on a connection at a time, and
// the program has one connection, so a short list does.
struct OpenEntry {
    // Compared by address only; a Db is never dereferenced through this entry.
    const Db* db;
    PersonHistory* history;
};
// thread_local gives each thread its own list, so sessions on different threads never see each
// other's histories.
std::vector<OpenEntry>& openHistories() {
    static thread_local std::vector<OpenEntry> open;
    return open;
}

// Gives the open history whatever person it belongs to; OpenHistory adds the key check.
PersonHistory* openOn(const Db& db) {
    for (const OpenEntry& e : openHistories())
        if (e.db == &db) return e.history;
    return nullptr;
}

// A null history removes the connection's entry and any other replaces it, so each Db has at most
// one entry.
void setOpen(const Db& db, PersonHistory* history) {
    std::vector<OpenEntry>& open = openHistories();
    for (auto it = open.begin(); it != open.end(); ++it)
        if (it->db == &db) {
            if (history)
                it->history = history;
            else
                open.erase(it);
            return;
        }
    if (history) open.push_back({&db, history});
}

} // namespace

// A session open on the connection for another person gives nullptr, so calls for this key go to
// the tables.
PersonHistory* OpenHistory(Db& db, const QString& key) {
    PersonHistory* h = openOn(db);
    return h && h->key() == key ? h : nullptr;
}

PersonSession::PersonSession(Db& db, const QString& key)
    : m_db(db), m_exceptions(std::uncaught_exceptions()) {
    // Nested session for the same person: m_owned stays empty, so neither the destructor nor
    // finish() writes anything.
    if (PersonHistory* open = OpenHistory(db, key)) {
        m_history = open;
        return;
    }
    // Only the outermost session holds the standard answers, for as long as it lives.
    m_answers.emplace(db);
    // Remembered before setOpen below replaces it, so finish or unwinding can restore the other
    // person's history.
    m_previous = openOn(db);
    m_owned = std::make_unique<PersonHistory>(PersonHistory::load(db, key));
    m_history = m_owned.get();
    setOpen(db, m_history);
}

// noexcept(false) lets a failing write in finish() leave the destructor as an exception instead of
// terminating the program.
PersonSession::~PersonSession() noexcept(false) {
    if (!m_owned || m_finished) return;
    // More exceptions in flight than at construction means this session is being unwound: the
    // displaced history is restored and nothing is flushed.
    if (std::uncaught_exceptions() > m_exceptions) {
        // Nothing is written; the person's transaction rolls back what was.
        setOpen(m_db, m_previous);
        return;
    }
    finish();
}

void PersonSession::finish() {
    if (!m_owned || m_finished) return;
    // Set before the write, so a flush that throws is not tried again by the destructor.
    m_finished = true;
    // Closed before the write: should a statement fail, the rules no longer see a history that
    // the tables do not hold.
    setOpen(m_db, m_previous);
    // Read before flush changes the tables, then passed to PersonRowsWritten once the rows are
    // written.
    const bool held = StandardAnswersHold(m_db);
    m_owned->flush(m_db);
    PersonRowsWritten(m_db, held);
}

namespace person {

using records::AppraisalRow;
using records::CareerEventRow;
using records::EducationRow;
using records::SalaryRow;
using records::StaffRow;

// --- staff

std::optional<StaffRow> StaffRecords::find(const QString& key) {
    // With a session open the history's answer stands even when it has no staff row; the tables
    // are not asked.
    if (PersonHistory* h = OpenHistory(m_db, key)) return h->staff();
    return records::StaffRecords(m_db).find(key);
}

bool StaffRecords::exists(const QString& key) {
    if (PersonHistory* h = OpenHistory(m_db, key)) return h->staff().has_value();
    return records::StaffRecords(m_db).exists(key);
}

QString StaffRecords::nameOf(const QString& key) {
    // No staff row in the history gives an empty name, as for an unknown person.
    if (PersonHistory* h = OpenHistory(m_db, key))
        return h->staff() ? h->staff()->name.text().trimmed() : QString();
    return records::StaffRecords(m_db).nameOf(key);
}

std::optional<records::PersonUnit> StaffRecords::ownUnit(const QString& key) {
    if (PersonHistory* h = OpenHistory(m_db, key)) {
        // Without a staff row there is no unit, even if the tables held one.
        if (!h->staff()) return std::nullopt;
        return records::PersonUnit{h->staff()->unitCode.text(), h->staff()->unitName.text()};
    }
    return records::StaffRecords(m_db).ownUnit(key);
}

void StaffRecords::setTenureYear(const QString& key, const QString& year) {
    // Writes into the history only; the tables see the change when the outermost session finishes.
    if (PersonHistory* h = OpenHistory(m_db, key)) return h->setTenureYear(year);
    records::StaffRecords(m_db).setTenureYear(key, year);
}

void StaffRecords::setStepYear(const QString& key, const QString& year) {
    if (PersonHistory* h = OpenHistory(m_db, key)) return h->setStepYear(year);
    records::StaffRecords(m_db).setStepYear(key, year);
}

void StaffRecords::writeSalarySummary(const QString& key, const records::SalarySummary& summary) {
    if (PersonHistory* h = OpenHistory(m_db, key)) return h->writeSalarySummary(summary);
    records::StaffRecords(m_db).writeSalarySummary(key, summary);
}

// --- salary-change rows

std::vector<SalaryRow> SalaryRows::inOrder(const QString& key) {
    // inOrder hands out a copy, so a rule may write salary rows while it walks it.
    if (PersonHistory* h = OpenHistory(m_db, key)) return h->salaryInOrder();
    return records::SalaryRows(m_db).inOrder(key);
}

RowsView<SalaryRow> SalaryRows::rows(const QString& key) {
    // The view points into the history's entries without copying and holds until the next salary
    // write.
    if (PersonHistory* h = OpenHistory(m_db, key)) return RowsView<SalaryRow>(h->salaryEntries());
    // Outside a session the view takes ownership of the rows read from the tables.
    return RowsView<SalaryRow>(records::SalaryRows(m_db).inOrder(key));
}

std::vector<std::pair<qint64, SalaryRow>> SalaryRows::inOrderWithIds(const QString& key) {
    if (PersonHistory* h = OpenHistory(m_db, key)) return h->salaryInOrderWithIds();
    return records::SalaryRows(m_db).inOrderWithIds(key);
}

std::optional<SalaryRow> SalaryRows::newest(const QString& key) {
    if (PersonHistory* h = OpenHistory(m_db, key)) return h->newestSalary();
    return records::SalaryRows(m_db).newest(key);
}

QString SalaryRows::lastChangeMonth(const QString& key) {
    if (PersonHistory* h = OpenHistory(m_db, key)) return h->lastChangeMonth();
    return records::SalaryRows(m_db).lastChangeMonth(key);
}

bool SalaryRows::hasRowAt(const QString& key, const QString& reason, const QString& month) {
    if (PersonHistory* h = OpenHistory(m_db, key)) return h->hasSalaryRowAt(reason, month);
    return records::SalaryRows(m_db).hasRowAt(key, reason, month);
}

bool SalaryRows::hasReason(const QString& key, const QString& reason) {
    if (PersonHistory* h = OpenHistory(m_db, key)) return h->hasSalaryReason(reason);
    return records::SalaryRows(m_db).hasReason(key, reason);
}

bool SalaryRows::hasAny(const QString& key) {
    if (PersonHistory* h = OpenHistory(m_db, key)) return h->hasAnySalary();
    return records::SalaryRows(m_db).hasAny(key);
}

std::optional<SalaryRow> SalaryRows::newestOfReason(const QString& key, const QString& reason) {
    if (PersonHistory* h = OpenHistory(m_db, key)) return h->newestSalaryOfReason(reason);
    return records::SalaryRows(m_db).newestOfReason(key, reason);
}

bool SalaryRows::hasReasonInYear(const QString& key, const QString& reason, const QString& year) {
    if (PersonHistory* h = OpenHistory(m_db, key)) return h->hasSalaryReasonInYear(reason, year);
    return records::SalaryRows(m_db).hasReasonInYear(key, reason, year);
}

bool SalaryRows::hasOtherReasonBy(const QString& key, const QString& reason, const QString& month) {
    if (PersonHistory* h = OpenHistory(m_db, key)) return h->hasOtherSalaryReasonBy(reason, month);
    return records::SalaryRows(m_db).hasOtherReasonBy(key, reason, month);
}

std::optional<SalaryRow> SalaryRows::firstOfReasons(const QString& key, const QStringList& reasons) {
    if (PersonHistory* h = OpenHistory(m_db, key)) return h->firstSalaryOfReasons(reasons);
    return records::SalaryRows(m_db).firstOfReasons(key, reasons);
}

bool SalaryRows::hasAnyOfReasons(const QString& key, const QStringList& reasons) {
    // The history gives a pointer, so the test needs no copy of the row; the table path builds an
    // optional.
    if (PersonHistory* h = OpenHistory(m_db, key)) return h->firstSalaryRowOfReasons(reasons) != nullptr;
    return records::SalaryRows(m_db).firstOfReasons(key, reasons).has_value();
}

void SalaryRows::insert(const SalaryRow& row) {
    // The session is found by the row's own key, so a row for another person goes to the tables.
    if (PersonHistory* h = OpenHistory(m_db, row.key.text())) return h->insertSalary(row);
    records::SalaryRows(m_db).insert(row);
}

void SalaryRows::deleteAfter(const QString& key, const QString& month) {
    // Rows deleted here leave the history at once and reach the tables only through the flush.
    if (PersonHistory* h = OpenHistory(m_db, key)) return h->deleteSalaryAfter(month);
    records::SalaryRows(m_db).deleteAfter(key, month);
}

void SalaryRows::deleteAll(const QString& key) {
    if (PersonHistory* h = OpenHistory(m_db, key)) return h->deleteAllSalary();
    records::SalaryRows(m_db).deleteAll(key);
}

void SalaryRows::deleteAllBut(const QString& key, const QString& reason) {
    if (PersonHistory* h = OpenHistory(m_db, key)) return h->deleteAllSalaryBut(reason);
    records::SalaryRows(m_db).deleteAllBut(key, reason);
}

void SalaryRows::syncSalarySummary(const QString& key) {
    if (PersonHistory* h = OpenHistory(m_db, key)) return h->syncSalarySummary();
    records::SalaryRows(m_db).syncSalarySummary(key);
}

void SalaryRows::refreshPromotionYears(const QString& key) {
    if (PersonHistory* h = OpenHistory(m_db, key)) return h->refreshPromotionYears();
    records::SalaryRows(m_db).refreshPromotionYears(key);
}

// --- career events

std::vector<CareerEventRow> CareerEvents::inOrder(const QString& key) {
    if (PersonHistory* h = OpenHistory(m_db, key)) return h->careerInOrder();
    return records::CareerEvents(m_db).inOrder(key);
}

RowsView<CareerEventRow> CareerEvents::rows(const QString& key) {
    // Like SalaryRows::rows, this view lasts only until the next career event is written.
    if (PersonHistory* h = OpenHistory(m_db, key)) return RowsView<CareerEventRow>(h->careerEntries());
    return RowsView<CareerEventRow>(records::CareerEvents(m_db).inOrder(key));
}

std::optional<CareerEventRow> CareerEvents::newest(const QString& key) {
    if (PersonHistory* h = OpenHistory(m_db, key)) return h->newestEvent();
    return records::CareerEvents(m_db).newest(key);
}

std::vector<CareerEventRow> CareerEvents::newestTwo(const QString& key) {
    if (PersonHistory* h = OpenHistory(m_db, key)) return h->newestTwoEvents();
    return records::CareerEvents(m_db).newestTwo(key);
}

std::optional<CareerEventRow> CareerEvents::firstOfReason(const QString& key, const QString& reason) {
    if (PersonHistory* h = OpenHistory(m_db, key)) return h->firstEventOfReason(reason);
    return records::CareerEvents(m_db).firstOfReason(key, reason);
}

bool CareerEvents::hasMonth(const QString& key, const QString& month) {
    if (PersonHistory* h = OpenHistory(m_db, key)) return h->hasEventMonth(month);
    return records::CareerEvents(m_db).hasMonth(key, month);
}

void CareerEvents::markProcessed(const QString& key, const QString& month) {
    // Marks the month in the history, where the flush carries it to the tables.
    if (PersonHistory* h = OpenHistory(m_db, key)) return h->markProcessed(month);
    records::CareerEvents(m_db).markProcessed(key, month);
}

void CareerEvents::insert(const CareerEventRow& row) {
    // The row's own key picks the session, as for salary rows.
    if (PersonHistory* h = OpenHistory(m_db, row.key.text())) return h->insertEvent(row);
    records::CareerEvents(m_db).insert(row);
}

// --- education

std::vector<EducationRow> EducationRecords::inOrder(const QString& key) {
    if (PersonHistory* h = OpenHistory(m_db, key)) return h->educationInOrder();
    return records::EducationRecords(m_db).inOrder(key);
}

RowsView<EducationRow> EducationRecords::rows(const QString& key) {
    // The history's education rows are given in order, whether held in place or passed as an owned
    // vector.
    if (PersonHistory* h = OpenHistory(m_db, key)) return RowsView<EducationRow>(h->educationInOrder());
    return RowsView<EducationRow>(records::EducationRecords(m_db).inOrder(key));
}

std::optional<EducationRow> EducationRecords::newest(const QString& key) {
    if (PersonHistory* h = OpenHistory(m_db, key)) return h->newestEducation();
    return records::EducationRecords(m_db).newest(key);
}

std::optional<EducationRow> EducationRecords::newestOnOrBefore(const QString& key, const QString& month) {
    if (PersonHistory* h = OpenHistory(m_db, key)) return h->newestEducationOnOrBefore(month);
    return records::EducationRecords(m_db).newestOnOrBefore(key, month);
}

int EducationRecords::count(const QString& key) {
    // Counted from the history's rows in order, so rows added during the session are included.
    if (PersonHistory* h = OpenHistory(m_db, key)) return int(h->educationInOrder().size());
    return records::EducationRecords(m_db).count(key);
}

// --- appraisals

std::vector<AppraisalRow> AppraisalRecords::inOrder(const QString& key) {
    if (PersonHistory* h = OpenHistory(m_db, key)) return h->appraisalsInOrder();
    return records::AppraisalRecords(m_db).inOrder(key);
}

QStringList AppraisalRecords::resultsOfYear(const QString& key, const QString& year) {
    // Within a session the year's results come from the history, including changes not yet
    // written.
    if (PersonHistory* h = OpenHistory(m_db, key)) return h->appraisalResultsOfYear(year);
    return records::AppraisalRecords(m_db).resultsOfYear(key, year);
}

int AppraisalRecords::countWeakBefore(const QString& key, const QString& year) {
    if (PersonHistory* h = OpenHistory(m_db, key)) return h->countWeakAppraisalsBefore(year);
    return records::AppraisalRecords(m_db).countWeakBefore(key, year);
}

bool AppraisalRecords::hasYear(const QString& key, const QString& year) {
    if (PersonHistory* h = OpenHistory(m_db, key)) return h->hasAppraisalYear(year);
    return records::AppraisalRecords(m_db).hasYear(key, year);
}

void AppraisalRecords::removeUndeterminedOfYear(const QString& key, const QString& year) {
    // The removal stays in the history until the outermost session flushes it.
    if (PersonHistory* h = OpenHistory(m_db, key)) return h->removeUndeterminedAppraisalOfYear(year);
    records::AppraisalRecords(m_db).removeUndeterminedOfYear(key, year);
}

} // namespace person
} // namespace kav
