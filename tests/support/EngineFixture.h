#pragma once
// What the engine's tests share: a temporary database made from the shipped schema and standards
// with one unit, a fixed clock, a recording notifier and the engine context over them; a rule run
// on a person's history as a computation runs it (loaded, computed, written back); and a
// person's salary rows as texts.

#include "EngineContext.h"
#include "TestDb.h"

#include <QDate>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace kav::test {

// Loads the person's history, runs the work on it and writes it back in one transaction; gives
// back what the work gives.
template <class Work> auto OnHistory(EngineContext& ctx, const QString& key, Work&& work) {
    using Result = std::invoke_result_t<Work&, PersonHistory&>;
    if constexpr (std::is_void_v<Result>) {
        ComputeOnHistory(ctx, key, [&](PersonHistory& person) { work(person); });
    } else {
        std::optional<std::decay_t<Result>> result;
        ComputeOnHistory(ctx, key, [&](PersonHistory& person) { result.emplace(work(person)); });
        return *result;
    }
}

// A rule of a computation run on the person as the drivers run it: RunRule(ctx, "00001", ApplyAward)
// or RunRule(ctx, key, ApplyYearlyStepRaise, year).
template <class Result, class... Params, class... Args>
Result RunRule(EngineContext& ctx, const QString& key,
               Result (*rule)(EngineContext&, PersonHistory&, Params...), Args&&... args) {
    return OnHistory(ctx, key, [&](PersonHistory& person) -> Result {
        return rule(ctx, person, std::forward<Args>(args)...);
    });
}

// A question asked of the person's history as it stands in the tables.
template <class Result, class... Params, class... Args>
Result Ask(Db& db, const QString& key, Result (*question)(const PersonHistory&, Params...), Args&&... args) {
    const PersonHistory person = PersonHistory::load(db, key);
    return question(person, std::forward<Args>(args)...);
}

// A question of the standards and the person's history (a look-up that reads the person, or
// one that writes as it reads) asked as a computation asks it: fresh standards, the history
// loaded, what the question wrote written back.
template <class Work> auto AskStandards(Db& db, const QString& key, Work&& work) {
    FixedClock clock(QDate(2012, 6, 15));
    RecordingNotifier notifier;
    EngineContext ctx{db, clock, notifier, QString()};
    return OnHistory(ctx, key, [&](PersonHistory& person) { return work(ctx.standards(), person); });
}

// A look-up of the standards alone, asked with fresh standards (as a window asks it).
template <class Work> auto AskStandards(Db& db, Work&& work) {
    Standards standards(db);
    return work(standards);
}

// The scenario: database, unit, clock, notifier, context.
class EngineScenario {
  public:
    explicit EngineScenario(QDate today = QDate(2012, 6, 15), const QString& unitCode = QStringLiteral("1"));
    Db& db() { return t.db(); }

    TempDb t;
    FixedClock clock;
    RecordingNotifier notifier;
    EngineContext ctx;
};

class EngineTest : public ::testing::Test, public EngineScenario {
  protected:
    explicit EngineTest(QDate today = QDate(2012, 6, 15)) : EngineScenario(today) {}
};

// The person's salary rows oldest first, one text each:
// 变化原因|执行年月|职务|级别|档次|岗位工资|薪级工资|合计|月增资.
std::vector<std::string> SalaryTimeline(Db& db, const QString& key);

} // namespace kav::test
