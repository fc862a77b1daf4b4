// Every post, grade and step the look-ups can be asked for has its row in the shipped standards,
// or is one of the known gaps:
//  - the organ skilled workers' (机关技工) post and step wages, which ship as rows with empty
//    amounts until published figures are found;
//  - a step beyond the published number of steps of a grade, which has no row and prices empty.
// Any other miss means a standard is missing from the file and would silently price as 0.

#include "EntryPosts.h"
#include "GradeKey.h"
#include "RecordQueries.h"
#include "ReformTables.h"
#include "StandardLookups.h"
#include "TestDb.h"

#include <gtest/gtest.h>

#include <map>

using namespace kav;
using namespace kav::test;
using namespace Qt::StringLiterals;

namespace {

// The published number of steps of each 公务员 级别 1 to 27 (index 0 unused).
const int kCivilStepCount[28] = {0,  6,  7,  8,  9,  10, 11, 11, 11, 11, 11, 12, 13, 14,
                                 14, 14, 14, 13, 13, 12, 11, 10, 9,  8,  8,  7,  6,  6};
// The published number of steps of each technical grade of the organ workers.
const std::map<QString, int> kOrganWorkerStepCount = {
    {u"普工"_s, 19},   {u"初级工"_s, 18}, {u"中级工"_s, 18},
    {u"高级工"_s, 17}, {u"技师"_s, 15},   {u"高级技师"_s, 15},
};
// The published 薪级 of the institution scales.
const int kStaffScaleTop = 65;  // sygljb, syzjjb
const int kWorkerScaleTop = 40; // syjgjb

// The civil posts whose wages and grade ranges are checked: the ten ranks from 办事员 to 省部级,
// followed by seven police ranks.
const QStringList kCivilPosts = {u"办事员"_s,   u"科员"_s,     u"副乡科级"_s, u"乡科级"_s,   u"副县处级"_s,
                                 u"县处级"_s,   u"副厅局级"_s, u"厅局级"_s,   u"副省部级"_s, u"省部级"_s,
                                 u"三级警员"_s, u"二级警员"_s, u"一级警员"_s, u"四级警长"_s, u"三级警长"_s,
                                 u"二级警长"_s, u"一级警长"_s};
// 普工 is left out here. The tests that need it add it separately, because it belongs to a
// general-worker category.
const QStringList kTechnicalGrades = {u"初级工"_s, u"中级工"_s, u"高级工"_s, u"技师"_s, u"高级技师"_s};
const QStringList kManagementPosts = {u"办事员"_s, u"科员"_s,     u"副乡科级"_s, u"乡科级"_s,   u"副县处级"_s,
                                      u"县处级"_s, u"副厅局级"_s, u"厅局级"_s,   u"副省部级"_s, u"省部级"_s};
// Each entry is also tried as a bare level number by the post-wage test, which counts 1 to 13 for
// 事业专技.
const QStringList kProfessionalPosts = {u"员级"_s, u"助理级"_s, u"中级"_s, u"副高级"_s, u"正高级"_s};
// Near-synonyms such as 专科 and 大学专科, or 硕士 and 硕士研究生, are both listed, so every spelling a record
// may hold must have a start grade, a probation wage and an entry post.
const QStringList kEducations = {u"初中"_s,       u"高中"_s,     u"中专"_s,   u"专科"_s,      u"大学专科"_s,
                                 u"本科"_s,       u"大学本科"_s, u"双学士"_s, u"研究生班"_s,  u"硕士"_s,
                                 u"硕士研究生"_s, u"研究生"_s,   u"博士"_s,   u"博士研究生"_s};

// Why a grade may price empty, or the empty text when it must not.
QString KnownGap(const QString& category, const QString& post, const QString& key) {
    // The category text is parsed to an enum. An unparsable category reaches Unknown and gets the
    // empty text, so any miss there counts.
    switch (vocab::ParseStaffCategory(category)) {
    case vocab::StaffCategory::CivilServant: {
        // The key holds both level and step. For "19.13", level 19 publishes 12 steps, so step 13
        // is excused. For "19.12" nothing is excused. For "27.7", level 27 publishes 6 steps, so
        // it is excused. A level outside 1 to 27 is never excused.
        const int level = GradeLevelOf(key), step = GradeStepOf(key);
        if (level >= 1 && level <= 27 && step > kCivilStepCount[level])
            return u"step beyond the published count"_s;
        return QString();
    }
    // A step past the grade's published count is reported with that reason. Every other organ
    // skilled-worker grade is excused, because their amounts ship empty. A post missing from the
    // map is excused the same way.
    case vocab::StaffCategory::OrganSkilledWorker: {
        const auto it = kOrganWorkerStepCount.find(post);
        if (it != kOrganWorkerStepCount.end() && GradeStepOf(key) > it->second)
            return u"step beyond the published count"_s;
        return u"organ skilled workers' figures ship empty"_s;
    }
    case vocab::StaffCategory::OrganGeneralWorker:
        // 19 is the step count listed for 普工 in kOrganWorkerStepCount: "19" must price, "20" is
        // excused.
        return GradeStepOf(key) > 19 ? u"step beyond the published count"_s : QString();
    case vocab::StaffCategory::InstitutionManagement:
    case vocab::StaffCategory::InstitutionProfessional:
        // The key of an institution grade is a bare 薪级 number: 65 must price and 66 is excused.
        return GradeStepOf(key) > kStaffScaleTop ? u"薪级 beyond the published scale"_s : QString();
    case vocab::StaffCategory::InstitutionSkilledWorker:
    case vocab::StaffCategory::InstitutionGeneralWorker:
        // Workers have a shorter scale than staff: 40 must price and 41 is excused.
        return GradeStepOf(key) > kWorkerScaleTop ? u"薪级 beyond the published scale"_s : QString();
    // Falls out of the switch to the empty text, so nothing of an unknown category is ever
    // excused.
    case vocab::StaffCategory::Unknown:
        break;
    }
    return QString();
}

// One temporary database is shared by every test of the suite. It is created before the first test
// and deleted after the last. Each test builds its own Standards over it and keeps its own miss
// list.
class CoverageTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { s_db = new TempDb(); }
    static void TearDownTestSuite() {
        delete s_db;
        s_db = nullptr;
    }
    Db& db() { return s_db->db(); }
    static TempDb* s_db;
    // Initialised from s_db at fixture construction, which works only because SetUpTestSuite has
    // already created the database by then.
    Standards standards{s_db->db()};

    // Collects every miss so that one run names all of them.
    QStringList misses;
    // A miss is recorded only when the look-up returns empty and KnownGap gives no reason. The
    // from text tells which loop produced the key.
    void expectGradeWage(const QString& category, const QString& post, const QString& key,
                         const QString& from) {
        if (!GetGradeWage(standards, category, post, key).isEmpty() ||
            !KnownGap(category, post, key).isEmpty())
            return;
        misses << u"grade wage %1 %2 %3 (%4)"_s.arg(category, post, key, from);
    }
    // Both values of the flag, 否 and 是, must price, with the education fixed at 中专. There is no
    // known-gap excuse here: any empty post wage is a miss.
    void expectPostWage(const QString& category, const QString& post, const QString& from) {
        for (const QString& flag : {u"否"_s, u"是"_s}) {
            // The look-up gets a copy, so the message still names the post as it was asked,
            // whatever the call does with its argument.
            QString p = post;
            if (!GetPostWage(standards, category, p, flag, u"中专"_s).isEmpty()) continue;
            misses << u"post wage %1 %2 %3 (%4)"_s.arg(category, post, flag, from);
        }
    }
    // A single expectation at the end of each test, printing every collected miss one per line, so
    // one run names all of them.
    void report() { EXPECT_TRUE(misses.isEmpty()) << misses.join(u'\n').toStdString(); }
};
TempDb* CoverageTest::s_db = nullptr;

} // namespace

// Posts are tried both by name and by numbered level: 事业管理 levels 1 to 10, 事业专技 1 to 13, 事业技工 1 to
// 5.
TEST_F(CoverageTest, PostWageOfEveryPostTheCareerGridOffers) {
    for (const QString& post : kCivilPosts)
        expectPostWage(u"公务员"_s, post, u"post"_s);
    for (const QString& post : kManagementPosts)
        expectPostWage(u"事业管理"_s, post, u"post"_s);
    for (int level = 1; level <= 10; ++level)
        expectPostWage(u"事业管理"_s, QString::number(level), u"level"_s);
    for (const QString& post : kProfessionalPosts)
        expectPostWage(u"事业专技"_s, post, u"post"_s);
    for (int level = 1; level <= 13; ++level)
        expectPostWage(u"事业专技"_s, QString::number(level), u"level"_s);
    for (const QString& post : kTechnicalGrades)
        expectPostWage(u"事业技工"_s, post, u"post"_s);
    for (int level = 1; level <= 5; ++level)
        expectPostWage(u"事业技工"_s, QString::number(level), u"level"_s);
    // 事业普工 has a single post, 普工.
    expectPostWage(u"事业普工"_s, u"普工"_s, u"post"_s);
    // The organ skilled workers' post wages ship empty; their rows must be there to be filled in.
    for (const QString& grade : kTechnicalGrades)
        if (db().query(u"select 1 from jggrzw where 技术等级 = ?"_s, {grade}).isEmpty())
            misses << u"jggrzw row of %1"_s.arg(grade);
    report();
}

// Grade numbers fall as posts rise, so a post's starting grade must have a whole number at least
// that of its ceiling. An empty start, an empty ceiling or a ceiling of "0" counts as missing too.
TEST_F(CoverageTest, StartingGradeAndCeilingOfEveryPost) {
    for (QString post : kCivilPosts) {
        const QString from = GetPostStartingGrade(standards, u"公务员"_s, post);
        const QString to = GetPostGradeCeiling(standards, post);
        if (from.isEmpty() || to == u"0"_s || to.isEmpty() || GradeWholeNumber(from) < GradeWholeNumber(to))
            misses << u"grades of 公务员 %1: %2 to %3"_s.arg(post, from, to);
    }
    // Only the start is checked for the institution posts; no ceiling look-up is made for them.
    for (QString post : kManagementPosts)
        if (GetPostStartingGrade(standards, u"事业管理"_s, post).isEmpty())
            misses << u"start of 事业管理 "_s + post;
    // 普工 is added here because the institution skilled-worker start look-up is asked for it as
    // well.
    for (QString post : kTechnicalGrades + QStringList{u"普工"_s})
        if (GetPostStartingGrade(standards, u"事业技工"_s, post).isEmpty())
            misses << u"start of 事业技工 "_s + post;
    report();
}

TEST_F(CoverageTest, GradeWageOfEveryGradeAPostReaches) {
    // 公务员: every 级别 between a post's start and ceiling, every published step.
    for (QString post : kCivilPosts) {
        // The loop runs from the ceiling's number up to the start's, since the ceiling is the
        // smaller number. Every published step of each level in that range must price or be
        // excused.
        const int from = GradeWholeNumber(GetPostStartingGrade(standards, u"公务员"_s, post));
        const int to = GradeWholeNumber(GetPostGradeCeiling(standards, post));
        for (int level = to; level <= from; ++level)
            for (int step = 1; step <= kCivilStepCount[level]; ++step)
                expectGradeWage(u"公务员"_s, post, ComposeGradeKey(level, step), u"post range"_s);
    }
    // The map includes 普工, which is priced as 机关普工. Its other grades are priced as 机关技工. Each step
    // must also have its jggrgw row, even where the amount is empty, so the figures have a place
    // to be filled in.
    for (const auto& [grade, count] : kOrganWorkerStepCount) {
        const QString category = grade == u"普工"_s ? u"机关普工"_s : u"机关技工"_s;
        for (int step = 1; step <= count; ++step) {
            expectGradeWage(category, grade, QString::number(step), u"published steps"_s);
            if (db().query(u"select 1 from jggrgw where 技术等级 = ? and 标准 = ?"_s,
                           {grade, QString::number(step)})
                    .isEmpty())
                misses << u"jggrgw row of %1 %2"_s.arg(grade).arg(step);
        }
    }
    // Institution grades are asked with an empty post, keyed by the 薪级 alone, over the whole
    // published scale.
    for (int scale = 1; scale <= kStaffScaleTop; ++scale) {
        expectGradeWage(u"事业管理"_s, u""_s, QString::number(scale), u"scale"_s);
        expectGradeWage(u"事业专技"_s, u""_s, QString::number(scale), u"scale"_s);
    }
    for (int scale = 1; scale <= kWorkerScaleTop; ++scale) {
        expectGradeWage(u"事业技工"_s, u""_s, QString::number(scale), u"scale"_s);
        expectGradeWage(u"事业普工"_s, u""_s, QString::number(scale), u"scale"_s);
    }
    report();
}

// Every category is paired with every education. The start grade must exist, and it must price
// with 0 to 4 extra steps added.
TEST_F(CoverageTest, StartAndConfirmationGradesOfEveryEducation) {
    // The start grade by education, raised by up to the four extra steps a unit may grant.
    for (const QString& category : vocab::StaffCategoryTexts())
        for (const QString& education : kEducations) {
            const QString start = GetEducationStartGrade(category, education);
            if (start.isEmpty()) {
                misses << u"no start grade for %1 %2"_s.arg(category, education);
                continue;
            }
            const QString post = GetEntryPost(category, education);
            for (int extra = 0; extra <= 4; ++extra)
                expectGradeWage(category, post, RaiseGradeStep(start, extra), u"start + %1"_s.arg(extra));
            // A missing probation wage is excused only for a worker category, 机关 or 事业, whose
            // education rung is 6 or more.
            if (!GetProbationWage(category, education).isEmpty()) continue;
            const bool workerWithDegree = (category.endsWith(u"技工"_s) || category.endsWith(u"普工"_s)) &&
                                          EducationRung(education) >= 6;
            if (!workerWithDegree) misses << u"probation wage %1 %2"_s.arg(category, education);
        }
    // The entry posts themselves are priced.
    for (const QString& category : vocab::StaffCategoryTexts())
        for (const QString& education : kEducations) {
            const QString post = GetEntryPost(category, education);
            if (category == u"机关技工"_s || category == u"机关普工"_s) continue; // no post wage of their own
            expectPostWage(category, post, u"entry post of "_s + education);
        }
    report();
}

TEST_F(CoverageTest, EveryGradeTheReformTablesPlaceAt) {
    const QList<ReformGrade> grades = ReformTableGrades();
    // Guards against the loop passing with nothing checked when the reform tables yield no grades.
    ASSERT_FALSE(grades.isEmpty());
    for (const ReformGrade& g : grades) {
        expectGradeWage(g.category, g.post, g.gradeKey, u"reform table"_s);
        // Only the grade wage is checked for organ workers, since they have no post wage.
        if (g.category != u"机关技工"_s && g.category != u"机关普工"_s)
            expectPostWage(g.category, g.post, u"reform table"_s);
    }
    report();
}

// Pins the edges of KnownGap without a database: each step count and scale top is tried on both
// sides. The 技师 step 3 lies within its published 15 steps, but it is still excused because the
// organ skilled workers' figures ship empty.
TEST(CoverageGapTest, OnlyTheKnownGapsAreExcused) {
    struct Case {
        QString category, post, key;
        bool excused;
    };
    const Case cases[] = {
        {u"公务员"_s, u"科员"_s, u"27.7"_s, true},   {u"公务员"_s, u"科员"_s, u"27.6"_s, false},
        {u"公务员"_s, u"科员"_s, u"19.12"_s, false}, {u"公务员"_s, u"科员"_s, u"19.13"_s, true},
        {u"机关技工"_s, u"技师"_s, u"3"_s, true},    {u"机关普工"_s, u"普工"_s, u"19"_s, false},
        {u"机关普工"_s, u"普工"_s, u"20"_s, true},   {u"事业管理"_s, u""_s, u"65"_s, false},
        {u"事业专技"_s, u""_s, u"66"_s, true},       {u"事业技工"_s, u""_s, u"40"_s, false},
        {u"事业普工"_s, u""_s, u"41"_s, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!KnownGap(c.category, c.post, c.key).isEmpty(), c.excused)
            << (c.category + u' ' + c.post + u' ' + c.key).toStdString();
}
