// Every written grade is a key of its wage table: the writers at the top of their scales, a
// generated unit computed from scratch, and the columns the yearly rows and the grade handlers
// fill next to the grade (the post an event leaves empty, 特殊津贴3, 教护).

#include "Drivers.h"
#include "EngineFixture.h"
#include "Generator.h"
#include "GradeHandlers.h"
#include "GradeScale.h"
#include "Progression.h"
#include "Replays.h"
#include "SalaryRowWriter.h"
#include "TestDb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kav;
using namespace kav::test;
using namespace Qt::StringLiterals;

namespace {

using Rows = std::vector<std::string>;

// The person's rows, one text each: reason|month|职务|级别|档次|岗位工资|薪级工资|特殊津贴3|合计.
Rows RowsOf(Db& db, const QString& key) {
    return SalaryRowTexts(db, key,
                          {u"变化原因"_s, u"执行年月"_s, u"职务"_s, u"级别"_s, u"档次"_s, u"岗位工资"_s,
                           u"薪级工资"_s, u"特殊津贴3"_s, u"合计"_s});
}

class ScaleTop : public ::testing::Test {
  protected:
    TempDb t;
    FixedClock clock{QDate(2014, 6, 15)};
    RecordingNotifier notifier;
    EngineContext ctx{t.db(), clock, notifier, u"1"_s, nullptr};
    Db& db() { return t.db(); }
    void SetUp() override { AddUnit(db(), u"1"_s, u"测试单位"_s); }

    // A civil servant placed by the reform at level.step in the post, every year passed.
    void civilServantAt(const QString& key, const QString& post, const QString& level, const QString& step,
                        const QString& gradeWage, const QString& postWage) {
        PersonBuilder b(db(), key);
        b.category(u"公务员"_s, post)
            .staff({{u"级别"_s, level}, {u"档次"_s, step}})
            .career(u"1975.07"_s, u"新参加工作"_s, u"公务员"_s, u""_s, {{u"处理"_s, u"是"_s}})
            .career(u"1990.07"_s, u"职务变动"_s, u"公务员"_s, post, {{u"处理"_s, u"是"_s}})
            .salary(u"2006.07"_s, u"2006套改"_s,
                    {{u"职务类别"_s, u"公务员"_s},
                     {u"职务"_s, post},
                     {u"级别"_s, level},
                     {u"档次"_s, step},
                     {u"岗位工资"_s, postWage},
                     {u"薪级工资"_s, gradeWage},
                     {u"合计"_s, (Val(postWage) + Val(gradeWage)).toPlain()}});
        for (int y = 2005; y <= 2013; ++y)
            b.appraisal(QString::number(y), u"称职"_s);
        b.save();
    }
};

} // namespace

TEST_F(ScaleTop, YearlyPromotionAndStepStopOnTheLastStep) {
    // 科员 reaches 级别 18 at most and 级别 18 ends at step 13; 办事员 ends at 级别 19, step 12.
    // Each is due for a promotion and for steps every second year, and has nowhere to go.
    struct Case {
        const char* key;
        const char* post;
        const char* level;
        const char* step;
        const char* gradeWage;
        const char* postWage;
    } cases[] = {
        {"00001", "科员", "18", "13", "1294", "380"},
        {"00002", "办事员", "19", "12", "1141", "340"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        civilServantAt(c.key, c.post, c.level, c.step, c.gradeWage, c.postWage);
        RunRule(ctx, c.key, RunPersonProgression);
        const Rows rows = RowsOf(db(), c.key);
        ASSERT_EQ(rows.size(), 1u) << rows.back();
        const RecordSet staff =
            db().query(u"select 级别, 档次 from dab where 序号=?"_s, {QString::fromUtf8(c.key)});
        EXPECT_EQ(staff.first().text(u"级别"_s).toStdString(), c.level);
        EXPECT_EQ(staff.first().text(u"档次"_s).toStdString(), c.step);
    }
}

TEST_F(ScaleTop, StepRaiseEndsOnTheLastKeyEvenWithoutAmounts) {
    // The organ technical grades ship their keys (初级工 1 to 18) with empty amounts: the steps
    // still end at 18, as a priced scale ends at its last step.
    PersonBuilder b(db(), u"00003"_s);
    b.category(u"机关技工"_s, u"初级工"_s)
        .staff({{u"级别"_s, u"初级工"_s}, {u"档次"_s, u"17"_s}})
        .career(u"1970.03"_s, u"新参加工作"_s, u"机关技工"_s, u"初级工"_s, {{u"处理"_s, u"是"_s}})
        .salary(u"2006.07"_s, u"2006套改"_s,
                {{u"职务类别"_s, u"机关技工"_s},
                 {u"职务"_s, u"初级工"_s},
                 {u"级别"_s, u"初级工"_s},
                 {u"档次"_s, u"17"_s},
                 {u"合计"_s, u"0"_s}});
    for (int y = 2005; y <= 2013; ++y)
        b.appraisal(QString::number(y), u"称职"_s);
    b.save();
    RunRule(ctx, u"00003"_s, RunPersonProgression);
    const Rows expected = {
        "2006套改|2006.07|初级工|初级工|17||||0",
        "正常晋档|2008.01|初级工|初级工|18||||0.00",
    };
    EXPECT_EQ(RowsOf(db(), u"00003"_s), expected);
}

TEST_F(ScaleTop, KeepGradeInTableStaysOnTheLastStepThatExists) {
    struct Case {
        const char* category;
        const char* post;
        const char* wanted;
        const char* current;
        const char* kept;
    } cases[] = {
        {"公务员", "科员", "18.14", "18.13", "18.13"},
        {"公务员", "科员", "25.10", "", "25.7"},
        {"公务员", "科员", "26.0", "", "26.1"},
        {"公务员", "科员", "0.3", "1.6", "1.6"}, // no 级别 0: the current grade stays
        {"公务员", "科员", "0.3", "", "0.3"},    // nothing to stay on: left for the caller
        {"公务员", "科员", "24.8", "", "24.8"},
        {"事业管理", "科员", "67", "65", "65"},
        {"事业技工", "中级工", "41", "", "40"},
        {"机关普工", "普工", "20", "", "19"},
        {"机关技工", "技师", "16", "", "15"},
        {"机关技工", "高级工", "17", "", "17"},
        {"事业专技", "中级", "", "", ""},
        {"工人", "普工", "99", "", "99"},
    };
    Standards standards(db());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.category) + " " + c.wanted);
        EXPECT_EQ(KeepGradeInTable(standards, c.category, c.post, c.wanted, c.current).toStdString(), c.kept);
    }
    EXPECT_TRUE(IsGradeInTable(standards, u"机关技工"_s, u"初级工"_s, u"18"_s));
    EXPECT_FALSE(IsGradeInTable(standards, u"机关技工"_s, u"初级工"_s, u"19"_s));
    EXPECT_FALSE(IsGradeInTable(standards, u"公务员"_s, u"科员"_s, u"19.13"_s));
}

TEST_F(ScaleTop, AnEventWithoutPostKeepsThePostOfTheRowBefore) {
    // A 科员 at 23.4 (post wage 380) gets an 奖励 entered with no 职务; a 事业管理 科员 (level 9,
    // post wage 590) the same. The post, its wage and the level stay; the grade rises.
    struct Case {
        const char* key;
        const char* category;
        const char* post;
        const char* level;
        const char* step;
        const char* postWage;
        const char* gradeWage;
        const char* expected;
    } cases[] = {
        {"00004", "公务员", "科员", "23", "4", "380", "521", "奖励|2012.04|科员|23|5|380|554|0|934"},
        {"00005", "事业管理", "科员", "9", "20", "590", "417", "奖励|2012.04|科员|9|21|590|443|0|1033"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        PersonBuilder(db(), c.key)
            .category(c.category, c.post)
            .salary(u"2011.01"_s, u"正常晋档"_s,
                    {{u"职务类别"_s, QString::fromUtf8(c.category)},
                     {u"职务"_s, QString::fromUtf8(c.post)},
                     {u"级别"_s, QString::fromUtf8(c.level)},
                     {u"档次"_s, QString::fromUtf8(c.step)},
                     {u"岗位工资"_s, QString::fromUtf8(c.postWage)},
                     {u"薪级工资"_s, QString::fromUtf8(c.gradeWage)},
                     {u"合计"_s,
                      (Val(QString::fromUtf8(c.postWage)) + Val(QString::fromUtf8(c.gradeWage))).toPlain()}})
            .career(u"2012.03"_s, u"奖励"_s, c.category, u""_s)
            .save();
        RunRule(ctx, c.key, ApplyAward);
        const Rows rows = RowsOf(db(), c.key);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows.back(), c.expected);
    }
}

TEST_F(ScaleTop, YearlyRowsWriteSpecialAllowanceAsLookedUp) {
    // 科员 at 24.2: steps in 2008, 2010, 2012 and promotions by the five-year rule. Without a
    // special post 特殊津贴3 has no standard and stays the empty text on every yearly row.
    civilServantAt(u"00006"_s, u"科员"_s, u"24"_s, u"2"_s, u"416"_s, u"380"_s);
    RunRule(ctx, u"00006"_s, RunPersonProgression);
    const RecordSet rows =
        db().query(u"select 变化原因, 特殊津贴3 from gzbd where 序号='00006' and 变化原因<>'2006套改'"_s, {});
    ASSERT_GE(rows.size(), 3);
    for (const Row& r : rows)
        EXPECT_TRUE(r.text(u"特殊津贴3"_s).isEmpty()) << r.text(u"变化原因"_s).toStdString();
}

TEST(TeacherNurse, TheTenthIsRoundedUpToAWholeYuan) {
    struct Case {
        const char* wages;
        const char* amount;
    } cases[] = {
        {"2230", "223"}, {"2235", "224"}, {"2230.01", "224"}, {"2230.000001", "224"},
        {"0", "0"},      {"", "0"},       {"1005.5", "101"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wages);
        EXPECT_EQ(TeacherNurseAmount(Val(QString::fromUtf8(c.wages))).toStdString(), c.amount);
    }
    EXPECT_EQ(TeacherNurseAmount(Val(u"1005"_s), Val(u"1230"_s)).toStdString(), "224");
}

TEST(GeneratedUnit, NoWrittenGradeLiesOutsideItsTable) {
    TempDb t;
    const bench::ProvinceShape shape{
        .persons = 300, .seed = 4711, .today = QDate(2026, 12, 1), .firstUnitPersons = 150};
    const bench::ProvinceSummary summary = bench::FillProvince(t.db(), shape);
    ASSERT_FALSE(summary.bigUnitCode.isEmpty());
    FixedClock clock(shape.today);
    RecordingNotifier notifier;
    EngineContext ctx{t.db(), clock, notifier, summary.bigUnitCode, nullptr};
    const RecordSet keys =
        t->query(u"select 序号 from dab where 单位编号=? order by 序号"_s, {summary.bigUnitCode});
    ASSERT_GT(keys.size(), 100);
    for (const Row& k : keys) {
        ctx.CurrentUnitCode = summary.bigUnitCode;
        ReplayAll(ctx, k.text(u"序号"_s));
    }

    // Each graded row against its table, by its own key columns: 公务员 级别.档次, the organ
    // workers 职务 (the technical grade, 普工) and 档次, the institutions 档次 as 薪级.
    const QString inTable = uR"(
        case trim(g.职务类别)
        when '公务员' then exists(select 1 from gwyjbgz s where val(s.级别)=val(g.级别) and val(s.档次)=val(g.档次))
        when '机关技工' then exists(select 1 from jggrgw s where s.技术等级=trim(g.职务) and val(s.标准)=val(g.档次))
        when '机关普工' then exists(select 1 from jggrgw s where s.技术等级='普工' and val(s.标准)=val(g.档次))
        when '事业管理' then exists(select 1 from sygljb s where val(s.薪级)=val(g.档次))
        when '事业专技' then exists(select 1 from syzjjb s where val(s.薪级)=val(g.档次))
        else exists(select 1 from syjgjb s where val(s.薪级)=val(g.档次)) end)"_s;
    const QString graded =
        u"from gzbd g join dab d on d.序号=g.序号 where d.单位编号=? and trim(ifnull(g.档次,''))<>'' "
        u"and trim(g.职务类别) in ('公务员','机关技工','机关普工','事业管理','事业专技','事业技工','事业普工')"_s;
    const qint64 checked = t->scalar(u"select count(*) "_s + graded, {summary.bigUnitCode}).toLongLong();
    EXPECT_GT(checked, 1000);
    const RecordSet outside =
        t->query(u"select g.序号, g.变化原因, g.执行年月, g.职务类别, g.职务, g.级别, g.档次 "_s + graded +
                     u" and not "_s + inTable,
                 {summary.bigUnitCode});
    QStringList lines;
    for (const Row& r : outside) {
        QStringList cells;
        for (int i = 0; i < r.size(); ++i)
            cells << r.at(i).toString();
        lines << cells.join(u'|');
    }
    EXPECT_TRUE(outside.isEmpty()) << outside.size() << " rows outside their tables, e.g.\n"
                                   << lines.mid(0, 20).join(u'\n').toStdString();
}
