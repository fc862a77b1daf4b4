// The sums of a salary-change row: where each rounds, and that they agree wherever the stored
// amounts have no more than two decimals.

#include "SalarySums.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace kav;
using namespace kav::salarysums;

namespace {

RowAmounts AllOf(const QString& amount) {
    return {amount, amount, amount, amount, amount, amount, amount, amount, amount};
}

QString Plain(const Amount& a) {
    return a.toPlain();
}

} // namespace

TEST(SalarySums, EachRoundingWhereItsRuleRounds) {
    struct Case {
        const char* what;
        RowAmounts row;
        unsigned allowances;
        const char *pay, *exact, *cents, *rowTotal;
    } cases[] = {
        // Nine amounts of half a cent: the allowances exact or rounded once, the row's nine
        // amounts rounded once (at every addition they would give 0.09).
        {"half cents", AllOf("0.005"), Allowance::All, "0.01", "0.035", "0.04", "0.05"},
        {"the chosen allowances only", AllOf("0.005"), Allowance::Specials, "0.01", "0.015", "0.02", "0.05"},
        {"empty and blank texts count 0",
         {"", " ", "", "12.5", "", "", "x", "", ""},
         Allowance::All,
         "0",
         "12.5",
         "12.5",
         "12.5"},
        {"negative amounts round away from zero", AllOf("-0.005"),
         Allowance::TeacherNurse | Allowance::Remote, "-0.01", "-0.01", "-0.01", "-0.05"},
        {"a pay row",
         {"1240.00", "690.00", "0.00", "1200.00", "316.00", "", "", "", "0.00"},
         Allowance::All,
         "1930",
         "1516",
         "1516",
         "3446"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Plain(Pay(c.row)), c.pay);
        EXPECT_EQ(Plain(AllowanceSum(c.row, c.allowances)), c.exact);
        EXPECT_EQ(Plain(AllowanceSumCents(c.row, c.allowances)), c.cents);
        EXPECT_EQ(Plain(RowTotal(c.row)), c.rowTotal);
    }
}

TEST(SalarySums, TheAllowanceFlagsNameTheirColumns) {
    records::SalaryRow row;
    row.postWage = "1";
    row.gradeWage = "2";
    row.teacherNurse = "4";
    row.allowance = "8";
    row.housing = "16";
    row.special1 = "32";
    row.special2 = "64";
    row.special3 = "128";
    row.remote = "256";
    const RowAmounts amounts = RowAmounts::of(row);
    const struct {
        unsigned flag;
        int value;
    } columns[] = {{Allowance::TeacherNurse, 4}, {Allowance::Subsidy, 8},   {Allowance::Housing, 16},
                   {Allowance::Special1, 32},    {Allowance::Special2, 64}, {Allowance::Special3, 128},
                   {Allowance::Remote, 256}};
    for (const auto& c : columns)
        EXPECT_EQ(AllowanceSum(amounts, c.flag).wholePart(), c.value) << c.flag;
    EXPECT_EQ(AllowanceSum(amounts).wholePart(), 508);
    EXPECT_EQ(AllowanceSum(amounts, Allowance::Specials).wholePart(), 224);
    EXPECT_EQ(Pay(amounts).wholePart(), 3);
}

// Stored amounts carry at most two decimals: then every rounding gives the same total, so the
// written rows, the editor's box and the staff summary can never show two totals for one row.
TEST(SalarySums, TwoDecimalRowsTotalTheSameEveryWay) {
    QRandomGenerator rng(20061);
    const auto amount = [&]() -> QString {
        switch (rng.bounded(4)) {
        case 0:
            return QString();
        case 1:
            return QString::number(rng.bounded(5000));
        default:
            return Amount::fromCents(qint64(rng.bounded(500000)) - 1000).toFixed2();
        }
    };
    for (int i = 0; i < 2000; ++i) {
        const RowAmounts row{amount(), amount(), amount(), amount(), amount(),
                             amount(), amount(), amount(), amount()};
        const Amount exact = Pay(row) + AllowanceSum(row);
        ASSERT_EQ(RowTotal(row), exact) << i;
        ASSERT_EQ(Pay(row) + AllowanceSumCents(row), exact) << i;
    }
}
