// The common salary-change row writer: a small person under a fixed date, one call, and the
// salary-change rows and staff summary it leaves, checked against values worked out by hand
// from the shipped standards (公务员 副县处级 leading post 640, 级别 20 step n = 551 + 45(n-1);
// 事业管理 科员 590, 薪级 10 = 197; 事业专技 level 12 = 590, 薪级 10 = 197).

#include "EngineFixture.h"
#include "SalaryRowWriter.h"
#include "TestDb.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace kav;
using namespace kav::test;

namespace {

// The row writer run on the person's history, as a handler runs it.
SalaryRowResult WriteRow(EngineContext& ctx, const SalaryRowParams& params) {
    // Runs the writer inside OnHistory for the person named by params.key, so the writer gets the
    // loaded PersonHistory a handler would pass; the writer's SalaryRowResult is returned
    // unchanged.
    return OnHistory(ctx, params.key,
                     [&](PersonHistory& person) { return WriteSalaryChangeRow(ctx, person, params); });
}

// Each test gets its own TempDb, a clock fixed at 2012-06-15 and a notifier, all wired into one
// EngineContext for person "00001".
struct WriterFixture : ::testing::Test {
    TempDb t;
    FixedClock clock{QDate(2012, 6, 15)};
    RecordingNotifier notifier;
    // The unit code "7" passed here is the value later expected in the written row's 单位编号 column.
    EngineContext ctx{t.db(), clock, notifier, QStringLiteral("7"), nullptr};

    // Gives the person's gzbd rows in the helper's order; the tests take the newest with last().
    RecordSet rows(const QString& key = "00001") { return SalaryRowsInOrder(t.db(), key); }
    Row staff(const QString& key = "00001") {
        return t->query("select * from dab where 序号=?", {key}).first();
    }
    // Adds one jtbt allowance standard with an empty 岗位; the writer picks the one in force for the
    // row month.
    void allowance(const QString& month, const QString& category, const QString& post,
                   const QString& amount) {
        InsertRow(t.db(), "jtbt",
                  {{"执行年月", month},
                   {"职务类别", category},
                   {"职务", post},
                   {"津贴金额", amount},
                   {"岗位", ""}});
    }
};

// Column-by-column comparison of a written row.
void ExpectColumns(const Row& row, const QList<QPair<QString, QString>>& expected) {
    // EXPECT_EQ is used instead of ASSERT so every wrong column is reported, each tagged with its
    // column name.
    for (const auto& [column, value] : expected)
        EXPECT_EQ(row.text(column).toStdString(), value.toStdString()) << column.toStdString();
}

// Only key, reason, level and step are set; other SalaryRowParams members keep their defaults, so
// writeWithoutPreviousRow starts false.
SalaryRowParams Params(const QString& reason, const QString& level, const QString& step) {
    SalaryRowParams p;
    p.key = "00001";
    p.reason = reason;
    p.newLevel = level;
    p.newStep = step;
    return p;
}

} // namespace

TEST_F(WriterFixture, CivilServantStepIsPricedWrittenAndCopiedIntoTheSummary) {
    PersonBuilder(t.db(), "00001")
        .category("公务员", "副县处级")
        .salary("2009.01", "正常晋档",
                {{"职务类别", "公务员"},
                 {"职务", "副县处级"},
                 {"级别", "20"},
                 {"档次", "3"},
                 {"合计", "2310.00"},
                 {"教护", ""},
                 {"房贴", "120"},
                 {"特殊津贴1", "15.5"},
                 {"特殊津贴2", ""}})
        .career("2010.05", "奖励", "公务员", "副县处级")
        .save();
    allowance("2010.01", "公务员", "副县处级", "600");
    // The row month is 2010.06, the month after the 2010.05 career event, so the 600 standard from
    // 2010.01 applies and the 900 one does not.
    allowance("2010.07", "公务员", "副县处级", "900"); // not yet in force at 2010.06

    const SalaryRowResult r = WriteRow(ctx, Params("奖励", "20", "4"));
    ASSERT_TRUE(r.written);
    const RecordSet all = rows();
    // The 2009.01 row from the builder plus the single new row.
    ASSERT_EQ(all.size(), 2);
    // 120 + 600 + 15.5 = 735.5 allowances; 640 + 686 + 735.5 = 2061.5; 2061.5 - 2310 = -248.5.
    ExpectColumns(all.last(), {{"序号", "00001"},
                               {"单位编号", "7"},
                               {"所属单位", "测试单位"},
                               {"变化原因", "奖励"},
                               {"执行年月", "2010.06"},
                               {"职务类别", "公务员"},
                               {"职务", "副县处级"},
                               {"非领导", "否"},
                               {"特殊岗位", "否"},
                               {"级别", "20"},
                               {"档次", "4"},
                               {"岗位工资", "640"},
                               {"薪级工资", "686"},
                               {"教护", ""},
                               {"房贴", "120"},
                               {"津贴补贴", "600"},
                               {"特殊津贴1", "15.5"},
                               {"特殊津贴2", ""},
                               {"特殊津贴3", "0"},
                               {"边远津贴", ""},
                               {"合计", "2061.5"},
                               {"月增资", "-248.50"},
                               {"审批年月", ""}});
    // The dab summary takes the new grade; 工资 is 640 + 686 = 1326 and 津贴 is 120 + 600 + 15.5 =
    // 735.50, both with two decimals.
    ExpectColumns(staff(), {{"职务类别", "公务员"},
                            {"职务", "副县处级"},
                            {"级别", "20"},
                            {"档次", "4"},
                            {"工资", "1326"},
                            {"津贴", "735.50"},
                            {"合计", "2061.50"}});
}

TEST_F(WriterFixture, NothingIsWrittenWithoutAPreviousRowUnlessAsked) {
    PersonBuilder(t.db(), "00001")
        .category("公务员", "科员")
        .career("2010.05", "奖励", "公务员", "科员")
        .save();
    // With no earlier salary row and the flag unset, the call reports written false and leaves
    // gzbd empty.
    EXPECT_FALSE(WriteRow(ctx, Params("奖励", "26", "2")).written);
    EXPECT_TRUE(rows().isEmpty());

    SalaryRowParams p = Params("转正定级", "26", "2");
    p.writeWithoutPreviousRow = true;
    p.unitName = "测试单位"; // with no row to take them from, the category and unit are given
    p.category = "公务员";
    ASSERT_TRUE(WriteRow(ctx, p).written);
    // 科员 380 + 26.2 347; without a previous row the increase is the whole 合计.
    ExpectColumns(rows().last(), {{"执行年月", "2010.06"},
                                  {"岗位工资", "380"},
                                  {"薪级工资", "347"},
                                  {"房贴", ""},
                                  {"合计", "727"},
                                  {"月增资", "727.00"}});
}

// Two 2009.01 rows have totals 1800 and 999. The 2008.12 row's 5000 is ignored because it lies in
// an older month. The 1800 row is the base, and its 房贴 90 is carried.
TEST_F(WriterFixture, ThePreviousRowIsTheOneWithTheLargerTotalWithinItsMonth) {
    PersonBuilder(t.db(), "00001")
        .category("公务员", "副县处级")
        .salary("2009.01", "正常晋档",
                {{"职务类别", "公务员"}, {"级别", "20"}, {"档次", "3"}, {"合计", "1800"}, {"房贴", "90"}})
        .salary("2009.01", "奖励",
                {{"职务类别", "公务员"}, {"级别", "20"}, {"档次", "3"}, {"合计", "999"}, {"房贴", "10"}})
        .salary("2008.12", "正常晋级",
                {{"职务类别", "公务员"}, {"级别", "20"}, {"档次", "3"}, {"合计", "5000"}, {"房贴", "1"}})
        .career("2010.05", "奖励", "公务员", "副县处级")
        .save();
    ASSERT_TRUE(WriteRow(ctx, Params("奖励", "20", "4")).written);
    // 640 + 686 + 90 = 1416, measured against 1800.
    ExpectColumns(rows().last(), {{"房贴", "90"}, {"合计", "1416"}, {"月增资", "-384.00"}});
}

// The row month is the event month plus one, rolling over the year: 2010.12 gives 2011.01.
TEST_F(WriterFixture, RowMonthAndDuplicateGuard) {
    struct Case {
        const char* eventMonth;
        const char* rowMonth;
    };
    const Case cases[] = {{"2010.12", "2011.01"}, {"2010.05", "2010.06"}, {"2009.11", "2009.12"}};
    for (const Case& c : cases) {
        // A fresh database per case keeps rows from one case out of the next; clock and notifier
        // are shared.
        TempDb db;
        EngineContext local{db.db(), clock, notifier, "7", nullptr};
        PersonBuilder(db.db(), "00001")
            .salary("2008.01", "正常晋档",
                    {{"职务类别", "公务员"}, {"职务", "科员"}, {"级别", "26"}, {"档次", "1"}})
            .career(c.eventMonth, "奖励", "公务员", "科员")
            .save();
        EXPECT_TRUE(WriteRow(local, Params("奖励", "26", "2")).written) << c.eventMonth;
        // The same event computed again finds its own row and writes nothing.
        EXPECT_FALSE(WriteRow(local, Params("奖励", "26", "2")).written) << c.eventMonth;
        // The builder's 2008.01 row plus exactly one written row, so the second call added
        // nothing.
        const RecordSet written = SalaryRowsInOrder(db.db(), "00001");
        ASSERT_EQ(written.size(), 2);
        EXPECT_EQ(written.last().text("执行年月").toStdString(), c.rowMonth);
    }
}

TEST_F(WriterFixture, AnEventWithoutAMonthWritesNothing) {
    PersonBuilder(t.db(), "00001")
        .salary("2008.01", "正常晋档",
                {{"职务类别", "公务员"}, {"职务", "科员"}, {"级别", "26"}, {"档次", "1"}})
        .save(); // no career row at all
    // Only the builder's salary row remains.
    EXPECT_FALSE(WriteRow(ctx, Params("奖励", "26", "2")).written);
    EXPECT_EQ(rows().size(), 1);
}

TEST_F(WriterFixture, InstitutionRowRecomputesTeacherNurseAndTakesThePostLevel) {
    struct Case {
        const char* specialPost;
        const char* teacherNurse; // 10% of 590 + 197 = 78.7, rounded up
        const char* total;
    };
    // 特殊岗位 "教护" and "是" both give the recomputed 79, and total 590 + 197 + 79 = 866. "否" leaves 教护
    // empty and the total is 590 + 197 = 787. The old 50 is never carried.
    const Case cases[] = {{"教护", "79", "866"}, {"否", "", "787"}, {"是", "79", "866"}};
    for (const Case& c : cases) {
        TempDb db;
        EngineContext local{db.db(), clock, notifier, "7", nullptr};
        PersonBuilder(db.db(), "00001")
            .salary("2008.01", "正常晋级",
                    {{"职务类别", "事业管理"},
                     {"职务", "科员"},
                     {"级别", "9"},
                     {"档次", "9"},
                     {"教护", "50"},
                     {"合计", "800"}})
            .career("2010.05", "奖励", "事业管理", "科员", {{"特殊岗位", c.specialPost}})
            .save();
        // The level is left empty, so the row keeps level 9 from the previous row; step 10 is
        // priced as 薪级 10, which is 197.
        ASSERT_TRUE(WriteRow(local, Params("奖励", "", "10")).written);
        ExpectColumns(SalaryRowsInOrder(db.db(), "00001").last(), {{"级别", "9"},
                                                                   {"档次", "10"},
                                                                   {"岗位工资", "590"},
                                                                   {"薪级工资", "197"},
                                                                   {"教护", c.teacherNurse},
                                                                   {"合计", c.total}});
    }
}

TEST_F(WriterFixture, ProfessionalWithoutPostGradeIsPricedByItsPostName) {
    PersonBuilder(t.db(), "00001")
        .salary("2008.01", "正常晋级",
                {{"职务类别", "事业专技"}, {"职务", "助理级"}, {"级别", "12"}, {"档次", "9"}})
        .career("2010.05", "奖励", "事业专技", "助理级")
        .save();
    // The previous row's level 12 and step 9 become level 12 and step 10; the wages are the
    // level-12 post wage and 薪级 10.
    ASSERT_TRUE(WriteRow(ctx, Params("奖励", "", "10")).written);
    // The post keeps its name in the row although the wage look-up turns it into level 12.
    ExpectColumns(rows().last(),
                  {{"职务", "助理级"}, {"级别", "12"}, {"岗位工资", "590"}, {"薪级工资", "197"}});
}

TEST_F(WriterFixture, AGradePastTheTableStaysOnTheLastStep) {
    // 级别 20 ends at step 11 (1001): the row is written there, never on a step without a wage.
    PersonBuilder(t.db(), "00001")
        .salary("2008.01", "正常晋档",
                {{"职务类别", "公务员"}, {"职务", "副县处级"}, {"级别", "20"}, {"档次", "11"}})
        .career("2010.05", "奖励", "公务员", "副县处级")
        .save();
    // Step 12 is asked for but level 20 has no step 12. The row stays on step 11, 551 + 45 × 10 =
    // 1001. The total is 640 + 1001 = 1641 because no allowances exist.
    ASSERT_TRUE(WriteRow(ctx, Params("奖励", "20", "12")).written);
    ExpectColumns(rows().last(), {{"级别", "20"}, {"档次", "11"}, {"薪级工资", "1001"}, {"合计", "1641"}});
    // The summary copies the kept step, not the requested 12.
    ExpectColumns(staff(), {{"档次", "11"}, {"工资", "1641"}, {"合计", "1641.00"}});
}

TEST(AmountForms, EachFormWritesItsText) {
    struct Case {
        const char* amount;
        AmountForm form;
        const char* text;
    };
    // Fixed2 pads to two decimals and rounds 0.005 up to 0.01. Whole rounds half up, so 1234.5
    // gives 1235. Plain drops trailing zeros and writes an empty amount as 0.
    const Case cases[] = {
        {"1630", AmountForm::Fixed2, "1630.00"}, {"-40", AmountForm::Fixed2, "-40.00"},
        {"1234.4", AmountForm::Whole, "1234"},   {"1234.5", AmountForm::Whole, "1235"},
        {"1630.5", AmountForm::Plain, "1630.5"}, {"", AmountForm::Plain, "0"},
        {"12.50", AmountForm::Plain, "12.5"},    {"0.005", AmountForm::Fixed2, "0.01"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormAmountText(Val(QString(c.amount)), c.form).toStdString(), c.text) << c.amount;
}

TEST(TeacherNurse, TenPercentOfTheTwoWagesRoundedUp) {
    struct Case {
        const char* postWage;
        const char* gradeWage;
        const char* amount;
    };
    // The sum 1005 + 1230 = 2235 gives a tenth of 223.5, which rounds up to 224. The 0.5 case
    // gives 0.05, which rounds up to 1. Two empty wages give 0.
    const Case cases[] = {{"1005", "1230", "224"},
                          {"1000", "1000", "200"},
                          {"", "", "0"},
                          {"0.5", "", "1"},
                          {"590", "197", "79"}};
    for (const Case& c : cases)
        EXPECT_EQ(TeacherNurseAmount(Val(QString(c.postWage)), Val(QString(c.gradeWage))).toStdString(),
                  c.amount)
            << c.postWage << "+" << c.gradeWage;
}
