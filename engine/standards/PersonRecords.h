#pragma once
// How the engine reads and writes a person's records: through a PersonSession, which loads the
// person's history once (PersonHistory.h) and writes what changed back when it finishes.
//
// The rules ask through the classes of kav::person, which have the record layer's names and
// answers: while a session of that person is open on the connection they answer from its
// history and write into it; otherwise (a caller outside any computation, such as a statistic
// asking a person's service years) they go to the tables as the record layer does.
//
// Sessions nest: a session opened for the person whose session is already open is the same
// session, and only the outermost one writes. A session for another person stands apart until
// it finishes. The outermost session also keeps the answers of the standard tables
// (StandardQuery.h) until it ends. A session ended by an exception writes nothing; the caller's transaction
// rolls back whatever was written before.

#include "Db.h"
#include "EngineContext.h"
#include "PersonHistory.h"
#include "StandardQuery.h"

#include <QString>

#include <memory>
#include <optional>

namespace kav {

class PersonSession {
  public:
    PersonSession(Db& db, const QString& key);
    PersonSession(EngineContext& ctx, const QString& key) : PersonSession(ctx.db, key) {}
    // Writes back (finish()) unless an exception is on its way out.
    ~PersonSession() noexcept(false);
    PersonSession(const PersonSession&) = delete;
    PersonSession& operator=(const PersonSession&) = delete;

    // Writes the history's changes into the tables (the outermost session only) and closes it;
    // call it before committing the transaction that holds the person's work.
    void finish();
    PersonHistory& history() { return *m_history; }

  private:
    Db& m_db;
    PersonHistory* m_history = nullptr;
    std::unique_ptr<PersonHistory> m_owned; // set in the outermost session
    // The standards' answers are kept while the person is computed (or longer, when the caller
    // keeps them for a whole run).
    std::optional<StandardAnswers> m_answers;
    PersonHistory* m_previous = nullptr; // another person's session it stands in front of
    int m_exceptions = 0;
    bool m_finished = false;
};

// The history of the person when a session of theirs is open on the connection.
PersonHistory* OpenHistory(Db& db, const QString& key);

// The person's rows in their order, seen in place in the open history (no copy made) or, outside a
// session, read from the tables. A view of a history holds until that kind of row is next
// written: a rule that writes while it walks the rows takes inOrder()'s copy instead.
template <class RowT> class RowsView {
  public:
    using Entries = std::vector<PersonHistory::Entry<RowT>>;
    explicit RowsView(const Entries& entries) : m_entries(&entries) {}
    explicit RowsView(const std::vector<RowT>& rows) : m_plain(&rows) {}
    explicit RowsView(std::vector<RowT>&& rows) : m_owned(std::move(rows)) {}
    RowsView(const RowsView&) = delete;
    RowsView& operator=(const RowsView&) = delete;

    std::size_t size() const { return m_entries ? m_entries->size() : plain().size(); }
    bool empty() const { return size() == 0; }
    const RowT& operator[](std::size_t i) const { return m_entries ? (*m_entries)[i].row : plain()[i]; }
    const RowT& back() const { return (*this)[size() - 1]; }

    class Iterator {
      public:
        Iterator(const RowsView* view, std::size_t at) : m_view(view), m_at(at) {}
        const RowT& operator*() const { return (*m_view)[m_at]; }
        Iterator& operator++() {
            ++m_at;
            return *this;
        }
        bool operator==(const Iterator& other) const { return m_at == other.m_at; }

      private:
        const RowsView* m_view;
        std::size_t m_at;
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }

  private:
    const std::vector<RowT>& plain() const { return m_plain ? *m_plain : m_owned; }
    const Entries* m_entries = nullptr;
    const std::vector<RowT>* m_plain = nullptr;
    std::vector<RowT> m_owned;
};

namespace person {

class StaffRecords {
  public:
    explicit StaffRecords(Db& db) : m_db(db) {}
    std::optional<records::StaffRow> find(const QString& key);
    bool exists(const QString& key);
    QString nameOf(const QString& key);
    std::optional<records::PersonUnit> ownUnit(const QString& key);
    void setTenureYear(const QString& key, const QString& year);
    void setStepYear(const QString& key, const QString& year);
    void writeSalarySummary(const QString& key, const records::SalarySummary& summary);

  private:
    Db& m_db;
};

class SalaryRows {
  public:
    explicit SalaryRows(Db& db) : m_db(db) {}
    std::vector<records::SalaryRow> inOrder(const QString& key);
    RowsView<records::SalaryRow> rows(const QString& key);
    std::vector<std::pair<qint64, records::SalaryRow>> inOrderWithIds(const QString& key);
    std::optional<records::SalaryRow> newest(const QString& key);
    QString lastChangeMonth(const QString& key);
    bool hasRowAt(const QString& key, const QString& reason, const QString& month);
    bool hasReason(const QString& key, const QString& reason);
    bool hasAny(const QString& key);
    std::optional<records::SalaryRow> newestOfReason(const QString& key, const QString& reason);
    bool hasReasonInYear(const QString& key, const QString& reason, const QString& year);
    bool hasOtherReasonBy(const QString& key, const QString& reason, const QString& month);
    std::optional<records::SalaryRow> firstOfReasons(const QString& key, const QStringList& reasons);
    bool hasAnyOfReasons(const QString& key, const QStringList& reasons);
    void insert(const records::SalaryRow& row);
    void deleteAfter(const QString& key, const QString& month);
    void deleteAll(const QString& key);
    void deleteAllBut(const QString& key, const QString& reason);
    void syncSalarySummary(const QString& key);
    void refreshPromotionYears(const QString& key);

  private:
    Db& m_db;
};

class CareerEvents {
  public:
    explicit CareerEvents(Db& db) : m_db(db) {}
    std::vector<records::CareerEventRow> inOrder(const QString& key);
    RowsView<records::CareerEventRow> rows(const QString& key);
    std::optional<records::CareerEventRow> newest(const QString& key);
    std::vector<records::CareerEventRow> newestTwo(const QString& key);
    std::optional<records::CareerEventRow> firstOfReason(const QString& key, const QString& reason);
    bool hasMonth(const QString& key, const QString& month);
    void markProcessed(const QString& key, const QString& month);
    void insert(const records::CareerEventRow& row);

  private:
    Db& m_db;
};

class EducationRecords {
  public:
    explicit EducationRecords(Db& db) : m_db(db) {}
    std::vector<records::EducationRow> inOrder(const QString& key);
    RowsView<records::EducationRow> rows(const QString& key);
    std::optional<records::EducationRow> newest(const QString& key);
    std::optional<records::EducationRow> newestOnOrBefore(const QString& key, const QString& month);
    int count(const QString& key);

  private:
    Db& m_db;
};

class AppraisalRecords {
  public:
    explicit AppraisalRecords(Db& db) : m_db(db) {}
    std::vector<records::AppraisalRow> inOrder(const QString& key);
    QStringList resultsOfYear(const QString& key, const QString& year);
    int countWeakBefore(const QString& key, const QString& year);
    bool hasYear(const QString& key, const QString& year);
    void removeUndeterminedOfYear(const QString& key, const QString& year);

  private:
    Db& m_db;
};

} // namespace person
} // namespace kav
