// A new hire whose event names a post: one 转正定级 row dated the hire month in the confirmation
// grade of the education at the start. The organ technicians' 2006 figures are not published;
// the test gives 技师 a post wage of 800 and step 2 a wage of 120. 公务员 科员 380, 24.5 506;
// 事业专技 助理级 (level 12) 590, 薪级 7 151.

#include "EngineFixture.h"
#include "NewHireWithPost.h"
#include "TestDb.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace kav;
using namespace kav::test;

namespace {

// Converts a QString to std::string so gtest can compare the values and print them as text.
std::string S(const QString& s) {
    return s.toStdString();
}

// Each test gets a new TempDb holding unit "1" named 测试单位, a clock fixed at 2012-06-15 and an
// engine context for unit "1"; every rule runs for person 00001.
struct NewHireFixture : ::testing::Test {
    TempDb t;
    FixedClock clock{QDate(2012, 6, 15)};
    RecordingNotifier notifier;
    // The context's unit "1" is the unit SetUp adds, so the expected rows carry 单位编号 1 and 所属单位
    // 测试单位.
    EngineContext ctx{t.db(), clock, notifier, QStringLiteral("1"), nullptr};

    void SetUp() override { AddUnit(t.db(), "1", "测试单位"); }
    // Adds a jtbt allowance row effective from month for a category and post; level goes to 岗位,
    // and the tests pass an empty level for posts without one.
    void allowance(const char* month, const char* category, const char* post, const char* level,
                   const char* amount) {
        InsertRow(t.db(), "jtbt",
                  {{"执行年月", month},
                   {"职务类别", category},
                   {"职务", post},
                   {"津贴金额", amount},
                   {"岗位", level}});
    }
    // Adds a byjt remote-allowance row effective from 2010.01, before any hire month used here.
    void remote(const char* category, const char* post, const char* amount) {
        InsertRow(t.db(), "byjt",
                  {{"职务类别", category}, {"职务", post}, {"金额", amount}, {"执行日期", "2010.01"}});
    }
    // The person's salary rows in the order SalaryRowsInOrder returns them; the tests read last()
    // as the newest.
    RecordSet rows() { return SalaryRowsInOrder(t.db(), "00001"); }
    // The person's dab staff row, which the rule updates together with the salary row.
    Row staff() { return t->query("select * from dab where 序号='00001'", {}).first(); }
};

// Checks only the listed columns, one expectation each, tagged with the column name, so a failure
// names its column and the other columns are still checked.
void ExpectColumns(const Row& row, const QList<QPair<QString, QString>>& expected) {
    for (const auto& [column, value] : expected)
        EXPECT_EQ(S(row.text(column)), S(value)) << S(column);
}

} // namespace

TEST_F(NewHireFixture, TechnicianGetsTheAllowanceOfTwoYearsLaterAndTheEntryPostsRemoteAllowance) {
    // Sets the 技师 post wage to 800 and its step-2 wage to 120, which the expected row shows as
    // 岗位工资 and 薪级工资.
    t->exec("update jggrzw set 等级工资='800' where 技术等级='技师'", {});
    t->exec("update jggrgw set 工资='120' where 技术等级='技师' and 标准='2'", {});
    // The hire is 2010.09 and 机关技工 waits 24 months, so the rule must pick the 2012.09 row (200),
    // not the earlier 100 or the later 300.
    allowance("2011.01", "机关技工", "技师", "", "100");
    allowance("2012.09", "机关技工", "技师", "", "200");
    allowance("2013.01", "机关技工", "技师", "", "300");
    // The expected 边远津贴 40 is the 初级工 amount, not the 90 of the person's own post 技师.
    remote("机关技工", "初级工", "40");
    remote("机关技工", "技师", "90");
    PersonBuilder(t.db(), "00001")
        .category("机关技工", "技师")
        .education("2010.07", "高中", "3")
        .career("2010.09", "新参加工作", "机关技工", "技师")
        .save();
    RunRule(ctx, "00001", PlaceNewHireWithPost);
    const RecordSet all = rows();
    // The hire writes exactly one salary row.
    ASSERT_EQ(all.size(), 1);
    // 合计 1160.00 = 800 + 120 + 200 + 40; for a new hire 月增资 equals the whole total.
    ExpectColumns(all.last(), {{"序号", "00001"},
                               {"单位编号", "1"},
                               {"所属单位", "测试单位"},
                               {"变化原因", "转正定级"},
                               {"执行年月", "2010.09"},
                               {"职务类别", "机关技工"},
                               {"职务", "技师"},
                               {"非领导", "否"},
                               {"特殊岗位", "否"},
                               {"级别", ""},
                               {"档次", "2"},
                               {"岗位工资", "800"},
                               {"薪级工资", "120"},
                               {"教护", ""},
                               {"房贴", ""},
                               {"津贴补贴", "200"},
                               {"特殊津贴1", ""},
                               {"特殊津贴2", ""},
                               {"特殊津贴3", ""},
                               {"边远津贴", "40"},
                               {"合计", "1160.00"},
                               {"月增资", "1160.00"},
                               {"审批年月", ""}});
    // The staff row splits the same total: 工资 920 = 800 + 120 and 津贴 240.00 = 200 + 40.
    ExpectColumns(staff(), {{"职务类别", "机关技工"},
                            {"职务", "技师"},
                            {"级别", ""},
                            {"档次", "2"},
                            {"工资", "920"},
                            {"津贴", "240.00"},
                            {"合计", "1160.00"}});
}

TEST_F(NewHireFixture, CivilServantWithAMastersDegreeTakesTheUnitsExtraSteps) {
    // Gives unit 1 a 转正高定 of 2, the extra steps the master's degree picks up.
    t->exec("update dwmc set 转正高定='2' where 编号='1'", {});
    PersonBuilder(t.db(), "00001")
        .category("公务员", "科员")
        .education("2010.07", "硕士", "3")
        .career("2010.09", "新参加工作", "公务员", "科员")
        .save();
    RunRule(ctx, "00001", PlaceNewHireWithPost);
    // 24.3 raised by two steps.
    ExpectColumns(rows().last(), {{"级别", "24"},
                                  {"档次", "5"},
                                  {"岗位工资", "380"},
                                  {"薪级工资", "506"},
                                  {"教护", ""},
                                  {"合计", "886.00"},
                                  {"月增资", "886.00"}});
    // 886 = 380 + 506 with no allowance rows, so 津贴 is 0.00.
    ExpectColumns(staff(), {{"工资", "886"}, {"津贴", "0.00"}, {"合计", "886.00"}});
}

TEST_F(NewHireFixture, ProfessionalEarningTeacherNurseGetsTheAllowanceOfAYearLater) {
    // 事业专技 waits 12 months, so from the 2010.09 hire the 2011.09 row (400) applies and the 2011.08
    // row (350) does not.
    allowance("2011.08", "事业专技", "助理级", "12", "350");
    allowance("2011.09", "事业专技", "助理级", "12", "400");
    PersonBuilder(t.db(), "00001")
        .category("事业专技", "助理级")
        .education("2010.07", "本科")
        .career("2010.09", "新参加工作", "事业专技", "助理级", {{"特殊岗位", "教护"}})
        .save();
    RunRule(ctx, "00001", PlaceNewHireWithPost);
    // 590 + 151, 教护 74.1 rounded up to 75, allowance 400.
    ExpectColumns(rows().last(), {{"级别", ""},
                                  {"档次", "7"},
                                  {"岗位工资", "590"},
                                  {"薪级工资", "151"},
                                  {"教护", "75"},
                                  {"津贴补贴", "400"},
                                  {"合计", "1216.00"}});
}

// Months after the hire before the allowance applies: 24 for the two technical-worker categories,
// 12 for the other named ones, 0 for 工人 and for an empty category.
TEST(NewHireAllowance, DelayByCategory) {
    const std::pair<const char*, int> cases[] = {{"公务员", 12},   {"机关普工", 12}, {"事业管理", 12},
                                                 {"事业专技", 12}, {"事业普工", 12}, {"机关技工", 24},
                                                 {"事业技工", 24}, {"工人", 0},      {"", 0}};
    for (const auto& [category, months] : cases)
        EXPECT_EQ(NewHireAllowanceDelay(category), months) << category;
}
