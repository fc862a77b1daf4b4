// Pricing a salary-change row from its facts alone: no database is opened here. The facts stand
// for what the look-ups and the person's newest rows gave; each case changes the parameters
// that decide where a column comes from and how an amount is written.

#include "SalaryRowWriter.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kav;
using namespace Qt::StringLiterals;

namespace {

// A 事业专技 person on 薪级 20 with a previous row of 3000.00, priced at 1000 + 800.
SalaryRowFacts baseFacts() {
    // The prev fields are what a carried column takes and the others are what the look-ups gave;
    // the two sides differ (教护 150 against a recomputed 180, 津贴补贴 300 against 350, 特殊津贴3 40
    // against 45.5, 边远 60 against 70), so each case shows which source a column came from.
    SalaryRowFacts f;
    f.complete = true;
    f.unitCode = u"001"_s;
    f.prev.exists = true;
    f.prev.unitName = u"一中"_s;
    f.prev.category = u"事业专技"_s;
    f.prev.total = u"3000.00"_s;
    f.prev.teacherNurse = u"150"_s;
    f.prev.housing = u"20.5"_s;
    f.prev.allowance = u"300"_s;
    f.prev.special1 = u"10"_s;
    f.prev.special2 = QString(); // empty counts 0
    f.prev.special3 = u"40"_s;
    f.prev.remote = u"60"_s;
    f.category = u"事业专技"_s;
    f.rowMonth = u"2010.01"_s;
    f.post = u"中级"_s;
    f.nonLeader = QString();
    f.specialPost = u"否"_s;
    f.grade = {u"8"_s, u"20"_s, u"20"_s};
    f.postWage = u"1000"_s;
    f.gradeWage = u"800"_s;
    f.earnsTeacherNurse = true;
    // Both figures are 350 here, so the default total cannot show which one enters it; the 事业管理
    // case raises the counted one to 400 to set them apart.
    f.allowance = u"350"_s;
    f.countedAllowance = u"350"_s;
    f.special3 = u"45.5"_s;
    f.remote = u"70"_s;
    return f;
}

SalaryRowParams baseParams() {
    SalaryRowParams p;
    p.key = u"00001"_s;
    p.reason = u"奖励"_s;
    p.newStep = u"20"_s;
    return p;
}

} // namespace

TEST(RowPricingTest, ColumnsAndSumsFollowTheParameters) {
    struct Case {
        const char* name;
        std::function<void(SalaryRowParams&, SalaryRowFacts&)> adjust;
        // Expected 教护, 津贴补贴, 特殊津贴3, 边远津贴, 合计, 月增资 and the staff row's 津贴.
        const char *teacherNurse, *allowance, *special3, *remote, *total, *increase, *summaryAllowance;
    };
    // Defaults: 教护 recomputed (CeilInt of 10% of 1800 = 180) for an institution category,
    // the allowances looked up; total 180+20.5+350+10+0+45.5+70 = 676.00; 合计 1800+676 = 2476.
    const Case cases[] = {
        {"defaults", {}, "180", "350", "45.5", "70", "2476", "-524.00", "676.00"},
        {"教护 carried outside the institutions",
         [](SalaryRowParams&, SalaryRowFacts& f) { f.category = u"公务员"_s; }, "150", "350", "45.5", "70",
         "2446", "-554.00", "646.00"},
        {"教护 not earned, recomputed: the not-earned text",
         [](SalaryRowParams& p, SalaryRowFacts& f) {
             // Recomputed and not earned, 教护 takes the given text "0" and adds nothing, so the sum
             // drops by 180 to 496 and 合计 drops to 2296.
             p.teacherNurseMode = TeacherNurseMode::Recompute;
             p.teacherNurseNotEarned = u"0"_s;
             f.earnsTeacherNurse = false;
         },
         "0", "350", "45.5", "70", "2296", "-704.00", "496.00"},
        {"教护 not earned, else carried",
         [](SalaryRowParams& p, SalaryRowFacts& f) {
             // Here an unearned 教护 falls back to the previous row's 150, giving 646 and 2446, the
             // same figures as the 公务员 case.
             p.teacherNurseMode = TeacherNurseMode::RecomputeElseCarry;
             f.earnsTeacherNurse = false;
         },
         "150", "350", "45.5", "70", "2446", "-554.00", "646.00"},
        {"the tenth is rounded up: 1801 gives 181",
         [](SalaryRowParams&, SalaryRowFacts& f) { f.gradeWage = u"801"_s; }, "181", "350", "45.5", "70",
         "2478", "-522.00", "677.00"},
        {"allowances carried",
         [](SalaryRowParams& p, SalaryRowFacts&) {
             // With all three carried, 300, 40 and 60 replace 350, 45.5 and 70:
             // 180+20.5+300+10+0+40+60 = 610.5, and 合计 2410.5 keeps its one decimal.
             p.allowanceSource = AllowanceSource::Carried;
             p.special3Source = AllowanceSource::Carried;
             p.remoteSource = AllowanceSource::Carried;
         },
         "180", "300", "40", "60", "2410.5", "-589.50", "610.50"},
        {"a counted allowance of another category enters the total only",
         [](SalaryRowParams& p, SalaryRowFacts& f) {
             // The 400 replaces 350 in the sum only (676 - 350 + 400 = 726), while the 津贴补贴 column
             // still shows 350.
             p.countedAllowanceCategory = u"事业管理"_s;
             f.countedAllowance = u"400"_s;
         },
         "180", "350", "45.5", "70", "2526", "-474.00", "726.00"},
        {"only the counted columns enter the total",
         [](SalaryRowParams& p, SalaryRowFacts&) {
             // Every column is still written, but the sum takes 教护 and 边远 alone: 180 + 70 = 250,
             // so 合计 is 1800 + 250 = 2050.
             p.countedColumns = Counted::TeacherNurse | Counted::Remote;
         },
         "180", "350", "45.5", "70", "2050", "-950.00", "250.00"},
        {"whole-number total enters 合计 rounded",
         [](SalaryRowParams& p, SalaryRowFacts&) {
             // With these two forms, 合计 reads 2476.00 and the staff row's 津贴 reads 676, the
             // reverse of the defaults.
             p.totalForm = AmountForm::Whole;
             p.sumForm = AmountForm::Fixed2;
         },
         "180", "350", "45.5", "70", "2476.00", "-524.00", "676"},
        {"特殊津贴3 as looked up keeps its text",
         [](SalaryRowParams& p, SalaryRowFacts& f) {
             // An empty look-up kept as given writes an empty column and counts 0, so 676 - 45.5 =
             // 630.5.
             p.special3Form = AmountForm::AsGiven;
             f.special3 = QString();
         },
         "180", "350", "", "70", "2430.5", "-569.50", "630.50"},
        {"特殊津贴3 in two decimals",
         [](SalaryRowParams& p, SalaryRowFacts&) { p.special3Form = AmountForm::Fixed2; }, "180", "350",
         "45.50", "70", "2476", "-524.00", "676.00"},
        {"the increase measured against a given base",
         [](SalaryRowParams& p, SalaryRowFacts&) { p.increaseBase = Amount::fromCents(200000); }, "180",
         "350", "45.5", "70", "2476", "476.00", "676.00"},
        {"without a previous row the carried columns are empty and the base 0",
         [](SalaryRowParams& p, SalaryRowFacts& f) {
             // With no previous row, the carried housing 20.5 and special1 10 drop out, leaving a
             // sum of 645.5, and the increase is measured from 0.
             p.writeWithoutPreviousRow = true;
             f.prev = PreviousSalaryRow{};
         },
         "180", "350", "45.5", "70", "2445.5", "2445.50", "645.50"},
        {"the staff row's 津贴 in its own form",
         [](SalaryRowParams& p, SalaryRowFacts&) { p.summaryAllowanceForm = AmountForm::Plain; }, "180",
         "350", "45.5", "70", "2476", "-524.00", "676"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from fresh copies, so one case's adjustments never reach the next.
        SalaryRowParams p = baseParams();
        SalaryRowFacts f = baseFacts();
        // The defaults case has no adjust function, and calling an empty std::function would throw
        // bad_function_call.
        if (c.adjust) c.adjust(p, f);
        const SalaryRowResult r = PriceSalaryChangeRow(p, f);
        ASSERT_TRUE(r.written);
        EXPECT_EQ(r.row.teacherNurse.text(), QString::fromUtf8(c.teacherNurse));
        EXPECT_EQ(r.row.allowance.text(), QString::fromUtf8(c.allowance));
        EXPECT_EQ(r.row.special3.text(), QString::fromUtf8(c.special3));
        EXPECT_EQ(r.row.remote.text(), QString::fromUtf8(c.remote));
        EXPECT_EQ(r.row.total.text(), QString::fromUtf8(c.total));
        EXPECT_EQ(r.row.increase.text(), QString::fromUtf8(c.increase));
        EXPECT_EQ(r.summaryAllowance, QString::fromUtf8(c.summaryAllowance));
    }
}

TEST(RowPricingTest, TheRowCarriesTheFactsAndNoColumnIsNull) {
    SalaryRowParams p = baseParams();
    // The unit name given in the parameters wins over the previous row's 一中.
    p.unitName = u"二中"_s;
    const SalaryRowFacts f = baseFacts();
    const SalaryRowResult r = PriceSalaryChangeRow(p, f);
    ASSERT_TRUE(r.written);
    EXPECT_EQ(r.row.key.text(), u"00001"_s);
    EXPECT_EQ(r.row.unitCode.text(), u"001"_s);
    EXPECT_EQ(r.row.unitName.text(), u"二中"_s);
    EXPECT_EQ(r.row.reason.text(), u"奖励"_s);
    EXPECT_EQ(r.row.month.text(), u"2010.01"_s);
    EXPECT_EQ(r.row.level.text(), u"8"_s);
    EXPECT_EQ(r.row.step.text(), u"20"_s);
    EXPECT_EQ(r.row.housing.text(), u"20.5"_s);
    // 1000 + 800 = 1800.00, the same base that the 10% 教护 is taken from.
    EXPECT_EQ(r.postWage + r.gradeWage, Amount::fromCents(180000));
    // Every column is written as a text, the empty ones included: the rows the engine writes
    // never hold NULL.
    for (const auto& column : records::SalaryRows::Columns())
        EXPECT_FALSE((r.row.*(column.member)).isNull()) << QString::fromUtf16(column.name).toStdString();
}

TEST(RowPricingTest, IncompleteFactsPriceNothing) {
    SalaryRowFacts f = baseFacts();
    // Only the complete flag changes, so that flag alone makes the pricing write nothing.
    f.complete = false;
    EXPECT_FALSE(PriceSalaryChangeRow(baseParams(), f).written);
}
