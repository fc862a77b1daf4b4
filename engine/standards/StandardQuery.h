#pragma once
// Reads of the standard tables (wage and allowance standards, the reform tables, the units'
// flags), answered once per computation.
//
// A person's computation asks the same questions of the standards year after year, and the
// next person asks them again; nothing edits a standard while the engine runs. The answers are
// kept from their first reading for as long as nothing but the engine's own person rows is
// written on the connection: an engine call opens a StandardAnswers scope, and when the
// connection (or its file) is another one or its count of changed rows has moved since the last
// person was written back, the scope reads the tables again. So an edit of a standard through the
// connection is seen by the next computation. Outside any scope the questions go to the tables.

#include "Db.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace kav {

class StandardAnswers {
  public:
    // Opens a scope on the connection, or joins the one already open there.
    explicit StandardAnswers(Db& db);
    ~StandardAnswers();
    StandardAnswers(const StandardAnswers&) = delete;
    StandardAnswers& operator=(const StandardAnswers&) = delete;

  private:
    Db& m_db;
    bool m_owner = false;
};

// Whether the answers kept still hold for the tables as they stand, before the engine writes a
// person's rows (or its scratch copy of them); after the write, PersonRowsWritten(db, that) keeps
// them only if they held: what the engine writes is never a standard.
bool StandardAnswersHold(Db& db);
void PersonRowsWritten(Db& db, bool answersHeldBefore);

RecordSet StandardQuery(Db& db, const QString& sql, const QVariantList& values = {});
// The first column of the first row, NULL without a row (as Db::scalar).
QVariant StandardScalar(Db& db, const QString& sql, const QVariantList& values = {});

// An answer worked out from the standard tables alone (never from a person's rows): kept with
// the standards' answers, so that asked again with the same arguments while they hold it is not
// worked out again. `question` names the kind of answer (the address of a constant of the
// caller's); outside any scope the answer is worked out every time.
QVariant KeptAnswer(Db& db, const void* question, const QVariantList& arguments,
                    const std::function<QVariant()>& work);

// A wage standard whose row is there but whose amount is empty: a salary priced from it is 0.
// `table` is the standard's table, `key` its key columns as "列=值" joined by "，".
struct EmptyStandard {
    QString table;
    QString key;
    bool operator==(const EmptyStandard&) const = default;
    bool operator<(const EmptyStandard& o) const { return table != o.table ? table < o.table : key < o.key; }
};
// Noted by the look-ups while a scope is open (a computation), taken by the computation's driver
// to tell the clerk at its end; outside any scope nothing is noted. A scope opened afresh starts
// without notes.
void NoteEmptyStandard(Db& db, const QString& table, const QString& key);
std::vector<EmptyStandard> TakeEmptyStandards(Db& db);

} // namespace kav
