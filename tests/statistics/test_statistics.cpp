// The statistics of the serving staff and the two deletions, over small built databases. Every
// statistic runs both ways (set-based and per person) and must give the same table.

#include "Statistics.h"
#include "TestDb.h"
#include "Values.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <map>

#include <gtest/gtest.h>

namespace kav::statistics {
namespace {

using namespace kav::test;
using Method = Statistics::Method;

// All service years are counted against this fixed day, so a start in 2024 gives 1 year and a
// start in 2025 gives 0.
const FixedClock kClock(QDate(2024, 6, 15));
// The all-units flag is on, with no codes.
const StatScope kAll{true, {}};

// Every TEST_P runs once per method. run builds a new Statistics each call, so nothing carries
// over between statistics.
class StatsTest : public ::testing::TestWithParam<Method> {
  protected:
    TempDb tdb;
    Db& db = tdb.db();
    StatTable run(StatKind kind, const StatScope& scope = kAll, const QString& year = {},
                  const QString& reason = {}) {
        return Statistics(db, kClock, GetParam()).run(kind, scope, year, reason);
    }
};

// The row whose first cells are the given labels (empty labels match anything).
const QStringList* FindRow(const StatTable& t, const QStringList& labels) {
    for (const QStringList& row : t.rows) {
        bool match = true;
        for (int i = 0; i < labels.size() && match; ++i)
            match = labels[i].isEmpty() || row.value(i) == labels[i];
        if (match) return &row;
    }
    return nullptr;
}

// The column is counted from 1. A missing row fails the expectation without stopping the test, and
// returns the text "<no row>".
QString Cell(const StatTable& t, const QStringList& labels, int column) {
    const QStringList* row = FindRow(t, labels);
    EXPECT_NE(row, nullptr) << labels.join('|').toStdString();
    return row ? row->value(column - 1) : QStringLiteral("<no row>");
}

// Both 2020.01 rows of person 1 are current candidates. The total 100.00 beats 99.50 although it
// was stored first. The name and the 是 flag are trimmed.
TEST_P(StatsTest, CurrentSalaryTakesTheLastRowAndKeepsNumberingGaps) {
    PersonBuilder(db, "00001")
        .name(" 甲 ")
        .staff({{"排序", 1}, {"身份证号", "110101197001011234"}})
        .salary("2020.01", "正常晋档", {{"合计", "100.00"}, {"非领导", " 是 "}})
        .salary("2020.01", "正常晋级", {{"合计", "99.50"}, {"非领导", "1"}})
        .salary("2019.01", "正常晋级", {{"合计", "900.00"}})
        .save();
    PersonBuilder(db, "00002").name("乙").staff({{"排序", 2}}).save(); // no salary row
    PersonBuilder(db, "00003")
        .name("丙")
        .staff({{"排序", 3}})
        .salary("2021.07", "正常晋档",
                {{"合计", "5.00"}, {"非领导", "1"}, {"岗位工资", "10"}, {"薪级工资", "20"}})
        .save();
    const StatTable t = run(StatKind::CurrentSalary);
    ASSERT_EQ(t.rows.size(), 2);
    EXPECT_EQ(t.rows[0][0], "1");
    EXPECT_EQ(t.rows[0][1], "甲");
    EXPECT_EQ(t.rows[0][21], "100.00"); // the larger total of the month is current
    EXPECT_EQ(t.rows[0][8], "1");       // " 是 "
    EXPECT_EQ(t.rows[0][22], "110101197001011234");
    // The first cell is the person's place in staff order, counting person 2, who is not listed.
    EXPECT_EQ(t.rows[1][0], "3"); // person 2 leaves a gap
    EXPECT_EQ(t.rows[1][8], "0"); // "1" is no 是
    EXPECT_EQ(t.rows[1][12], "10");
    EXPECT_EQ(t.rows[1][13], "20");
    EXPECT_EQ(t.rows[1][22], ""); // absent identity number and account
    EXPECT_EQ(t.rows[1][23], "");
}

// Year and reason both filter the rows. For 2006 with no reason, the later month 2006.10 wins. A
// non-numeric year, a year without rows or an empty year gives no lines.
TEST_P(StatsTest, SalaryChangesOfAYearAndReason) {
    PersonBuilder(db, "00001")
        .staff({{"排序", 1}})
        .salary("2006.07", "2006套改", {{"合计", "800"}})
        .salary("2006.10", "正常晋档", {{"合计", "850"}})
        .salary("2007.10", "正常晋档", {{"合计", "900"}})
        .save();
    struct Case {
        QString year, reason, total;
    } cases[] = {{"2006", "2006套改", "800"},
                 {"2006", "", "850"},
                 {"2007", "", "900"},
                 {"abc", "", ""},
                 {"2008", "", ""},
                 {"", "", ""}};
    for (const Case& c : cases) {
        const StatTable t = run(StatKind::SalaryChanges, kAll, c.year, c.reason);
        if (c.total.isEmpty()) {
            EXPECT_TRUE(t.rows.isEmpty()) << c.year.toStdString();
        } else {
            ASSERT_EQ(t.rows.size(), 1) << c.year.toStdString();
            EXPECT_EQ(t.rows[0][19], c.total);
        }
    }
}

TEST_P(StatsTest, PostSummarySumsRoundsAndAverages) {
    // Two 科员 with totals 100.25 and 100.00, a third 公务员 without a row.
    PersonBuilder(db, "00001")
        .category("公务员", "科员")
        .salary("2020.01", "x",
                {{"合计", "100.25"}, {"岗位工资", "60.10"}, {"薪级工资", "40.15"}, {"房贴", Null()}})
        .save();
    PersonBuilder(db, "00002")
        .category("公务员", "科员")
        .salary("2020.01", "x", {{"合计", "100.00"}, {"教护", ""}})
        .save();
    PersonBuilder(db, "00003").category("公务员", "处外").save();
    // 125.25 + 200.25 shows without the trailing zero.
    PersonBuilder(db, "00004").category("事业管理", "").salary("2020.01", "x", {{"合计", "125.25"}}).save();
    PersonBuilder(db, "00005").category("事业管理", "").salary("2020.01", "x", {{"合计", "200.25"}}).save();
    // A professional counts by 级别 whatever his 职务.
    PersonBuilder(db, "00006")
        .category("事业专技", "任意")
        .staff({{"级别", "3"}})
        .salary("2020.01", "x", {{"合计", "10"}})
        .save();
    const StatTable t = run(StatKind::PostSummary);
    EXPECT_EQ(*FindRow(t, {"公务员"}),
              QStringList({"公务员", "", "3", "200.25", "100.25", "0", "0", "0", "0", "0", "66.75"}));
    EXPECT_EQ(*FindRow(t, {"", "科员"}),
              QStringList({"", "科员", "2", "200.25", "100.25", "0", "0", "0", "0", "0", "100.13"}));
    EXPECT_EQ(*FindRow(t, {"", "办事员"}),
              QStringList({"", "办事员", "0", "0", "0", "0", "0", "0", "0", "0", "0"}));
    // The institution managers' 125.25 + 200.25 = 325.50 shows as 325.5, and their average is
    // 162.75.
    EXPECT_EQ(Cell(t, {"事业管理"}, 4), "325.5");
    EXPECT_EQ(Cell(t, {"事业管理"}, 11), "162.75");
    EXPECT_EQ(Cell(t, {"", "3"}, 3), "1");
    EXPECT_EQ(Cell(t, {"", "3"}, 4), "10");
    EXPECT_NE(FindRow(t, {"机关普工"}), nullptr);
    EXPECT_NE(FindRow(t, {"事业普工"}), nullptr);
}

// Column 4 is the head count, columns 5 and 6 the leader split from the newest row's 非领导, and
// column 6 + k step k. A rowless person is in neither split column. Only plainly written steps
// count, so "03" and "2.5" go uncounted.
TEST_P(StatsTest, GradeStepCounts) {
    // 科员 spans grades 18 to 26.
    PersonBuilder(db, "00001")
        .category("公务员", "科员")
        .staff({{"级别", "20"}, {"档次", "3"}})
        .salary("2020.01", "x", {{"非领导", "否"}})
        .save();
    PersonBuilder(db, "00002")
        .category("公务员", "科员")
        .staff({{"级别", "20"}, {"档次", "3"}})
        .salary("2020.01", "x", {{"非领导", ""}})
        .save();
    PersonBuilder(db, "00003")
        .category("公务员", "科员")
        .staff({{"级别", "20"}, {"档次", "03"}})
        .save(); // no row
    PersonBuilder(db, "00004").category("公务员", "科员").staff({{"级别", "09"}, {"档次", "2.5"}}).save();
    PersonBuilder(db, "00005")
        .category("公务员", "科员")
        .staff({{"级别", "5"}, {"档次", "1"}})
        .save(); // outside
    PersonBuilder(db, "00006").category("公务员", "").save();
    PersonBuilder(db, "00007").category("事业技工", "高级技师").staff({{"档次", "25"}}).save();
    PersonBuilder(db, "00008").category("事业专技", "任意").staff({{"级别", ""}}).save();
    PersonBuilder(db, "00009").category("机关技工", "高级技师").staff({{"档次", ""}}).save();
    PersonBuilder(db, "00010").category("机关普工", "").staff({{"档次", ""}}).save();
    const StatTable t = run(StatKind::GradeSteps);
    // Category row: 6 persons, 1 leader, 1 non-leader (three have no row), one at step 1, two at 3.
    const QStringList& civil = *FindRow(t, {"公务员"});
    // Persons 00001 to 00006 are counted. 否 is the leader and the empty flag the non-leader. Step
    // 1 is 00005 and step 3 is 00001 and 00002.
    EXPECT_EQ(civil.mid(0, 9), QStringList({"公务员", "", "", "6", "1", "1", "1", "", "2"}));
    EXPECT_EQ(civil.size(), 6 + 14);
    EXPECT_EQ(Cell(t, {"", "科员", "20"}, 4), "3");
    EXPECT_EQ(Cell(t, {"", "科员", "20"}, 5), "1");
    EXPECT_EQ(Cell(t, {"", "科员", "20"}, 6), "1");
    EXPECT_EQ(Cell(t, {"", "科员", "20"}, 9), "2"); // "03" is no step 3
    EXPECT_EQ(Cell(t, {"", "科员", "18"}, 4), "");
    // 科员 rows cover only its own levels, so the levels 9 and 5 appear nowhere under it, although
    // those persons still count in the category row.
    EXPECT_EQ(FindRow(t, {"", "科员", "9"}), nullptr); // outside 科员's range
    EXPECT_EQ(FindRow(t, {"", "科员", "17"}), nullptr);
    EXPECT_EQ(Cell(t, {"", "见习"}, 4), "1");
    EXPECT_EQ(FindRow(t, {"", "见习"})->size(), 4);
    // The category row of institution workers reaches step 25 as its post rows do.
    EXPECT_EQ(Cell(t, {"事业技工"}, 6 + 25), "1");
    EXPECT_EQ(Cell(t, {"", "高级技师", ""}, 4), "1"); // jggrzw comes first: the organ worker
    EXPECT_EQ(Cell(t, {"事业专技"}, 4), "1");
    EXPECT_EQ(Cell(t, {"机关普工"}, 4), "1");
    EXPECT_EQ(Cell(t, {"机关工人"}, 4), "2");
    EXPECT_EQ(Cell(t, {"", "学徒(熟练)"}, 4), "2");
    EXPECT_EQ(Cell(t, {"事业技工"}, 4), "1");
    EXPECT_EQ(Cell(t, {"事业普工"}, 4), "");
    // With no unit matched, every row is still produced: some categories show 0 and 事业管理 shows an
    // empty cell.
    const StatTable empty = Statistics(db, kClock, GetParam()).gradeSteps(StatScope{false, {"none"}});
    EXPECT_EQ(Cell(empty, {"公务员"}, 4), "0");
    EXPECT_EQ(Cell(empty, {"机关普工"}, 4), "0");
    EXPECT_EQ(Cell(empty, {"事业技工"}, 4), "0");
    EXPECT_EQ(Cell(empty, {"事业管理"}, 4), "");
    EXPECT_EQ(empty.rows.size(), t.rows.size());
}

// Professionals are counted whatever their level, including an empty one. The one with the empty
// level appears in the 见习 row that follows the 事业专技 category row.
TEST_P(StatsTest, GradeStepCountsTheProfessionalByLevelAndEmptyLevel) {
    PersonBuilder(db, "00001").category("事业专技", "").staff({{"级别", ""}}).save();
    PersonBuilder(db, "00002").category("事业专技", "").staff({{"级别", "4"}, {"档次", "30"}}).save();
    const StatTable t = run(StatKind::GradeSteps);
    EXPECT_EQ(Cell(t, {"事业专技"}, 4), "2");
    EXPECT_EQ(Cell(t, {"事业专技"}, 6 + 30), "1");
    const QStringList* probation = nullptr;
    bool afterCategory = false;
    for (const QStringList& row : t.rows) {
        if (row.value(0) == "事业专技") afterCategory = true;
        if (afterCategory && row.value(1) == "见习") {
            probation = &row;
            break;
        }
    }
    ASSERT_NE(probation, nullptr);
    EXPECT_EQ(probation->value(3), "1");
}

// Against 2024, a start month of Y gives 2024 - Y + 1 years, so 2020.01 gives 5. Band columns run
// from 5, the lowest, to 13, which is 41以上. A missing start of work lands in column 13, and a
// missing start in post in 16年以上.
TEST_P(StatsTest, ServiceYearBandsAndTenureGroups) {
    struct Case {
        const char* key;
        const char* start;  // 新参加工作 month, "" for none
        const char* inPost; // the career record of the post, "" for none
        int band;           // column of the band (5 .. 13)
        const char* tenure;
    } cases[] = {
        {"00001", "2020.01", "2015.01", 5, "6~10年"},      // 5 years of service, 10 in post
        {"00002", "2019.01", "2014.01", 6, "10~15年以下"}, // 6, 11
        {"00003", "2009.01", "2009.01", 8, "16年以上"},    // 16, 16
        {"00004", "2030.01", "2030.01", 5, "5年以下"},     // -5 years: the lowest band
        {"00005", "", "2000.01", 13, "16年以上"},          // no start of work: 41以上
        {"00006", "1980.01", "", 13, "16年以上"},          // 45 years; no start in post
        {"00007", "2025.01", "", 5, "16年以上"},           // 0 years of service
    };
    for (const Case& c : cases) {
        PersonBuilder b(db, c.key);
        b.name(QString("人%1").arg(c.key)).category("公务员", "科员");
        if (*c.start) b.career(c.start, "新参加工作", "公务员", "办事员");
        if (*c.inPost) b.career(c.inPost, "职务变动", "公务员", "科员");
        b.career("", "职务变动", "公务员", "科员"); // a record without a month stops nothing
        b.save();
    }
    const StatTable t = run(StatKind::ServiceYears);
    // Seven persons are counted. The lowest band holds 00001, 00004 and 00007. Column 13 holds
    // 00005, with no start, and 00006, with 45 years.
    EXPECT_EQ(Cell(t, {"公务员"}, 4), "7");
    EXPECT_EQ(Cell(t, {"公务员"}, 5), "3");
    EXPECT_EQ(Cell(t, {"公务员"}, 13), "2");
    // The post block: four rows, the post named on the first only.
    int first = -1;
    for (int i = 0; i < t.rows.size() && first < 0; ++i)
        if (t.rows[i].value(1) == "科员") first = i;
    ASSERT_GE(first, 0);
    EXPECT_EQ(t.rows[first].value(2), "5年以下");
    const QStringList labels = {"5年以下", "6~10年", "10~15年以下", "16年以上"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(t.rows[first + i].value(2), labels[i]);
        if (i > 0) {
            EXPECT_EQ(t.rows[first + i].value(1), "");
        }
    }
    for (const Case& c : cases) {
        const int row = first + int(labels.indexOf(c.tenure));
        EXPECT_NE(t.rows[row].value(c.band - 1), "") << c.key;
    }
    // 16年以上 holds 00003, 00005, 00006 and 00007.
    EXPECT_EQ(t.rows[first + 3].value(3), "4");
    // The incomplete persons are 00005, with no start of work, and 00006 and 00007, with no start
    // in post.
    EXPECT_EQ(t.incomplete.size(), 3);
    EXPECT_TRUE(t.incomplete.contains("人00005（00005）"));
}

// Zero years (a start next year) are a known figure in the lowest group, not a missing record:
// only the persons whose records really lack a month are named as incomplete.
TEST_P(StatsTest, ZeroYearsCountInTheLowestGroupsAndOnlyMissingMonthsAreIncomplete) {
    struct Case {
        const char* key;
        const char* start;  // 新参加工作 month, "" for none
        const char* inPost; // the career record of the post, "" for none
        const char* tenure;
        int band;
        bool incomplete;
    } cases[] = {
        {"00001", "2025.01", "2025.03", "5年以下", 5, false}, // 0 and 0
        {"00002", "2026.01", "2026.01", "5年以下", 5, false}, // -1 and -1
        {"00003", "2000.01", "2025.07", "5年以下", 9, false}, // 25 years, 0 in post
        {"00004", "2000.01", "", "16年以上", 9, true},        // no start in the post
        {"00005", "", "2025.01", "5年以下", 13, true},        // no start of work
    };
    for (const Case& c : cases) {
        PersonBuilder b(db, c.key);
        b.name(QString("人%1").arg(c.key)).category("公务员", "科员");
        if (*c.start) b.career(c.start, "新参加工作", "公务员", "办事员");
        if (*c.inPost) b.career(c.inPost, "职务变动", "公务员", "科员");
        b.save();
    }
    const StatTable t = run(StatKind::ServiceYears);
    const QStringList tenures = {"5年以下", "6~10年", "10~15年以下", "16年以上"};
    int first = -1;
    for (int i = 0; i < t.rows.size() && first < 0; ++i)
        if (t.rows[i].value(1) == "科员") first = i;
    ASSERT_GE(first, 0);
    // Expected cells of the post block, counted from the table of cases.
    int expected[4][14] = {};
    QStringList incomplete;
    for (const Case& c : cases) {
        // Each case adds one to its band column and one to the head count in column 4 of its
        // tenure group.
        ++expected[tenures.indexOf(c.tenure)][c.band];
        ++expected[tenures.indexOf(c.tenure)][4];
        if (c.incomplete) incomplete << QString("人%1（%1）").arg(c.key);
    }
    for (int g = 0; g < 4; ++g)
        for (int column = 4; column <= 13; ++column) {
            const int n = expected[g][column];
            EXPECT_EQ(t.rows[first + g].value(column - 1), n ? QString::number(n) : QString())
                << tenures[g].toStdString() << " column " << column;
        }
    EXPECT_EQ(t.incomplete, incomplete);
}

// 机关技工 persons are counted on the 机关工人 row. The level-2 professional has no career months, so he
// falls in 16年以上, leaving the block's first row, 5年以下, empty.
TEST_P(StatsTest, ServiceYearRowsWithNobodyAndTheFixedLabels) {
    PersonBuilder(db, "00001").category("机关技工", "高级技师").save();
    PersonBuilder(db, "00002").category("事业专技", "").staff({{"级别", "2"}}).save();
    PersonBuilder(db, "00003").category("事业普工", "普工").save();
    const StatTable t = run(StatKind::ServiceYears);
    EXPECT_EQ(Cell(t, {"", "机关工人"}, 4), "1");
    EXPECT_EQ(Cell(t, {"", "2"}, 4), ""); // first row of block: 5年以下
    EXPECT_EQ(Cell(t, {"", "普工"}, 3), "5年以下");
    int probations = 0;
    for (const QStringList& row : t.rows)
        probations += row.value(1) == "见习试用";
    // One 见习试用 row is expected per block that has one, five in all.
    EXPECT_EQ(probations, 5);
    // The professional with an empty 职务 counts in his level's block and in the probation row.
    int at = -1;
    for (int i = 0; i < t.rows.size(); ++i)
        if (t.rows[i].value(0) == "事业专技") at = i;
    ASSERT_GE(at, 0);
    // Adds column 4 of the rows under the last 事业专技 category row. The one professional is counted
    // twice: once in his level's block and once in the probation row.
    int counted = 0;
    for (int i = at + 1; i < t.rows.size() && t.rows[i].value(0).isEmpty(); ++i)
        counted += t.rows[i].value(3).toInt();
    EXPECT_EQ(counted, 2);
    // No codes and no all-units flag gives every row with an empty count.
    const StatTable empty = Statistics(db, kClock, GetParam()).serviceYears(StatScope{false, {}});
    EXPECT_EQ(empty.rows.size(), t.rows.size());
    for (const QStringList& row : empty.rows)
        EXPECT_EQ(row.value(3), "");
}

TEST_P(StatsTest, ScopeByUnitCodes) {
    PersonBuilder(db, "00001").unit("1", "甲").salary("2020.01", "x", {{"合计", "1"}}).save();
    PersonBuilder(db, "00002").unit("2", "乙").salary("2020.01", "x", {{"合计", "2"}}).save();
    // The quote in the code must be taken as data: the table survives and the person is matched by
    // that exact code.
    PersonBuilder(db, "00003")
        .unit("3'; drop table dab; --", "丙")
        .salary("2020.01", "x", {{"合计", "3"}})
        .save();
    // 5,000 codes, none of them used by a person. They are sent alone, then with "2" appended.
    QStringList many;
    for (int i = 100; i < 5100; ++i)
        many << QString::number(i);
    struct Case {
        QStringList codes;
        int lines;
    } cases[] = {{{"1"}, 1},
                 {{"1", "2"}, 2},
                 {{}, 0},
                 {many, 0},
                 {many + QStringList{"2"}, 1},
                 {{"3'; drop table dab; --"}, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(run(StatKind::CurrentSalary, StatScope{false, c.codes}).rows.size(), c.lines);
    // All units ignores the codes and lists all three persons.
    EXPECT_EQ(run(StatKind::CurrentSalary, StatScope{true, {"1"}}).rows.size(), 3);
}

// Each StatsTest case runs once set-based and once per person.
INSTANTIATE_TEST_SUITE_P(BothWays, StatsTest, ::testing::Values(Method::SetBased, Method::PerPerson));

// ---- the two ways agree on a generated province ----

TEST(StatsDifferential, BothWaysGiveTheSameTables) {
    TempDb tdb;
    Db& db = tdb.db();
    QRandomGenerator rng(20240615);
    const QStringList categories = {"公务员",   "机关技工", "机关普工", "事业管理",
                                    "事业专技", "事业技工", "事业普工", "其他"};
    const QStringList posts = {"科员", "办事员", "", "普工", "高级技师", "一级", "专技"};
    const QVariantList odd = {QVariant(), "", " ", "09", "3", "12", "25", "x"};
    const auto pick = [&](const QVariantList& l) { return l[rng.bounded(int(l.size()))]; };
    for (int i = 0; i < 300; ++i) {
        const QString key = QString("%1").arg(i + 1, 5, 10, QChar('0'));
        PersonBuilder b(db, key);
        b.unit(QString::number(i % 4), "单位")
            .staff({{"排序", int(rng.bounded(20))}})
            .category(categories[rng.bounded(int(categories.size()))], posts[rng.bounded(int(posts.size()))])
            .staff({{"级别", pick(odd)}, {"档次", pick(odd)}, {"扣减年限", pick({QVariant(), "1", "0.5"})}});
        // In about three persons out of four, a career record with a month of 01 to 09 is added.
        if (rng.bounded(4))
            b.career(QString("%1.0%2").arg(1975 + rng.bounded(50)).arg(1 + rng.bounded(9)),
                     rng.bounded(5) ? "新参加工作" : "职务变动", "公务员", posts[rng.bounded(3)]);
        if (rng.bounded(3))
            b.career(pick({"2001.01", "2010.05", "", QVariant()}).toString(), "职务变动", "公务员",
                     posts[rng.bounded(int(posts.size()))]);
        if (rng.bounded(3)) b.education("1990.07", "本科", pick({"4", "3.5", "2"}).toString(), "是");
        const int rows = int(rng.bounded(4));
        for (int r = 0; r < rows; ++r)
            b.salary(pick({"2006.07", "2006.07", "2010.01", "", QVariant()}).toString(),
                     pick({"2006套改", "正常晋档", "转正定级"}).toString(),
                     {{"合计", pick({"100.00", "99.50", "100", QVariant(), "", " 12.5"})},
                      {"非领导", pick({"是", "否", QVariant(), " 是 "})},
                      {"房贴", pick({"1.25", QVariant()})}});
        b.save();
    }
    const StatScope scopes[] = {kAll, StatScope{false, {"1", "3"}}};
    for (const StatScope& scope : scopes)
        for (int kind = 0; kind <= 4; ++kind) {
            const StatTable a =
                Statistics(db, kClock, Method::SetBased).run(StatKind(kind), scope, "2006", "");
            const StatTable b =
                Statistics(db, kClock, Method::PerPerson).run(StatKind(kind), scope, "2006", "");
            EXPECT_EQ(a.rows, b.rows) << "statistic " << kind;
            EXPECT_EQ(a.incomplete, b.incomplete) << "statistic " << kind;
            // A non-empty table keeps the comparison from passing on two empty results.
            EXPECT_FALSE(a.rows.isEmpty()) << "statistic " << kind;
        }
}

// ---- the statements against results worked out by hand over generated persons ----

// What the generator put in for one person, and the figures worked out from it by the rules.
struct Generated {
    QString key;
    int order = 0; // 排序
    QString category;
    QString step;
    struct Salary {
        QVariant month, total;
        QString reason, nonLeader;
    };
    std::vector<Salary> salaries; // in the order they were stored
    QString newHire;              // 新参加工作 month, empty for none
    QStringList schooling;        // 学制 of the rows that count, in the order of graduation
    QString deducted;             // 扣减年限
};

// The index of the person's newest row among those the filter keeps: by the trimmed month, then
// the numeric total, then as stored; -1 when none is kept.
template <class Keep> int Newest(const Generated& g, Keep&& keep) {
    int best = -1;
    for (int i = 0; i < int(g.salaries.size()); ++i) {
        const Generated::Salary& s = g.salaries[size_t(i)];
        if (!keep(s)) continue;
        if (best < 0) {
            best = i;
            continue;
        }
        const Generated::Salary& b = g.salaries[size_t(best)];
        const QString m = s.month.toString().trimmed(), bm = b.month.toString().trimmed();
        if (m > bm || (m == bm && Val(s.total) >= Val(b.total))) best = i;
    }
    return best;
}

// A fixed seed makes 240 persons over four categories, all in post 科员 and spread over units 0 to
// 2. Statistics 0 to 4 are each checked against figures counted here from the stored values.
TEST(StatsByHand, GeneratedPersonsCountAsWorkedOut) {
    TempDb tdb;
    Db& db = tdb.db();
    QRandomGenerator rng(20241215);
    const auto pick = [&](const QVariantList& l) { return l[rng.bounded(int(l.size()))]; };
    const QStringList categories = {"公务员", "事业管理", "机关技工", "其他"};
    std::vector<Generated> people;
    for (int i = 0; i < 240; ++i) {
        Generated g;
        g.key = QString("%1").arg(i + 1, 5, 10, QChar('0'));
        g.order = int(rng.bounded(60));
        g.category = categories[rng.bounded(int(categories.size()))];
        g.step = pick({"1", "2", "14", "09", ""}).toString();
        PersonBuilder b(db, g.key);
        b.name("人" + g.key).unit(QString::number(i % 3), "单位").category(g.category, "科员");
        // About four in five persons get a new-hire month, and " 1999.09" carries a leading space.
        if (rng.bounded(5)) g.newHire = pick({"1985.07", " 1999.09", "2010.03", "2025.01"}).toString();
        if (!g.newHire.isEmpty()) b.career(g.newHire, "新参加工作", g.category, "科员");
        // This record's month may be 1980.01, empty or 2030.05, and it is expected to leave
        // service years unchanged.
        b.career(pick({"1980.01", "", "2030.05"}).toString(), "职务变动", g.category, "办事员");
        for (int e = int(rng.bounded(3)); e > 0; --e) {
            const QString years = pick({"4", "3.5", "2.5"}).toString();
            b.education(QString("19%1.07").arg(80 + e), "本科", years, "是");
            // e counts down, so the graduation years 1982 and 1981 are stored newest first;
            // prepend restores graduation order.
            g.schooling.prepend(years); // earlier graduations are added later in this loop
        }
        g.deducted = pick({"", "1", "0.5"}).toString();
        b.staff({{"排序", g.order}, {"档次", g.step}, {"扣减年限", g.deducted}});
        for (int r = int(rng.bounded(5)); r > 0; --r) {
            Generated::Salary s{pick({"2006.07", "2010.01", " 2010.01", "2010.12", QVariant()}),
                                pick({"100.00", "99.50", "100", "1000", QVariant()}),
                                pick({"2006套改", "正常晋档"}).toString(), pick({"是", "否"}).toString()};
            // The month is also given as the 执行年月 cell, with its QVariant, null included.
            b.salary(s.month.toString(), s.reason,
                     {{"执行年月", s.month}, {"合计", s.total}, {"非领导", s.nonLeader}});
            g.salaries.push_back(s);
        }
        b.save();
        people.push_back(g);
    }
    // The staff grid's order: 排序, then as stored.
    std::vector<const Generated*> inOrder;
    for (const Generated& g : people)
        inOrder.push_back(&g);
    std::stable_sort(inOrder.begin(), inOrder.end(),
                     [](const Generated* a, const Generated* b) { return a->order < b->order; });

    Statistics statistics(db, kClock, Method::SetBased);

    // Statistics 0 and 1: who is listed, under which number, with which row.
    struct ListCase {
        StatKind kind;
        QString year, reason;
    } lists[] = {{StatKind::CurrentSalary, "", ""},
                 {StatKind::SalaryChanges, "2010", ""},
                 {StatKind::SalaryChanges, "2006", "2006套改"}};
    for (const ListCase& c : lists) {
        QStringList expected;
        // n runs over every person, so those without a kept row still use up a number, giving the
        // gaps the listing shows.
        for (size_t n = 0; n < inOrder.size(); ++n) {
            const Generated& g = *inOrder[n];
            const int row = Newest(g, [&](const Generated::Salary& s) {
                if (c.kind == StatKind::CurrentSalary) return true;
                // The year must match the untrimmed first four characters, so " 2010.01" is not
                // counted under 2010.
                return s.month.isValid() && s.month.toString().left(4) == c.year &&
                       (c.reason.isEmpty() || s.reason == c.reason);
            });
            if (row < 0) continue;
            const Generated::Salary& s = g.salaries[size_t(row)];
            expected << QString("%1|%2|%3").arg(n + 1).arg(s.month.toString().trimmed(), s.total.toString());
        }
        QStringList listed;
        // The month column is 5 and the total column 21 for the current salary, against 3 and 19
        // for the changes.
        const int totalColumn = c.kind == StatKind::CurrentSalary ? 21 : 19;
        for (const QStringList& line : statistics.run(c.kind, kAll, c.year, c.reason).rows)
            listed << QString("%1|%2|%3")
                          .arg(line[0], line[c.kind == StatKind::CurrentSalary ? 5 : 3], line[totalColumn]);
        EXPECT_EQ(listed, expected) << "statistic " << int(c.kind) << " " << c.year.toStdString();
    }

    // Statistic 3: the civil servants' row: head count, the leader split of the newest rows and
    // the persons of each plainly written step.
    qint64 civil = 0, leaders = 0, others = 0;
    std::array<qint64, 15> steps{};
    for (const Generated& g : people) {
        if (g.category != "公务员") continue;
        ++civil;
        if (const int row = Newest(g, [](const Generated::Salary&) { return true; }); row >= 0)
            ++(g.salaries[size_t(row)].nonLeader == "否" ? leaders : others);
        // Only "1", "2" and "14" are counted; "09" and the empty step are not. Index 0 of steps
        // stays unused.
        if (g.step == "1" || g.step == "2" || g.step == "14") ++steps[size_t(g.step.toInt())];
    }
    const StatTable grades = statistics.run(StatKind::GradeSteps, kAll);
    const QStringList* civilRow = FindRow(grades, {"公务员"});
    ASSERT_NE(civilRow, nullptr);
    // A zero count is shown as an empty cell.
    const auto count = [](qint64 n) { return n ? QString::number(n) : QString(); };
    EXPECT_EQ(civilRow->value(3), QString::number(civil));
    EXPECT_EQ(civilRow->value(4), count(leaders));
    EXPECT_EQ(civilRow->value(5), count(others));
    for (int k = 1; k <= 14; ++k)
        EXPECT_EQ(civilRow->value(5 + k), count(steps[size_t(k)])) << "step " << k;

    // Statistic 4: the category rows by band of service years.
    const int year = 2024;
    std::map<QString, std::array<qint64, 9>> bands;
    for (const Generated& g : people) {
        int band = 8; // no start of work: "41以上"
        if (!g.newHire.isEmpty()) {
            kav::Amount schooling;
            for (const QString& y : g.schooling)
                schooling = rounding::HalfEvenWhole(schooling + Val(y));
            // Example: a start of 2010.03 with schooling 6 and a deduction of "1" gives 2024 -
            // 2010 + 1 + 5 = 20 years, which is band (20 - 1) / 5 = 3. A deduction of "0.5" rounds
            // to 0.
            const int years = year - g.newHire.trimmed().left(4).toInt() + 1 +
                              int((schooling - rounding::HalfEvenWhole(Val(g.deducted))).wholePart());
            // Up to 5 years is band 0 and 41 or more is band 8. Between them, 6 to 10 years is
            // band 1, 11 to 15 is band 2, and so on.
            band = years <= 5 ? 0 : years >= 41 ? 8 : (years - 1) / 5;
        }
        ++bands[g.category][size_t(band)];
    }
    const StatTable service = statistics.run(StatKind::ServiceYears, kAll);
    for (const QString& category : {QString("公务员"), QString("事业管理")}) {
        const QStringList* row = FindRow(service, {category});
        ASSERT_NE(row, nullptr);
        for (int b = 0; b < 9; ++b)
            EXPECT_EQ(row->value(4 + b), count(bands[category][size_t(b)])) << category.toStdString() << b;
    }
    // The 机关技工 persons appear in the 机关工人 post row, not a category row of their own.
    const QStringList* workers = FindRow(service, {"", "机关工人"});
    ASSERT_NE(workers, nullptr);
    for (int b = 0; b < 9; ++b)
        EXPECT_EQ(workers->value(4 + b), count(bands["机关技工"][size_t(b)])) << "机关工人 " << b;

    // Statistic 2: head count and the sum of the newest rows' totals by category.
    const StatTable posts = statistics.run(StatKind::PostSummary, kAll);
    for (const QString& category : {QString("公务员"), QString("事业管理"), QString("机关技工")}) {
        qint64 n = 0;
        // Rowless persons count in the head count but add nothing to the sum.
        Amount sum;
        for (const Generated& g : people) {
            if (g.category != category) continue;
            ++n;
            if (const int row = Newest(g, [](const Generated::Salary&) { return true; }); row >= 0)
                sum = sum + Val(g.salaries[size_t(row)].total);
        }
        EXPECT_EQ(Cell(posts, {category}, 3), QString::number(n)) << category.toStdString();
        // The sum is compared as the statistic shows it, by its plain text form.
        EXPECT_EQ(Cell(posts, {category}, 4), sum.toPlain()) << category.toStdString();
    }
}

// ---- deletions ----

qint64 Count(Db& db, const QString& table, const QString& where = "1") {
    // The where text is pasted into the query, so only the fixed conditions of these tests are
    // passed.
    return db.scalar(QString("select count(*) from %1 where %2").arg(table, where)).toLongLong();
}

// Unit 2 sits under unit 1. Staff 00001 and 00002 are in unit 1 and 00003 in unit 2, each with
// career, education, appraisal, salary and txb rows. Retiree 90001 has txb, txbd and txtz rows
// only.
class DeletionTest : public ::testing::Test {
  protected:
    TempDb tdb;
    Db& db = tdb.db();
    void SetUp() override {
        AddUnit(db, "1", "甲");
        AddUnit(db, "2", "乙", "二", "甲");
        for (const auto& [key, unit] : {std::pair{"00001", "1"}, {"00002", "1"}, {"00003", "2"}}) {
            PersonBuilder(db, key)
                .unit(unit, "x")
                .career("2000.01", "新参加工作", "公务员", "科员")
                .education("1990.01", "本科")
                .appraisal("2001", "称职")
                .salary("2000.01", "x", {})
                .save();
            InsertRow(db, "txb", {{"序号", key}, {"单位编号", unit}});
        }
        InsertRow(db, "txb", {{"序号", "90001"}, {"单位编号", "1"}}); // a retiree of the unit
        InsertRow(db, "txbd", {{"序号", "90001"}});
        InsertRow(db, "txtz", {{"编号", "90001"}});
    }
};

// Only the unit's own staff go. Staff of the unit below it and the retiree's rows stay, so txb
// drops from 4 to 2 and both units remain.
TEST_F(DeletionTest, UnitStaffGoesWithTheirRecordsAndNothingElse) {
    DeleteUnitStaff(db, "1");
    for (const QString table : {"dab", "jlb", "xlb", "khb", "gzbd"}) {
        EXPECT_EQ(Count(db, table, "序号 in ('00001','00002')"), 0) << table.toStdString();
        EXPECT_EQ(Count(db, table, "序号 = '00003'"), 1) << table.toStdString();
    }
    EXPECT_EQ(Count(db, "txb"), 2); // the retiree 90001 and the staff of unit 2
    EXPECT_EQ(Count(db, "dwmc"), 2);
    EXPECT_EQ(Count(db, "txbd"), 1);
}

// The standards table gwyqd must keep all its rows, and it must have some for the check to mean
// anything.
TEST_F(DeletionTest, AllDataEmptiesThePersonAndUnitTablesOnly) {
    const qint64 standards = Count(db, "gwyqd");
    DeleteAllData(db);
    for (const QString table : {"dab", "jlb", "xlb", "khb", "gzbd", "txb", "dwmc", "txbd", "txtz"})
        EXPECT_EQ(Count(db, table), 0) << table.toStdString();
    EXPECT_EQ(Count(db, "gwyqd"), standards);
    EXPECT_GT(standards, 0);
}

// Each case throws DbError yet leaves the counts as they were set up. A transaction depth of 0
// shows the failed transaction was also closed.
TEST_F(DeletionTest, AFailureHalfWayLeavesEveryRow) {
    // The last tables of each deletion refuse: what was deleted before must come back.
    db.exec("create trigger refuse_txtz before delete on txtz begin select raise(abort, 'refused'); end");
    db.exec("create trigger refuse_dab before delete on dab begin select raise(abort, 'refused'); end");
    struct Case {
        const char* name;
        std::function<void()> act;
    } cases[] = {{"unit", [&] { DeleteUnitStaff(db, "1"); }}, {"all", [&] { DeleteAllData(db); }}};
    for (const Case& c : cases) {
        EXPECT_THROW(c.act(), DbError) << c.name;
        EXPECT_EQ(Count(db, "jlb"), 3) << c.name;
        EXPECT_EQ(Count(db, "gzbd"), 3) << c.name;
        EXPECT_EQ(Count(db, "txb"), 4) << c.name;
        EXPECT_EQ(Count(db, "dwmc"), 2) << c.name;
        EXPECT_EQ(db.transactionDepth(), 0) << c.name;
    }
}

} // namespace
} // namespace kav::statistics
