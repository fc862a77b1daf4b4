/*
 * Sets up the engine scenario's database with its one unit, and reads a person's salary rows as
 * nine chosen columns.
 */
#include "EngineFixture.h"

namespace kav::test {

// The members are declared t, clock, notifier, ctx, so ctx is built only after the database and
// clock it refers to exist.
EngineScenario::EngineScenario(QDate today, const QString& unitCode)
    : clock(today), ctx{t.db(), clock, notifier, unitCode, nullptr} {
    AddUnit(t.db(), unitCode, QStringLiteral("测试单位"));
}

std::vector<std::string> SalaryTimeline(Db& db, const QString& key) {
    // The columns are listed in the order each row's text joins them.
    return SalaryRowTexts(db, key,
                          {QStringLiteral("变化原因"), QStringLiteral("执行年月"), QStringLiteral("职务"),
                           QStringLiteral("级别"), QStringLiteral("档次"), QStringLiteral("岗位工资"),
                           QStringLiteral("薪级工资"), QStringLiteral("合计"), QStringLiteral("月增资")});
}

} // namespace kav::test
