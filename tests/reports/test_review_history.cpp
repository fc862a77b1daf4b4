// The plan review sheet (its rows by category and post, the texts of the right-hand block) and
// the history table.
#include "FormPainter.h"
#include "HistoryTable.h"
#include "ReviewSheet.h"
#include "TestDb.h"
#include "UnitDetailList.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace kav;
using namespace kav::test;

namespace {

// A fixed day for the date cells: the organ sheet prints it as 2024年03月05日 in (10,16) and (21,16),
// and the institution sheet in (14,18).
const QDate kToday(2024, 3, 5);
// Every record the fixture writes in 2024.01 carries this reason, and the sheet is filled for it,
// so it also stands in the header cell beside the unit.
const QString kReason = "正常晋级";

// Each test gets its own database, and every person gets their own key, name and 排序 from the
// counter.
struct ReviewFixture : ::testing::Test {
    TempDb t{false};
    Db& db() { return t.db(); }
    // Counts the persons written so far: the third call to record gives key 00003, name 人3 and 排序
    // 3.
    int next = 0;

    // A person with one record of the reason; the fields describe the record.
    void record(const Fields& fields, const Fields& earlier = {}) {
        // Incremented before use, so the first person is 00001, not 00000.
        ++next;
        // Five digits padded with zeros: 7 becomes "00007".
        const QString key = QStringLiteral("%1").arg(next, 5, 10, QLatin1Char('0'));
        PersonBuilder p(db(), key);
        p.unit("1", "测试单位")
            .name(QStringLiteral("人%1").arg(next))
            .staff({{"套改年限", "2"}, {"排序", next}});
        // Only when earlier fields are given does the record get a 2023.01 row before it; those
        // are the values the before columns of the sheet take.
        if (!earlier.isEmpty()) p.salary("2023.01", "正常晋档", earlier);
        p.salary("2024.01", kReason, fields).save();
    }
    // fill returns false when the reason has no records, so EXPECT_TRUE flags a sheet that was not
    // filled; the category argument "2" is the same value record gives every person as 套改年限.
    Form sheet(PageKind kind) {
        ReviewSheet r(db(), KAVLOR_CEL_DIR, kind);
        Form s;
        EXPECT_TRUE(r.fill(s, "1", "测试单位", kReason, "2006.07", "2024.12", "2", kToday));
        return s;
    }
    // The rows 7..33 whose count cell holds a number.
    static QList<int> counted(const Form& s) {
        QList<int> rows;
        // Row 7 takes every record; rows 8..33 are the rows that ReviewRows lists, so a number in
        // column 3 marks a row some record reached.
        for (int r = 7; r <= 33; ++r)
            if (!s.text(r, 3).isEmpty()) rows << r;
        return rows;
    }
};

using records::DbText;

// A record of the category and post; nonLeader NULL unless given.
records::SalaryRow Record(const DbText& category, const DbText& post, const DbText& nonLeader = DbText()) {
    // nonLeader stays a NULL DbText unless given, which the row filters treat differently from an
    // empty mark.
    records::SalaryRow r;
    r.category = category;
    r.post = post;
    r.nonLeader = nonLeader;
    return r;
}

// Gathers the rows whose filter accepts the record, in the order ReviewRows gives them; row 7 is
// never among them because ReviewRows does not list it.
QList<int> RowsTaking(PageKind kind, const records::SalaryRow& r) {
    QList<int> rows;
    for (const ReviewRowFilter& f : ReviewRows(kind))
        if (RowTakes(f, r)) rows << f.row;
    return rows;
}

} // namespace

// Both variants list rows 8..33 once each, in ascending order, with no gap.
TEST(ReviewRows, EveryRowOfBothVariantsOnce) {
    for (PageKind kind : {PageKind::Organ, PageKind::Institution}) {
        QList<int> rows;
        for (const ReviewRowFilter& f : ReviewRows(kind))
            rows << f.row;
        QList<int> expected;
        for (int r = 8; r <= 33; ++r)
            expected << r;
        EXPECT_EQ(rows, expected);
    }
}

TEST(ReviewRows, OrganRecordsFallIntoTheirRows) {
    struct Case {
        const char* what;
        records::SalaryRow row;
        QList<int> rows; // besides row 7, which takes every record
    };
    // The mark 是 puts a 县处级 record in row 16, and 否 or an empty mark puts it in row 15, while a
    // NULL mark reaches neither; in the same way a NULL post reaches only row 8, while an empty
    // post also reaches row 25.
    const Case cases[] = {
        {"non-leading 县处级", Record("公务员", "县处级", "是"), {8, 16}},
        {"leading 县处级", Record("公务员", "县处级", "否"), {8, 15}},
        {"an empty mark leads", Record("公务员", "县处级", ""), {8, 15}},
        {"no mark at all", Record("公务员", "县处级"), {8}},
        {"no post", Record("公务员", DbText(), "否"), {8}},
        {"an empty post", Record("公务员", "", "否"), {8, 25}},
        {"科员 of another category", Record("事业管理", "科员", "否"), {23}},
        {"a worker without a post", Record("机关技工", ""), {26, 33}},
        {"a labourer", Record("机关普工", "普工"), {26, 32}},
        {"no category", Record(DbText(), "省部级"), {9}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RowsTaking(PageKind::Organ, c.row), c.rows) << c.what;
}

TEST(ReviewRows, InstitutionRowsIgnoreTheMarkAndTellPostsApart) {
    struct Case {
        const char* what;
        records::SalaryRow row;
        QList<int> rows;
    };
    // In this variant 县处级 reaches row 13 with or without the mark, and an empty post reaches a row
    // of its category (19 for managers, 33 for 事业普工), while a NULL post reaches only row 26.
    const Case cases[] = {
        {"县处级 non-leading", Record("事业管理", "县处级", "是"), {8, 13}},
        {"县处级 without mark", Record("事业管理", "县处级"), {8, 13}},
        {"中级", Record("事业专技", "中级"), {20, 23}},
        {"中级工", Record("事业技工", "中级工"), {26, 30}},
        {"a manager without a post", Record("事业管理", ""), {8, 19}},
        {"a worker without a post", Record("事业普工", ""), {26, 33}},
        {"NULL post", Record("事业普工", DbText()), {26}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RowsTaking(PageKind::Institution, c.row), c.rows) << c.what;
}

TEST_F(ReviewFixture, OrganSheetRowsAndTexts) {
    record({{"职务类别", "公务员"},
            {"职务", "县处级"},
            {"非领导", "是"},
            {"合计", "3000.50"},
            {"岗位工资", "1000"},
            {"薪级工资", "800"},
            {"津贴补贴", "1000"},
            {"房贴", "100"},
            {"教护", "50"},
            {"边远津贴", "50.5"},
            {"月增资", "200.25"}},
           {{"合计", "2800.25"}, {"岗位工资", "900"}, {"津贴补贴", "900"}, {"教护", "10"}});
    record({{"职务类别", "公务员"},
            {"职务", "县处级"},
            {"非领导", QVariant()},
            {"合计", "2000"},
            {"月增资", "-0.75"}});
    const Form s = sheet(PageKind::Organ);
    EXPECT_EQ(s.text(2, 3), "测试单位");
    EXPECT_EQ(s.text(2, 11), kReason);
    // The second record, with a NULL mark, reaches row 8 but neither 15 nor 16, so row 16 counts
    // only the first.
    EXPECT_EQ(counted(s), QList<int>({7, 8, 16}));
    // Columns 3..14 hold the count, the before side and then the after side with the rise. The
    // allowance columns add 津贴补贴, 房贴 and 教护: 900 + 10 = 910 before and 1000 + 100 + 50 = 1150
    // after. The after 合计 is 3000.50 + 2000 = 5000.5 and the rise is 200.25 − 0.75 = 199.5. Only
    // the first person has a row before, so the before side is theirs alone.
    const QStringList row7 = {"2",      "2800.25", "900", "0",    "910",  "0",
                              "5000.5", "1000",    "800", "1150", "50.5", "199.5"};
    for (int c = 3; c <= 14; ++c)
        EXPECT_EQ(s.text(7, c), row7[c - 3]) << "(7," << c << ")";
    EXPECT_EQ(s.text(16, 3), "1");
    EXPECT_EQ(s.text(16, 14), "200.25");
    // Both records are 公务员, so row 8 carries the same after 合计 as row 7.
    EXPECT_EQ(s.text(8, 9), "5000.5");
    // Rows without records keep the template's cells: no zeros.
    EXPECT_EQ(s.text(15, 4), "");
    EXPECT_EQ(s.text(15, 2), "县处级领导");
    // The paragraph takes the count and the summed rise of row 7.
    EXPECT_EQ(
        s.text(23, 16),
        "    根据 "
        "Zorq人[2007]18号文件，经审核，同意2人增（减）工资，合计月增（减）工资199.5元，执行时间详见明细表。");
    for (int r : {10, 21})
        EXPECT_EQ(s.text(r, 16), "2024年03月05日");
    EXPECT_EQ(s.text(28, 16), "负责人：");
    EXPECT_EQ(s.text(30, 16), "审核人：");
    // The second date line stays an unfilled blank for signing by hand.
    EXPECT_EQ(s.text(32, 16), "                年    月     日");
}

TEST_F(ReviewFixture, InstitutionSheetShowsTeacherNurseApart) {
    record({{"职务类别", "事业专技"},
            {"职务", "中级"},
            {"合计", "3000"},
            {"教护", "80.5"},
            {"津贴补贴", "100"},
            {"月增资", "-12.5"}},
           {{"合计", "3012.5"}, {"教护", "70"}, {"津贴补贴", "100"}});
    const Form s = sheet(PageKind::Institution);
    EXPECT_EQ(s.text(2, 12), kReason);
    // The one 事业专技 中级 record reaches rows 20 and 23, as in the row cases above.
    EXPECT_EQ(counted(s), QList<int>({7, 20, 23}));
    // Each row of the record shows 教护 and 津贴补贴 in their own columns, 70 and 100 before and 80.5
    // and 100 after, with no sum of the two as on the organ sheet.
    for (int r : {7, 20, 23}) {
        EXPECT_EQ(s.text(r, 7), "70");
        EXPECT_EQ(s.text(r, 8), "100");
        EXPECT_EQ(s.text(r, 13), "80.5");
        EXPECT_EQ(s.text(r, 14), "100");
        EXPECT_EQ(s.text(r, 16), "-12.5");
    }
    // A negative total rise keeps its sign in the paragraph.
    EXPECT_EQ(
        s.text(16, 18),
        "    根据 "
        "Zorq人[2007]18号文件，经审核，同意1人增（减）工资，合计月增（减）工资-12.5元，执行时间详见明细表。");
    EXPECT_EQ(s.text(14, 18), "2024年03月05日");
}

TEST_F(ReviewFixture, SumsAreExactAndWrittenInFull) {
    // The records have no 职务类别 or 职务, yet row 7 still takes each of them.
    for (int i = 0; i < 12; ++i)
        record({{"合计", "10288.0725"}, {"月增资", i == 0 ? "48.25" : "48.385"}});
    const Form s = sheet(PageKind::Organ);
    // Each addition rounds half up to the cent: 10288.07 twelve times, 48.25 + 11 × 48.39.
    EXPECT_EQ(s.text(7, 9), "123456.84");
    EXPECT_EQ(s.text(7, 14), "580.54");
    // The paragraph repeats the rounded total of column 14, not a fresh sum.
    EXPECT_TRUE(s.text(23, 16).contains("同意12人增（减）工资，合计月增（减）工资580.54元"));
}

TEST_F(ReviewFixture, ReasonWithoutRecordsPrintsNothing) {
    ReviewSheet r(db(), KAVLOR_CEL_DIR, PageKind::Organ);
    Form s;
    // No person is written, so fill has nothing to list for the reason and returns false.
    EXPECT_FALSE(r.fill(s, "1", "测试单位", kReason, "2006.07", "2024.12", "2", kToday));
}

namespace {

struct HistoryFixture : ::testing::Test {
    TempDb t{false};
    Db& db() { return t.db(); }
    // Returns the builder unsaved so a test can chain salary rows before save.
    PersonBuilder person(const QString& key, const QString& name, int order) {
        PersonBuilder p(db(), key);
        p.unit("1", "测试单位").name(name).staff({{"排序", order}, {"性别", "男"}});
        return p;
    }
};

} // namespace

TEST_F(HistoryFixture, PersonsInOrderWithTheirWholeHistory) {
    // Persons are written in the order 3, 1, 2; persons() returns them sorted by 排序, with 丙, who
    // has no salary rows, still listed.
    person("00003", "丙", 3).save();
    person("00001", "甲", 1)
        .salary("2024.01", "奖励",
                {{"合计", "1200"}, {"津贴补贴", "100.50"}, {"房贴", "0.5"}, {"教护", "30"}})
        .salary("2024.01", "正常晋级", {{"合计", "900"}, {"边远津贴", ""}, {"月增资", "850.50"}})
        .salary("2006.07", "2006套改",
                {{"合计", "800"},
                 {"职务", "科员"},
                 {"级别", "22"},
                 {"档次", "3"},
                 {"岗位工资", "510.00"},
                 {"薪级工资", "620.00"}})
        .save();
    person("00002", "乙", 2).save();
    HistoryTable table(db(), KAVLOR_CEL_DIR, PageKind::Organ);
    const std::vector<HistoryPerson> persons = table.persons("1");
    ASSERT_EQ(persons.size(), 3u);
    EXPECT_EQ(persons[0].name.text(), "甲");
    EXPECT_EQ(persons[2].name.text(), "丙");

    Form s;
    table.fill(s, persons[0], "测试单位");
    EXPECT_EQ(s.text(5, 3), "测试单位");
    EXPECT_EQ(s.text(5, 8), "甲");
    EXPECT_EQ(s.text(5, 11), "男");
    // The 2006.07 row comes first although it was written last, and of the two 2024.01 rows 正常晋级
    // comes before 奖励. Column 8 adds 津贴补贴 and 房贴, 100.50 + 0.5 = 101, without 教护. The empty 边远津贴
    // prints 0, 850.50 prints as 850.5, and 510.00 stays as written.
    const QList<QStringList> lines = {
        {"2006套改", "2006.07", "科员", "22", "3", "510.00", "620.00", "0", "0", "800", "0"},
        {"正常晋级", "2024.01", "", "", "", "", "", "0", "0", "900", "850.5"},
        {"奖励", "2024.01", "", "", "", "", "", "101", "0", "1200", "0"},
    };
    for (int k = 0; k < lines.size(); ++k)
        for (int c = 1; c <= 11; ++c)
            EXPECT_EQ(s.text(8 + k, c), lines[k][c - 1]) << "line " << k << " column " << c;
    // Only three lines were written, so row 11 stays empty.
    EXPECT_EQ(s.text(11, 1), "");

    // Without rows: the header cells only.
    table.fill(s, persons[1], "测试单位");
    EXPECT_EQ(s.text(5, 8), "乙");
    // Row 8 is blank although the previous fill wrote 2006套改 there, so a fill does not keep the
    // lines of an earlier one.
    EXPECT_EQ(s.text(8, 1), "");
}

TEST_F(HistoryFixture, InstitutionColumnsAndALongHistoryContinues) {
    PersonBuilder p = person("00001", "甲", 1);
    // 45 yearly rows, from 1980.01 to 2024.01, with 合计 1000 + i, so the last has 1044.
    for (int i = 0; i < 45; ++i)
        p.salary(QStringLiteral("%1.01").arg(1980 + i), "正常晋档",
                 {{"合计", QString::number(1000 + i)},
                  {"档次", "5"},
                  {"岗位工资", "930"},
                  {"薪级工资", "500"},
                  {"教护", "20.50"}});
    p.save();
    HistoryTable table(db(), KAVLOR_CEL_DIR, PageKind::Institution);
    Form s;
    table.fill(s, table.persons("1")[0], "测试单位");
    // The institution header sits one row higher than the organ one: (4,8) instead of (5,8).
    EXPECT_EQ(s.text(4, 8), "甲");
    // The lines run from row 7 through row 51; the table grows to hold all 45, and the added rows
    // take the height of the first line row.
    EXPECT_EQ(s.rowCount(), 7 + 45);
    // Column 3 (职务) is empty, 档次 is in column 4, and 教护 keeps its written 20.50 in column 7.
    const QStringList first = {"正常晋档", "1980.01", "", "5", "930", "500", "20.50", "0", "0", "1000", "0"};
    for (int c = 1; c <= 11; ++c)
        EXPECT_EQ(s.text(7, c), first[c - 1]) << c;
    EXPECT_EQ(s.text(51, 10), "1044");
    EXPECT_EQ(s.rowHeight(51), s.rowHeight(7));
}

// With KAVLOR_FORMS_PDF_DIR set, filled pages of the three unit forms of both variants stay
// there to be looked at: detail lists of 10 and 20 lines a page, review sheets, history tables.
TEST_F(ReviewFixture, FilledUnitFormsAsPdf) {
    const QString keep = qEnvironmentVariable("KAVLOR_FORMS_PDF_DIR");
    if (keep.isEmpty()) GTEST_SKIP() << "KAVLOR_FORMS_PDF_DIR is not set";
    const QStringList posts = {"县处级", "科员", "中级", "办事员", "高级工"};
    // 23 records, more than two pages at 10 a page and more than one at 20, alternate the
    // category, cycle the posts, mark every third person 是 and give every fourth 教护, so many rows
    // of both sheets fill.
    for (int i = 0; i < 23; ++i)
        record({{"职务类别", i % 2 ? "公务员" : "事业专技"},
                {"职务", posts[i % posts.size()]},
                {"非领导", i % 3 ? "否" : "是"},
                {"级别", "22"},
                {"档次", "3"},
                {"岗位工资", "1240.00"},
                {"薪级工资", "690.00"},
                {"津贴补贴", "1516.50"},
                {"教护", i % 4 ? "" : "45.00"},
                {"合计", QString::number(3446 + i * 10) + ".50"},
                {"月增资", "60.50"}},
               {{"合计", QString::number(3386 + i * 10)}, {"岗位工资", "1240.00"}, {"薪级工资", "630.00"}});
    const QDir dir(keep);
    for (PageKind kind : {PageKind::Organ, PageKind::Institution}) {
        // The prefix follows the template names, jg for the organ variant and sy for the
        // institution one.
        const QString v = kind == PageKind::Organ ? "jg" : "sy";
        UnitDetailList list(db(), KAVLOR_CEL_DIR, kind);
        for (int per : {10, 20}) {
            Form s;
            ASSERT_TRUE(list.fill(s, "1", "测试单位", kReason, "2006.07", "2024.12", "2", per));
            ASSERT_TRUE(WriteFormPdf(s, dir.filePath(v + QStringLiteral("mx-%1.pdf").arg(per)), nullptr));
        }
        ASSERT_TRUE(WriteFormPdf(sheet(kind), dir.filePath(v + "sh.pdf"), nullptr));
        HistoryTable table(db(), KAVLOR_CEL_DIR, kind);
        Form s;
        table.fill(s, table.persons("1")[0], "测试单位");
        ASSERT_TRUE(WriteFormPdf(s, dir.filePath(v + "yg.pdf"), nullptr));
    }
}
