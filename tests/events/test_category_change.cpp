// The category-change handler: one 岗位变动 row in the new category, dated the month after the
// event, with the grade the person enters it with. Expected values by hand from the shipped
// standards: 事业技工 中级工 (level 4) 575, 薪级 9 161 and 10 174; 事业管理 科员 590, 薪级 3 102;
// 公务员 科员 380, 25.2 380.

#include "CategoryChange.h"
#include "EngineFixture.h"
#include "TestDb.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace kav;
using namespace kav::test;

namespace {

// Runs ApplyCategoryChange through RunRule for one person built in a fresh TempDb, then checks the
// salary row it appends and the dab row it updates. Scenario bundles the database, a fixed clock,
// a recording notifier and the EngineContext made from them. S turns QString into std::string so
// failures print readable text, and ExpectColumns compares each named column as text, tagging a
// failure with the column name.
std::string S(const QString& s) {
    return s.toStdString();
}

struct Scenario {
    TempDb t;
    FixedClock clock{QDate(2012, 6, 15)};
    RecordingNotifier notifier;
    // Members are initialised in declaration order, so ctx must follow the database, clock and
    // notifier it refers to.
    EngineContext ctx{t.db(), clock, notifier, QStringLiteral("1"), nullptr};
    RecordSet rows() { return SalaryRowsInOrder(t.db(), "00001"); }
    Row staff() { return t->query("select * from dab where 序号='00001'", {}).first(); }
};

void ExpectColumns(const Row& row, const QList<QPair<QString, QString>>& expected) {
    for (const auto& [column, value] : expected)
        EXPECT_EQ(S(row.text(column)), S(value)) << S(column);
}

} // namespace

TEST(CategoryChange, OrganTechnicianBecomesInstitutionTechnicianKeepingTheStepAsTheScale) {
    struct Case {
        const char* specialPost;
        const char* special3; // 农林水: the next 薪级's wage less this one's, 174 - 161
        const char* total;
        const char* increase; // against the previous 合计 of 1000
    };
    // The totals are 575 + 161 = 736 for 否, and 736 + 13 = 749 for 农林水. The increases against 1000
    // are -264 and -251.
    const Case cases[] = {{"否", "", "736.00", "-264.00"}, {"农林水", "13", "749.00", "-251.00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.specialPost);
        Scenario s;
        PersonBuilder(s.t.db(), "00001")
            .category("机关技工", "初级工")
            .career("2000.07", "新参加工作", "机关技工", "初级工")
            .salary("2009.01", "正常晋档",
                    {{"职务类别", "机关技工"},
                     {"职务", "初级工"},
                     {"级别", "初级工"},
                     {"档次", "9"},
                     {"教护", "40"},
                     {"合计", "1000"}})
            .career("2010.03", "职务变动", "事业技工", "中级工",
                    {{"岗位等级", "4"}, {"特殊岗位", c.specialPost}})
            .save();
        RunRule(s.ctx, "00001", ApplyCategoryChange);
        const RecordSet rows = s.rows();
        ASSERT_EQ(rows.size(), 2);
        ExpectColumns(rows.last(), {{"变化原因", "岗位变动"},
                                    {"执行年月", "2010.04"},
                                    {"职务类别", "事业技工"},
                                    {"职务", "中级工"},
                                    {"级别", "4"},
                                    {"档次", "9"},
                                    {"岗位工资", "575"},
                                    {"薪级工资", "161"},
                                    {"教护", ""},
                                    {"特殊津贴3", c.special3},
                                    {"合计", c.total},
                                    {"月增资", c.increase}});
        ExpectColumns(
            s.staff(),
            {{"职务类别", "事业技工"}, {"职务", "中级工"}, {"级别", "4"}, {"档次", "9"}, {"工资", "736.00"}});
    }
}

TEST(CategoryChange, CivilServantBecomesManagerWithThePreviousStepAsItsScale) {
    Scenario s;
    PersonBuilder(s.t.db(), "00001")
        .category("公务员", "科员")
        .career("2000.07", "新参加工作", "公务员", "科员")
        .salary("2009.01", "正常晋档",
                {{"职务类别", "公务员"}, {"职务", "科员"}, {"级别", "26"}, {"档次", "3"}, {"合计", "800"}})
        .career("2010.12", "职务变动", "事业管理", "科员")
        .save();
    RunRule(s.ctx, "00001", ApplyCategoryChange);
    ExpectColumns(s.rows().last(), {{"执行年月", "2011.01"},
                                    {"职务类别", "事业管理"},
                                    {"级别", "9"},
                                    {"档次", "3"},
                                    {"岗位工资", "590"},
                                    {"薪级工资", "102"},
                                    {"合计", "692.00"},
                                    {"月增资", "-108.00"}});
    // 津贴 is reset to 0.00, so 合计 equals 工资.
    ExpectColumns(s.staff(), {{"工资", "692.00"}, {"津贴", "0.00"}, {"合计", "692.00"}});
}

TEST(CategoryChange, ProfessionalBecomesCivilServantPlacedByEducationWithAPlainTotal) {
    // Started after the reform window with 本科: the start grade 25.2; no year passed since
    // (every appraisal 不合格), and 科员 is also the placement post, so no step-up.
    Scenario s;
    PersonBuilder b(s.t.db(), "00001");
    b.category("事业专技", "助理级").education("2007.07", "本科");
    b.career("2008.01", "新参加工作", "事业专技", "助理级");
    for (const char* year : {"2008", "2009"})
        b.appraisal(year, "不合格");
    b.salary("2009.01", "转正定级",
             {{"职务类别", "事业专技"}, {"职务", "助理级"}, {"级别", "12"}, {"档次", "7"}, {"合计", "900"}})
        .career("2010.03", "职务变动", "公务员", "科员")
        .save();
    RunRule(s.ctx, "00001", ApplyCategoryChange);
    ExpectColumns(s.rows().last(), {{"职务类别", "公务员"},
                                    {"级别", "25"},
                                    {"档次", "2"},
                                    {"岗位工资", "380"},
                                    {"薪级工资", "380"},
                                    {"教护", ""},
                                    {"合计", "760"},
                                    {"月增资", "-140.00"}});
    // 工资 keeps the plain form, and the staff 合计 is written with two decimals.
    ExpectColumns(s.staff(), {{"工资", "760"}, {"合计", "760.00"}});
}

TEST(CategoryChange, WritesNothingWithoutARowToChangeFromOrAKnownCategoryOrASecondTime) {
    struct Case {
        const char* name;
        bool previousRow;
        const char* newCategory;
        int rowsAfterTwoCalls;
    };
    // No earlier row means nothing to change from, and 工人 is not a handled category. In the third
    // case the second call adds nothing beyond the first's row.
    const Case cases[] = {{"no salary-change row", false, "事业管理", 0},
                          {"category outside the seven", true, "工人", 1},
                          {"computed twice", true, "事业管理", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        PersonBuilder b(s.t.db(), "00001");
        b.category("公务员", "科员").career("2000.07", "新参加工作", "公务员", "科员");
        if (c.previousRow)
            b.salary("2009.01", "正常晋档",
                     {{"职务类别", "公务员"}, {"职务", "科员"}, {"级别", "26"}, {"档次", "3"}});
        b.career("2010.03", "职务变动", c.newCategory, "科员").save();
        // Run twice, so each case also checks that a second run writes no further row.
        RunRule(s.ctx, "00001", ApplyCategoryChange);
        RunRule(s.ctx, "00001", ApplyCategoryChange);
        EXPECT_EQ(s.rows().size(), c.rowsAfterTwoCalls);
    }
}
