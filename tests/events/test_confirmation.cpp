// The confirmation handler: a new hire of 2008.08 with 本科 confirmed in 2009.08. Expected rows
// worked out by hand: 事业管理 科员 590, 本科 start 薪级 7 (151) above the reform table's
// placement for two service years; 公务员 科员 380, 本科 start 25.2 raised by the unit's two
// extra steps to 25.4 (436), above the table's 26.1.

#include "Confirmation.h"
#include "EngineFixture.h"
#include "PostChange.h"
#include "TestDb.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace kav;
using namespace kav::test;

namespace {

// Converts to std::string so EXPECT_EQ compares and prints plain std::string values rather than
// QString ones.
std::string S(const QString& s) {
    return s.toStdString();
}

// Each test gets a fresh temporary database and a clock fixed at 2012.06.15. ctx ties them to the
// recording notifier and unit code "1", with no progress sink.
struct ConfirmationFixture : ::testing::Test {
    TempDb t;
    FixedClock clock{QDate(2012, 6, 15)};
    RecordingNotifier notifier;
    EngineContext ctx{t.db(), clock, notifier, QStringLiteral("1"), nullptr};

    // Unit "1" must exist before a person is built, because the expected rows check 单位编号 "1" and
    // 所属单位 "测试单位".
    void SetUp() override { AddUnit(t.db(), "1", "测试单位"); }

    // A hire of 2008.08 on the probation wage, with the hire row unless told otherwise.
    PersonBuilder& hire(PersonBuilder& b, const QString& category, bool withHireRow = true) {
        // The staff 合计 of 900 is the baseline when there is no hire row: in the third test, 741
        // less 900 gives the −159.00 月增资.
        b.category(category, "科员").staff({{"合计", "900"}}).education("2008.07", "本科");
        b.career("2008.08", "新参加工作", category, "");
        // With false, only the 新参加工作 career event exists, so the confirmation has no hire salary
        // row to restart the history from.
        if (withHireRow)
            b.salary("2008.08", "新参加工作",
                     {{"职务类别", category},
                      {"职务", ""},
                      {"级别", ""},
                      {"档次", ""},
                      {"岗位工资", "685"},
                      {"房贴", "20"},
                      {"津贴补贴", "300"},
                      {"合计", "985"}});
        // In the hire row, 合计 985 is 岗位工资 685 plus 津贴补贴 300; 房贴 20 is not counted.
        return b;
    }

    // Formats each salary row of 00001 in SalaryRowsInOrder order as "month reason 级别.档次". The
    // hire row has empty 级别 and 档次, so it reads "2008.08 新参加工作 .".
    QStringList history() {
        QStringList out;
        for (const Row& r : SalaryRowsInOrder(t.db(), "00001"))
            out << r.text("执行年月") + " " + r.text("变化原因") + " " + r.text("级别") + "." +
                       r.text("档次");
        return out;
    }
    // Returns the last row in that order, which every test here expects to be the 转正定级 row.
    Row newest() { return SalaryRowsInOrder(t.db(), "00001").last(); }
    // Reads the dab staff row of the same person, where the handler writes the summary columns.
    Row staff() { return t->query("select * from dab where 序号='00001'", {}).first(); }
};

// Compares each listed column as text and streams the column name so a failure names it. Columns
// that are not listed are not checked.
void ExpectColumns(const Row& row, const QList<QPair<QString, QString>>& expected) {
    for (const auto& [column, value] : expected)
        EXPECT_EQ(S(row.text(column)), S(value)) << S(column);
}

} // namespace

// The typed 2009.08 confirmation row and the 2010.01 and 2010.05 rows after it are all replaced.
// Only the hire row and a newly computed 9.7 row remain.
TEST_F(ConfirmationFixture, HistoryRestartsFromTheHireAndTheRowIsDatedTheConfirmationMonth) {
    PersonBuilder b(t.db(), "00001");
    hire(b, "事业管理")
        .salary("2009.08", "转正定级", {{"职务类别", "事业管理"}, {"档次", "5"}, {"合计", "2000"}})
        .salary("2010.01", "正常晋档", {{"职务类别", "事业管理"}, {"档次", "6"}, {"合计", "2100"}})
        .salary("2010.05", "奖励", {{"职务类别", "事业管理"}, {"档次", "7"}, {"合计", "2200"}})
        .career("2009.08", "转正定级", "事业管理", "科员")
        .save();
    RunRule(ctx, "00001", ApplyConfirmation);
    EXPECT_EQ(history(), (QStringList{"2008.08 新参加工作 .", "2009.08 转正定级 9.7"}));
    // The hire row's 房贴 and 津贴补贴 are carried and left out of 合计; the increase is measured
    // against the hire row's 合计 copied into the summary.
    ExpectColumns(newest(), {{"单位编号", "1"},
                             {"所属单位", "测试单位"},
                             {"职务", "科员"},
                             {"岗位工资", "590"},
                             {"薪级工资", "151"},
                             {"教护", ""},
                             {"房贴", "20"},
                             {"津贴补贴", "300"},
                             {"特殊津贴3", ""},
                             {"边远津贴", ""},
                             {"合计", "741"},
                             {"月增资", "-244.00"}});
    // 工资 741 is 590 + 151, 津贴 320 is 房贴 20 + 津贴补贴 300, and 合计 1061 is their sum.
    ExpectColumns(staff(), {{"职务类别", "事业管理"},
                            {"级别", "9"},
                            {"档次", "7"},
                            {"工资", "741"},
                            {"津贴", "320"},
                            {"合计", "1061"},
                            {"考核年起", " "},
                            {"任职时间", ""}});
}

TEST_F(ConfirmationFixture, CivilServantWithTheUnitsExtraStepsCountsItsLookedUpAllowancesOnly) {
    // Gives unit 1 the 转正高定 of 2 that lifts the 25.2 start to 25.4.
    t->exec("update dwmc set 转正高定='2' where 编号='1'", {});
    InsertRow(t.db(), "jtbt",
              {{"执行年月", "2009.01"},
               {"职务类别", "公务员"},
               {"职务", "科员"},
               {"津贴金额", "500"},
               {"岗位", ""}});
    // This row is dated 2009.10, later than the lookup month, so the expected 津贴补贴 stays at the
    // 2009.01 amount of 500.
    InsertRow(t.db(), "jtbt",
              {{"执行年月", "2009.10"},
               {"职务类别", "公务员"},
               {"职务", "科员"},
               {"津贴金额", "800"},
               {"岗位", ""}});
    InsertRow(t.db(), "byjt",
              {{"职务类别", "公务员"}, {"职务", "科员"}, {"金额", "60"}, {"执行日期", "2009.01"}});
    PersonBuilder b(t.db(), "00001");
    hire(b, "公务员").career("2009.08", "转正定级", "公务员", "科员").save();
    RunRule(ctx, "00001", ApplyConfirmation);
    EXPECT_EQ(history(), (QStringList{"2008.08 新参加工作 .", "2009.08 转正定级 25.4"}));
    // Allowances as of 2009.09: 500 + 60; the carried 房贴 is written but not added.
    ExpectColumns(newest(), {{"岗位工资", "380"},
                             {"薪级工资", "436"},
                             {"房贴", "20"},
                             {"津贴补贴", "500"},
                             {"边远津贴", "60"},
                             {"合计", "1376"},
                             {"月增资", "391.00"}});
    // 工资 816 is 380 + 436 and 津贴 560 is 500 + 60. The row's 月增资 of 391.00 is 1376 less the hire
    // row's 985.
    ExpectColumns(staff(),
                  {{"级别", "25"}, {"档次", "4"}, {"工资", "816"}, {"津贴", "560"}, {"合计", "1376"}});
}

TEST_F(ConfirmationFixture, WithoutAHireRowTheRowIsBuiltFromNothingAndMeasuredAgainstTheOldSummary) {
    PersonBuilder b(t.db(), "00001");
    hire(b, "事业管理", false)
        .salary("2009.01", "正常晋档",
                {{"职务类别", "事业管理"}, {"档次", "3"}, {"房贴", "20"}, {"合计", "700"}})
        .career("2009.08", "转正定级", "事业管理", "科员")
        .save();
    RunRule(ctx, "00001", ApplyConfirmation);
    // The 2009.01 正常晋档 row is replaced too, so only the confirmation row is left.
    EXPECT_EQ(history(), (QStringList{"2009.08 转正定级 9.7"}));
    // The row built from nothing carries no 房贴 from the 2009.01 row. It writes 特殊津贴3 as "0" and
    // formats 合计 with two decimals.
    ExpectColumns(newest(), {{"房贴", ""}, {"特殊津贴3", "0"}, {"合计", "741.00"}, {"月增资", "-159.00"}});
}

TEST_F(ConfirmationFixture, TeacherNurseIsRecomputedInTheInstitutionsOnly) {
    struct Case {
        const char* category;
        const char* teacherNurse; // 事业管理: 10% of 590 + 151 rounded up; 公务员 carries the hire row's
        const char* total;
    };
    // For 事业管理, the total 816 is 590 + 151 plus the recomputed 75.
    const Case cases[] = {{"事业管理", "75", "816"}, {"公务员", "33", "760"}};
    for (const Case& c : cases) {
        // Each case has its own database, so the two categories never share person 00001.
        TempDb db;
        AddUnit(db.db(), "1", "测试单位");
        // Binds this case's database while reusing the fixture's clock and notifier.
        EngineContext local{db.db(), clock, notifier, "1", nullptr};
        PersonBuilder(db.db(), "00001")
            .category(c.category, "科员")
            .education("2008.07", "本科")
            .career("2008.08", "新参加工作", c.category, "")
            .salary("2008.08", "新参加工作", {{"职务类别", c.category}, {"教护", "33"}, {"合计", "700"}})
            .career("2009.08", "转正定级", c.category, "科员", {{"特殊岗位", "教护"}})
            .save();
        RunRule(local, "00001", ApplyConfirmation);
        const Row r = SalaryRowsInOrder(db.db(), "00001").last();
        EXPECT_EQ(S(r.text("教护")), c.teacherNurse) << c.category;
        // 公务员: 380 + 25.2 (352 + 28) and nothing added for the carried 教护.
        EXPECT_EQ(S(r.text("合计")), c.total) << c.category;
    }
}

TEST_F(ConfirmationFixture, APostChangeOnTheProbationWageHandsOverToTheConfirmation) {
    PersonBuilder b(t.db(), "00001");
    // The event is typed as 聘用岗位, yet the history expected after ApplyPostChange holds a 转正定级 row.
    hire(b, "事业管理").career("2009.08", "聘用岗位", "事业管理", "科员").save();
    RunRule(ctx, "00001", ApplyPostChange);
    // No 聘用岗位 row of its own: the confirmation row, dated the event month itself.
    EXPECT_EQ(history(), (QStringList{"2008.08 新参加工作 .", "2009.08 转正定级 9.7"}));
}
