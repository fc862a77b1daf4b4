// The grade-adjustment handlers and the grade rules they share: each case is a person with one
// previous salary-change row and the newest career event, the handler, and the grade (or no
// row) it must leave, worked out by hand from the shipped standards: 公务员 级别起 科员 26,
// 县处级 18, 一级警员 24; leading post wages 科员 380, 副乡科级 430, 乡科级 510, 副县处级 640,
// 县处级 830 (police ranks priced alike but never counted); starting 薪级 乡科级 12,
// 中级工 8, 事业专技 中级 (level 10) 9.

#include "EngineFixture.h"
#include "GradeHandlers.h"
#include "GradeReconstruction.h"
#include "SalaryRowWriter.h"
#include "TestDb.h"

#include <QDate>

#include <gtest/gtest.h>

#include <functional>

using namespace kav;
using namespace kav::test;

namespace {

using Handler = void (*)(EngineContext&, PersonHistory&);

struct GradeCase {
    const char* name;
    Handler handler;
    const char* reason;
    const char* category;
    const char* previousPost;
    const char* previousLevel;
    const char* previousStep;
    const char* eventPost;
    // Expected row: written or not, and its 级别, 档次 and 薪级工资.
    bool written;
    const char* level;
    const char* step;
    const char* gradeWage;
};

struct Scenario {
    TempDb t;
    FixedClock clock{QDate(2012, 6, 15)};
    RecordingNotifier notifier;
    EngineContext ctx{t.db(), clock, notifier, QStringLiteral("1"), nullptr};
};

std::string S(const QString& s) {
    return s.toStdString();
}

void RunGradeCase(const GradeCase& c) {
    SCOPED_TRACE(c.name);
    Scenario s;
    // The organ technicians' steps carry no published figures; these stand in for them.
    s.t->exec("update jggrgw set 工资=cast(500 + 10 * 标准 as text) where 技术等级='初级工'", {});
    PersonBuilder(s.t.db(), "00001")
        .category(c.category, c.previousPost)
        .salary("2009.01", "正常晋档",
                {{"职务类别", c.category},
                 {"职务", c.previousPost},
                 {"级别", c.previousLevel},
                 {"档次", c.previousStep},
                 {"合计", "1000"}})
        .career("2010.03", c.reason, c.category, c.eventPost)
        .save();
    RunRule(s.ctx, "00001", c.handler);
    const RecordSet rows = SalaryRowsInOrder(s.t.db(), "00001");
    ASSERT_EQ(rows.size(), c.written ? 2 : 1);
    if (!c.written) return;
    const Row& r = rows.last();
    EXPECT_EQ(S(r.text("变化原因")), c.reason);
    EXPECT_EQ(S(r.text("执行年月")), "2010.04");
    EXPECT_EQ(S(r.text("级别")), c.level);
    EXPECT_EQ(S(r.text("档次")), c.step);
    EXPECT_EQ(S(r.text("薪级工资")), c.gradeWage);
    // The summary follows the row.
    const Row staff = s.t->query("select 级别, 档次 from dab where 序号='00001'", {}).first();
    EXPECT_EQ(S(staff.text("级别")), c.level);
    EXPECT_EQ(S(staff.text("档次")), c.step);
    // Computing the same event again writes no second row.
    RunRule(s.ctx, "00001", c.handler);
    EXPECT_EQ(SalaryRowsInOrder(s.t.db(), "00001").size(), 2);
}

} // namespace

TEST(GradeHandlers, RaisesOfTheAwardFamily) {
    const GradeCase cases[] = {
        {"award civil servant 20.3", ApplyAward, "奖励", "公务员", "副县处级", "20", "3", "副县处级", true,
         "20", "4", "686"},
        // At the last step of a scale the row is written on that step, with its wage.
        {"award at the last step of 级别 20", ApplyAward, "奖励", "公务员", "副县处级", "20", "11",
         "副县处级", true, "20", "11", "1001"},
        {"award at the last step of 级别 26", ApplyAward, "奖励", "公务员", "科员", "26", "6", "科员", true,
         "26", "6", "455"},
        {"high fixed 2 one below the last step", ApplyHighFixed2, "高定固2", "公务员", "科员", "26", "5",
         "科员", true, "26", "6", "455"},
        {"high fixed 2 manager at 薪级 65", ApplyHighFixed2, "高定固2", "事业管理", "科员", "9", "65", "科员",
         true, "9", "65", "2600"},
        {"high fixed 1 technician at the last key", ApplyHighFixed1, "高定固1", "机关技工", "初级工",
         "初级工", "18", "初级工", true, "初级工", "18", "680"},
        {"award manager", ApplyAward, "奖励", "事业管理", "科员", "9", "9", "科员", true, "9", "10", "197"},
        {"high fixed 1 worker", ApplyHighFixed1, "高定固1", "机关普工", "普工", "普工", "3", "普工", true,
         "普工", "4", "684"},
        {"high fixed 2 technician", ApplyHighFixed2, "高定固2", "机关技工", "初级工", "初级工", "5", "初级工",
         true, "初级工", "7", "570"},
        {"high fixed 2 civil servant", ApplyHighFixed2, "高定固2", "公务员", "科员", "26", "1", "科员", true,
         "26", "3", "374"},
        {"float to fixed professional", ApplyFloatToFixed, "浮转固", "事业专技", "中级", "10", "9", "中级",
         true, "10", "10", "197"},
        {"award unknown category", ApplyAward, "奖励", "工人", "普工", "", "3", "普工", false, "", "", ""},
    };
    for (const GradeCase& c : cases)
        RunGradeCase(c);
}

TEST(GradeHandlers, CutsOfTheDisciplinaryEvents) {
    const GradeCase cases[] = {
        {"detention organ worker floors at 1", ApplyDetention, "拘役、缓刑", "机关普工", "普工", "普工", "3",
         "普工", true, "普工", "1", "610"},
        {"detention organ worker", ApplyDetention, "拘役、缓刑", "机关普工", "普工", "普工", "9", "普工",
         true, "普工", "5", "710"},
        {"detention civil servant", ApplyDetention, "拘役、缓刑", "公务员", "科员", "26", "3", "科员", false,
         "", "", ""},
        {"detention manager held at starting 薪级", ApplyDetention, "拘役、缓刑", "事业管理", "乡科级", "7",
         "14", "乡科级", true, "7", "12", "233"},
        {"detention manager", ApplyDetention, "拘役、缓刑", "事业管理", "乡科级", "7", "20", "乡科级", true,
         "7", "16", "317"},
        {"demotion at 级别起, step 1", ApplyDemotion, "降级降职", "公务员", "科员", "26", "1", "科员", true,
         "26", "1", "320"},
        {"demotion at 级别起, step 4", ApplyDemotion, "降级降职", "公务员", "科员", "26", "4", "科员", true,
         "26", "3", "374"},
        {"demotion away from 级别起", ApplyDemotion, "降级降职", "公务员", "科员", "24", "2", "科员", true,
         "25", "3", "408"},
        // 25.7 would go to 26.8; 级别 26 ends at step 6.
        {"demotion onto a shorter 级别", ApplyDemotion, "降级降职", "公务员", "科员", "25", "7", "科员", true,
         "26", "6", "455"},
        {"demotion professional", ApplyDemotion, "降级降职", "事业专技", "中级", "10", "15", "中级", true,
         "10", "14", "273"},
        {"demotion professional at starting 薪级", ApplyDemotion, "降级降职", "事业专技", "中级", "10", "9",
         "中级", true, "10", "9", "181"},
        {"demotion institution worker", ApplyDemotion, "降级降职", "事业普工", "普工", "普工", "9", "普工",
         false, "", "", ""},
        {"demotion organ technician", ApplyDemotion, "降级降职", "机关技工", "初级工", "初级工", "9",
         "初级工", false, "", "", ""},
        // 县处级 830 to 科员 380: 430, 510 and 640 lie between (the police ranks at 430, 510 and
        // 640 do not count), so four grades.
        {"removal over three posts", ApplyRemovalFromPost, "撤职", "公务员", "县处级", "18", "2", "科员",
         true, "22", "6", "646"},
        // 副县处级 640 to 科员 380: 430 and 510 between, three grades, held at 级别起 26.
        {"removal held at 级别起", ApplyRemovalFromPost, "撤职", "公务员", "副县处级", "24", "1", "科员",
         true, "26", "4", "401"},
        // 副乡科级 430 to 一级警员 430: nothing strictly between, one grade.
        {"removal to an equal wage", ApplyRemovalFromPost, "撤职", "公务员", "副乡科级", "20", "2",
         "一级警员", true, "21", "3", "586"},
        {"removal technician in institution", ApplyRemovalFromPost, "撤职", "事业技工", "中级工", "4", "12",
         "中级工", true, "4", "10", "174"},
        {"removal institution worker", ApplyRemovalFromPost, "撤职", "事业普工", "普工", "普工", "12", "普工",
         false, "", "", ""},
    };
    for (const GradeCase& c : cases)
        RunGradeCase(c);
}

TEST(GradeHandlers, FloatToFixedRoundsACivilServantsAllowancesToWholeYuan) {
    Scenario s;
    PersonBuilder(s.t.db(), "00001")
        .salary("2009.01", "正常晋档",
                {{"职务类别", "公务员"},
                 {"职务", "科员"},
                 {"级别", "26"},
                 {"档次", "1"},
                 {"房贴", "1234.4"},
                 {"合计", "1000"}})
        .career("2010.03", "浮转固", "公务员", "科员")
        .save();
    RunRule(s.ctx, "00001", ApplyFloatToFixed);
    const Row r = SalaryRowsInOrder(s.t.db(), "00001").last();
    // 380 + 347 + 1234 (the total as written, rounded).
    EXPECT_EQ(S(r.text("合计")), "1961");
    EXPECT_EQ(S(r.text("月增资")), "961.00");
    const Row staff = s.t->query("select 津贴, 合计 from dab where 序号='00001'", {}).first();
    EXPECT_EQ(S(staff.text("津贴")), "1234");
    EXPECT_EQ(S(staff.text("合计")), "1961.00");
}

TEST(GradeHandlers, FloatToFixedInAnInstitutionCountsTheAllowanceOfTheRowsCategory) {
    Scenario s;
    // 事业管理 standards apply whatever the 岗位; 事业专技 ones to the post's level (中级 = 10).
    InsertRow(s.t.db(), "jtbt",
              {{"执行年月", "2009.01"},
               {"职务类别", "事业管理"},
               {"职务", "中级"},
               {"津贴金额", "300"},
               {"岗位", ""}});
    InsertRow(s.t.db(), "jtbt",
              {{"执行年月", "2009.01"},
               {"职务类别", "事业专技"},
               {"职务", "中级"},
               {"津贴金额", "500"},
               {"岗位", "10"}});
    PersonBuilder(s.t.db(), "00001")
        .salary("2009.01", "正常晋档",
                {{"职务类别", "事业专技"}, {"职务", "中级"}, {"级别", "10"}, {"档次", "9"}, {"合计", "1000"}})
        .career("2010.03", "浮转固", "事业管理", "中级")
        .save();
    RunRule(s.ctx, "00001", ApplyFloatToFixed);
    const Row r = SalaryRowsInOrder(s.t.db(), "00001").last();
    // Written: the allowance of the event's category; counted: that of the row's (680 + 197 + 500).
    EXPECT_EQ(S(r.text("职务类别")), "事业专技");
    EXPECT_EQ(S(r.text("津贴补贴")), "300");
    EXPECT_EQ(S(r.text("合计")), "1377");
}

TEST(GradeHandlers, CutsFromTheReconstructedGrade) {
    // A 机关普工 who started in 2007 with 高中 is placed by education (step 2) and earns a step
    // for every two passed years since the reform: 2007 to 2012 passed, six years, three steps.
    struct Case {
        const char* name;
        Handler handler;
        const char* reason;
        const char* step;
    };
    const Case cases[] = {{"kept on probation: 5 - 3", ApplyKeptOnProbation, "留用察看", "2"},
                          {"labour re-education: 5 - 2", ApplyLabourReeducation, "劳动教养", "3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        PersonBuilder b(s.t.db(), "00001");
        b.category("机关普工", "普工").education("2006.07", "高中", "3");
        b.career("2007.03", "新参加工作", "机关普工", "普工");
        for (int year = 2007; year <= 2012; ++year)
            b.appraisal(QString::number(year), "合格");
        b.salary(
             "2008.03", "转正定级",
             {{"职务类别", "机关普工"}, {"职务", "普工"}, {"级别", "普工"}, {"档次", "9"}, {"合计", "1000"}})
            .career("2013.05", c.reason, "机关普工", "普工")
            .save();
        EXPECT_EQ(S(RunRule(s.ctx, "00001", ReconstructGrade)), "5");
        RunRule(s.ctx, "00001", c.handler);
        const Row r = SalaryRowsInOrder(s.t.db(), "00001").last();
        EXPECT_EQ(S(r.text("变化原因")), c.reason);
        EXPECT_EQ(S(r.text("档次")), c.step);
    }
}

TEST(GradeHandlers, LabourReeducationOfACivilServantWithoutAReconstructedGradeDemotesThePreviousRow) {
    // An education outside the ladder gives no start grade: the reconstruction has no 级别.档次
    // and the previous row's grade is demoted instead.
    struct Case {
        const char* level;
        const char* step;
        const char* newLevel;
        const char* newStep;
    };
    const Case cases[] = {{"26", "2", "26", "1"}, {"24", "3", "25", "4"}};
    for (const Case& c : cases) {
        Scenario s;
        PersonBuilder(s.t.db(), "00001")
            .category("公务员", "科员")
            .education("2007.07", "小学")
            .career("2008.01", "新参加工作", "公务员", "科员")
            .salary("2009.01", "转正定级",
                    {{"职务类别", "公务员"}, {"职务", "科员"}, {"级别", c.level}, {"档次", c.step}})
            .career("2010.03", "劳动教养", "公务员", "科员")
            .save();
        RunRule(s.ctx, "00001", ApplyLabourReeducation);
        const Row r = SalaryRowsInOrder(s.t.db(), "00001").last();
        EXPECT_EQ(S(r.text("变化原因")), "劳动教养");
        EXPECT_EQ(S(r.text("级别")), c.newLevel);
        EXPECT_EQ(S(r.text("档次")), c.newStep);
    }
}

TEST(GradeRules, PickBetterGrade) {
    struct Case {
        const char* category;
        const char* placement;
        const char* other;
        const char* better;
    };
    const Case cases[] = {
        {"公务员", "25.10", "25.2", "25.10"}, // step 10 is above step 2, not the decimal 25.1
        {"公务员", "25.2", "25.3", "25.3"},   {"公务员", "24.1", "25.2", "24.1"},
        {"公务员", "9.1", "10.5", "9.1"}, // 级别 compare as numbers, not as text
        {"公务员", "25.3", "25.3", "25.3"},   {"公务员", "", "25.2", "25.2"}, // an empty placement loses
        {"事业管理", "12", "9", "12"},        {"事业管理", "9", "12", "12"},
        {"事业专技", "", "7", "7"},           {"机关技工", "10", "9", "10"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(PickBetterGrade(c.category, c.placement, c.other)), c.better)
            << c.category << " " << c.placement << " vs " << c.other;
}

TEST(GradeRules, PlacementAdjustmentTakesTenthsExactly) {
    struct Case {
        const char* key;
        int raise;
        int cut;
        const char* result;
    };
    const Case cases[] = {
        {"26.3", 12, 0, "25.4"},  {"26.3", 0, 11, "27.3"}, {"12", 0, 3, "9"},      {"12", 7, 0, "19"},
        {"26.3", 13, 0, "25.5"},  {"26.3", 14, 0, "25.6"}, {"26.3", 0, 0, "26.3"}, {"26.3", 2, 0, "26.5"},
        {"26.1", 10, 0, "25.1"},  {"26.2", 0, 4, "26.1"},  {"2", 0, 5, "1"},       {"", 0, 0, "1"},
        {"24.10", 0, 0, "24.10"}, {"24.9", 1, 0, "24.10"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(ApplyPlacementAdjustment(c.key, PlacementTenths{c.raise}, PlacementTenths{c.cut})),
                  c.result)
            << c.key << " +" << c.raise << " -" << c.cut;
}

TEST(GradeRules, CivilServantDemotionAndRemovalBounds) {
    struct Case {
        const char* level;
        const char* step;
        int grades; // 0: demotion
        const char* lowest;
        const char* newLevel;
        const char* newStep;
    };
    const Case cases[] = {
        {"26", "1", 0, "26", "26", "1"}, {"26", "4", 0, "26", "26", "3"}, {"20", "4", 0, "26", "21", "5"},
        {"20", "4", 0, "", "21", "5"}, // a post without a 级别起 bounds nothing
        {"20", "2", 3, "26", "23", "5"}, {"24", "2", 3, "26", "26", "5"}, {"23", "2", 3, "26", "26", "5"},
        {"20", "2", 3, "", "23", "5"},
    };
    for (const Case& c : cases) {
        const CivilServantGrade g = c.grades == 0
                                        ? DemoteCivilServant(c.level, c.step, c.lowest)
                                        : RemoveCivilServantFromPost(c.level, c.step, c.grades, c.lowest);
        EXPECT_EQ(S(g.level), c.newLevel) << c.level << "." << c.step;
        EXPECT_EQ(S(g.step), c.newStep) << c.level << "." << c.step;
    }
}

TEST(GradeRules, CutsAreBoundedAtOneOrAtTheStartingScale) {
    struct Case {
        const char* base;
        int k;
        std::optional<QString> starting;
        const char* result;
    };
    const Case cases[] = {
        {"3", 4, std::nullopt, "1"},
        {"9", 4, std::nullopt, "5"},
        {"14", 4, QString("12"), "12"},
        {"20", 4, QString("12"), "16"},
        {"16", 4, QString("12"), "12"},
        {"3", 4, QString(""), "1"}, // a post missing from its table bounds the cut at 1, not at 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(CutStep(c.base, c.k, c.starting)), c.result) << c.base << " - " << c.k;
}
