// The rules inside the yearly procedures: appraisal years, the five-year promotion, the new
// grade of a promotion, the reform-table catch-up and the waits of the step raise.

#include "EngineFixture.h"
#include "GradePromotion.h"
#include "StepRaise.h"
#include "TestDb.h"
#include "YearlySteps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kav;
using namespace kav::test;
using namespace Qt::StringLiterals;

namespace {

class ProgressionRules : public ::testing::Test {
  protected:
    TempDb t;
    FixedClock clock{QDate(2014, 6, 15)};
    RecordingNotifier notifier;
    EngineContext ctx{t.db(), clock, notifier, u"1"_s, nullptr};
    Db& db() { return t.db(); }

    void SetUp() override { AddUnit(db(), u"1"_s, u"测试单位"_s); }

    // A civil servant since 1990 with a reform row at the grade; no promotion yet.
    PersonBuilder civilServant(const QString& key, const QString& post, const QString& level,
                               const QString& step) {
        PersonBuilder b(db(), key);
        b.category(u"公务员"_s, post)
            .staff({{u"级别"_s, level}, {u"档次"_s, step}, {u"合计"_s, u"999"_s}})
            .career(u"1990.07"_s, u"新参加工作"_s, u"公务员"_s, u""_s)
            .career(u"2000.07"_s, u"职务变动"_s, u"公务员"_s, post)
            .salary(u"2006.07"_s, u"2006套改"_s,
                    {{u"职务类别"_s, u"公务员"_s}, {u"职务"_s, post}, {u"级别"_s, level}, {u"档次"_s, step}});
        return b;
    }
    int count(const QString& sql, const QVariantList& values) { return db().scalar(sql, values).toInt(); }
    // The years from..to in which the step raise writes a row, called year after year.
    std::vector<int> stepYears(const QString& key, int from, int to, const QString& reason) {
        std::vector<int> years;
        for (int y = from; y <= to; ++y) {
            RunRule(ctx, key, ApplyYearlyStepRaise, QString::number(y));
            if (count(u"select count(*) from gzbd where 序号=? and 变化原因=? and 执行年月=?"_s,
                      {key, reason, u"%1.01"_s.arg(y)}) > 0)
                years.push_back(y);
        }
        return years;
    }
};

} // namespace

TEST_F(ProgressionRules, AppraisalYears) {
    // Hired March 2008 on probation, confirmed March 2009, no appraisals but those below.
    PersonBuilder(db(), u"00001"_s)
        .category(u"公务员"_s, u"科员"_s)
        .career(u"2008.03"_s, u"新参加工作"_s, u"公务员"_s, u""_s)
        .salary(u"2008.03"_s, u"新参加工作"_s, {})
        .salary(u"2009.03"_s, u"转正定级"_s, {})
        .appraisal(u"2007"_s, u"优秀"_s)
        .appraisal(u"2010"_s, u"不定等次"_s)
        .appraisal(u"2011"_s, u"基本合格"_s)
        .appraisal(u"2012"_s, u"不合格"_s)
        .appraisal(u"2013"_s, u" 称职 "_s)
        .save();
    struct Case {
        const char* year;
        bool passed; // IsAppraisalYearPassed
        bool failed; // IsFailedAppraisal
        bool counts; // a passed year of the counts
    };
    const Case cases[] = {
        {"2006", false, false, false}, {"2007", false, false, true}, // passed appraisal before any row
        {"2008", false, false, false}, {"2009", true, false, true},  {"2010", false, true, false},
        {"2011", false, false, false}, {"2012", false, true, false}, {"2013", true, false, true},
        {"2014", true, false, true},
    };
    int counted = 0;
    for (const Case& c : cases) {
        const QString year = QString::fromLatin1(c.year);
        EXPECT_EQ(RunRule(ctx, u"00001"_s, IsAppraisalYearPassed, year), c.passed) << c.year;
        EXPECT_EQ(RunRule(ctx, u"00001"_s, IsFailedAppraisal, year), c.failed) << c.year;
        counted += c.counts ? 1 : 0;
        EXPECT_EQ(RunRule(ctx, u"00001"_s, CountPassedYearsSinceReform, year), counted) << c.year;
        // Without a step raise the count since the last step starts in 2006 and ends the year before.
        EXPECT_EQ(RunRule(ctx, u"00001"_s, CountPassedYearsSinceLastStep, QString::number(year.toInt() + 1)),
                  counted)
            << c.year;
    }
}

TEST_F(ProgressionRules, FiveYearRuleCountsPassedYearsSinceTheLastPromotion) {
    struct Case {
        const char* name;
        const char* failedYear; // one weak appraisal, or none
        const char* year;
        bool due;
    };
    const Case cases[] = {
        {"all passed", "", "2011", true},
        {"all passed, too early", "", "2010", false},
        {"one weak year of five", "2008", "2011", false},
        {"one weak year of six", "2008", "2012", true},
    };
    int n = 1;
    for (const Case& c : cases) {
        const QString key = u"%1"_s.arg(n++, 5, 10, QLatin1Char('0'));
        PersonBuilder b = civilServant(key, u"科员"_s, u"24"_s, u"2"_s);
        if (*c.failedYear) b.appraisal(QString::fromLatin1(c.failedYear), u"基本称职"_s);
        b.save();
        EXPECT_EQ(RunRule(ctx, key, IsGradePromotionDue, QString::fromLatin1(c.year)), c.due) << c.name;
    }
}

TEST_F(ProgressionRules, NewGradeOfAPromotion) {
    struct Case {
        const char* name;
        QString post; // 县处级 reaches 级别 12, 副厅局级 级别 10; another post has no ceiling (0)
        QString step;
        QString level, newStep;
        const char* stepYear; // 考核年起 afterwards (preset 2009)
    };
    const Case cases[] = {
        // 12.3 -> 12.4 gains 79, more than one step of 级别 13 (75): the step wait restarts;
        // 12.3 -> 11.2 gains 27, less than one step of 级别 12 (79): it does not.
        {"ceiling reached", u"县处级"_s, u"3"_s, u"12"_s, u"4"_s, "2011"},
        {"one 级别 up", u"副厅局级"_s, u"3"_s, u"11"_s, u"2"_s, "2009"},
        // 12.1 -> 11.1 gains 100, more than one step of 级别 12 (79).
        {"one 级别 up from step 1", u"副厅局级"_s, u"1"_s, u"11"_s, u"1"_s, "2011"},
        {"post without a ceiling", u"某职务"_s, u"3"_s, u"11"_s, u"2"_s, "2009"},
    };
    int n = 1;
    for (const Case& c : cases) {
        const QString key = u"%1"_s.arg(n++, 5, 10, QLatin1Char('0'));
        civilServant(key, c.post, u"12"_s, c.step).staff({{u"考核年起"_s, u"2009"_s}}).save();
        RunRule(ctx, key, ApplyYearlyGradePromotion, u"2011"_s);
        const RecordSet rs = db().query(u"select * from gzbd where 序号=? and 变化原因='正常晋级'"_s, {key});
        ASSERT_EQ(rs.size(), 1) << c.name;
        EXPECT_EQ(rs.first().text(u"执行年月"_s), u"2011.01"_s) << c.name;
        EXPECT_EQ(rs.first().text(u"级别"_s), c.level) << c.name;
        EXPECT_EQ(rs.first().text(u"档次"_s), c.newStep) << c.name;
        EXPECT_EQ(db().scalar(u"select 任职时间 from dab where 序号=?"_s, {key}).toString(), u"2011"_s)
            << c.name;
        EXPECT_EQ(db().scalar(u"select 考核年起 from dab where 序号=?"_s, {key}).toString().toStdString(),
                  c.stepYear)
            << c.name;
        // A second pass finds the row.
        RunRule(ctx, key, ApplyYearlyGradePromotion, u"2011"_s);
        EXPECT_EQ(count(u"select count(*) from gzbd where 序号=?"_s, {key}), 2) << c.name;
    }
}

TEST_F(ProgressionRules, NoPromotionInARegradeYearOrBeforeTheLastEvent) {
    civilServant(u"00001"_s, u"科员"_s, u"24"_s, u"2"_s).salary(u"2011.03"_s, u"转定级"_s, {}).save();
    RunRule(ctx, u"00001"_s, ApplyYearlyGradePromotion, u"2011"_s);
    EXPECT_EQ(count(u"select count(*) from gzbd where 序号='00001' and 变化原因='正常晋级'"_s, {}), 0);
    // The procedure ended without refreshing the staff row.
    EXPECT_EQ(db().scalar(u"select 合计 from dab where 序号='00001'"_s).toString(), u"999"_s);

    civilServant(u"00002"_s, u"科员"_s, u"24"_s, u"2"_s)
        .career(u"2012.05"_s, u"奖励"_s, u"公务员"_s, u"科员"_s)
        .save();
    for (const QString& year : {u"2011"_s, u"2012"_s})
        RunRule(ctx, u"00002"_s, ApplyYearlyGradePromotion, year);
    EXPECT_EQ(count(u"select count(*) from gzbd where 序号='00002' and 变化原因='正常晋级'"_s, {}), 0);
}

TEST_F(ProgressionRules, ReformTableCatchUp) {
    // A 科员 who started in 1995 has 13 service years in 2007, which the table places at 级别 24;
    // a lower placement (code digit 6) lets the person lag one 级别 more.
    struct Case {
        const char* name;
        QString level;
        QString code; // 高套低套原因
        bool due;
    };
    const Case cases[] = {
        {"lower grade than the table", u"26"_s, u""_s, true},
        {"the table's grade", u"24"_s, u""_s, false},
        {"higher grade than the table", u"22"_s, u""_s, false},
        {"lower placement shifts by one", u"25"_s, u"000001"_s, false},
        {"lower placement, two below", u"26"_s, u"000001"_s, true},
    };
    int n = 1;
    for (const Case& c : cases) {
        const QString key = u"%1"_s.arg(n++, 5, 10, QLatin1Char('0'));
        PersonBuilder(db(), key)
            .category(u"公务员"_s, u"科员"_s)
            .staff({{u"级别"_s, c.level}, {u"档次"_s, u"2"_s}, {u"高套低套原因"_s, c.code}})
            .career(u"1995.07"_s, u"新参加工作"_s, u"公务员"_s, u""_s)
            .career(u"2000.07"_s, u"职务变动"_s, u"公务员"_s, u"科员"_s)
            .salary(u"2006.07"_s, u"2006套改"_s, {{u"职务类别"_s, u"公务员"_s}, {u"级别"_s, c.level}})
            .save();
        EXPECT_EQ(RunRule(ctx, key, IsGradeDueByReformTable, u"2007"_s), c.due) << c.name;
    }
}

TEST_F(ProgressionRules, StepRaiseWaits) {
    // A civil servant whose wait counts from 2010: nothing in 2010 or 2011.
    civilServant(u"00001"_s, u"科员"_s, u"24"_s, u"2"_s).staff({{u"考核年起"_s, u"2010"_s}}).save();
    EXPECT_EQ(stepYears(u"00001"_s, 2010, 2013, u"正常晋档"_s), (std::vector<int>{2012}));

    // Last step 2010; 2011 基本称职: one passed year by 2012, two by 2013.
    civilServant(u"00002"_s, u"科员"_s, u"24"_s, u"2"_s)
        .salary(u"2010.01"_s, u"正常晋档"_s,
                {{u"职务类别"_s, u"公务员"_s}, {u"级别"_s, u"24"_s}, {u"档次"_s, u"2"_s}})
        .staff({{u"考核年起"_s, u"2010"_s}})
        .appraisal(u"2010"_s, u"称职"_s)
        .appraisal(u"2011"_s, u"基本称职"_s)
        .appraisal(u"2012"_s, u"称职"_s)
        .save();
    EXPECT_EQ(stepYears(u"00002"_s, 2011, 2013, u"正常晋档"_s), (std::vector<int>{2013}));

    // An organ technician who started in March 2007 waits until 2011 (start before year - 3).
    PersonBuilder(db(), u"00003"_s)
        .category(u"机关技工"_s, u"初级工"_s)
        .staff({{u"级别"_s, u"初级工"_s}, {u"档次"_s, u"1"_s}})
        .career(u"2007.03"_s, u"新参加工作"_s, u"机关技工"_s, u"初级工"_s)
        .salary(u"2007.03"_s, u"转正定级"_s, {{u"职务类别"_s, u"机关技工"_s}, {u"职务"_s, u"初级工"_s}})
        .save();
    EXPECT_EQ(stepYears(u"00003"_s, 2008, 2011, u"正常晋档"_s), (std::vector<int>{2011}));
}

TEST_F(ProgressionRules, ScaleRaiseSkipsAYearAfterAPostChangeRaisedIt) {
    PersonBuilder(db(), u"00001"_s)
        .category(u"事业管理"_s, u"乡科级"_s)
        .staff({{u"级别"_s, u"7"_s}, {u"档次"_s, u"20"_s}})
        .career(u"1995.07"_s, u"新参加工作"_s, u"事业管理"_s, u""_s)
        .career(u"2010.09"_s, u"职务变动"_s, u"事业管理"_s, u"乡科级"_s)
        .salary(u"2006.07"_s, u"2006套改"_s,
                {{u"职务类别"_s, u"事业管理"_s},
                 {u"级别"_s, u"8"_s},
                 {u"档次"_s, u"18"_s},
                 {u"薪级工资"_s, u"365"_s}})
        .salary(u"2010.09"_s, u"职务变动"_s,
                {{u"职务类别"_s, u"事业管理"_s},
                 {u"级别"_s, u"7"_s},
                 {u"档次"_s, u"20"_s},
                 {u"薪级工资"_s, u"415"_s}})
        .save();
    EXPECT_TRUE(RunRule(ctx, u"00001"_s, ScaleRoseByPostChange, u"2010"_s));
    EXPECT_FALSE(RunRule(ctx, u"00001"_s, ScaleRoseByPostChange, u"2011"_s));
    EXPECT_EQ(stepYears(u"00001"_s, 2011, 2012, u"正常晋级"_s), (std::vector<int>{2012}));
}

// The whole number of a year, level or step reads plain digits at once and anything else as val()
// reads it: both ways agree on every text.
TEST(WholeNumbers, PlainDigitsReadAsValReadsThem) {
    for (const QString& text :
         {u"2010"_s, u"007"_s, u"0"_s, u""_s, u" 2010"_s, u"2010 "_s, u"2010.5"_s, u"2010.01"_s, u"abc"_s,
          u"12abc"_s, u"-5"_s, u"+3"_s, u"123456789"_s, u"1234567890"_s, u"２０１０"_s, u"27"_s})
        EXPECT_EQ(prog::WholeOf(text), int(Val(text).wholePart())) << text.toStdString();
}
