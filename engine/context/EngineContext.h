#pragma once
// What every engine routine works with, handed over explicitly: the database, the clock, the
// unit code written as 单位编号 into new salary rows, the sinks for progress and messages, and
// the standards' answers. The rules of a computation take the person's history (PersonHistory.h)
// beside it. The engine never touches a widget.

#include "Clock.h"
#include "Db.h"
#include "Notifier.h"
#include "PersonHistory.h"
#include "ProgressSink.h"
#include "Standards.h"

#include <QString>

#include <functional>
#include <optional>

namespace kav {

struct EngineContext {
    Db& db;
    const Clock& clock;
    Notifier& notifier;
    // The unit of the person being computed; written as 单位编号 into each new salary row.
    QString CurrentUnitCode;
    ProgressSink* progress = nullptr;
    // The standards' answers. A caller that runs many computations sets them to keep the answers
    // across; otherwise each driver keeps its own while it runs (KeptStandards).
    Standards* keptStandards = nullptr;

    Standards& standards() const { return *keptStandards; }
};

// The standards' answers for the time a driver runs: the caller's, checked against what was
// written since, or the driver's own when the caller set none.
class KeptStandards {
  public:
    explicit KeptStandards(EngineContext& ctx);
    ~KeptStandards();
    KeptStandards(const KeptStandards&) = delete;
    KeptStandards& operator=(const KeptStandards&) = delete;

  private:
    EngineContext& m_ctx;
    std::optional<Standards> m_own;
};

// Writes the person's history back, keeping the standards' answers across the write: what the
// engine writes is never a standard. The caller holds the transaction.
void WriteBack(EngineContext& ctx, PersonHistory& person);

// Loads the person's history, runs the work on it and writes it back, in one transaction, with the
// standards kept for it: the way a single rule is run on its own (a test, an import that places
// a person). The drivers do the same around a whole computation.
void ComputeOnHistory(EngineContext& ctx, const QString& key,
                      const std::function<void(PersonHistory&)>& work);

} // namespace kav
