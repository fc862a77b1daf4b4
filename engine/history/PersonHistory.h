#pragma once
// One person's records held in memory while the engine computes them: the staff row, education,
// appraisals, career events and salary-change rows, read once through the record layer.
//
// Every question the rules ask is answered from here exactly as the record layer's statement
// would answer it from the tables: the same orders (trimmed month, then the numeric 合计 for
// salary rows, then the order of entry), the same trimming (blanks only, as SQL's trim), NULL
// kept apart from the empty text, and a written value stored as the statement builders store it
// (trailing blanks cut). What the rules write is applied here at once, so a later rule sees it
// as it would have seen it in the tables, and written back by flush(): deletes and inserts of
// this person's rows, and one update of the staff row's changed columns.

#include "Db.h"
#include "RowsView.h"
#include "records/AppraisalRecords.h"
#include "records/CareerEvents.h"
#include "records/EducationRecords.h"
#include "records/SalaryRows.h"
#include "records/StaffRecords.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kav {

class PersonHistory {
  public:
    // A row with its place in the order of entry: the table's rowid for a row read, a number
    // above every rowid for a row added since (rows added later get greater numbers).
    template <class RowT> using Entry = HistoryEntry<RowT>;

    // Reads the person's rows (five statements).
    static PersonHistory load(Db& db, const QString& key);
    // A history built in memory, for rules tried without a database.
    PersonHistory(QString key, std::optional<records::StaffRow> staff,
                  std::vector<records::EducationRow> education, std::vector<records::AppraisalRow> appraisals,
                  std::vector<records::CareerEventRow> career, std::vector<records::SalaryRow> salary);

    const QString& key() const { return m_key; }
    // Whether anything was changed since the load (or the last flush).
    bool changed() const;
    // Writes the changes into the tables and starts afresh from the state written. The caller
    // holds the transaction.
    void flush(Db& db);

    // --- staff row (dab)
    const std::optional<records::StaffRow>& staff() const { return m_staff; }
    bool hasStaffRow() const { return m_staff.has_value(); }
    // The trimmed 姓名, empty without a staff row.
    QString name() const;
    // The unit of the staff row (单位编号, 所属单位 as stored), nothing without one.
    std::optional<records::PersonUnit> ownUnit() const;
    void writeSalarySummary(const records::SalarySummary& summary);
    void setTenureYear(const QString& year);
    void setStepYear(const QString& year);
    void syncSalarySummary();
    void refreshPromotionYears();

    // --- salary-change rows (gzbd), in the order of SalaryRows::inOrder
    const std::vector<Entry<records::SalaryRow>>& salaryEntries() const { return m_salary; }
    RowsView<records::SalaryRow> salaryRows() const { return RowsView<records::SalaryRow>(m_salary); }
    std::vector<records::SalaryRow> salaryInOrder() const;
    std::vector<std::pair<qint64, records::SalaryRow>> salaryInOrderWithIds() const;
    std::optional<records::SalaryRow> newestSalary() const;
    QString lastChangeMonth() const;
    bool hasSalaryRowAt(const QString& reason, const QString& month) const;
    bool hasSalaryReason(const QString& reason) const;
    bool hasAnySalary() const { return !m_salary.empty(); }
    std::optional<records::SalaryRow> newestSalaryOfReason(const QString& reason) const;
    bool hasSalaryReasonInYear(const QString& reason, const QString& year) const;
    bool hasOtherSalaryReasonBy(const QString& reason, const QString& month) const;
    std::optional<records::SalaryRow> firstSalaryOfReasons(const QStringList& reasons) const;
    // The same row in place (no copy), or null; it holds until the salary rows are next written.
    const records::SalaryRow* firstSalaryRowOfReasons(const QStringList& reasons) const;
    bool hasAnySalaryOfReasons(const QStringList& reasons) const {
        return firstSalaryRowOfReasons(reasons) != nullptr;
    }
    void insertSalary(const records::SalaryRow& row);
    void deleteSalaryAfter(const QString& month);
    void deleteAllSalary();
    void deleteAllSalaryBut(const QString& reason);

    // --- career events (jlb), in the order of CareerEvents::inOrder
    const std::vector<Entry<records::CareerEventRow>>& careerEntries() const { return m_career; }
    RowsView<records::CareerEventRow> careerRows() const {
        return RowsView<records::CareerEventRow>(m_career);
    }
    std::vector<records::CareerEventRow> careerInOrder() const;
    std::optional<records::CareerEventRow> newestEvent() const;
    std::vector<records::CareerEventRow> newestTwoEvents() const;
    std::optional<records::CareerEventRow> firstEventOfReason(const QString& reason) const;
    bool hasEventMonth(const QString& month) const;
    void markProcessed(const QString& month);
    void insertEvent(const records::CareerEventRow& row);
    // Takes the events out (with a month, only those whose stored month is greater as text) and
    // gives them in the order a replay puts them back: by the stored month, then as entered.
    std::vector<records::CareerEventRow> takeEventsOut(const QString& afterMonth);
    // The events still waiting to be computed (处理 reads 否), in order: all of them, or those
    // that takeEventsOut(afterMonth) would leave in place.
    std::vector<records::CareerEventRow> pendingEvents() const;
    std::vector<records::CareerEventRow> pendingEventsKeptBy(const QString& afterMonth) const;

    // --- education (xlb), in the order of EducationRecords::inOrder
    const std::vector<records::EducationRow>& educationInOrder() const { return m_education; }
    int educationCount() const { return int(m_education.size()); }
    RowsView<records::EducationRow> educationRows() const {
        return RowsView<records::EducationRow>(m_education);
    }
    std::optional<records::EducationRow> newestEducation() const;
    std::optional<records::EducationRow> newestEducationOnOrBefore(const QString& month) const;

    // --- appraisals (khb)
    std::vector<records::AppraisalRow> appraisalsInOrder() const;
    QStringList appraisalResultsOfYear(const QString& year) const;
    int countWeakAppraisalsBefore(const QString& year) const;
    bool hasAppraisalYear(const QString& year) const;
    void removeUndeterminedAppraisalOfYear(const QString& year);

  private:
    PersonHistory() = default;
    qint64 nextId() { return m_nextId++; }
    void sortSalary();
    void sortCareer();
    void setStaffColumn(records::DbText records::StaffRow::*member, const records::DbText& value);

    QString m_key;
    std::optional<records::StaffRow> m_staff;
    // Columns of the staff row written since the load, in the order first written.
    std::vector<const records::Column<records::StaffRow>*> m_staffWritten;
    std::vector<records::EducationRow> m_education;
    std::vector<Entry<records::AppraisalRow>> m_appraisals; // as entered
    // What the yearly rules ask of each appraisal row, in the order of m_appraisals: worked out
    // again after the rows change (appraisalsChanged()), not on every question of every year.
    struct AppraisalFacts {
        bool yearNull = true;
        QString year; // trimmed as SQL trims
        bool weak = false;
        bool undetermined = false;
    };
    const std::vector<AppraisalFacts>& appraisalFacts() const;
    void appraisalsChanged() { m_appraisalFactsValid = false; }
    mutable std::vector<AppraisalFacts> m_appraisalFacts;
    // The results of each trimmed year, as entered: asked for every year of a computation.
    mutable QHash<QString, QStringList> m_appraisalResultsByYear;
    mutable bool m_appraisalFactsValid = false;
    std::vector<Entry<records::CareerEventRow>> m_career; // in order
    std::vector<Entry<records::SalaryRow>> m_salary;      // in order
    // Rows read from the tables and since deleted, by rowid.
    std::vector<qint64> m_deletedAppraisals, m_deletedCareer, m_deletedSalary;
    // The rowids read, so that a row added since is told apart.
    qint64 m_firstNewId = 0;
    qint64 m_nextId = 0;
    int m_loadedAppraisals = 0, m_loadedCareer = 0, m_loadedSalary = 0;
    // The career rows as read, in rowid order, so that rows put back unchanged in number and
    // order are written where they stand (careerUpdatesInPlace()).
    std::vector<Entry<records::CareerEventRow>> m_loadedCareerRows;
    // The number of columns jlb holds, as read with the rows.
    int m_careerColumnsStored = 0;
    struct CareerUpdate {
        qint64 id;
        const records::CareerEventRow* row;
        std::vector<const records::Column<records::CareerEventRow>*> columns;
    };
    std::optional<std::vector<CareerUpdate>> careerUpdatesInPlace() const;
    // Rows read whose 处理 was set since.
    QSet<qint64> m_marked;
    // Moves with every write of salary rows; the summary columns were last synced with the rows
    // at m_syncedAt, and nothing has written them since.
    qint64 m_salaryVersion = 0;
    std::optional<qint64> m_syncedAt;
    // lastChangeMonth() as worked out at a version of the salary rows (asked every year).
    mutable std::optional<std::pair<qint64, QString>> m_lastChangeMonth;
};

// SQL's trim(): blanks only, NULL stays NULL.
std::optional<QString> SqlTrim(const records::DbText& value);
QString SqlTrimText(const QString& text);
// The record layer's rules for stored texts, which the history follows.
using records::CompareStored;
using records::StoredByBuilder;

} // namespace kav
