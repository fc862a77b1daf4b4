#pragma once
// Reads of the standard tables (wage and allowance standards, the reform tables, the units'
// flags), answered once per computation.
//
// A person's computation asks the same questions of the standards year after year, and a unit
// run asks them again for every person; nothing edits a standard while the engine runs. A
// StandardAnswers scope keeps each answer from its first reading until the scope ends: the
// outermost engine call (a person's computation, a replay, a unit run) opens one, so the next
// call after an edit reads the tables again. Outside any scope the questions go to the tables.

#include "Db.h"

#include <QHash>
#include <QString>
#include <QVariant>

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

RecordSet StandardQuery(Db& db, const QString& sql, const QVariantList& values = {});
// The first column of the first row, NULL without a row (as Db::scalar).
QVariant StandardScalar(Db& db, const QString& sql, const QVariantList& values = {});

} // namespace kav
