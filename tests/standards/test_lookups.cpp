// Salary-standard look-ups and grade keys, against the shipped standard rows.

#include "EngineFixture.h"
#include "GradeKey.h"
#include "StandardLookups.h"
#include "TestDb.h"

#include <gtest/gtest.h>

using namespace kav;
using namespace kav::test;
using namespace Qt::StringLiterals;

namespace {

// One database for the whole suite: the look-ups only read. A few organ-worker figures, which
// ship empty, are filled with made-up amounts (one with blanks, one with cents) so that their
// reading can be told apart from a missing row.
class LookupTest : public ::testing::Test {
  protected:
    // Runs once before the first test of the suite. The suite shares one database because no test
    // writes to it. Step amounts 3, 4, 5 and 15 of 技师 are filled so that step increments can be
    // checked below, for example 725 − 700 = 25 and 712.5 − 725 = −12.5.
    static void SetUpTestSuite() {
        s_db = new TempDb();
        Db& db = s_db->db();
        db.exec(u"update jggrzw set 等级工资 = ' 1000 ' where 技术等级 = '技师'"_s);
        db.exec(u"update jggrgw set 工资 = '700' where 技术等级 = '技师' and 标准 = '3'"_s);
        db.exec(u"update jggrgw set 工资 = ' 725 ' where 技术等级 = '技师' and 标准 = '4'"_s);
        db.exec(u"update jggrgw set 工资 = '712.5' where 技术等级 = '技师' and 标准 = '5'"_s);
        db.exec(u"update jggrgw set 工资 = '900' where 技术等级 = '技师' and 标准 = '15'"_s);
    }
    // Deletes the shared database after the last test and clears the pointer.
    static void TearDownTestSuite() {
        delete s_db;
        s_db = nullptr;
    }
    Db& db() { return s_db->db(); }
    static TempDb* s_db;
    // Built for each test from the shared database. This relies on gtest running SetUpTestSuite
    // before the first fixture is constructed.
    Standards standards{s_db->db()};
};
// The static member's definition. It stays null until SetUpTestSuite runs.
TempDb* LookupTest::s_db = nullptr;

} // namespace

// ---------------------------------------------------------------------------------------------
// Grade keys

TEST(GradeKeyTest, SplitsAtTheFirstDotIntoWholeNumbers) {
    // level and step are the text on each side of the first dot. levelNumber and stepNumber are
    // what GradeLevelOf and GradeStepOf return.
    struct Case {
        QString key, level, step;
        bool hasDot;
        int levelNumber, stepNumber;
    };
    // A key without a dot has an empty step text, yet GradeStepOf still returns the whole key's
    // number ("5" gives 5). For "3.4.5" the step text is "4.5" while its number is 4. An empty key
    // gives empty texts and zeros.
    const Case cases[] = {
        {u"27.1"_s, u"27"_s, u"1"_s, true, 27, 1},
        {u"24.10"_s, u"24"_s, u"10"_s, true, 24, 10}, // step 10, not the decimal 24.1
        {u"24.1"_s, u"24"_s, u"1"_s, true, 24, 1},
        {u"5"_s, u"5"_s, u""_s, false, 5, 5},
        {u""_s, u""_s, u""_s, false, 0, 0},
        {u"3.4.5"_s, u"3"_s, u"4.5"_s, true, 3, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        const GradeKeyParts p = SplitGradeKey(c.key);
        EXPECT_EQ(p.level, c.level);
        EXPECT_EQ(p.step, c.step);
        EXPECT_EQ(p.hasDot, c.hasDot);
        EXPECT_EQ(GradeLevelOf(c.key), c.levelNumber);
        EXPECT_EQ(GradeStepOf(c.key), c.stepNumber);
    }
    // The step is written as a whole number, so step 10 of level 24 is "24.10" and not a decimal.
    EXPECT_EQ(ComposeGradeKey(24, 10), u"24.10"_s);
    EXPECT_EQ(ComposeGradeKey(27, 1), u"27.1"_s);
}

TEST(GradeKeyTest, RaisesTheStepAsAWholeNumber) {
    struct Case {
        QString key;
        int steps;
        QString expected;
    };
    // The step is added as an integer, so 24.9 + 1 gives 24.10 and not 25.0. Negative steps lower
    // it: 25.4 − 3 gives 25.1. A key without a dot is raised as a whole number (5 + 2 gives 7),
    // and an empty key stays empty.
    const Case cases[] = {
        {u"20.4"_s, 1, u"20.5"_s}, {u"24.9"_s, 1, u"24.10"_s}, {u"24.10"_s, 1, u"24.11"_s},
        {u"25.2"_s, 2, u"25.4"_s}, {u"25.4"_s, -3, u"25.1"_s}, {u"5"_s, 2, u"7"_s},
        {u"11"_s, 0, u"11"_s},     {u""_s, 1, u""_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RaiseGradeStep(c.key, c.steps), c.expected) << c.key.toStdString() << " + " << c.steps;
}

// For 公务员 the smaller 级别 is the higher grade, and within one 级别 the larger step is higher. For
// other categories the plain numbers compare, and the larger is higher.
TEST(GradeKeyTest, ComparesCivilServantKeysByLevelThenStep) {
    struct Case {
        QString category, a, b;
        int sign; // of CompareGradeKeys(a, b): +1 when a is the higher grade
    };
    const Case cases[] = {
        {u"公务员"_s, u"24.10"_s, u"24.9"_s, 1}, // step 10 above step 9 (not 24.1 < 24.9)
        {u"公务员"_s, u"24.1"_s, u"24.10"_s, -1},
        {u"公务员"_s, u"23.1"_s, u"24.8"_s, 1}, // the smaller 级别 is the higher grade
        {u"公务员"_s, u"27.6"_s, u"26.1"_s, -1},
        {u"公务员"_s, u"25.3"_s, u"25.3"_s, 0},
        {u"事业管理"_s, u"9"_s, u"11"_s, -1}, // 薪级: larger is higher, compared as numbers
        {u"事业专技"_s, u"14"_s, u"9"_s, 1},
        {u"机关普工"_s, u"3"_s, u"3"_s, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.category + u' ' + c.a + u" vs "_s + c.b).toStdString());
        const int r = CompareGradeKeys(c.category, c.a, c.b);
        // (r > 0) - (r < 0) turns any int into -1, 0 or 1, so only the sign is checked. Swapping
        // the arguments must flip it.
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
        const int back = CompareGradeKeys(c.category, c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign);
    }
}

// Every listed text parses to a known category and prints back to the same text. There are exactly
// seven, and 机关工人 and the empty text are Unknown.
TEST(GradeKeyTest, KnowsTheSevenCategoriesExactly) {
    for (const QString& text : vocab::StaffCategoryTexts()) {
        EXPECT_NE(vocab::ParseStaffCategory(text), vocab::StaffCategory::Unknown) << text.toStdString();
        EXPECT_EQ(vocab::StaffCategoryText(vocab::ParseStaffCategory(text)), text);
    }
    EXPECT_EQ(vocab::StaffCategoryTexts().size(), 7);
    EXPECT_EQ(vocab::ParseStaffCategory(u"机关工人"_s), vocab::StaffCategory::Unknown);
    EXPECT_EQ(vocab::ParseStaffCategory(u""_s), vocab::StaffCategory::Unknown);
}

// ---------------------------------------------------------------------------------------------
// Post wage

TEST_F(LookupTest, PostWageByCategoryWithPostConversion) {
    // post is in-out: GetPostWage may replace it with the name or level it converted to. flag
    // chooses between the leading and non-leading wage columns for 公务员.
    struct Case {
        QString category, post, flag, education;
        QString wage, postAfter;
    };
    const Case cases[] = {
        // 办事员 graduates of 专科 or 本科 exactly are paid as 科员; the post stays.
        {u"公务员"_s, u"办事员"_s, u""_s, u"本科"_s, u"380"_s, u"办事员"_s},
        {u"公务员"_s, u"办事员"_s, u""_s, u"专科"_s, u"380"_s, u"办事员"_s},
        {u"公务员"_s, u"办事员"_s, u""_s, u"中专"_s, u"340"_s, u"办事员"_s},
        {u"公务员"_s, u"办事员"_s, u""_s, u"大学本科"_s, u"340"_s, u"办事员"_s},
        // The non-leading column for 是 or 1 only.
        {u"公务员"_s, u"副乡科级"_s, u"1"_s, u""_s, u"410"_s, u"副乡科级"_s},
        {u"公务员"_s, u"副乡科级"_s, u"是"_s, u""_s, u"410"_s, u"副乡科级"_s},
        {u"公务员"_s, u"副乡科级"_s, u"否"_s, u""_s, u"430"_s, u"副乡科级"_s},
        {u"公务员"_s, u"副乡科级"_s, u""_s, u""_s, u"430"_s, u"副乡科级"_s},
        {u"公务员"_s, u"县处级"_s, u"1"_s, u""_s, u"760"_s, u"县处级"_s},
        {u"公务员"_s, u"四级警长"_s, u"否"_s, u""_s, u"430"_s, u"四级警长"_s},
        {u"公务员"_s, u"处长"_s, u"否"_s, u""_s, u""_s, u"处长"_s},
        // Organ workers: the technical grade's wage, trimmed; general workers none.
        {u"机关技工"_s, u"技师"_s, u""_s, u""_s, u"1000"_s, u"技师"_s},
        {u"机关技工"_s, u"学徒"_s, u""_s, u""_s, u""_s, u"学徒"_s},
        {u"机关普工"_s, u"普工"_s, u""_s, u""_s, u""_s, u"普工"_s},
        // Institution management and workers: a level number becomes the post name.
        {u"事业管理"_s, u"3"_s, u""_s, u""_s, u"1640"_s, u"厅局级"_s},
        {u"事业管理"_s, u"10"_s, u""_s, u""_s, u"550"_s, u"办事员"_s},
        {u"事业管理"_s, u"科员"_s, u""_s, u""_s, u"590"_s, u"科员"_s},
        {u"事业管理"_s, u"11"_s, u""_s, u""_s, u""_s, u"11"_s},
        {u"事业技工"_s, u"2"_s, u""_s, u""_s, u"690"_s, u"技师"_s},
        {u"事业技工"_s, u"初级工"_s, u""_s, u""_s, u"545"_s, u"初级工"_s},
        {u"事业技工"_s, u"6"_s, u""_s, u""_s, u""_s, u"6"_s},
        {u"事业普工"_s, u"随便"_s, u""_s, u""_s, u"540"_s, u"随便"_s},
        // Professional staff: a post name becomes its level.
        {u"事业专技"_s, u"中级"_s, u""_s, u""_s, u"680"_s, u"10"_s},
        {u"事业专技"_s, u"员级"_s, u""_s, u""_s, u"550"_s, u"13"_s},
        {u"事业专技"_s, u"4"_s, u""_s, u""_s, u"1420"_s, u"4"_s},
        {u"事业专技"_s, u"教授"_s, u""_s, u""_s, u""_s, u"教授"_s},
        // A category outside the seven.
        {u"机关工人"_s, u"技师"_s, u""_s, u""_s, u""_s, u"技师"_s},
    };
    // The case's post is copied so the in-out argument can be checked against postAfter.
    for (const auto& c : cases) {
        SCOPED_TRACE((c.category + u' ' + c.post + u' ' + c.flag + u' ' + c.education).toStdString());
        QString post = c.post;
        EXPECT_EQ(GetPostWage(standards, c.category, post, c.flag, c.education), c.wage);
        EXPECT_EQ(post, c.postAfter);
    }
}

// Both look-ups also accept a post that the caller does not keep, for callers that do not need the
// converted name.
TEST_F(LookupTest, PostWageTakesATemporaryPost) {
    EXPECT_EQ(GetPostWage(standards, u"事业管理"_s, u"3"_s, u""_s, u""_s), u"1640"_s);
    EXPECT_EQ(GetPostStartingGrade(standards, u"事业专技"_s, u"员级"_s), u"1"_s);
}

// ---------------------------------------------------------------------------------------------
// Grade wage

TEST_F(LookupTest, GradeWageByCategoryAndKey) {
    // A 公务员 key must have a dot, and "19.10" is step 10 of 级别 19. 机关技工 need the technical grade as
    // post: 技师 4 reads ' 725 ' from the suite setup, trimmed. 机关普工 ignore the post and stop at key
    // 19. The 事业 categories take the whole key as 薪级, so "5.0" finds nothing; 事业普工 stop at 40.
    struct Case {
        QString category, post, key, wage;
    };
    const Case cases[] = {
        {u"公务员"_s, u"科员"_s, u"27.1"_s, u"290"_s},
        {u"公务员"_s, u""_s, u"19.1"_s, u"602"_s},
        {u"公务员"_s, u""_s, u"19.10"_s, u"1043"_s}, // step 10 of 级别 19
        {u"公务员"_s, u""_s, u"24.9"_s, u""_s},      // 级别 24 has eight steps
        {u"公务员"_s, u"科员"_s, u"27"_s, u""_s},    // a 公务员 key needs a dot
        {u"机关技工"_s, u"技师"_s, u"4"_s, u"725"_s},
        {u"机关技工"_s, u""_s, u"3"_s, u""_s}, // the technical grade is part of the key
        {u"机关普工"_s, u"随便"_s, u"3"_s, u"658"_s},
        {u"机关普工"_s, u""_s, u"19"_s, u"1230"_s},
        {u"机关普工"_s, u""_s, u"20"_s, u""_s},
        {u"事业管理"_s, u""_s, u"5"_s, u"125"_s},
        {u"事业专技"_s, u""_s, u"39"_s, u"1024"_s},
        {u"事业技工"_s, u""_s, u"5"_s, u"112"_s},
        {u"事业普工"_s, u""_s, u"40"_s, u"915"_s},
        {u"事业普工"_s, u""_s, u"41"_s, u""_s},
        {u"事业管理"_s, u""_s, u"5.0"_s, u""_s}, // the whole key is the 薪级
        {u"机关工人"_s, u""_s, u"5"_s, u""_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetGradeWage(standards, c.category, c.post, c.key), c.wage)
            << (c.category + u' ' + c.post + u' ' + c.key).toStdString();
}

// ---------------------------------------------------------------------------------------------
// Starting grade, ceiling, post level

TEST_F(LookupTest, StartingGradeOfAPost) {
    // For 事业专技 a post name is turned into its level before the grade is looked up: 员级 becomes 13
    // with start 1, and 正高级 becomes 4 with start 25. A level number is kept as it is. 事业管理 accepts
    // only names, so "9" gives nothing. 机关技工, 机关普工 and 其他 give the empty text and leave the post
    // as it is.
    struct Case {
        QString category, post, grade, postAfter;
    };
    const Case cases[] = {
        {u"公务员"_s, u"科员"_s, u"26"_s, u"科员"_s},   {u"公务员"_s, u"一级警长"_s, u"18"_s, u"一级警长"_s},
        {u"公务员"_s, u"处长"_s, u""_s, u"处长"_s},     {u"事业专技"_s, u"9"_s, u"9"_s, u"9"_s},
        {u"事业专技"_s, u"员级"_s, u"1"_s, u"13"_s},    {u"事业专技"_s, u"正高级"_s, u"25"_s, u"4"_s},
        {u"事业专技"_s, u"1"_s, u"39"_s, u"1"_s},       {u"事业专技"_s, u"7"_s, u"16"_s, u"7"_s},
        {u"事业专技"_s, u"11"_s, u"5"_s, u"11"_s},      {u"事业专技"_s, u"14"_s, u""_s, u"14"_s},
        {u"事业普工"_s, u"随便"_s, u"1"_s, u"随便"_s},  {u"机关技工"_s, u"技师"_s, u""_s, u"技师"_s},
        {u"机关普工"_s, u"普工"_s, u""_s, u"普工"_s},   {u"事业管理"_s, u"科员"_s, u"4"_s, u"科员"_s},
        {u"事业管理"_s, u"9"_s, u""_s, u"9"_s}, // a post name is expected here
        {u"事业技工"_s, u"技师"_s, u"20"_s, u"技师"_s}, {u"其他"_s, u"科员"_s, u""_s, u"科员"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.category + u' ' + c.post).toStdString());
        QString post = c.post;
        EXPECT_EQ(GetPostStartingGrade(standards, c.category, post), c.grade);
        EXPECT_EQ(post, c.postAfter);
    }
}

// A post without a row gives "0" and not the empty text, and so does an empty post.
TEST_F(LookupTest, GradeCeilingIsZeroWithoutARow) {
    EXPECT_EQ(GetPostGradeCeiling(standards, u"科员"_s), u"18"_s);
    EXPECT_EQ(GetPostGradeCeiling(standards, u"省部级"_s), u"4"_s);
    EXPECT_EQ(GetPostGradeCeiling(standards, u"处长"_s), u"0"_s);
    EXPECT_EQ(GetPostGradeCeiling(standards, u""_s), u"0"_s);
}

// Leading post wages shipped: 科员 380, 副乡科级 430, 乡科级 510, 副县处级 640, 县处级 830;
// police ranks are priced alike but never counted.
TEST(GradeRules, CountsPostsPricedStrictlyBetweenLeavingPoliceOut) {
    // A database of its own, opened through AskStandards.
    TempDb t;
    struct Case {
        int low;
        int high;
        int count;
    };
    // Both bounds are strict. 380..830 counts 430, 510 and 640, which is 3, and 380..640 counts 2.
    // Equal or reversed bounds count nothing. 340..2510 holds the five listed wages and three more
    // non-police posts.
    const Case cases[] = {{380, 830, 3}, {380, 640, 2}, {430, 430, 0}, {830, 380, 0}, {340, 2510, 8}};
    for (const Case& c : cases)
        EXPECT_EQ(AskStandards(t.db(),
                               [&](Standards& standards) {
                                   // The bounds are passed as Amount values built from whole
                                   // numbers.
                                   return CountCivilServantPostsBetween(standards, Amount::fromInt(c.low),
                                                                        Amount::fromInt(c.high));
                               }),
                  c.count)
            << c.low << ".." << c.high;
}

// GetPostLevel reads no standards table. For 事业管理, names and numbers 1 to 10 give a level; 副省部级 is
// 2 and 省部级 is 1, and 11 gives nothing. For 事业专技 only the levels of the five named posts are
// accepted as numbers. Organ workers get their own post back, and for 公务员 or an empty category it
// gives nothing.
TEST(PostLevelTest, NamesAndNumbersGiveTheLevel) {
    struct Case {
        QString category, post, level;
    };
    const Case cases[] = {
        {u"事业管理"_s, u"办事员"_s, u"10"_s},  {u"事业管理"_s, u"10"_s, u"10"_s},
        {u"事业管理"_s, u"副省部级"_s, u"2"_s}, {u"事业管理"_s, u"1"_s, u"1"_s},
        {u"事业管理"_s, u"省部级"_s, u"1"_s},   {u"事业管理"_s, u"11"_s, u""_s},
        {u"事业专技"_s, u"员级"_s, u"13"_s},    {u"事业专技"_s, u"13"_s, u"13"_s},
        {u"事业专技"_s, u"中级"_s, u"10"_s},    {u"事业专技"_s, u"正高级"_s, u"4"_s},
        {u"事业专技"_s, u"9"_s, u""_s}, // only the five levels of the named posts
        {u"事业技工"_s, u"初级工"_s, u"5"_s},   {u"事业技工"_s, u"1"_s, u"1"_s},
        {u"事业技工"_s, u"6"_s, u""_s},         {u"机关技工"_s, u"技师"_s, u"技师"_s},
        {u"机关技工"_s, u"2"_s, u""_s},         {u"机关普工"_s, u"普工"_s, u"普工"_s},
        {u"机关普工"_s, u"初级工"_s, u""_s},    {u"事业普工"_s, u"普工"_s, u"普工"_s},
        {u"公务员"_s, u"科员"_s, u""_s},        {u""_s, u"科员"_s, u""_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetPostLevel(c.category, c.post), c.level) << (c.category + u' ' + c.post).toStdString();
}

// ---------------------------------------------------------------------------------------------
// Step increment

TEST_F(LookupTest, StepIncrementOfCivilServantsIsFixedByLevel) {
    struct Case {
        QString level, increment;
    };
    // For 公务员 the increment depends on the level alone; the step "3" is the same in every case.
    // Levels 1 and 28 lie outside the table. "027" finds nothing, so the level is matched as text
    // and not as a number.
    const Case cases[] = {
        {u"27"_s, u"26"_s}, {u"26"_s, u"27"_s}, {u"24"_s, u"30"_s}, {u"13"_s, u"75"_s}, {u"9"_s, u"100"_s},
        {u"2"_s, u"145"_s}, {u"1"_s, u""_s},    {u"28"_s, u""_s},   {u"027"_s, u""_s},  {u""_s, u""_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetStepIncrement(standards, u"公务员"_s, c.level, u"3"_s), c.increment)
            << c.level.toStdString();
}

// The increment is the next step's amount minus this step's, both trimmed. An empty amount counts
// as 0, but a missing next step gives no increment at all.
TEST_F(LookupTest, StepIncrementOfOrganSkilledWorkersIsTheDifferenceOfTwoSteps) {
    struct Case {
        QString grade, step, increment;
    };
    const Case cases[] = {
        {u"技师"_s, u"3"_s, u"25"_s},    // 725 - 700, the blanks of ' 725 ' ignored
        {u"技师"_s, u"4"_s, u"-12.5"_s}, // 712.5 - 725
        {u"技师"_s, u"2"_s, u"700"_s},   // the empty step 2 counts 0
        {u"技师"_s, u"15"_s, u""_s},     // no step 16: no increment rather than -900
        {u"技师"_s, u"14"_s, u"900"_s},  {u"初级工"_s, u"3"_s, u""_s}, // shipped empty amounts price nothing
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetStepIncrement(standards, u"机关技工"_s, c.grade, c.step), c.increment)
            << (c.grade + u' ' + c.step).toStdString();
    // In these cases, categories other than 公务员 and 机关技工 give the empty text.
    EXPECT_EQ(GetStepIncrement(standards, u"事业管理"_s, u"5"_s, u"3"_s), u""_s);
    EXPECT_EQ(GetStepIncrement(standards, u"机关普工"_s, u"普工"_s, u"3"_s), u""_s);
}

// ---------------------------------------------------------------------------------------------
// Professional post level of a person

TEST(ProfessionalPostLevelTest, FromTheNewestCareerRecord) {
    struct Case {
        const char* name;
        QList<Fields> careers; // 变化年月, 职务类别, 职务, 岗位等级 in each
        QString education;     // empty: no education record
        QString level;
    };
    // 岗位等级 is a QVariant, so a case can store NULL as well as the empty text.
    auto career = [](const QString& month, const QString& category, const QString& post,
                     const QVariant& level) {
        return Fields{
            {u"变化年月"_s, month}, {u"职务类别"_s, category}, {u"职务"_s, post}, {u"岗位等级"_s, level}};
    };
    // The newest career record by 变化年月 decides. Its 岗位等级 is used when set; otherwise the level of
    // its post; otherwise the level of the entry post from the education: 本科 gives 12, none gives
    // 13, 博士 gives 10. A newest record of another category, or no record at all, gives nothing.
    const Case cases[] = {
        {"level given", {career(u"2008.01"_s, u"事业专技"_s, u"中级"_s, u"9"_s)}, u""_s, u"9"_s},
        {"level from post", {career(u"2008.01"_s, u"事业专技"_s, u"中级"_s, u""_s)}, u""_s, u"10"_s},
        {"level NULL", {career(u"2008.01"_s, u"事业专技"_s, u"副高级"_s, QVariant())}, u""_s, u"7"_s},
        {"entry post of 本科", {career(u"2008.01"_s, u"事业专技"_s, u""_s, u""_s)}, u"本科"_s, u"12"_s},
        {"entry post without education", {career(u"2008.01"_s, u"事业专技"_s, u""_s, u""_s)}, u""_s, u"13"_s},
        {"entry post of 博士", {career(u"2008.01"_s, u"事业专技"_s, QString(), u""_s)}, u"博士"_s, u"10"_s},
        {"newest is another category",
         {career(u"2008.01"_s, u"事业专技"_s, u"中级"_s, u"9"_s),
          career(u"2010.01"_s, u"事业管理"_s, u"科员"_s, u""_s)},
         u""_s,
         u""_s},
        {"newest by month, not by entry",
         {career(u"2010.01"_s, u"事业专技"_s, u"中级"_s, u"8"_s),
          career(u"2008.01"_s, u"公务员"_s, u"科员"_s, u""_s)},
         u""_s,
         u"8"_s},
        {"no career record", {}, u""_s, u""_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDb t;
        // Career rows are inserted directly into jlb, each with 变化原因 职务变动, before the builder
        // saves the person and any education.
        PersonBuilder p(t.db(), u"00001"_s);
        if (!c.education.isEmpty()) p.education(u"2007.07"_s, c.education);
        for (const Fields& f : c.careers) {
            InsertRow(t.db(), u"jlb"_s, Fields{{u"序号"_s, u"00001"_s}, {u"变化原因"_s, u"职务变动"_s}} + f);
        }
        p.save();
        // Ask hands GetProfessionalPostLevel the standards and the loaded person with this key.
        EXPECT_EQ(Ask(t.db(), u"00001"_s, GetProfessionalPostLevel), c.level);
    }
}
