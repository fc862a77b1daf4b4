// The education regrade (转定级): when it is due, the grade and post the row takes, the month
// after graduation, and that the progression rewrites the yearly rows after it.

#include "EducationRegrade.h"
#include "EngineFixture.h"
#include "Progression.h"
#include "TestDb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kav;
using namespace kav::test;
using namespace Qt::StringLiterals;

namespace {

using Rows = std::vector<std::string>;

Rows RowsOf(Db& db, const QString& key) {
    return SalaryRowTexts(db, key,
                          {u"变化原因"_s, u"执行年月"_s, u"职务"_s, u"级别"_s, u"档次"_s, u"岗位工资"_s,
                           u"薪级工资"_s, u"合计"_s, u"月增资"_s});
}

class RegradeTest : public ::testing::Test {
  protected:
    TempDb t;
    FixedClock clock{QDate(2012, 6, 15)};
    RecordingNotifier notifier;
    EngineContext ctx{t.db(), clock, notifier, u"1"_s, nullptr};
    Db& db() { return t.db(); }

    void SetUp() override { AddUnit(db(), u"1"_s, u"测试单位"_s); }
    void unitExtraSteps(const QString& steps) {
        db().exec(u"update dwmc set 转正高定=? where 编号='1'"_s, {steps});
    }

    // A confirmed person (a reform row) at a grade, with an earlier and a newer education.
    void person(const QString& key, const QString& category, const QString& post, const QString& level,
                const QString& step, const QString& firstEducation, const QString& graduation,
                const QString& newEducation) {
        PersonBuilder b(db(), key);
        b.category(category, post)
            .staff({{u"级别"_s, level}, {u"档次"_s, step}})
            .career(u"1995.07"_s, u"新参加工作"_s, category, u""_s)
            .career(u"2004.07"_s, u"职务变动"_s, category, post)
            .salary(u"2006.07"_s, u"2006套改"_s,
                    {{u"职务类别"_s, category},
                     {u"职务"_s, post},
                     {u"级别"_s, level},
                     {u"档次"_s, step},
                     {u"合计"_s, u"1000"_s}})
            .education(u"1995.07"_s, firstEducation);
        if (!graduation.isEmpty()) b.education(graduation, newEducation);
        b.save();
    }
    std::string gradeOfRegrade(const QString& key) {
        const RecordSet rs = db().query(u"select * from gzbd where 序号=? and 变化原因='转定级'"_s, {key});
        if (rs.size() != 1) return "rows: " + std::to_string(rs.size());
        const Row& r = rs.first();
        return QStringList{r.text(u"执行年月"_s), r.text(u"级别"_s), r.text(u"档次"_s), r.text(u"薪级工资"_s)}
            .join(u'|')
            .toStdString();
    }
};

} // namespace

TEST_F(RegradeTest, WhenARegradeIsDue) {
    struct Case {
        const char* name;
        QString category, post, level, step, first, graduation, newer, extra;
        bool due;
    };
    const Case cases[] = {
        {"one education only", u"公务员"_s, u"科员"_s, u"26"_s, u"2"_s, u"本科"_s, u""_s, u""_s, u"0"_s,
         false},
        {"graduated before the reform", u"公务员"_s, u"科员"_s, u"26"_s, u"2"_s, u"专科"_s, u"2005.12"_s,
         u"本科"_s, u"0"_s, false},
        {"graduated in the reform month, better grade wage", u"公务员"_s, u"科员"_s, u"26"_s, u"2"_s,
         u"专科"_s, u"2006.07"_s, u"本科"_s, u"0"_s, true},
        // 24.10 is step 10: above 24.5, never the decimal 24.1.
        {"step 10 against step 5 of the same 级别", u"公务员"_s, u"副乡科级"_s, u"24"_s, u"10"_s, u"本科"_s,
         u"2008.06"_s, u"硕士"_s, u"2"_s, false},
        {"same 级别, lower step", u"公务员"_s, u"副乡科级"_s, u"24"_s, u"4"_s, u"本科"_s, u"2008.06"_s,
         u"硕士"_s, u"2"_s, true},
        // 办事员 (340) against the entry post 副乡科级 of 硕士 (430), though 20.3 pays more than 24.3.
        {"a post paying less than the new entry post", u"公务员"_s, u"办事员"_s, u"20"_s, u"3"_s, u"中专"_s,
         u"2008.06"_s, u"硕士"_s, u"0"_s, true},
        {"institution 薪级 above the new grade", u"事业专技"_s, u"中级"_s, u"10"_s, u"12"_s, u"本科"_s,
         u"2008.06"_s, u"硕士"_s, u"0"_s, false},
        {"institution 薪级 below the new grade", u"事业专技"_s, u"中级"_s, u"10"_s, u"8"_s, u"本科"_s,
         u"2008.06"_s, u"硕士"_s, u"0"_s, true},
        {"organ technician in a higher grade", u"机关技工"_s, u"中级工"_s, u"中级工"_s, u"1"_s, u"初中"_s,
         u"2008.06"_s, u"本科"_s, u"0"_s, false},
        {"organ technician in the entry grade", u"机关技工"_s, u"初级工"_s, u"初级工"_s, u"1"_s, u"初中"_s,
         u"2008.06"_s, u"本科"_s, u"0"_s, true},
    };
    int n = 1;
    for (const Case& c : cases) {
        const QString key = u"%1"_s.arg(n++, 5, 10, QLatin1Char('0'));
        unitExtraSteps(c.extra);
        person(key, c.category, c.post, c.level, c.step, c.first, c.graduation, c.newer);
        EXPECT_EQ(RunRule(ctx, key, IsEducationRegradeDue), c.due) << c.name;
    }
}

TEST_F(RegradeTest, TheBetterOfTheCurrentAndTheNewGrade) {
    struct Case {
        const char* name;
        QString level, step, newer, extra;
        std::string expected; // month|级别|档次|薪级工资
        bool dropStepAbove = false;
    };
    const Case cases[] = {
        // 23.2 (455) pays less than 25.6 (492): the higher 级别 is kept with one more step.
        {"higher 级别 paying less", u"23"_s, u"2"_s, u"本科"_s, u"4"_s, "2008.07|23|3|488"},
        {"lower 级别 paying less", u"26"_s, u"4"_s, u"本科"_s, u"1"_s, "2008.07|25|3|408"},
        {"lower 级别 paying more", u"26"_s, u"6"_s, u"本科"_s, u"1"_s, "2008.07|26|6|455"},
        // 24.10 is no grade of the table (级别 24 ends at step 8): the row stays on 24.8, with its wage.
        {"same 级别, the step kept within the table", u"24"_s, u"10"_s, u"硕士"_s, u"2"_s,
         "2008.07|24|8|596"},
        // No wage row above the current step: the new grade, which pays more, is taken.
        {"no step above", u"23"_s, u"2"_s, u"本科"_s, u"4"_s, "2008.07|25|6|492", true},
    };
    int n = 1;
    for (const Case& c : cases) {
        const QString key = u"%1"_s.arg(n++, 5, 10, QLatin1Char('0'));
        unitExtraSteps(c.extra);
        if (c.dropStepAbove) db().exec(u"delete from gwyjbgz where 级别='23' and 档次='3'"_s);
        person(key, u"公务员"_s, u"科员"_s, c.level, c.step, u"专科"_s, u"2008.06"_s, c.newer);
        RunRule(ctx, key, RegradeForNewEducation);
        EXPECT_EQ(gradeOfRegrade(key), c.expected) << c.name;
    }
}

TEST_F(RegradeTest, InstitutionKeepsTheHigherScaleAndTheBetterPost) {
    unitExtraSteps(u"0"_s);
    person(u"00001"_s, u"事业专技"_s, u"中级"_s, u"10"_s, u"12"_s, u"本科"_s, u"2008.06"_s, u"硕士"_s);
    db().exec(u"update gzbd set 岗位工资='680', 薪级工资='233', 合计='913' where 序号='00001'"_s);
    RunRule(ctx, u"00001"_s, RegradeForNewEducation);
    // 中级 (680) pays more than the entry post 助理级 of 硕士; 薪级 12 is above the new 11.
    const Rows expected = {
        "2006套改|2006.07|中级|10|12|680|233|913|",
        "转定级|2008.07|中级|10|12|680|233|913.00|0.00",
    };
    EXPECT_EQ(RowsOf(db(), u"00001"_s), expected);
}

TEST_F(RegradeTest, OnProbationWithoutExtraStepsTheProbationWage) {
    unitExtraSteps(u"0"_s);
    PersonBuilder(db(), u"00001"_s)
        .category(u"公务员"_s, u""_s)
        .staff({{u"合计"_s, u"590"_s}})
        .education(u"2007.07"_s, u"高中"_s)
        .education(u"2008.09"_s, u"本科"_s)
        .career(u"2008.03"_s, u"新参加工作"_s, u"公务员"_s, u""_s)
        .salary(u"2008.03"_s, u"新参加工作"_s,
                {{u"职务类别"_s, u"公务员"_s},
                 {u"级别"_s, u"27"_s},
                 {u"岗位工资"_s, u"590"_s},
                 {u"合计"_s, u"590"_s}})
        .save();
    ASSERT_TRUE(RunRule(ctx, u"00001"_s, IsEducationRegradeDue));
    RunRule(ctx, u"00001"_s, RegradeForNewEducation);
    // The probation wage of 本科, no grade wage, an empty 档次 and the previous row's 级别.
    const Rows expected = {
        "新参加工作|2008.03||27||590||590|",
        "转定级|2008.10|科员|27||685||685.00|95.00",
    };
    EXPECT_EQ(RowsOf(db(), u"00001"_s), expected);
}

TEST_F(RegradeTest, DecemberGraduationRegradesInJanuaryOnce) {
    unitExtraSteps(u"0"_s);
    person(u"00001"_s, u"公务员"_s, u"科员"_s, u"26"_s, u"2"_s, u"专科"_s, u"2009.12"_s, u"本科"_s);
    ASSERT_TRUE(RunRule(ctx, u"00001"_s, IsEducationRegradeDue));
    RunRule(ctx, u"00001"_s, RegradeForNewEducation);
    EXPECT_EQ(gradeOfRegrade(u"00001"_s), "2010.01|25|2|380");
    EXPECT_FALSE(RunRule(ctx, u"00001"_s, IsEducationRegradeDue));
    const Rows once = RowsOf(db(), u"00001"_s);
    RunRule(ctx, u"00001"_s, RegradeForNewEducation);
    EXPECT_EQ(RowsOf(db(), u"00001"_s), once);
}

// An education entered after the yearly rows were written: the regrade removes the rows after
// its month and the progression writes them again from the new grade, so the history ends as
// if the education had been known from the start.
TEST_F(RegradeTest, LateEducationRewritesTheYearlyRows) {
    auto build = [&](const QString& key) {
        PersonBuilder(db(), key)
            .category(u"事业管理"_s, u"科员"_s)
            .staff({{u"级别"_s, u"9"_s}, {u"档次"_s, u"5"_s}, {u"合计"_s, u"715"_s}})
            .education(u"2000.07"_s, u"本科"_s)
            .career(u"2000.07"_s, u"新参加工作"_s, u"事业管理"_s, u""_s, {{u"处理"_s, u"是"_s}})
            .career(u"2003.07"_s, u"聘用岗位"_s, u"事业管理"_s, u"科员"_s, {{u"处理"_s, u"是"_s}})
            .salary(u"2006.07"_s, u"2006套改"_s,
                    {{u"职务类别"_s, u"事业管理"_s},
                     {u"职务"_s, u"科员"_s},
                     {u"级别"_s, u"9"_s},
                     {u"档次"_s, u"5"_s},
                     {u"岗位工资"_s, u"590"_s},
                     {u"薪级工资"_s, u"125"_s},
                     {u"合计"_s, u"715"_s}})
            .save();
    };
    auto addMaster = [&](const QString& key) {
        InsertRow(db(), u"xlb"_s, {{u"序号"_s, key}, {u"毕业年月"_s, u"2008.06"_s}, {u"学历"_s, u"硕士"_s}});
    };
    clock.set(QDate(2010, 6, 15));
    const Rows expected = {
        "2006套改|2006.07|科员|9|5|590|125|715|",
        "正常晋级|2007.01|科员|9|6|590|137|727.00|12.00",
        "正常晋级|2008.01|科员|9|7|590|151|741.00|14.00",
        "转定级|2008.07|副乡科级|8|11|640|215|855.00|114.00",
        "正常晋级|2009.01|副乡科级|8|12|640|233|873.00|18.00",
        "正常晋级|2010.01|副乡科级|8|13|640|253|893.00|20.00",
    };

    build(u"00001"_s);
    addMaster(u"00001"_s);
    RunRule(ctx, u"00001"_s, RunPersonProgression);
    EXPECT_EQ(RowsOf(db(), u"00001"_s), expected);

    build(u"00002"_s);
    RunRule(ctx, u"00002"_s, RunPersonProgression);
    ASSERT_EQ(RowsOf(db(), u"00002"_s).size(), 5u); // 2007 to 2010 at 科员
    addMaster(u"00002"_s);
    RunRule(ctx, u"00002"_s, RunPersonProgression);
    EXPECT_EQ(RowsOf(db(), u"00002"_s), expected);
    EXPECT_EQ(db().scalar(u"select 档次 from dab where 序号='00002'"_s).toString(), u"13"_s);
}
