// The unit detail list: the layout of its pages, the line columns of both variants, the before
// side and the exact totals.
#include "TestDb.h"
#include "UnitDetailList.h"

#include <gtest/gtest.h>

using namespace kav;
using namespace kav::test;

namespace {

// Every record of the fixture carries this reason, and the list is filled for it unless a test
// names another.
const QString kReason = "正常晋级";

struct DetailFixture : ::testing::Test {
    TempDb t{false};
    Db& db() { return t.db(); }

    // Every person gets 套改年限 2, the category list() asks for; further staff fields such as 原工资 or
    // 排序 go in a second staff call only when given.
    PersonBuilder person(const QString& key, const QString& name, const Fields& staff = {}) {
        PersonBuilder p(db(), key);
        p.unit("1", "测试单位").name(name).staff({{"套改年限", "2"}});
        if (!staff.isEmpty()) p.staff(staff);
        return p;
    }
    // n persons each with one record of the reason and no earlier row.
    void people(int n) {
        // Keys 00001..n in turn, each with 合计 100 and a rise of 10 and no row before, so the line
        // of the n-th person is row 4 + n.
        for (int i = 1; i <= n; ++i)
            person(QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("人%1").arg(i))
                .salary("2024.01", kReason, {{"合计", "100"}, {"月增资", "10"}})
                .save();
    }
    // fill returns false when no record matches, so EXPECT_TRUE flags a list that was not filled.
    Form list(PageKind kind, int perPage, const QString& reason = kReason) {
        UnitDetailList l(db(), KAVLOR_CEL_DIR, kind);
        Form s;
        EXPECT_TRUE(l.fill(s, "1", "测试单位", reason, "2006.07", "2024.12", "2", perPage));
        return s;
    }
};

using Cells = QList<std::tuple<int, int, QString>>;

void ExpectCells(const Form& s, const Cells& cells) {
    for (const auto& [r, c, text] : cells)
        EXPECT_EQ(s.text(r, c), text) << "cell (" << r << "," << c << ")";
}

} // namespace

TEST(DetailLayout, RowCountsMakeWholePagesWithRoomForTheTotals) {
    struct Case {
        QString box;
        int lines, rows;
    };
    // Four header rows come first, then the lines and a totals row padded to whole pages; the
    // count is one past the last row. For 9 lines at 10 a page, the lines are rows 5..13 and the
    // totals row is 14, ending one page at 14, so 15. With 10 lines the totals row moves to a
    // second page: 4 + 20 + 1 = 25. An empty or non-numeric box gives 20 a page, so 1 line or none
    // still fills one page, 25.
    const Case cases[] = {{"10", 9, 15},  {"10", 10, 25}, {"20", 19, 25},
                          {"20", 20, 45}, {"", 1, 25},    {"abc", 0, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box.toStdString() + " " + std::to_string(c.lines));
        EXPECT_EQ(DetailRowCount(c.lines, DetailLinesPerPage(c.box)), c.rows);
    }
}

TEST_F(DetailFixture, LinesTotalsAndBlankRowsStandOnWholePages) {
    struct Case {
        int n, perPage, totalsRow, rows, height;
    };
    // The totals row is 4 + n + 1; line rows are 40 high at 10 a page and 26 at 20.
    const Case cases[] = {{9, 10, 14, 15, 40}, {10, 10, 15, 25, 40}, {19, 20, 24, 25, 26}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        // Both tables are emptied so the persons of the previous case do not add to this one.
        db().exec("delete from dab", {});
        db().exec("delete from gzbd", {});
        people(c.n);
        const Form s = list(PageKind::Organ, c.perPage);
        EXPECT_EQ(s.rowCount(), c.rows);
        EXPECT_EQ(s.rowsPerPage, c.perPage);
        EXPECT_EQ(s.headerRows, 4);
        EXPECT_EQ(s.text(4 + c.n, 1), QString::number(c.n));
        EXPECT_EQ(s.text(c.totalsRow, 1), "合计");
        EXPECT_EQ(s.text(c.totalsRow, 2), QStringLiteral("%1人").arg(c.n));
        for (int r = c.totalsRow + 1; r < s.rowCount(); ++r)
            EXPECT_TRUE(s.text(r, 1).isEmpty() && s.text(r, 19).isEmpty()) << "blank row " << r;
        EXPECT_EQ(s.rowHeight(6), c.height);
        ASSERT_EQ(s.titles().size(), 2);
        // The second title carries both the unit and the reason.
        EXPECT_EQ(s.titles()[1].text, "填报单位：测试单位| |变动原因：正常晋级");
    }
}

TEST_F(DetailFixture, ReasonWithoutRecordsLeavesTheSheetAlone) {
    people(1);
    UnitDetailList l(db(), KAVLOR_CEL_DIR, PageKind::Organ);
    Form s;
    // A 3 × 3 sheet whose size shows whether a failed fill touched it.
    s.reset(3, 3);
    EXPECT_FALSE(l.fill(s, "1", "测试单位", "奖励", "2006.07", "2024.12", "2", 10));
    EXPECT_EQ(s.rowCount(), 3);
    // Another category's staff are not listed.
    EXPECT_FALSE(l.fill(s, "1", "测试单位", kReason, "2006.07", "2024.12", "1", 10));
}

TEST_F(DetailFixture, OrganLineShowsBeforeAfterAndTheDifference) {
    person("00001", "甲")
        .salary("2023.01", "正常晋档",
                {{"合计", "3000.00"},
                 {"级别", "22"},
                 {"档次", "2"},
                 {"岗位工资", "1240.00"},
                 {"薪级工资", "650.00"},
                 {"津贴补贴", "1000.00"},
                 {"房贴", "100.50"},
                 {"教护", "9.50"},
                 {"边远津贴", "40.50"}})
        .salary("2024.01", kReason,
                {{"合计", "3100.50"},
                 {"职务", "科员"},
                 {"非领导", "是"},
                 {"级别", "21"},
                 {"档次", "1"},
                 {"岗位工资", "1240.00"},
                 {"薪级工资", "750.50"},
                 {"津贴补贴", "1000"},
                 {"房贴", "110"},
                 {"边远津贴", ""},
                 {"月增资", "99"}})
        .save();
    const Form s = list(PageKind::Organ, 10);
    // The line's column 19 is the difference 3100.50 − 3000 = 100.5, while the totals row 6 sums
    // 月增资 and shows 99. Columns 10 and 17 add 津贴补贴, 房贴 and 教护: 1000 + 100.50 + 9.50 = 1110 before
    // and 1000 + 110 = 1110 after. The empty 边远津贴 prints 0, 非领导 是 prints √, and 1240.00 stays as
    // written.
    ExpectCells(
        s, {{5, 1, "1"},       {5, 2, "甲"},      {5, 3, "科员"},    {5, 4, "√"},      {5, 5, "3000"},
            {5, 6, "22"},      {5, 7, "2"},       {5, 8, "1240.00"}, {5, 9, "650.00"}, {5, 10, "1110"},
            {5, 11, "40.5"},   {5, 12, "3100.5"}, {5, 13, "21"},     {5, 14, "1"},     {5, 15, "1240.00"},
            {5, 16, "750.50"}, {5, 17, "1110"},   {5, 18, "0"},      {5, 19, "100.5"}, {5, 20, "2024.01"},
            {6, 5, "3000"},    {6, 12, "3100.5"}, {6, 19, "99"},     {6, 10, "1110"},  {6, 11, "40.5"}});
}

TEST_F(DetailFixture, FirstRowAndTheReformShowTheirOwnBeforeSide) {
    person("00001", "甲", {{"原工资", "2000.50"}, {"排序", 1}})
        .salary("2006.07", "2006套改", {{"合计", "2500"}, {"月增资", "499.5"}})
        .save();
    person("00002", "乙", {{"原工资", QVariant()}, {"排序", 2}})
        .salary("2006.07", "2006套改", {{"合计", "2400"}})
        .save();
    const Form s = list(PageKind::Organ, 20, "2006套改");
    // For the reform, the before 合计 comes from 原工资, 2000.5, so the difference is 2500 − 2000.5 =
    // 499.5; a NULL 原工资 counts as 0, giving 2400. The before money cells are left blank.
    ExpectCells(s, {{5, 5, "2000.5"},
                    {5, 8, ""},
                    {5, 10, ""},
                    {5, 19, "499.5"},
                    {6, 5, "0"},
                    {6, 19, "2400"},
                    // The totals take no former pay: these records have no row before them.
                    {7, 5, "0"},
                    {7, 12, "4900"},
                    {7, 19, "499.5"}});

    db().exec("delete from dab", {});
    db().exec("delete from gzbd", {});
    person("00001", "甲").salary("2024.01", kReason, {{"合计", "1500"}, {"非领导", "否"}}).save();
    const Form first = list(PageKind::Organ, 20);
    // A record of another reason with no row before leaves the before cells blank, and its
    // difference is its whole 合计, 1500; 非领导 否 prints no mark.
    ExpectCells(first, {{5, 4, ""}, {5, 5, ""}, {5, 10, ""}, {5, 19, "1500"}, {6, 5, "0"}});
}

TEST_F(DetailFixture, EqualTotalStepsBackOneRow) {
    person("00001", "甲")
        .salary("2022.01", "正常晋档", {{"合计", "900"}, {"档次", "1"}})
        .salary("2023.01", "津贴补贴", {{"合计", "1000"}, {"档次", "2"}})
        .salary("2024.01", kReason, {{"合计", "1000"}, {"档次", "3"}})
        .save();
    const Form s = list(PageKind::Organ, 10);
    // The 2023 row has the same 合计, 1000, as the record, so the before side comes from the 2022
    // row instead: 900 and 档次 1, with a difference of 1000 − 900 = 100.
    ExpectCells(s, {{5, 5, "900"}, {5, 7, "1"}, {5, 19, "100"}});
}

TEST_F(DetailFixture, InstitutionLineKeepsTeacherNurseApart) {
    person("00001", "甲")
        .salary("2023.01", "正常晋档",
                {{"合计", "2000"}, {"档次", "5"}, {"教护", "20.50"}, {"津贴补贴", "300"}})
        .salary("2024.01", kReason,
                {{"合计", "2100"},
                 {"职务", "中级"},
                 {"非领导", "是"},
                 {"档次", "6"},
                 {"岗位工资", "930"},
                 {"薪级工资", "500"},
                 {"教护", "30"},
                 {"津贴补贴", "300"},
                 {"房贴", "0.50"},
                 {"月增资", "100"}})
        .save();
    const Form s = list(PageKind::Institution, 10);
    // 教护 keeps its own columns, 8 before and 15 after. Column 16 adds 津贴补贴 and 房贴, 300 + 0.50 =
    // 300.5, and the difference 2100 − 2000 = 100 stands in column 18, with the month in column
    // 19.
    ExpectCells(s, {{5, 3, "中级"},
                    {5, 4, "2000"},
                    {5, 5, "5"},
                    {5, 8, "20.5"},
                    {5, 9, "300"},
                    {5, 11, "2100"},
                    {5, 12, "6"},
                    {5, 15, "30"},
                    {5, 16, "300.5"},
                    {5, 18, "100"},
                    {5, 19, "2024.01"},
                    {6, 8, "20.5"},
                    {6, 15, "30"},
                    {6, 18, "100"}});
    EXPECT_EQ(s.columnCount(), 20);
}

TEST_F(DetailFixture, TotalsAreExactToTheCent) {
    // Sums past the reach of single precision keep every cent; the last column sums 月增资, not
    // the differences.
    person("00001", "甲").salary("2024.01", kReason, {{"合计", "131072.00"}, {"月增资", "0.01"}}).save();
    person("00002", "乙").salary("2024.01", kReason, {{"合计", "0.01"}, {"月增资", "234567.88"}}).save();
    const Form s = list(PageKind::Organ, 10);
    ExpectCells(s, {{7, 12, "131072.01"}, {7, 19, "234567.89"}, {5, 19, "131072"}});
}
