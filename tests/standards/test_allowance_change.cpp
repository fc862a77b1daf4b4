// Rows for a new allowance standard (津贴补贴): which standards a person's post takes, the rows
// they write, and that a second pass writes nothing.

#include "AllowanceChange.h"
#include "EngineFixture.h"
#include "Standards.h"
#include "TestDb.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace kav;
using namespace kav::test;
using namespace Qt::StringLiterals;

namespace {

using Rows = std::vector<std::string>;

// reason|month|津贴补贴|边远津贴|合计|月增资 of every salary-change row, in order.
Rows AllowanceRowsOf(Db& db, const QString& key) {
    // Joins the six named columns of each of the key's salary-change rows into one bar-separated
    // text, so a whole history compares as a single vector. An empty column leaves nothing between
    // its bars, as in "2006套改|2006.07|||782|".
    return SalaryRowTexts(
        db, key, {u"变化原因"_s, u"执行年月"_s, u"津贴补贴"_s, u"边远津贴"_s, u"合计"_s, u"月增资"_s});
}

// Writes one jtbt standard row. The level defaults to an empty QString, which the tests use for a
// standard with no 岗位 condition.
void AddStandard(Db& db, const QString& month, const QString& category, const QString& post,
                 const QVariant& amount, const QString& level = QString()) {
    InsertRow(db, u"jtbt"_s,
              {{u"执行年月"_s, month},
               {u"职务类别"_s, category},
               {u"职务"_s, post},
               {u"津贴金额"_s, amount},
               {u"岗位"_s, level}});
}

// Each test gets its own temporary database, a clock fixed at 2012.06.15, a recording notifier,
// and an engine context over them with unit "1" and no kept standards.
class AllowanceChangeTest : public ::testing::Test {
  protected:
    TempDb t;
    FixedClock clock{QDate(2012, 6, 15)};
    RecordingNotifier notifier;
    // Members are built in declaration order, and ctx reads t, clock and notifier in its
    // initialiser, so it must stay below them. The "1" reappears as 单位编号 on written rows.
    EngineContext ctx{t.db(), clock, notifier, u"1"_s, nullptr};
    Db& db() { return t.db(); }

    // Asked as a computation asks it: with the answers of the run when given, else fresh ones.
    bool standardBetween(const QString& from, const QString& to, const QString& category, const QString& post,
                         Standards* run = nullptr) {
        // The run's Standards sit in the context only for this one question. Clearing the pointer
        // afterwards keeps a later standardBetween or RunRule on the same ctx from reading answers
        // kept for another run.
        ctx.keptStandards = run;
        const KeptStandards kept(ctx);
        const bool between = HasAllowanceStandardBetween(ctx, from, to, category, post);
        ctx.keptStandards = nullptr;
        return between;
    }

    // A person with one salary row at the month: post wage 380, grade wage 352, 教护 20, 房贴 30.
    void person(const QString& key, const QString& category, const QString& post,
                const QString& month = u"2006.07"_s) {
        // The wages add up as 380 + 352 + 20 + 30 = 782, the same as the staff row's 合计. Every
        // allowance test builds on that 782.
        PersonBuilder(db(), key)
            .category(category, post)
            .staff({{u"合计"_s, u"782"_s}})
            .salary(month, u"2006套改"_s,
                    {{u"职务类别"_s, category},
                     {u"职务"_s, post},
                     {u"级别"_s, u"25"_s},
                     {u"档次"_s, u"1"_s},
                     {u"岗位工资"_s, u"380"_s},
                     {u"薪级工资"_s, u"352"_s},
                     {u"教护"_s, u"20"_s},
                     {u"房贴"_s, u"30"_s},
                     {u"非领导"_s, u"否"_s},
                     {u"合计"_s, u"782"_s}})
            .save();
    }
};

} // namespace

// The July standard is entered before January's, and a 2009.01 standard lies past the range end of
// 2008.12. The expected rows are therefore ordered by month, and 2009.01 writes nothing.
TEST_F(AllowanceChangeTest, TwoStandardsOfOneYearInOrder) {
    person(u"00001"_s, u"公务员"_s, u"科员"_s);
    AddStandard(db(), u"2008.07"_s, u"公务员"_s, u"科员"_s, u"650"_s); // entered before January's
    AddStandard(db(), u"2008.01"_s, u"公务员"_s, u"科员"_s, u"600"_s);
    AddStandard(db(), u"2009.01"_s, u"公务员"_s, u"科员"_s, u"700"_s); // after the range
    InsertRow(db(), u"byjt"_s,
              {{u"执行日期"_s, u"2008.07"_s},
               {u"职务类别"_s, u"公务员"_s},
               {u"职务"_s, u"科员"_s},
               {u"金额"_s, u"50"_s}});

    RunRule(ctx, u"00001"_s, ApplyAllowanceStandards, u"2006.07"_s, u"2008.12"_s);
    // January: 380 + 352 + 20 + 30 + 600; July copies January and adds the remote allowance.
    const Rows expected = {
        "2006套改|2006.07|||782|",
        "津贴补贴|2008.01|600||1382|600",
        "津贴补贴|2008.07|650|50|1482|100",
    };
    // July's 合计 is 1382 − 600 + 650 + 50 = 1482. Each 月增资 is the rise over the row before: 1382 −
    // 782 = 600, then 1482 − 1382 = 100. The 2006套改 row keeps its empty allowance columns.
    EXPECT_EQ(AllowanceRowsOf(db(), u"00001"_s), expected);
    // Columns outside the compared texts are carried into the new row too: 单位编号 from the context,
    // and 非领导, 教护 and 级别 from the person's earlier row.
    const RecordSet july = db().query(u"select * from gzbd where 执行年月='2008.07'"_s);
    EXPECT_EQ(july.first().text(u"单位编号"_s), u"1"_s);
    EXPECT_EQ(july.first().text(u"非领导"_s), u"否"_s);
    EXPECT_EQ(july.first().text(u"教护"_s), u"20"_s);
    EXPECT_EQ(july.first().text(u"级别"_s), u"25"_s);
    // The staff row in dab follows the newest written row, so its 合计 becomes July's 1482.
    const RecordSet staff = db().query(u"select 津贴, 合计 from dab where 序号='00001'"_s);
    EXPECT_EQ(staff.first().text(u"津贴"_s), u"750"_s);
    EXPECT_EQ(staff.first().text(u"合计"_s), u"1482"_s);

    // A second pass over the same range finds its rows there.
    RunRule(ctx, u"00001"_s, ApplyAllowanceStandards, u"2006.07"_s, u"2008.12"_s);
    // An identical history after the second pass means a month and reason already present are not
    // written again.
    EXPECT_EQ(AllowanceRowsOf(db(), u"00001"_s), expected);
}

// The range's from month is inclusive. A 2008.01 standard in a 2008.01..2008.01 run gives a row in
// the same month as the only salary row, listed after it.
TEST_F(AllowanceChangeTest, AStandardInTheFromMonthItselfCounts) {
    person(u"00001"_s, u"公务员"_s, u"科员"_s, u"2008.01"_s);
    AddStandard(db(), u"2008.01"_s, u"公务员"_s, u"科员"_s, u"600"_s);
    RunRule(ctx, u"00001"_s, ApplyAllowanceStandards, u"2008.01"_s, u"2008.01"_s);
    EXPECT_EQ(AllowanceRowsOf(db(), u"00001"_s),
              (Rows{"2006套改|2008.01|||782|", "津贴补贴|2008.01|600||1382|600"}));
}

// For each case, the staff row's post and the person's latest education decide which jtbt post is
// matched. For example, 公务员 with no post reads as 科员 under 本科 and as 办事员 under 中专. A police rank
// reads as its administrative post.
TEST_F(AllowanceChangeTest, TheLookUpPostOfThePerson) {
    struct Case {
        QString category;
        QString post;      // the staff row's 职务
        QString education; // latest
        QString filedAs;   // the jtbt post that must match
    };
    const Case cases[] = {
        {u"公务员"_s, u""_s, u"本科"_s, u"科员"_s},
        {u"公务员"_s, u""_s, u"中专"_s, u"办事员"_s},
        {u"事业管理"_s, u""_s, u"硕士"_s, u"副乡科级"_s},
        {u"机关技工"_s, u""_s, u"本科"_s, u"学徒期"_s},
        {u"事业技工"_s, u""_s, u"本科"_s, u"学徒期"_s},
        {u"机关普工"_s, u""_s, u"本科"_s, u"熟练期"_s},
        {u"事业普工"_s, u""_s, u"本科"_s, u"熟练期"_s},
        {u"公务员"_s, u"二级警员"_s, u"本科"_s, u"科员"_s},
        {u"公务员"_s, u"一级警长"_s, u"本科"_s, u"县处级"_s},
        {u"公务员"_s, u"副县处级"_s, u"本科"_s, u"副县处级"_s},
    };
    int n = 1;
    for (const Case& c : cases) {
        // Zero-pads the counter to five digits, so 1 becomes "00001". Every case gets its own
        // person, because persons pile up across cases.
        const QString key = u"%1"_s.arg(n++, 5, 10, QLatin1Char('0'));
        person(key, c.category, c.post);
        InsertRow(db(), u"xlb"_s,
                  {{u"序号"_s, key}, {u"毕业年月"_s, u"2000.07"_s}, {u"学历"_s, c.education}});
        // Only jtbt is cleared between cases, so each case sees just its decoy at 111 and the
        // standard filed under the expected post.
        db().exec(u"delete from jtbt"_s);
        // A decoy under another post, then the right one.
        AddStandard(db(), u"2008.01"_s, c.category, u"某职务"_s, u"111"_s);
        AddStandard(db(), u"2008.01"_s, c.category, c.filedAs, u"600"_s);
        RunRule(ctx, key, ApplyAllowanceStandards, u"2006.07"_s, u"2012.06"_s);
        const RecordSet rs =
            db().query(u"select 津贴补贴, 职务 from gzbd where 序号=? and 变化原因='津贴补贴'"_s, {key});
        // ASSERT stops the case before first() is read from an empty set.
        ASSERT_EQ(rs.size(), 1) << c.category.toStdString() << " " << c.post.toStdString();
        EXPECT_EQ(rs.first().text(u"津贴补贴"_s), u"600"_s) << c.category.toStdString();
        // The row keeps the staff row's post as stored, not the look-up post.
        EXPECT_EQ(rs.first().text(u"职务"_s), c.post) << c.category.toStdString();
    }
}

TEST_F(AllowanceChangeTest, ProfessionalStandardsByPostLevel) {
    PersonBuilder(db(), u"00001"_s)
        .category(u"事业专技"_s, u"中级"_s)
        .career(u"2004.07"_s, u"聘用岗位"_s, u"事业专技"_s, u"中级"_s, {{u"岗位等级"_s, u"9"_s}})
        .salary(u"2006.07"_s, u"2006套改"_s,
                {{u"职务类别"_s, u"事业专技"_s}, {u"岗位工资"_s, u"730"_s}, {u"合计"_s, u"730"_s}})
        .save();
    AddStandard(db(), u"2008.01"_s, u"事业专技"_s, u"中级"_s, u"500"_s, u"10"_s);
    AddStandard(db(), u"2008.07"_s, u"事业专技"_s, u"中级"_s, u"520"_s, u"9"_s);
    RunRule(ctx, u"00001"_s, ApplyAllowanceStandards, u"2006.07"_s, u"2012.06"_s);
    EXPECT_EQ(AllowanceRowsOf(db(), u"00001"_s),
              (Rows{"2006套改|2006.07|||730|", "津贴补贴|2008.07|520||1250|520"}));

    // The existence test ignores 岗位: a standard of level 10 alone answers yes, but writes nothing.
    db().exec(u"delete from gzbd where 变化原因='津贴补贴'"_s);
    // Removing the written rows and the level-9 standard leaves only the level-10 standard in the
    // table.
    db().exec(u"delete from jtbt where 岗位='9'"_s);
    // The existence test says yes even though the run below writes nothing. The amount look-up
    // still demands a matching 岗位.
    EXPECT_TRUE(standardBetween(u"2006.07"_s, u"2012.06"_s, u"事业专技"_s, u"中级"_s));
    RunRule(ctx, u"00001"_s, ApplyAllowanceStandards, u"2006.07"_s, u"2012.06"_s);
    EXPECT_EQ(AllowanceRowsOf(db(), u"00001"_s), Rows{"2006套改|2006.07|||730|"});
}

// The 办事员 standards carry only a blank "  " or NULL amount, so they never count. An empty from
// sorts before every month. 二级警员 finds 科员's standard through the rank mapping.
TEST_F(AllowanceChangeTest, WhetherAStandardLiesBetween) {
    AddStandard(db(), u"2008.01"_s, u"公务员"_s, u"科员"_s, u"600"_s);
    AddStandard(db(), u"2009.01"_s, u"公务员"_s, u"办事员"_s, u"  "_s);
    AddStandard(db(), u"2009.07"_s, u"公务员"_s, u"办事员"_s, QVariant());
    struct Case {
        QString from, to, post;
        bool expected;
    };
    const Case cases[] = {
        {u"2006.07"_s, u"2007.12"_s, u"科员"_s, false}, {u"2008.01"_s, u"2008.01"_s, u"科员"_s, true},
        {u"2007.01"_s, u"2008.01"_s, u"科员"_s, true},  {u"2008.02"_s, u"2012.01"_s, u"科员"_s, false},
        {u""_s, u"2012.01"_s, u"二级警员"_s, true},     {u"2006.07"_s, u"2012.01"_s, u"办事员"_s, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(standardBetween(c.from, c.to, u"公务员"_s, c.post), c.expected)
            << c.from.toStdString() << ".." << c.to.toStdString() << " " << c.post.toStdString();
}

// The answer is the table's own count over the months as stored: blanks, unpadded months,
// NULL and texts beyond the basic plane order as the table orders them, with the answers kept
// for a run and without.
TEST_F(AllowanceChangeTest, StandardBetweenAnswersAsTheTableCounts) {
    // Months stored with a leading blank, a trailing blank, unpadded digits, NULL, empty text and
    // a character beyond the basic plane, each with the amount 100.
    const QVariant months[] = {u" 2008.01"_s, u"2008.1"_s,          u"2009.07 "_s, QVariant(),
                               u""_s,         u"2010.\U00020000"_s, u"2011.07"_s};
    for (const QVariant& m : months)
        db().exec(
            u"insert into jtbt (执行年月, 职务类别, 职务, 津贴金额) values (?, '公务员', '科员', '100')"_s,
            {m});
    // The ranges include an empty, a null and a reversed bound. One pair differs only past U+FFFF,
    // where UTF-16 unit order and code-point order disagree. The expectation is the table's own
    // count, so whichever order its text comparison uses is the one required.
    const QString ranges[][2] = {
        {u""_s, u"2050.01"_s},        {u"2008.01"_s, u"2008.09"_s}, {u"2008.10"_s, u"2009.07"_s},
        {u"2009.07"_s, u"2009.07"_s}, {u"2010.1"_s, u"2010.9"_s},   {u"2010.\uffff"_s, u"2010.\U00020000"_s},
        {u" "_s, u" 2008.01"_s},      {u"2012.01"_s, u"2011.07"_s}, {QString(), u"2008"_s}};
    // Each range is asked twice: once with fresh answers per question, and once with one Standards
    // object kept across all ranges, as a run would keep it.
    for (const bool kept : {false, true}) {
        Standards run(db());
        for (const auto& r : ranges) {
            // A standard counts only when its amount is not NULL and not blank after trimming,
            // matching the 办事员 cases of the test above.
            const bool expected =
                db().scalar(
                        u"select count(*) from jtbt where 执行年月>=? and 执行年月<=? and 职务类别='公务员' "
                        u"and 职务='科员' and 津贴金额 is not null and trim(津贴金额)<>''"_s,
                        {r[0], r[1]})
                    .toLongLong() > 0;
            EXPECT_EQ(standardBetween(r[0], r[1], u"公务员"_s, u"科员"_s, kept ? &run : nullptr), expected)
                << r[0].toStdString() << ".." << r[1].toStdString() << (kept ? " kept" : "");
        }
    }
}

// 00001 has no salary row, and 00002's standards have only a blank or a NULL amount.
TEST_F(AllowanceChangeTest, NothingWithoutARowOrAnAmount) {
    PersonBuilder(db(), u"00001"_s).category(u"公务员"_s, u"科员"_s).save(); // no salary row
    person(u"00002"_s, u"公务员"_s, u"科员"_s);
    AddStandard(db(), u"2008.01"_s, u"公务员"_s, u"科员"_s, u" "_s);
    AddStandard(db(), u"2008.07"_s, u"公务员"_s, u"科员"_s, QVariant());
    RunRule(ctx, u"00002"_s, ApplyAllowanceStandards, u"2006.07"_s, u"2012.06"_s);
    // 00002 keeps just its original row, because neither standard has an amount.
    EXPECT_EQ(AllowanceRowsOf(db(), u"00002"_s).size(), 1u);
    AddStandard(db(), u"2009.01"_s, u"公务员"_s, u"科员"_s, u"600"_s);
    // Even with a real 600 standard, 00001 gets nothing, since there is no salary row to copy
    // from.
    RunRule(ctx, u"00001"_s, ApplyAllowanceStandards, u"2006.07"_s, u"2012.06"_s);
    EXPECT_TRUE(AllowanceRowsOf(db(), u"00001"_s).empty());
}
