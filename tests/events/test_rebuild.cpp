// The 2006套改 rebuild from the career before the reform: the grade rules (against a small
// table of grade wages), and the row and summary it writes into a database.

#include "ReformRebuild.h"

#include "Drivers.h"

#include "EngineFixture.h"
#include "TestDb.h"
#include "Values.h"

#include <QHash>

using namespace kav;
using namespace kav::test;

namespace {

// Grade wages by post and grade; a grade missing here has no standard.
using WageTable = QHash<QString, QHash<QString, int>>;

GradeWageLookup LookupIn(const WageTable& table) {
    return [table](const QString& post, const QString& grade) -> QString {
        const auto p = table.constFind(post);
        if (p == table.constEnd()) return QString();
        const auto g = p->constFind(grade);
        return g == p->constEnd() ? QString() : QString::number(*g);
    };
}

// A civil servant's wage rises with the step and falls with the 级别; the post does not count.
WageTable CivilServantWages() {
    QHash<QString, int> grades;
    for (int level = 20; level <= 27; ++level)
        for (int step = 1; step <= 12; ++step)
            grades.insert(QStringLiteral("%1.%2").arg(level).arg(step), 1000 - level * 20 + step * 15);
    WageTable t;
    for (const char* post : {"科员", "副乡科级", "乡科级"})
        t.insert(QString::fromUtf8(post), grades);
    return t;
}

struct GradeCase {
    const char* name;
    const char* category;
    const char* post;
    const char* placement;    // R
    const char* confirmation; // K
    const char* previousPost; // nullptr: the event before does not count
    const char* previousPlacement;
    const char* expected;
};

class SettleReformGradeTest : public ::testing::TestWithParam<GradeCase> {};

TEST_P(SettleReformGradeTest, ChoosesTheGrade) {
    const GradeCase& c = GetParam();
    ReformGradeInputs in;
    in.category = QString::fromUtf8(c.category);
    in.post = QString::fromUtf8(c.post);
    in.placement = QString::fromUtf8(c.placement);
    in.confirmation = QString::fromUtf8(c.confirmation);
    if (c.previousPost) {
        in.hasPrevious = true;
        in.previousPost = QString::fromUtf8(c.previousPost);
        in.previousPlacement = QString::fromUtf8(c.previousPlacement);
    }
    WageTable wages = CivilServantWages();
    // Organ technicians: 初级工 pays 400 + 10 a step, 中级工 500 + 10 a step up to step 12 only,
    // 高级工 5000 + 10 a step, more than any 中级工 step.
    for (int s = 1; s <= 20; ++s) {
        wages[QStringLiteral("初级工")].insert(QString::number(s), 400 + 10 * s);
        if (s <= 12) wages[QStringLiteral("中级工")].insert(QString::number(s), 500 + 10 * s);
        wages[QStringLiteral("高级工")].insert(QString::number(s), 5000 + 10 * s);
        // Institution scales by post level: 100 a 薪级, level 12 steeper (1000), level 9 flatter (10).
        for (const char* post : {"7", "8", "10"})
            wages[QString::fromUtf8(post)].insert(QString::number(s), 100 * s);
        wages[QStringLiteral("12")].insert(QString::number(s), 1000 * s);
        wages[QStringLiteral("9")].insert(QString::number(s), 10 * s);
    }
    EXPECT_EQ(SettleReformGrade(in, LookupIn(wages)), QString::fromUtf8(c.expected)) << c.name;
}

// Civil-servant wages above: 24.2 = 550, 24.3 = 565, 23.1 = 555, 23.2 = 570, 24.5 = 595,
// 25.6 = 590, 24.1 = 535, 22.2 = 590, 22.4 = 620.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettleReformGradeTest,
    ::testing::Values(
        GradeCase{"same 级别, placement a step higher", "公务员", "科员", "24.3", "24.2", nullptr, nullptr,
                  "24.3"},
        GradeCase{"same 级别, step 10 above step 2", "公务员", "科员", "24.10", "24.2", nullptr, nullptr,
                  "24.10"},
        GradeCase{"same 级别, confirmation higher", "公务员", "科员", "24.2", "24.3", nullptr, nullptr,
                  "24.3"},
        // R 23.1 (555) pays less than K 24.5 (595): one step up (23.2, 570), K still pays more: 23.3.
        GradeCase{"higher 级别 paying less", "公务员", "科员", "23.1", "24.5", nullptr, nullptr, "23.3"},
        // R 23.2 (570) pays less than K 24.3 (565)? No: 570 > 565, so R stands.
        GradeCase{"higher 级别 paying more", "公务员", "科员", "23.2", "24.3", nullptr, nullptr, "23.2"},
        // R 25.6 (590) pays more than K 24.1 (535): K one step up (24.2, 550), R still more: 24.3.
        GradeCase{"lower 级别 paying more", "公务员", "科员", "25.6", "24.1", nullptr, nullptr, "24.3"},
        GradeCase{"lower 级别 paying less", "公务员", "科员", "25.1", "24.4", nullptr, nullptr, "24.4"},
        GradeCase{"no placement: the confirmation grade", "公务员", "科员", "", "25.2", nullptr, nullptr,
                  "25.2"},
        GradeCase{"confirmation without a dot: the placement", "公务员", "科员", "24.3", "7", nullptr,
                  nullptr, "24.3"},
        // G 22.2 against the previous post's 22.4 in the same 级别: 22.4 less one 级别 and one step.
        GradeCase{"previous post in the same 级别", "公务员", "乡科级", "22.2", "25.2", "副乡科级", "22.4",
                  "21.3"},
        GradeCase{"previous post in a higher 级别", "公务员", "乡科级", "24.3", "25.2", "副乡科级", "23.1",
                  "23.1"},
        // R0 25.12 (680) against G 24.3 (565): two steps up, 24.5 (595) is still below.
        GradeCase{"previous post lower 级别 paying more", "公务员", "乡科级", "24.3", "25.2", "科员", "25.12",
                  "24.5"},
        GradeCase{"previous post without a placement", "公务员", "乡科级", "24.3", "25.2", "科员", "",
                  "24.3"},
        GradeCase{"technician 初级工 above the confirmation", "机关技工", "初级工", "9", "2", nullptr,
                  nullptr, "9"},
        // 中级工 step 1 (510) pays more than K 3 priced as 初级工 (430): the placement.
        GradeCase{"technician placement paying more", "机关技工", "中级工", "1", "3", nullptr, nullptr, "1"},
        // 中级工 step 1 (510) pays less than K 12 priced as 初级工 (520): the confirmation grade.
        GradeCase{"technician placement paying less", "机关技工", "中级工", "1", "12", nullptr, nullptr,
                  "12"},
        // The previous 高级工 placement outpays every 中级工 step: the raise ends at step 12, the
        // last step the standard holds, instead of running on for ever.
        GradeCase{"technician raise ends at the last step", "机关技工", "中级工", "8", "2", "高级工", "9",
                  "12"},
        // 初级工 step 14 (540) against 中级工 step 3 (530): raised until it pays more; step 4
        // pays the same 540, so step 5.
        GradeCase{"technician raise until it pays more", "机关技工", "中级工", "3", "2", "初级工", "14", "5"},
        GradeCase{"technician previous placement lower", "机关技工", "中级工", "8", "2", "初级工", "5", "8"},
        GradeCase{"institution placement above K", "事业管理", "8", "12", "7", nullptr, nullptr, "12"},
        GradeCase{"institution K above placement", "事业管理", "8", "5", "7", nullptr, nullptr, "7"},
        GradeCase{"institution previous post pays more", "事业专技", "10", "9", "7", "12", "11", "11"},
        GradeCase{"institution previous post pays less", "事业专技", "10", "9", "7", "9", "11", "9"},
        // The previous post's 薪级 6 pays more than 薪级 9 at level 10, but lies below K.
        GradeCase{"institution confirmation floor", "事业专技", "10", "9", "7", "12", "6", "7"}),
    [](const ::testing::TestParamInfo<GradeCase>& info) { return "case" + std::to_string(info.index); });

// ---------------------------------------------------------------------------------------------

class RebuildTest : public ::testing::Test {
  protected:
    TempDb t;
    FixedClock clock{QDate(2012, 6, 1)};
    RecordingNotifier notifier;
    EngineContext ctx{t.db(), clock, notifier, QStringLiteral("1"), nullptr};

    void SetUp() override { AddUnit(t.db(), "1", "测试单位"); }

    RecordSet rows(const QString& key) {
        return t->query("select * from gzbd where 序号=? order by 执行年月, val(合计)", {key});
    }
    Row staff(const QString& key) { return t->query("select * from dab where 序号=?", {key}).first(); }
};

TEST_F(RebuildTest, StartOfWorkIsLeftToTheNewHirePlacement) {
    // Graduated only after the reform: the pre-reform education is empty.
    PersonBuilder(t.db(), "00001")
        .category("公务员", "")
        .started("1999.01")
        .education("2008.07", "本科")
        .career("2003.02", "新参加工作", "公务员", "")
        .career("2008.03", "职务变动", "公务员", "科员")
        .salary("2006.07", "2006套改", {{"职务类别", "公务员"}, {"合计", "700"}})
        .salary("2009.01", "正常晋档", {{"职务类别", "公务员"}, {"合计", "750"}})
        .save();
    RunRule(ctx, "00001", RebuildReformPlacement);
    const RecordSet r = rows("00001");
    ASSERT_EQ(r.size(), 1);
    // The new-hire placement of a 2003 start is a 2006套改 row at 2006.07, and it sets 工作时间.
    EXPECT_EQ(r.first().text("变化原因"), "2006套改");
    EXPECT_EQ(r.first().text("执行年月"), "2006.07");
    EXPECT_EQ(staff("00001").text("工作时间"), "2003.02");
}

TEST_F(RebuildTest, ProfessionalPostIsWrittenByItsName) {
    // 事业专技 with the post 中级 before the reform: 职务 keeps the name in the row and the summary,
    // as every other row of the person names it; 级别 holds its level. The remote-area allowance
    // is found under the name.
    InsertRow(t.db(), "byjt",
              {{"职务类别", "事业专技"}, {"职务", "中级"}, {"金额", "50"}, {"执行日期", "2006.07"}});
    PersonBuilder(t.db(), "00001")
        .category("事业专技", "中级")
        .staff({{"原工资", "1500.5"}})
        .education("1990.07", "本科")
        .career("1990.07", "新参加工作", "事业专技", "")
        .career("2000.07", "聘用岗位", "事业专技", "中级")
        .save();
    RunRule(ctx, "00001", RebuildReformPlacement);
    const RecordSet r = rows("00001");
    ASSERT_EQ(r.size(), 1);
    const Row& row = r.first();
    EXPECT_EQ(row.text("变化原因"), "2006套改");
    EXPECT_EQ(row.text("职务"), "中级");
    EXPECT_EQ(row.text("级别"), "10");
    EXPECT_EQ(row.text("边远津贴"), "50");
    EXPECT_EQ(row.text("单位编号"), "1");
    EXPECT_EQ(row.text("所属单位"), "测试单位");
    // The wages are the standards of post level 10 and of the 薪级 written.
    const QString postWage = t->scalar("select 工资 from syzjgw where 岗位='10'").toString().trimmed();
    const QString gradeWage =
        t->scalar("select 工资标准 from syzjjb where 薪级=?", {row.text("档次")}).toString().trimmed();
    EXPECT_EQ(row.text("岗位工资"), postWage);
    EXPECT_EQ(row.text("薪级工资"), gradeWage);
    const Amount pay = Val(postWage) + Val(gradeWage);
    const Amount sum = pay + Val(QStringLiteral("50"));
    // Not a civil servant: 合计 with two decimals; the increase against the former pay.
    EXPECT_EQ(row.text("合计"), sum.toFixed2());
    EXPECT_EQ(row.text("月增资"), (sum - Val(QStringLiteral("1500.5"))).toFixed2());
    const Row s = staff("00001");
    EXPECT_EQ(s.text("职务"), "中级");
    EXPECT_EQ(s.text("级别"), "10");
    EXPECT_EQ(s.text("工资"), pay.toPlain());
    EXPECT_EQ(s.text("合计"), sum.toFixed2());
}

TEST_F(RebuildTest, ProfessionalRowsNameThePostOneWay) {
    // The rebuild, the yearly rows after it and a later post change of the same person: one
    // form of 职务 throughout, so the allowance standard of 中级 reaches the yearly rows too.
    InsertRow(t.db(), "jtbt",
              {{"执行年月", "2008.01"},
               {"职务类别", "事业专技"},
               {"职务", "中级"},
               {"岗位", "10"},
               {"津贴金额", "300"}});
    PersonBuilder p(t.db(), "00001");
    p.category("事业专技", "中级").education("1990.07", "本科");
    p.career("1990.07", "新参加工作", "事业专技", "", {{"处理", "是"}});
    for (int y = 2006; y <= 2011; ++y)
        p.appraisal(QString::number(y), "合格");
    p.career("2000.07", "聘用岗位", "事业专技", "中级").save();
    CalcPersonSalary(ctx, "00001");
    PersonBuilder(t.db(), "00001").career("2009.05", "奖励", "事业专技", "中级");
    CalcPersonSalary(ctx, "00001");
    const RecordSet posts = t->query("select distinct 职务 from gzbd where 序号='00001'");
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts.first().text("职务"), "中级");
    EXPECT_GT(t->scalar("select count(*) from gzbd where 执行年月>='2008.01' and 津贴补贴='300'").toInt(), 0);
    EXPECT_EQ(staff("00001").text("职务"), "中级");
}

TEST_F(RebuildTest, EmptyManagementPostTakesTheEntryPost) {
    PersonBuilder(t.db(), "00001")
        .category("事业管理", "")
        .education("1990.07", "本科")
        .career("1990.07", "新参加工作", "事业管理", "")
        .career("2001.07", "聘用岗位", "事业管理", "")
        .save();
    RunRule(ctx, "00001", RebuildReformPlacement);
    const RecordSet r = rows("00001");
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r.first().text("职务"), "科员"); // entry post of 本科
    EXPECT_EQ(r.first().text("岗位工资"), ""); // the wage of the empty post
    EXPECT_EQ(staff("00001").text("职务"), "科员");
}

TEST_F(RebuildTest, CivilServantTotalIsPlain) {
    PersonBuilder(t.db(), "00001")
        .category("公务员", "科员")
        .education("1990.07", "本科")
        .career("1990.07", "新参加工作", "公务员", "")
        .career("2001.07", "职务变动", "公务员", "科员")
        .save();
    RunRule(ctx, "00001", RebuildReformPlacement);
    const RecordSet r = rows("00001");
    ASSERT_EQ(r.size(), 1);
    const Row& row = r.first();
    const Amount sum = Val(row.text("岗位工资")) + Val(row.text("薪级工资"));
    EXPECT_FALSE(sum.isZero());
    EXPECT_EQ(row.text("合计"), sum.toPlain());
    EXPECT_EQ(row.text("教护"), "");
    // 原工资 empty: the increase is the whole total.
    EXPECT_EQ(row.text("月增资"), sum.toFixed2());
    EXPECT_EQ(row.text("薪级工资"), t->scalar("select trim(工资) from gwyjbgz where 级别=? and 档次=?",
                                              {row.text("级别"), row.text("档次")})
                                        .toString());
}

TEST_F(RebuildTest, TechnicianRaiseStopsAtTheLastPublishedStep) {
    // Organ technical grades ship without amounts; these stand in for them. 中级工 ends at step
    // 12 and every 高级工 step pays more than any 中级工 step.
    t->exec("update jggrgw set 工资=cast(400 + cast(标准 as integer) * 10 as text) where 技术等级='初级工'");
    t->exec("update jggrgw set 工资=cast(500 + cast(标准 as integer) * 10 as text) where 技术等级='中级工'");
    t->exec("delete from jggrgw where 技术等级='中级工' and cast(标准 as integer) > 12");
    t->exec("update jggrgw set 工资=cast(5000 + cast(标准 as integer) * 10 as text) where 技术等级='高级工'");
    t->exec("update jggrzw set 等级工资='300'");
    // Hired 1980: 27 service years by 2006. 高级工 from 1990 (17 years: placement 9), 中级工 from
    // 2004 (3 years: placement 8), education 高中 (confirmation grade 2).
    PersonBuilder(t.db(), "00001")
        .category("机关技工", "中级工")
        .education("1980.07", "高中", "3")
        .career("1980.07", "新参加工作", "机关技工", "初级工")
        .career("1990.07", "职务变动", "机关技工", "高级工")
        .career("2004.07", "职务变动", "机关技工", "中级工")
        .save();
    RunRule(ctx, "00001", RebuildReformPlacement);
    const RecordSet r = rows("00001");
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r.first().text("级别"), "中级工");
    EXPECT_EQ(r.first().text("档次"), "12");
    EXPECT_EQ(r.first().text("薪级工资"), "620");
    EXPECT_EQ(r.first().text("合计"), "920.00");
}

TEST_F(RebuildTest, NothingToPlaceFromKeepsTheHistory) {
    struct Case {
        const char* name;
        bool staffRow;
        const char* eventMonth;
    };
    for (const Case& c :
         {Case{"no staff row", false, "2001.07"}, Case{"no event before the reform", true, "2008.07"}}) {
        SCOPED_TRACE(c.name);
        TempDb db;
        EngineContext local{db.db(), clock, notifier, QStringLiteral("1"), nullptr};
        PersonBuilder p(db.db(), "00001");
        p.career(c.eventMonth, "职务变动", "公务员", "科员").salary("2009.01", "正常晋档", {{"合计", "900"}});
        if (c.staffRow) p.save();
        RunRule(local, "00001", RebuildReformPlacement);
        EXPECT_EQ(db->scalar("select count(*) from gzbd").toInt(), 1);
        EXPECT_EQ(db->scalar("select 执行年月 from gzbd").toString(), "2009.01");
    }
}

} // namespace
