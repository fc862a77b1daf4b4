// Entry posts, start grades, probation and apprentice wages, and the confirmation grade.

#include "EngineFixture.h"
#include "EntryPosts.h"
#include "TestDb.h"

#include <gtest/gtest.h>

using namespace kav;
using namespace kav::test;
using namespace Qt::StringLiterals;

namespace {

// One table row for the look-ups below, with category and education in and the expected text out.
// An empty expected value means the look-up gives no answer for that pair.
struct ByEducation {
    QString category, education, expected;
};

// Builds the failure message from the category and education joined by a space, so a failing row
// can be told apart in the output.
std::string label(const ByEducation& c) {
    return (c.category + u' ' + c.education).toStdString();
}

} // namespace

// For 公务员 the post rises with education: up to 大学专科 gives 办事员, 本科 and 研究生班 give 科员, 研究生 gives 副乡科级
// and 博士研究生 gives 乡科级. 小学 and an empty education give no post. In these cases the worker
// categories get the same post whatever the education, and 机关工人, which is not one of the
// categories, gives the empty text.
TEST(EntryPostTest, PostByCategoryAndEducation) {
    const ByEducation cases[] = {
        {u"公务员"_s, u"初中"_s, u"办事员"_s},
        {u"公务员"_s, u"中专"_s, u"办事员"_s},
        {u"公务员"_s, u"大学专科"_s, u"办事员"_s},
        {u"公务员"_s, u"本科"_s, u"科员"_s},
        {u"公务员"_s, u"研究生班"_s, u"科员"_s},
        {u"公务员"_s, u"研究生"_s, u"副乡科级"_s},
        {u"公务员"_s, u"博士研究生"_s, u"乡科级"_s},
        {u"公务员"_s, u"小学"_s, u""_s},
        {u"公务员"_s, u""_s, u""_s},
        {u"事业管理"_s, u"硕士"_s, u"副乡科级"_s},
        {u"事业专技"_s, u"专科"_s, u"员级"_s},
        {u"事业专技"_s, u"大学本科"_s, u"助理级"_s},
        {u"事业专技"_s, u"硕士"_s, u"助理级"_s},
        {u"事业专技"_s, u"博士"_s, u"中级"_s},
        {u"机关技工"_s, u""_s, u"初级工"_s},
        {u"事业技工"_s, u"博士"_s, u"初级工"_s},
        {u"机关普工"_s, u"小学"_s, u"普工"_s},
        {u"事业普工"_s, u"本科"_s, u"普工"_s},
        {u"机关工人"_s, u"本科"_s, u""_s},
    };
    // EXPECT_EQ rather than ASSERT_EQ, so every row is checked and reported even after one of them
    // fails.
    for (const auto& c : cases)
        EXPECT_EQ(GetEntryPost(c.category, c.education), c.expected) << label(c);
}

// 公务员 get a level.step key, and all other categories get a plain number. For 公务员 an empty
// education gives the same 27.1 as 初中, but 小学 gives nothing. For 机关技工 and 事业管理 an empty education
// gives nothing. 其他 is not a category and gives the empty text.
TEST(EntryPostTest, StartGradeByCategoryAndEducation) {
    const ByEducation cases[] = {
        {u"公务员"_s, u""_s, u"27.1"_s},
        {u"公务员"_s, u"初中"_s, u"27.1"_s},
        {u"公务员"_s, u"高中"_s, u"27.2"_s},
        {u"公务员"_s, u"大学专科"_s, u"26.2"_s},
        {u"公务员"_s, u"本科"_s, u"25.2"_s},
        {u"公务员"_s, u"双学士"_s, u"25.3"_s},
        {u"公务员"_s, u"硕士研究生"_s, u"24.3"_s},
        {u"公务员"_s, u"博士"_s, u"22.1"_s},
        {u"公务员"_s, u"小学"_s, u""_s},
        {u"机关技工"_s, u"初中"_s, u"1"_s},
        {u"机关普工"_s, u"中专"_s, u"2"_s},
        {u"机关技工"_s, u"博士"_s, u"3"_s},
        {u"机关技工"_s, u""_s, u""_s},
        {u"事业技工"_s, u"初中"_s, u"2"_s},
        {u"事业技工"_s, u"高中"_s, u"3"_s},
        {u"事业技工"_s, u"本科"_s, u"6"_s},
        {u"事业管理"_s, u""_s, u""_s},
        {u"事业管理"_s, u"专科"_s, u"5"_s},
        {u"事业专技"_s, u"本科"_s, u"7"_s},
        {u"事业专技"_s, u"研究生班"_s, u"9"_s},
        {u"事业专技"_s, u"硕士"_s, u"11"_s},
        {u"事业管理"_s, u"博士研究生"_s, u"14"_s},
        {u"事业普工"_s, u"初中"_s, u"1"_s},
        {u"事业普工"_s, u"中专"_s, u"3"_s},
        {u"事业普工"_s, u"博士"_s, u"5"_s},
        {u"其他"_s, u"本科"_s, u""_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetEducationStartGrade(c.category, c.education), c.expected) << label(c);
}

// Each education tier has one probation wage shared across categories: 初中 gives 570 for both 公务员
// and 机关技工, and 高中 and 中专 give 590 in both. 普工 categories get a wage up to 双学士 only. An empty
// education or an unknown category gives the empty text.
TEST(EntryPostTest, ProbationAndApprenticeWages) {
    const ByEducation probation[] = {
        {u"公务员"_s, u"初中"_s, u"570"_s},
        {u"事业管理"_s, u"中专"_s, u"590"_s},
        {u"事业专技"_s, u"大学专科"_s, u"655"_s},
        {u"公务员"_s, u"本科"_s, u"685"_s},
        {u"事业专技"_s, u"研究生班"_s, u"710"_s},
        {u"公务员"_s, u"研究生"_s, u"770"_s},
        {u"事业管理"_s, u"博士"_s, u"845"_s},
        {u"机关技工"_s, u"初中"_s, u"570"_s},
        {u"事业技工"_s, u"高中"_s, u"590"_s},
        {u"机关普工"_s, u"双学士"_s, u"610"_s},
        {u"机关普工"_s, u"硕士"_s, u""_s},
        {u"事业普工"_s, u"博士"_s, u""_s},
        {u"公务员"_s, u""_s, u""_s},
        {u"其他"_s, u"本科"_s, u""_s},
    };
    for (const auto& c : probation)
        EXPECT_EQ(GetProbationWage(c.category, c.education), c.expected) << label(c);

    // The apprentice wage depends on education alone. 高中 and 中专 share 610, 专科 and 博士 share 640,
    // and 小学 or an empty education give nothing.
    const QPair<QString, QString> apprentice[] = {
        {u"初中"_s, u"590"_s}, {u"高中"_s, u"610"_s}, {u"中专"_s, u"610"_s}, {u"专科"_s, u"640"_s},
        {u"博士"_s, u"640"_s}, {u""_s, u""_s},        {u"小学"_s, u""_s},
    };
    for (const auto& [education, wage] : apprentice)
        EXPECT_EQ(GetApprenticeSecondYearWage(education), wage) << education.toStdString();
}

// ---------------------------------------------------------------------------------------------
// Confirmation

namespace {

// Runs GetConfirmationGrade for the person with this key inside AskStandards. month and education
// are in-out: when month is empty, both come back filled, as the first fixture test checks.
QString ConfirmationGrade(Db& db, const QString& key, QString& month, QString& education) {
    return AskStandards(db, key, [&](Standards& standards, PersonHistory& person) {
        return GetConfirmationGrade(standards, person, month, education);
    });
}

// Runs GetConfirmationExtraSteps for the person with this key inside AskStandards. The unit is
// passed by name.
QString ConfirmationExtraSteps(Db& db, const QString& key, const QString& unitName) {
    return AskStandards(db, key, [&](Standards& standards, PersonHistory& person) {
        return GetConfirmationExtraSteps(standards, person, unitName);
    });
}

// The unit-only look-up needs no person, so it uses the AskStandards overload that takes no key.
QString UnitExtraSteps(Db& db, const QString& unitName) {
    return AskStandards(db, [&](Standards& standards) { return GetUnitExtraSteps(standards, unitName); });
}

// A unit with its extra steps and a person in it with one education record.
class ConfirmationTest : public ::testing::Test {
  protected:
    // gtest builds a new fixture for every TEST_F, so each of these tests starts from a fresh
    // database.
    TempDb t;
    Db& db() { return t.db(); }
    // Every unit gets 编号 9, so two calls in one test store two rows with the same number. The
    // look-ups in these tests go by 单位名称, which tells them apart.
    void unit(const QString& name, const QVariant& steps) {
        InsertRow(db(), u"dwmc"_s, {{u"编号"_s, u"9"_s}, {u"单位名称"_s, name}, {u"转正高定"_s, steps}});
    }
};

} // namespace

// With month empty, the grade is taken at the 新参加工作 month, 2008.09. At that month the person held
// 中专, since 本科 came only in 2009.07. Its start grade 27.2 is raised by the unit's 2 steps.
TEST_F(ConfirmationTest, EmptyMonthBecomesTheStartMonthWithTheEducationHeldThen) {
    unit(u"一中"_s, u"2"_s);
    PersonBuilder(db(), u"00001"_s)
        .unit(u"9"_s, u"一中"_s)
        .category(u"公务员"_s, u""_s)
        .education(u"2005.07"_s, u"中专"_s)
        .education(u"2009.07"_s, u"本科"_s)
        .appraisal(u"2008"_s, u"不定等次"_s)
        .appraisal(u"2009"_s, u"不定等次"_s)
        .career(u"2008.09"_s, u"新参加工作"_s, u"公务员"_s, u""_s)
        .save();
    QString month, education;
    EXPECT_EQ(ConfirmationGrade(db(), u"00001"_s, month, education), u"27.4"_s); // 27.2 + 2 steps
    EXPECT_EQ(month, u"2008.09"_s);
    EXPECT_EQ(education, u"中专"_s);
    // The start month's look-up drops the 不定等次 appraisal of the start year.
    EXPECT_EQ(db().scalar(u"select group_concat(考核年度) from khb where 序号 = '00001'"_s).toString(),
              u"2009"_s);

    // A month given by the caller is kept as it is. At 2009.08 the person holds 本科, so the result
    // is 25.2 + 2 = 25.4.
    month = u"2009.08"_s;
    EXPECT_EQ(ConfirmationGrade(db(), u"00001"_s, month, education), u"25.4"_s);
    EXPECT_EQ(month, u"2009.08"_s);
    EXPECT_EQ(education, u"本科"_s);
}

// The grade is the start grade raised by the unit's 转正高定 steps, and only from 中专 up. For example,
// 博士 gives 22.1 + 4 = 22.5 and 事业管理 硕士 gives 11 + 2 = 13. A missing unit, empty steps or 0 leave
// the start grade as it is. 大学本科 without a unit gives 25.2, the same start as 本科.
TEST(ConfirmationGradeTest, StartGradeRaisedByTheUnitsExtraSteps) {
    struct Case {
        QString category, education;
        QVariant unitSteps; // invalid: no such unit
        QString grade;
    };
    const Case cases[] = {
        {u"公务员"_s, u"本科"_s, u"2"_s, u"25.4"_s},         {u"公务员"_s, u"博士"_s, u"4"_s, u"22.5"_s},
        {u"公务员"_s, u"硕士"_s, u"0"_s, u"24.3"_s},         {u"事业管理"_s, u"硕士"_s, u"2"_s, u"13"_s},
        {u"事业技工"_s, u"高中"_s, u"2"_s, u"3"_s},  // no extra steps for 高中
        {u"公务员"_s, u"初中"_s, u"3"_s, u"27.1"_s}, // nor for 初中
        {u"事业普工"_s, u"中专"_s, u"1"_s, u"4"_s},  // 中专 receives them
        {u"公务员"_s, u"大学本科"_s, QVariant(), u"25.2"_s}, {u"公务员"_s, u"本科"_s, u""_s, u"25.2"_s},
        {u"事业管理"_s, u"小学"_s, u"2"_s, u""_s}, // no start grade: nothing to raise
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.category + u' ' + c.education + u' ' + c.unitSteps.toString()).toStdString());
        // Each case gets its own database, so the unit row of one case cannot reach the next.
        TempDb t;
        if (c.unitSteps.isValid())
            InsertRow(t.db(), u"dwmc"_s,
                      {{u"编号"_s, u"9"_s}, {u"单位名称"_s, u"一中"_s}, {u"转正高定"_s, c.unitSteps}});
        PersonBuilder(t.db(), u"00001"_s)
            .unit(u"9"_s, u"一中"_s)
            .category(c.category, u""_s)
            .education(u"2006.07"_s, c.education)
            .save();
        // With the month fixed after the single 2006.07 education, the education coming back must
        // be that of the case.
        QString month = u"2008.09"_s, education;
        EXPECT_EQ(ConfirmationGrade(t.db(), u"00001"_s, month, education), c.grade);
        EXPECT_EQ(education, c.education);
    }
}

// UnitExtraSteps returns the stored value, or the empty text when there is no unit.
// ConfirmationExtraSteps turns an empty or missing value into 0 for educations that receive steps.
// It gives the empty text for 高中, 初中 and no education.
TEST_F(ConfirmationTest, ExtraStepsByCurrentEducationAndUnit) {
    struct Case {
        QString latestEducation;
        QVariant unitSteps; // invalid: no such unit
        QString unitExtra, extraSteps;
    };
    const Case cases[] = {
        {u"中专"_s, u"2"_s, u"2"_s, u"2"_s},
        {u"本科"_s, u"0"_s, u"0"_s, u"0"_s},
        {u"本科"_s, u""_s, u""_s, u"0"_s},
        {u"本科"_s, QVariant(u"3"_s), u"3"_s, u"3"_s},
        {u"本科"_s, QVariant(), u""_s, u"0"_s},
        {u"高中"_s, u"2"_s, u"2"_s, u""_s},
        {u"初中"_s, u"2"_s, u"2"_s, u""_s},
        {u""_s, u"2"_s, u"2"_s, u""_s}, // without education the person counts as 初中
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.latestEducation + u' ' + c.unitSteps.toString()).toStdString());
        // The fixture database stays the same across iterations, so both tables are emptied before
        // each case.
        db().exec(u"delete from dwmc"_s);
        db().exec(u"delete from xlb"_s);
        if (c.unitSteps.isValid()) unit(u"一中"_s, c.unitSteps);
        if (!c.latestEducation.isEmpty())
            InsertRow(
                db(), u"xlb"_s,
                {{u"序号"_s, u"00001"_s}, {u"毕业年月"_s, u"2001.07"_s}, {u"学历"_s, c.latestEducation}});
        EXPECT_EQ(UnitExtraSteps(db(), u"一中"_s), c.unitExtra);
        EXPECT_EQ(ConfirmationExtraSteps(db(), u"00001"_s, u"一中"_s), c.extraSteps);
    }
}

// The unit's value comes back untrimmed, but the person's extra steps come back as "2". NULL and a
// missing unit both give the empty text.
TEST_F(ConfirmationTest, UnitExtraStepsAsStored) {
    unit(u"一中"_s, u" 2 "_s);
    unit(u"二中"_s, QVariant());
    EXPECT_EQ(UnitExtraSteps(db(), u"一中"_s), u" 2 "_s);
    EXPECT_EQ(UnitExtraSteps(db(), u"二中"_s), u""_s);
    EXPECT_EQ(UnitExtraSteps(db(), u"三中"_s), u""_s);
    // The person is saved without a unit, because ConfirmationExtraSteps takes the unit name as an
    // argument.
    PersonBuilder(db(), u"00001"_s).education(u"2001.07"_s, u"本科"_s).save();
    EXPECT_EQ(ConfirmationExtraSteps(db(), u"00001"_s, u"一中"_s), u"2"_s);
}
