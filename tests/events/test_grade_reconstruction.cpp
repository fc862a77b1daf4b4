// The grade a person would hold now, worked out afresh from the history, for a civil servant:
// the reform placement by years in post and credited service years, the yearly loop since the
// reform (a 级别 when the table places higher, a 档次 every second passed year, the year of the
// last 级别 step kept as 任职时间), and on entering the category the education offset of the
// years in post and the step-up of a post that pays more than the placement post.
//
// Expected grades by hand from the 2006 reform tables: 公务员 科员 by service years ..17 24.4,
// ..19 23.4, ..22 23.5, ..24 22.5; 副乡科级 with 1-5 years in post ..17 23.3, ..19 22.3; with
// 11-15 years ..17 22.3, ..19 22.4. Leading post wages 科员 380, 副乡科级 430, 乡科级 510 (police
// ranks at the same wages are never counted). 事业管理 科员 (level 9): 7-9 years in post from
// 薪级 9 at 9 service years, 13 and more from 薪级 14 at 14, one 薪级 in each year whose
// remainder by 5 is 0, 2 or 4.

#include "EngineFixture.h"
#include "GradeReconstruction.h"
#include "TestDb.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace kav;
using namespace kav::test;

namespace {

std::string S(const QString& s) {
    return s.toStdString();
}

struct Scenario {
    TempDb t;
    FixedClock clock{QDate(2013, 6, 15)};
    RecordingNotifier notifier;
    EngineContext ctx{t.db(), clock, notifier, QStringLiteral("1"), nullptr};
    QString tenureYear() { return t->scalar("select 任职时间 from dab where 序号='00001'").toString(); }
};

// Started 1990.07 without counted schooling: 17 service years in 2006, one more each year. The
// 2006套改 row makes every later year one the person worked in.
PersonBuilder CivilServantSince1990(Db& db, const QString& post, const QString& postMonth) {
    PersonBuilder b(db, "00001");
    b.category("公务员", post)
        .staff({{"任职时间", "2001"}})
        .education("1990.07", "本科")
        .career("1990.07", "新参加工作", "公务员", "")
        .career(postMonth, "职务变动", "公务员", post)
        .salary("2006.07", "2006套改",
                {{"职务类别", "公务员"}, {"职务", post}, {"级别", "24"}, {"档次", "4"}});
    return b;
}

} // namespace

TEST(GradeReconstruction, CivilServantYearlyLoopSinceTheReform) {
    // 科员 since 2000: 24.4 in 2006 (better than the 本科 start grade 25.2).
    struct Case {
        const char* name;
        const char* weakYear; // an appraisal 基本称职 in this year, or nullptr
        const char* grade;
        const char* tenure;
    };
    const Case cases[] = {
        // 2007: 18 years place at 23.4, so 23.3 and 任职时间 2007; 2008: the second passed year, 23.4;
        // 2010: the fourth, 23.5; 2012: 23 years place at 22.5, so 22.4, and the sixth passed year 22.5.
        {"every year passed", nullptr, "22.5", "2012"},
        // 2009 weak: 2010 is no step year, and from 2010 on one service year less, so 2012 places
        // at 22 years (23.5) and the passed years reach 4 only in 2011.
        {"a weak year", "2009", "23.5", "2007"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        PersonBuilder b = CivilServantSince1990(s.t.db(), "科员", "2000.07");
        for (int year = 2006; year <= 2011; ++year) {
            const QString y = QString::number(year);
            b.appraisal(y, c.weakYear && y == QLatin1String(c.weakYear) ? "基本称职" : "称职");
        }
        b.career("2012.03", "劳动教养", "公务员", "科员").save();
        EXPECT_EQ(S(RunRule(s.ctx, "00001", ReconstructGrade)), c.grade);
        EXPECT_EQ(S(s.tenureYear()), c.tenure);
    }
}

TEST(GradeReconstruction, CivilServantYearsInPostFromTheFirstRecordOfThePost) {
    // 副乡科级, one passed year (2006) before an event in 2007: 18 service years in 2007.
    struct Case {
        const char* name;
        const char* since;
        const char* grade;
        const char* tenure;
    };
    const Case cases[] = {
        // 4 years in post: 23.3 in 2006; 2007 places at 22.3, one 级别 up with a step less.
        {"four years", "2003.07", "22.2", "2007"},
        // 12 years: 22.3 in 2006; 2007 places at 22.4, no higher 级别; 任职时间 stays.
        {"twelve years", "1995.07", "22.3", "2001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        CivilServantSince1990(s.t.db(), "副乡科级", c.since)
            .appraisal("2006", "称职")
            .career("2007.03", "留用察看", "公务员", "副乡科级")
            .save();
        EXPECT_EQ(S(RunRule(s.ctx, "00001", ReconstructGrade)), c.grade);
        EXPECT_EQ(S(s.tenureYear()), c.tenure);
    }
}

TEST(GradeReconstruction, CivilServantEnteredFromAnotherCategoryStandsHigherByThePostsItSkips) {
    // A professional since 1990 enters the civil service in 2007: placed as 科员 (24.4 in 2006),
    // the loop of 2007 gives 23.3 and 任职时间 2007; then one grade up for the post itself and one
    // for each post priced between 科员 and it.
    struct Case {
        const char* post;
        const char* grade;
    };
    const Case cases[] = {{"科员", "23.3"}, {"副乡科级", "22.2"}, {"乡科级", "21.1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.post);
        Scenario s;
        PersonBuilder(s.t.db(), "00001")
            .category("公务员", c.post)
            .education("1990.07", "本科")
            .career("1990.07", "新参加工作", "事业专技", "")
            .appraisal("2006", "称职")
            .salary("2006.07", "2006套改",
                    {{"职务类别", "事业专技"}, {"职务", "助理级"}, {"级别", "12"}, {"档次", "9"}})
            .career("2007.03", "职务变动", "公务员", c.post)
            .save();
        EXPECT_EQ(S(RunRule(s.ctx, "00001", GradeForNewCategory)), c.grade);
        EXPECT_EQ(S(s.tenureYear()), "2007");
    }
}

TEST(GradeReconstruction, ManagerEnteredFromAnotherCategoryCountsYearsInPostLessTheEducationOffset) {
    // A technician since 1990 (17 service years in 2006) becomes a 事业管理 科员 without any salary
    // row: 科员 years in post are 2006 - 1990 + 1 less the offset of the education.
    struct Case {
        const char* education;
        const char* scale;
    };
    const Case cases[] = {
        {"初中", "14"}, // offset 10: 7 years, from 9 at 9 years up by 10, 12, 14, 15 and 17
        {"本科", "16"}, // offset 1: 16 years, from 14 at 14 years up by 15 and 17
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.education);
        Scenario s;
        PersonBuilder(s.t.db(), "00001")
            .category("事业管理", "科员")
            .education("1990.07", c.education)
            .career("1990.07", "新参加工作", "机关技工", "初级工")
            .career("2007.03", "聘用岗位", "事业管理", "科员")
            .save();
        EXPECT_EQ(S(RunRule(s.ctx, "00001", GradeForNewCategory)), c.scale);
    }
}

TEST(GradeReconstruction, StartMonthComparesReasonsAndMonthsTrimmed) {
    // Each case stores two career events; the start is the oldest 新参加工作 by the trimmed month.
    struct Case {
        const char* name;
        const char *month1, *reason1, *month2, *reason2;
        const char* start;
    };
    const Case cases[] = {
        {"plain", "1990.07", "新参加工作", "2000.07", "职务变动", "1990.07"},
        {"a reason stored with blanks", "1990.07", " 新参加工作 ", "2000.07", "职务变动", "1990.07"},
        {"a month stored with a blank is read trimmed", " 1990.07", "新参加工作", "2000.07", "职务变动",
         "1990.07"},
        // Compared untrimmed, the blank would sort the later hire first.
        {"a blank never moves a later hire first", "1990.07", "新参加工作", " 1995.07", "新参加工作",
         "1990.07"},
        {"no hire", "1990.07", "职务变动", "2000.07", " 正常晋级", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        PersonBuilder(s.t.db(), "00001")
            .category("公务员", "科员")
            .career(c.month1, c.reason1, "公务员", "科员")
            .career(c.month2, c.reason2, "公务员", "科员")
            .save();
        EXPECT_EQ(S(Ask(s.t.db(), "00001", ReadStartMonth)), c.start);
    }
}
