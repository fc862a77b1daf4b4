#pragma once
// The standard tables (wage and allowance standards, the reform tables, the units' flags) as the
// engine reads them: every answer is kept, so that a question asked again, by the same person's
// next year or by the next person, is not read again.
//
// Nothing edits a standard while the engine runs. The answers are kept for as long as nothing
// but the engine's own person rows is written on the connection: a driver calls recheck() as it
// starts, and the answers are dropped when the connection is on another file or its count of
// changed rows has moved since they were last known to hold. The engine's own write-back of a
// person keeps them (holds() before it, personRowsWritten() after). So a clerk's edit of a
// standard is seen by the next computation. One object serves one connection; a caller that runs
// many computations (a whole province) keeps one for all of them.

#include "Db.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace kav {

// A wage standard whose row is there but whose amount is empty: a salary priced from it is 0.
// `table` is the standard's table, `key` its key columns as "列=值" joined by "，".
struct EmptyStandard {
    QString table;
    QString key;
    bool operator==(const EmptyStandard&) const = default;
    bool operator<(const EmptyStandard& o) const { return table != o.table ? table < o.table : key < o.key; }
};

class Standards {
  public:
    explicit Standards(Db& db);
    ~Standards();
    Standards(const Standards&) = delete;
    Standards& operator=(const Standards&) = delete;

    Db& db() const { return m_db; }

    // Drops the answers kept when anything else than the engine's person rows was written since
    // they were last known to hold. A driver calls it before it computes.
    void recheck();
    // Whether the answers kept still hold for the tables as they stand, asked before the engine
    // writes a person's rows; after the write, personRowsWritten(that) keeps them only if they
    // held: what the engine writes is never a standard.
    bool holds() const;
    void personRowsWritten(bool heldBefore);

    // A statement on the standard tables, answered from what is kept when asked before.
    RecordSet query(const QString& sql, const QVariantList& values = {});
    // The first column of the first row, NULL without a row (as Db::scalar).
    QVariant scalar(const QString& sql, const QVariantList& values = {});
    // An answer worked out from the standard tables alone (never from a person's rows), kept like
    // the tables' answers. `question` names the kind of answer (the address of a constant of the
    // caller's).
    // The work is any callable giving a QVariant: it is called only when no answer is kept, and
    // a kept answer costs no wrapping of it.
    template <class Work> QVariant kept(const void* question, const QVariantList& arguments, Work&& work) {
        if (const QVariant* answer = keptAnswer(question, arguments)) return *answer;
        // Worked out first: a failure keeps nothing, and the work may ask (and keep) questions of
        // its own, which may clear what is kept.
        QVariant answer = work();
        keep(question, arguments, answer);
        return answer;
    }

    // The empty standards met by the look-ups, kept until the driver takes them to tell the clerk
    // (recheck() does not drop them; a new computation starts by taking them).
    void noteEmpty(const QString& table, const QString& key);
    std::vector<EmptyStandard> takeEmpty();

  private:
    const QVariant* keptAnswer(const void* question, const QVariantList& arguments) const;
    void keep(const void* question, const QVariantList& arguments, const QVariant& answer);
    struct Answers;
    Db& m_db;
    std::unique_ptr<Answers> m_answers;
    std::vector<EmptyStandard> m_empty;
};

} // namespace kav
