#pragma once
// What every engine routine works with, handed over explicitly: the database, the clock, the
// unit code written as 单位编号 into new salary rows, and the sinks for progress and messages.
// The engine never touches a widget.

#include "Clock.h"
#include "Db.h"
#include "Notifier.h"
#include "records/CareerEvents.h"

#include <QString>

#include <vector>

namespace kav {

class ProgressSink {
  public:
    virtual ~ProgressSink() = default;
    // The bar's range and position during a unit run.
    virtual void setRange(int maximum) = 0;
    virtual void setValue(int value) = 0;
};

// The career rows of the one person whose yearly progression is running. The progression never
// writes career rows, so it reads them once per person instead of once per year.
struct CareerSnapshot {
    QString key;
    std::vector<records::CareerEventRow> rows;
};

struct EngineContext {
    Db& db;
    const Clock& clock;
    Notifier& notifier;
    // The unit of the person being computed; written as 单位编号 into each new salary row.
    QString CurrentUnitCode;
    ProgressSink* progress = nullptr;
    // Set by the progression while it runs for one person; nothing else sets it.
    const CareerSnapshot* careerSnapshot = nullptr;
};

} // namespace kav
