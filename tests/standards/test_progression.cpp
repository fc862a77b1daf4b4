// The yearly progression drivers: timelines of each staff category under a fixed date, the
// schedule of new hires, the unit run and its progress bar, and running twice.

#include "EngineFixture.h"
#include "Progression.h"
#include "TestDb.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace kav;
using namespace kav::test;
using namespace Qt::StringLiterals;

namespace {

using Rows = std::vector<std::string>;

// The salary-change rows of a person in their current order, one text per row:
// reason|month|post|级别|档次|岗位工资|薪级工资|合计|月增资.
Rows SalaryRowsOf(Db& db, const QString& key) {
    return SalaryRowTexts(db, key,
                          {u"变化原因"_s, u"执行年月"_s, u"职务"_s, u"级别"_s, u"档次"_s, u"岗位工资"_s,
                           u"薪级工资"_s, u"合计"_s, u"月增资"_s});
}

// Every column of the person's staff row, as one text.
std::string StaffOf(Db& db, const QString& key) {
    const RecordSet rs = db.query(u"select * from dab where 序号=?"_s, {key});
    if (rs.isEmpty()) return {};
    QStringList cells;
    for (int i = 0; i < rs.first().size(); ++i)
        cells << rs.first().at(i).toString();
    return cells.join(u'|').toStdString();
}

std::string StaffField(Db& db, const QString& key, const QString& column) {
    return db.scalar(u"select %1 from dab where 序号=?"_s.arg(column), {key}).toString().toStdString();
}

class ProgressionFixture : public ::testing::Test {
  protected:
    TempDb t;
    FixedClock clock{QDate(2012, 6, 15)};
    RecordingNotifier notifier;
    EngineContext ctx{t.db(), clock, notifier, QString(), nullptr};
    Db& db() { return t.db(); }

    void SetUp() override { AddUnit(db(), u"1"_s, u"测试单位"_s); }
    void run(const QString& key, QDate today) {
        clock.set(today);
        RunRule(ctx, key, RunPersonProgression);
    }
};

// A civil servant (科员) who started in 1995 and was placed at 25.3 by the reform.
void CivilServantSince1995(Db& db, const QString& key) {
    PersonBuilder(db, key)
        .category(u"公务员"_s, u"科员"_s)
        .staff({{u"级别"_s, u"25"_s}, {u"档次"_s, u"3"_s}, {u"工资"_s, u"788"_s}, {u"合计"_s, u"788"_s}})
        .career(u"1995.07"_s, u"新参加工作"_s, u"公务员"_s, u""_s, {{u"处理"_s, u"是"_s}})
        .career(u"2001.07"_s, u"职务变动"_s, u"公务员"_s, u"科员"_s, {{u"处理"_s, u"是"_s}})
        .salary(u"2006.07"_s, u"2006套改"_s,
                {{u"职务类别"_s, u"公务员"_s},
                 {u"职务"_s, u"科员"_s},
                 {u"级别"_s, u"25"_s},
                 {u"档次"_s, u"3"_s},
                 {u"岗位工资"_s, u"380"_s},
                 {u"薪级工资"_s, u"408"_s},
                 {u"合计"_s, u"788"_s}})
        .save();
}

// An institution manager (科员, level 9) since 1998, placed at 薪级 10 by the reform.
void ManagerSince1998(Db& db, const QString& key) {
    PersonBuilder(db, key)
        .category(u"事业管理"_s, u"科员"_s)
        .staff({{u"级别"_s, u"9"_s}, {u"档次"_s, u"10"_s}, {u"合计"_s, u"787"_s}})
        .career(u"1998.07"_s, u"新参加工作"_s, u"事业管理"_s, u""_s, {{u"处理"_s, u"是"_s}})
        .career(u"2002.07"_s, u"聘用岗位"_s, u"事业管理"_s, u"科员"_s, {{u"处理"_s, u"是"_s}})
        .salary(u"2006.07"_s, u"2006套改"_s,
                {{u"职务类别"_s, u"事业管理"_s},
                 {u"职务"_s, u"科员"_s},
                 {u"级别"_s, u"9"_s},
                 {u"档次"_s, u"10"_s},
                 {u"岗位工资"_s, u"590"_s},
                 {u"薪级工资"_s, u"197"_s},
                 {u"合计"_s, u"787"_s}})
        .appraisal(u"2006"_s, u"合格"_s)
        .appraisal(u"2007"_s, u"称职"_s)
        .appraisal(u"2008"_s, u"基本称职"_s)
        .appraisal(u"2009"_s, u"优秀"_s)
        .save(); // 2010 has no appraisal: it passes, the person having rows by then
}

// An organ general worker hired in March 2005, placed at step 3 by the reform.
void OrganWorkerSince2005(Db& db, const QString& key) {
    PersonBuilder b(db, key);
    b.category(u"机关普工"_s, u"普工"_s)
        .staff({{u"级别"_s, u"普工"_s}, {u"档次"_s, u"3"_s}, {u"合计"_s, u"658"_s}})
        .career(u"2005.03"_s, u"新参加工作"_s, u"机关普工"_s, u"普工"_s, {{u"处理"_s, u"是"_s}})
        .salary(u"2006.07"_s, u"2006套改"_s,
                {{u"职务类别"_s, u"机关普工"_s},
                 {u"职务"_s, u"普工"_s},
                 {u"级别"_s, u"普工"_s},
                 {u"档次"_s, u"3"_s},
                 {u"薪级工资"_s, u"658"_s},
                 {u"合计"_s, u"658"_s}});
    for (int y = 2005; y <= 2011; ++y)
        b.appraisal(QString::number(y), u"称职"_s);
    b.save();
}

// A new hire without a post, on the probation wage since the start month.
void NewHire(Db& db, const QString& key, const QString& category, const QString& month,
             const QString& education, const QString& probationWage) {
    PersonBuilder(db, key)
        .category(category, u""_s)
        .staff({{u"工资"_s, probationWage}, {u"合计"_s, probationWage}})
        .education(u"2009.07"_s, education)
        .career(month, u"新参加工作"_s, category, u""_s, {{u"处理"_s, u"是"_s}})
        .salary(month, u"新参加工作"_s,
                {{u"职务类别"_s, category}, {u"岗位工资"_s, probationWage}, {u"合计"_s, probationWage}})
        .save();
}

} // namespace

TEST_F(ProgressionFixture, CivilServantPromotionsAndStepsUpTo2012) {
    CivilServantSince1995(db(), u"00001"_s);
    run(u"00001"_s, QDate(2012, 6, 15));
    // 2007: the table catch-up (13 service years place a 科员 at 级别 24); 2008 and 2010: steps
    // after two passed years; 2012: the five-year promotion from 2007, then the step.
    const Rows expected = {
        "2006套改|2006.07|科员|25|3|380|408|788|",         "正常晋级|2007.01|科员|24|2|380|416|796.00|8.00",
        "正常晋档|2008.01|科员|24|3|380|446|826.00|30.00", "正常晋档|2010.01|科员|24|4|380|476|856.00|30.00",
        "正常晋级|2012.01|科员|23|3|380|488|868.00|12.00", "正常晋档|2012.01|科员|23|4|380|521|901.00|33.00",
    };
    EXPECT_EQ(SalaryRowsOf(db(), u"00001"_s), expected);
    EXPECT_EQ(StaffField(db(), u"00001"_s, u"级别"_s), "23");
    EXPECT_EQ(StaffField(db(), u"00001"_s, u"档次"_s), "4");
    EXPECT_EQ(StaffField(db(), u"00001"_s, u"任职时间"_s), "2012");
    EXPECT_EQ(StaffField(db(), u"00001"_s, u"考核年起"_s), "2012");
    EXPECT_EQ(ctx.CurrentUnitCode, u"1"_s);
}

TEST_F(ProgressionFixture, CivilServantCarriesANewAllowanceStandard) {
    CivilServantSince1995(db(), u"00001"_s);
    InsertRow(db(), u"jtbt"_s,
              {{u"执行年月"_s, u"2009.07"_s},
               {u"职务类别"_s, u"公务员"_s},
               {u"职务"_s, u"科员"_s},
               {u"津贴金额"_s, u"500"_s}});
    run(u"00001"_s, QDate(2012, 6, 15));
    // The 2010 procedures bring the 2009.07 standard in first; later rows carry it.
    const Rows expected = {
        "2006套改|2006.07|科员|25|3|380|408|788|",
        "正常晋级|2007.01|科员|24|2|380|416|796.00|8.00",
        "正常晋档|2008.01|科员|24|3|380|446|826.00|30.00",
        "津贴补贴|2009.07|科员|24|3|380|446|1326|500",
        "正常晋档|2010.01|科员|24|4|380|476|1356.00|30.00",
        "正常晋级|2012.01|科员|23|3|380|488|1368.00|12.00",
        "正常晋档|2012.01|科员|23|4|380|521|1401.00|33.00",
    };
    EXPECT_EQ(SalaryRowsOf(db(), u"00001"_s), expected);
    EXPECT_EQ(StaffField(db(), u"00001"_s, u"合计"_s), "1401");
}

TEST_F(ProgressionFixture, InstitutionScaleRisesAfterEachPassedYear) {
    ManagerSince1998(db(), u"00002"_s);
    run(u"00002"_s, QDate(2011, 3, 1));
    // 2009 has no raise: 2008 was 基本称职.
    const Rows expected = {
        "2006套改|2006.07|科员|9|10|590|197|787|",         "正常晋级|2007.01|科员|9|11|590|215|805.00|18.00",
        "正常晋级|2008.01|科员|9|12|590|233|823.00|18.00", "正常晋级|2010.01|科员|9|13|590|253|843.00|20.00",
        "正常晋级|2011.01|科员|9|14|590|273|863.00|20.00",
    };
    EXPECT_EQ(SalaryRowsOf(db(), u"00002"_s), expected);
    EXPECT_EQ(StaffField(db(), u"00002"_s, u"考核年起"_s), "2011");
}

TEST_F(ProgressionFixture, OrganWorkerStepsEverySecondYear) {
    OrganWorkerSince2005(db(), u"00003"_s);
    run(u"00003"_s, QDate(2012, 12, 31));
    const Rows expected = {
        "2006套改|2006.07|普工|普工|3||658|658|",
        "正常晋档|2008.01|普工|普工|4||684|684.00|26.00",
        "正常晋档|2010.01|普工|普工|5||710|710.00|26.00",
        "正常晋档|2012.01|普工|普工|6||738|738.00|28.00",
    };
    EXPECT_EQ(SalaryRowsOf(db(), u"00003"_s), expected);
}

TEST_F(ProgressionFixture, ConfirmationOnlyOnceItsMonthHasCome) {
    NewHire(db(), u"00004"_s, u"公务员"_s, u"2010.03"_s, u"本科"_s, u"685"_s);
    const Rows probation = {"新参加工作|2010.03||||685||685|"};
    run(u"00004"_s, QDate(2011, 2, 15));
    EXPECT_EQ(SalaryRowsOf(db(), u"00004"_s), probation);

    run(u"00004"_s, QDate(2011, 3, 1));
    const Rows confirmed = {
        "新参加工作|2010.03||||685||685|",
        "转正定级|2011.03|科员|25|2|380|380|760.00|75.00",
    };
    EXPECT_EQ(SalaryRowsOf(db(), u"00004"_s), confirmed);
    EXPECT_EQ(StaffField(db(), u"00004"_s, u"职务"_s), "科员");
}

TEST_F(ProgressionFixture, ApprenticeSecondYearThenConfirmation) {
    NewHire(db(), u"00005"_s, u"事业技工"_s, u"2010.03"_s, u"高中"_s, u"590"_s);
    run(u"00005"_s, QDate(2011, 5, 10));
    const Rows secondYear = {
        "新参加工作|2010.03||||590||590|",
        "学徒第二年|2011.03|初级工|||610||610.00|20.00",
    };
    EXPECT_EQ(SalaryRowsOf(db(), u"00005"_s), secondYear);
    EXPECT_EQ(StaffField(db(), u"00005"_s, u"工资"_s), "610");

    run(u"00005"_s, QDate(2012, 3, 1));
    const Rows confirmed = {
        "新参加工作|2010.03||||590||590|",
        "学徒第二年|2011.03|初级工|||610||610.00|20.00",
        "转正定级|2012.03|初级工||3|545|90|635.00|25.00",
    };
    EXPECT_EQ(SalaryRowsOf(db(), u"00005"_s), confirmed);
}

TEST_F(ProgressionFixture, ApprenticeFirstYearEndingThisMonthHasNoRowYet) {
    NewHire(db(), u"00005"_s, u"机关技工"_s, u"2010.03"_s, u"高中"_s, u"590"_s);
    run(u"00005"_s, QDate(2011, 3, 20));
    EXPECT_EQ(SalaryRowsOf(db(), u"00005"_s), Rows{"新参加工作|2010.03||||590||590|"});
}

TEST_F(ProgressionFixture, HireInDecemberRollsEveryDateIntoTheNextYear) {
    NewHire(db(), u"00006"_s, u"事业技工"_s, u"2009.12"_s, u"高中"_s, u"590"_s);
    run(u"00006"_s, QDate(2012, 1, 20));
    const Rows expected = {
        "新参加工作|2009.12||||590||590|",
        "学徒第二年|2010.12|初级工|||610||610.00|20.00",
        "转正定级|2011.12|初级工||3|545|90|635.00|25.00",
        "正常晋级|2012.01|初级工||4|545|101|646.00|11.00",
    };
    EXPECT_EQ(SalaryRowsOf(db(), u"00006"_s), expected);
}

// A skilled worker hired into a post is confirmed at hire (the engine writes the 转正定级 row
// at the hire month) and never serves an apprentice year.
TEST_F(ProgressionFixture, SkilledWorkerHiredIntoAPostGetsNoApprenticeYear) {
    struct Case {
        QString category;
        QString post;
    };
    const Case cases[] = {{u"机关技工"_s, u"初级工"_s}, {u"事业技工"_s, u"初级工"_s}};
    int n = 10;
    for (const Case& c : cases) {
        const QString key = u"000%1"_s.arg(n++);
        PersonBuilder(db(), key)
            .category(c.category, c.post)
            .education(u"2009.07"_s, u"高中"_s)
            .career(u"2010.03"_s, u"新参加工作"_s, c.category, c.post, {{u"处理"_s, u"是"_s}})
            .salary(u"2010.03"_s, u"转正定级"_s,
                    {{u"职务类别"_s, c.category},
                     {u"职务"_s, c.post},
                     {u"档次"_s, u"3"_s},
                     {u"合计"_s, u"600"_s}})
            .save();
        run(key, QDate(2012, 6, 15));
        EXPECT_EQ(
            db().scalar(u"select count(*) from gzbd where 序号=? and 变化原因='学徒第二年'"_s, {key}).toInt(),
            0)
            << c.category.toStdString();
        EXPECT_EQ(
            db().scalar(u"select count(*) from gzbd where 序号=? and 变化原因='转正定级'"_s, {key}).toInt(),
            1)
            << c.category.toStdString();
    }
}

TEST_F(ProgressionFixture, StartYearAppraisalDecidesWhetherANewHireIsProgressed) {
    struct Case {
        QString result;
        bool confirmed;      // a 转正定级 row is written
        bool appraisalStays; // the start year's appraisal is still there afterwards
    };
    const Case cases[] = {
        {u"不合格"_s, false, true},   {u"不称职"_s, false, true},
        {u"不定等次"_s, true, false}, // removed at the start month's look-up, then no obstacle
        {u"基本合格"_s, true, true},  {u"称职"_s, true, true},
    };
    int n = 20;
    for (const Case& c : cases) {
        const QString key = u"000%1"_s.arg(n++);
        NewHire(db(), key, u"公务员"_s, u"2010.03"_s, u"本科"_s, u"685"_s);
        InsertRow(db(), u"khb"_s, {{u"序号"_s, key}, {u"考核年度"_s, u"2010"_s}, {u"考核结果"_s, c.result}});
        run(key, QDate(2011, 6, 1));
        const QString what = c.result;
        EXPECT_EQ(
            db().scalar(u"select count(*) from gzbd where 序号=? and 变化原因='转正定级'"_s, {key}).toInt(),
            c.confirmed ? 1 : 0)
            << what.toStdString();
        EXPECT_EQ(db().scalar(u"select count(*) from khb where 序号=?"_s, {key}).toInt(),
                  c.appraisalStays ? 1 : 0)
            << what.toStdString();
    }
}

TEST_F(ProgressionFixture, ProbationEndingBeforeTheReformIsNotConfirmed) {
    NewHire(db(), u"00030"_s, u"公务员"_s, u"2005.05"_s, u"本科"_s, u"685"_s);
    run(u"00030"_s, QDate(2012, 6, 15));
    EXPECT_EQ(SalaryRowsOf(db(), u"00030"_s), Rows{"新参加工作|2005.05||||685||685|"});
}

TEST_F(ProgressionFixture, NoCareerOrUnknownCategoryWritesNoYearlyRow) {
    // Rows that the schedule would advance if it ran: a reform row, passed years.
    PersonBuilder(db(), u"00040"_s)
        .category(u"事业管理"_s, u"科员"_s)
        .staff({{u"级别"_s, u"9"_s}, {u"档次"_s, u"10"_s}})
        .salary(u"2006.07"_s, u"2006套改"_s, {{u"职务类别"_s, u"事业管理"_s}, {u"档次"_s, u"10"_s}})
        .save();
    PersonBuilder(db(), u"00041"_s)
        .category(u"合同工"_s, u"科员"_s)
        .career(u"1998.07"_s, u"新参加工作"_s, u"合同工"_s, u""_s)
        .salary(u"2006.07"_s, u"2006套改"_s, {{u"职务类别"_s, u"合同工"_s}, {u"档次"_s, u"10"_s}})
        .save();
    for (const QString& key : {u"00040"_s, u"00041"_s}) {
        run(key, QDate(2012, 6, 15));
        EXPECT_EQ(db().scalar(u"select count(*) from gzbd where 序号=?"_s, {key}).toInt(), 1)
            << key.toStdString();
    }
    // A key without a staff row: nothing to do, and no error.
    run(u"09999"_s, QDate(2012, 6, 15));
    EXPECT_EQ(db().scalar(u"select count(*) from gzbd where 序号='09999'"_s).toInt(), 0);
}

// Every yearly procedure looks for its own row first: a second run over unchanged data writes
// nothing and leaves the staff row as it was.
TEST_F(ProgressionFixture, RunningTwiceChangesNothing) {
    struct Scenario {
        const char* name;
        std::function<void(Db&, const QString&)> build;
        QDate today;
    };
    const Scenario scenarios[] = {
        {"civil servant", CivilServantSince1995, QDate(2012, 6, 15)},
        {"manager", ManagerSince1998, QDate(2011, 3, 1)},
        {"organ worker", OrganWorkerSince2005, QDate(2012, 12, 31)},
        {"apprentice",
         [](Db& db, const QString& key) {
             NewHire(db, key, u"事业技工"_s, u"2009.12"_s, u"高中"_s, u"590"_s);
         },
         QDate(2013, 2, 1)},
        {"confirmation",
         [](Db& db, const QString& key) { NewHire(db, key, u"公务员"_s, u"2008.03"_s, u"本科"_s, u"685"_s); },
         QDate(2014, 2, 1)},
    };
    int n = 50;
    for (const Scenario& s : scenarios) {
        const QString key = u"000%1"_s.arg(n++);
        s.build(db(), key);
        InsertRow(db(), u"jtbt"_s,
                  {{u"执行年月"_s, u"2009.07"_s},
                   {u"职务类别"_s, u"公务员"_s},
                   {u"职务"_s, u"科员"_s},
                   {u"津贴金额"_s, u"500"_s}});
        run(key, s.today);
        const Rows first = SalaryRowsOf(db(), key);
        const std::string staff = StaffOf(db(), key);
        ASSERT_GT(first.size(), 1u) << s.name; // the scenario did progress
        run(key, s.today);
        EXPECT_EQ(SalaryRowsOf(db(), key), first) << s.name;
        EXPECT_EQ(StaffOf(db(), key), staff) << s.name;
        db().exec(u"delete from jtbt"_s);
    }
}

namespace {
struct RecordingProgress : ProgressSink {
    std::vector<int> ranges, values;
    void setRange(int maximum) override { ranges.push_back(maximum); }
    void setValue(int value) override { values.push_back(value); }
};
} // namespace

TEST_F(ProgressionFixture, UnitRunAdvancesTheBarOncePerPerson) {
    AddUnit(db(), u"7"_s, u"第七单位"_s);
    AddUnit(db(), u"8"_s, u"第八单位"_s);
    // Built out of key order: the run goes by 序号.
    PersonBuilder(db(), u"00103"_s).unit(u"7"_s, u"第七单位"_s).category(u"事业管理"_s, u"科员"_s).save();
    ManagerSince1998(db(), u"00101"_s);
    db().exec(u"update dab set 单位编号='7', 所属单位='第七单位' where 序号='00101'"_s);
    PersonBuilder(db(), u"00102"_s).unit(u"7"_s, u"第七单位"_s).category(u"公务员"_s, u"科员"_s).save();
    ManagerSince1998(db(), u"00200"_s);
    db().exec(u"update dab set 单位编号='8' where 序号='00200'"_s);

    RecordingProgress bar;
    ctx.progress = &bar;
    ctx.CurrentUnitCode = u"7"_s;
    clock.set(QDate(2011, 3, 1));
    RunUnitProgression(ctx);
    EXPECT_EQ(bar.ranges, std::vector<int>{3});
    EXPECT_EQ(bar.values, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ctx.CurrentUnitCode, u"7"_s);
    // The unit's person progressed, rows written with the unit's code; the other unit's did not.
    EXPECT_EQ(
        db().scalar(
                u"select count(*) from gzbd where 序号='00101' and 变化原因='正常晋级' and 单位编号='7'"_s)
            .toInt(),
        4);
    EXPECT_EQ(db().scalar(u"select count(*) from gzbd where 序号='00200'"_s).toInt(), 1);

    // A unit without staff leaves the bar alone.
    ctx.CurrentUnitCode = u"99"_s;
    RunUnitProgression(ctx);
    EXPECT_EQ(bar.ranges.size(), 1u);
    EXPECT_EQ(bar.values.size(), 3u);
}

TEST_F(ProgressionFixture, StepsStopAtTheTopOfTheScale) {
    // Institution manager two 薪级 below the top (65), organ general worker one step below his
    // top (19): each rises to the top and stays there instead of losing the grade wage.
    PersonBuilder(db(), u"00011"_s)
        .category(u"事业管理"_s, u"科员"_s)
        .staff({{u"级别"_s, u"9"_s}, {u"档次"_s, u"63"_s}, {u"合计"_s, u"3030"_s}})
        .career(u"1970.07"_s, u"新参加工作"_s, u"事业管理"_s, u""_s, {{u"处理"_s, u"是"_s}})
        .career(u"2002.07"_s, u"聘用岗位"_s, u"事业管理"_s, u"科员"_s, {{u"处理"_s, u"是"_s}})
        .salary(u"2006.07"_s, u"2006套改"_s,
                {{u"职务类别"_s, u"事业管理"_s},
                 {u"职务"_s, u"科员"_s},
                 {u"级别"_s, u"9"_s},
                 {u"档次"_s, u"63"_s},
                 {u"岗位工资"_s, u"590"_s},
                 {u"薪级工资"_s, u"2440"_s},
                 {u"合计"_s, u"3030"_s}})
        .save();
    run(u"00011"_s, QDate(2011, 3, 1));
    const Rows manager = {
        "2006套改|2006.07|科员|9|63|590|2440|3030|",
        "正常晋级|2007.01|科员|9|64|590|2520|3110.00|80.00",
        "正常晋级|2008.01|科员|9|65|590|2600|3190.00|80.00",
    };
    EXPECT_EQ(SalaryRowsOf(db(), u"00011"_s), manager);
    EXPECT_EQ(StaffField(db(), u"00011"_s, u"档次"_s), "65");

    PersonBuilder b(db(), u"00012"_s);
    b.category(u"机关普工"_s, u"普工"_s)
        .staff({{u"级别"_s, u"普工"_s}, {u"档次"_s, u"18"_s}, {u"合计"_s, u"1186"_s}})
        .career(u"1970.03"_s, u"新参加工作"_s, u"机关普工"_s, u"普工"_s, {{u"处理"_s, u"是"_s}})
        .salary(u"2006.07"_s, u"2006套改"_s,
                {{u"职务类别"_s, u"机关普工"_s},
                 {u"职务"_s, u"普工"_s},
                 {u"级别"_s, u"普工"_s},
                 {u"档次"_s, u"18"_s},
                 {u"薪级工资"_s, u"1186"_s},
                 {u"合计"_s, u"1186"_s}});
    for (int y = 2005; y <= 2013; ++y)
        b.appraisal(QString::number(y), u"称职"_s);
    b.save();
    run(u"00012"_s, QDate(2014, 6, 1));
    const Rows worker = {
        "2006套改|2006.07|普工|普工|18||1186|1186|",
        "正常晋档|2008.01|普工|普工|19||1230|1230.00|44.00",
    };
    EXPECT_EQ(SalaryRowsOf(db(), u"00012"_s), worker);
    // Running again still adds nothing.
    run(u"00012"_s, QDate(2014, 6, 1));
    EXPECT_EQ(SalaryRowsOf(db(), u"00012"_s), worker);
}

TEST_F(ProgressionFixture, EachRunReadsTheCareerAsItStands) {
    OrganWorkerSince2005(db(), u"00003"_s);
    run(u"00003"_s, QDate(2012, 12, 31));
    // A failing run leaves nothing written.
    db().exec(u"delete from gzbd where 执行年月>'2006.07'"_s);
    db().exec(u"update dab set 考核年起='', 档次='3' where 序号='00003'"_s);
    db().exec(u"create trigger boom before insert on gzbd begin select raise(abort, 'boom'); end"_s);
    EXPECT_THROW(run(u"00003"_s, QDate(2012, 12, 31)), DbError);
    EXPECT_EQ(SalaryRowsOf(db(), u"00003"_s).size(), 1u);
    // A career event added between two runs is seen by the next one: with an event dated
    // after every January, no yearly step is due at all.
    db().exec(u"drop trigger boom"_s);
    PersonBuilder(db(), u"00003"_s)
        .career(u"2012.03"_s, u"职务变动"_s, u"机关普工"_s, u"普工"_s, {{u"处理"_s, u"是"_s}});
    run(u"00003"_s, QDate(2012, 12, 31));
    EXPECT_EQ(SalaryRowsOf(db(), u"00003"_s).size(), 1u);
}
