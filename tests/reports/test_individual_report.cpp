// The individual report: the cells of one page of each layout, the before side, the document
// numbers and the direct print run.
#include "IndividualReport.h"
#include "TemplateLoader.h"
#include "TestDb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kav;
using namespace kav::test;

namespace {

// A fixed day, so the printed dates such as "2024 年3 月" do not depend on the clock.
const QDate kToday(2024, 3, 15);

// A unit of each pay system with one person; pages are filled by row identity.
struct ReportFixture : ::testing::Test {
    TempDb t{false};
    Db& db() { return t.db(); }

    // Gives person key in unit 1 测试单位 with name, birth month and sex set; the caller adds rows and
    // calls save.
    PersonBuilder person(const QString& key = "00001") {
        PersonBuilder p(db(), key);
        p.unit("1", "测试单位").name("李四").born("1980.05").staff({{"性别", "女"}});
        return p;
    }
    // Picks the row id of a record by key, reason and trimmed month; newest first means the last
    // stored row wins when several match, and no match reads as 0.
    qint64 rowOf(const QString& key, const QString& reason, const QString& month) {
        return db()
            .scalar("select rowid from gzbd where 序号 = ? and 变化原因 = ? and trim(执行年月) = ? order by "
                    "rowid desc",
                    {key, reason, month})
            .toLongLong();
    }
    // Fills a fresh sheet from the templates in KAVLOR_CEL_DIR and fails the test if fillPage
    // reports no record.
    Form page(PageKind kind, const QString& key, const QString& reason, const QString& month) {
        IndividualReport report(db(), KAVLOR_CEL_DIR, kind);
        Form s;
        EXPECT_TRUE(report.fillPage(s, rowOf(key, reason, month), "测试单位", kToday));
        return s;
    }
};

using Cells = QList<std::tuple<int, int, QString>>;

void ExpectCells(const Form& s, const Cells& cells) {
    for (const auto& [r, c, text] : cells)
        EXPECT_EQ(s.text(r, c), text) << "cell (" << r << "," << c << ")";
}

const Fields kOrganRow = {{"职务", "科员"},   {"岗位工资", "1240.00"}, {"级别", "22"},
                          {"档次", "3"},      {"薪级工资", "690.00"},  {"津贴补贴", "1200.00"},
                          {"房贴", "316.00"}, {"教护", "0.00"},        {"特殊津贴1", ""},
                          {"特殊津贴2", ""},  {"特殊津贴3", ""},       {"边远津贴", "0.00"},
                          {"合计", "3446.00"}};

} // namespace

// Column 6 shows the record of 2024.01 and column 3 its before row of 2023.01. (7,6) is 2024 -
// 2001 + 1 = 24 years since the career start, and (12,3) repeats 1200 + 316.
TEST_F(ReportFixture, OrganGradePromotionPage) {
    person()
        .career("2001.07", "新参加工作", "公务员", "办事员")
        .education("2001.07", "本科")
        .salary("2023.01", "正常晋档",
                {{"职务", "科员"},
                 {"岗位工资", "1240.00"},
                 {"级别", "23"},
                 {"档次", "2"},
                 {"薪级工资", "650.00"},
                 {"津贴补贴", "1200.00"},
                 {"房贴", "316.00"},
                 {"合计", "3406.00"}})
        .salary("2024.01", "正常晋级", kOrganRow)
        .save();
    const Form s = page(PageKind::Organ, "00001", "正常晋级", "2024.01");
    ExpectCells(s, {{4, 2, "测试单位"},
                    {5, 2, "李四"},
                    {5, 4, "女"},
                    {5, 6, "1980.05"},
                    {6, 2, "本科"},
                    {6, 4, "2001.07"},
                    {6, 6, "科员"},
                    {7, 2, "正常晋级"},
                    {7, 4, "2024.01"},
                    {7, 6, "24"},
                    {8, 6, "1240.00"},
                    {9, 6, "22"},
                    {10, 6, "3"},
                    {11, 6, "690.00"},
                    {12, 6, "1516"},
                    {13, 6, "0"},
                    {14, 6, "3446"},
                    {8, 3, "1240.00"},
                    {9, 3, "23"},
                    {10, 3, "2"},
                    {11, 3, "650.00"},
                    {12, 3, "1516"},
                    {13, 3, "0"},
                    {14, 3, "3406"},
                    {15, 2, "同意正常晋级"},
                    {19, 2, "2024 年3 月"},
                    {25, 2, "2024 年3 月"}});
    // The paragraph quotes the stored texts such as 1240.00 and 3446.00 as they are, but the
    // allowance as the computed 1516.
    EXPECT_EQ(s.text(20, 2),
              "    根据 Zorq人[2007]18 文件规定，经审核，同意该同志职务工资标准 1240.00 元，级别(岗位) "
              "22 级3 档，级别(岗位)工资标准 690.00 元，津贴补贴 1516 元，边远津贴 0 元，合计月工资标准 "
              "3446.00 元，从2024年01月起执行。");
    const auto align = [&](int r, int c) { return s.cell(r, c).style; };
    HAlign h;
    VAlign v;
    // Every alignment code listed for organ pages must be valid and must be applied to its cell.
    for (const auto& [cell, code] : IndividualReportAlignments(PageKind::Organ)) {
        ASSERT_TRUE(AlignmentFromCode(code, &h, &v));
        EXPECT_EQ(align(cell.row, cell.col).hAlign, h) << cell.row;
        EXPECT_EQ(align(cell.row, cell.col).vAlign, v) << cell.row;
    }
}

// 345.10 + 100.20 must print as 445.3, both in the cell and in the paragraph, with no rounding
// error.
TEST_F(ReportFixture, AmountsAddExactly) {
    person()
        .salary("2024.01", "正常晋级", {{"津贴补贴", "345.10"}, {"房贴", "100.20"}, {"合计", "445.30"}})
        .save();
    const Form s = page(PageKind::Organ, "00001", "正常晋级", "2024.01");
    EXPECT_EQ(s.text(12, 6), "445.3");
    EXPECT_TRUE(s.text(20, 2).contains("津贴补贴 445.3 元")) << s.text(20, 2).toStdString();
}

// On institution pages the allowance is 500 + 20.5 = 520.5, leaving 教护 out; 职务 and 级别 are joined
// as 专技十级10级.
TEST_F(ReportFixture, InstitutionPageLeavesTeacherNurseOutOfTheSum) {
    person()
        .salary(
            "2023.01", "正常晋档",
            {{"职务", "专技十级"}, {"级别", "10"}, {"岗位工资", "680"}, {"教护", "0.00"}, {"合计", "2000"}})
        .salary("2024.01", "正常晋档",
                {{"职务", "专技十级"},
                 {"级别", "10"},
                 {"档次", "12"},
                 {"岗位工资", "680"},
                 {"薪级工资", "400"},
                 {"教护", "0.00"},
                 {"津贴补贴", "500"},
                 {"房贴", "20.5"},
                 {"边远津贴", "30.00"},
                 {"合计", "2100.00"}})
        .save();
    const Form s = page(PageKind::Institution, "00001", "正常晋档", "2024.01");
    ExpectCells(s, {{3, 2, "测试单位"},
                    {7, 6, "专技十级10级"},
                    {7, 3, "专技十级10级"},
                    {11, 6, "0.00"},
                    {11, 3, "0"},
                    {12, 6, "520.5"},
                    {13, 6, "30"},
                    {14, 6, "2100"},
                    {14, 3, "2000"},
                    {24, 2, "2024 年3 月"}});
    EXPECT_EQ(s.text(20, 2),
              "    根据 Zorq人[2007]18 文件规定，经审核，同意该同志岗位等级 专技十级10级，岗位工资标准 680 "
              "元,薪级 12 级，薪级工资标准 400 元，津贴补贴 520.5 元，边远津贴 30 元，合计月工资标准 "
              "2100.00 元，从2024年01月起执行。");
}

// For 2006套改 the before side prints only the former pay from the staff field 原工资: empty reads 0,
// and 1234.50 prints as 1234.5.
TEST_F(ReportFixture, ReformPageWritesOnlyTheFormerPay) {
    person()
        .staff({{"原工资", ""}})
        .salary("2005.01", "正常晋档", {{"岗位工资", "500"}, {"合计", "900"}})
        .save();
    person("00002").staff({{"原工资", "1234.50"}}).save();
    PersonBuilder(db(), "00001").salary("2006.07", "2006套改", {{"岗位工资", "800"}, {"合计", "1500"}});
    PersonBuilder(db(), "00002").salary("2006.07", "2006套改", {{"岗位工资", "800"}, {"合计", "1500"}});
    const Form empty = LoadTemplate(QString(KAVLOR_CEL_DIR) + "/jgdb.cel");
    for (const auto& [key, before] : {std::pair{"00001", "0"}, std::pair{"00002", "1234.5"}}) {
        SCOPED_TRACE(key);
        const Form s = page(PageKind::Organ, key, "2006套改", "2006.07");
        EXPECT_EQ(s.text(14, 3), before);
        // Rows 8..13 of the before column keep the template's own text.
        for (int row = 8; row < 14; ++row)
            EXPECT_EQ(s.text(row, 3), empty.text(row, 3)) << row;
        EXPECT_TRUE(s.text(20, 2).startsWith("    根据 Zorq人[2006]17 文件")) << s.text(20, 2).toStdString();
    }
}

// A jtwj row gives the document for 津贴补贴 in its month, and a month without one prints empty. 转正定级
// uses a fixed number that depends on the page kind.
TEST_F(ReportFixture, DocumentNumberByReasonAndKind) {
    InsertRow(db(), "jtwj", {{"执行年月", "2024.01"}, {"执行文号", "Zorq人[2024]3"}});
    person()
        .salary("2024.01", "津贴补贴", {{"合计", "1"}})
        .salary("2024.02", "津贴补贴", {{"合计", "2"}})
        .salary("2024.03", "转正定级", {{"合计", "3"}})
        .save();
    struct Case {
        PageKind kind;
        QString reason, month, document;
    };
    const QList<Case> cases = {
        {PageKind::Organ, "津贴补贴", "2024.01", "Zorq人[2024]3"},
        {PageKind::Organ, "津贴补贴", "2024.02", ""},
        {PageKind::Organ, "转正定级", "2024.03", "Zorq人[2006]17"},
        {PageKind::Institution, "转正定级", "2024.03", "Zorq人[2006]18"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.reason + c.month).toStdString());
        const Form s = page(c.kind, "00001", c.reason, c.month);
        EXPECT_TRUE(s.text(20, 2).startsWith("    根据 " + c.document + " 文件规定"))
            << s.text(20, 2).toStdString();
    }
}

// A gzbd row and a jtwj row carrying only their keys: amount cells read empty, sums read 0, and
// cells without a career or education keep the template's text.
TEST_F(ReportFixture, NullsReadEmptyAndMissingStartLeavesTheTemplate) {
    // Every printed column NULL: the page still fills, nothing stops the run.
    person().save();
    InsertRow(db(), "gzbd", {{"序号", "00001"}, {"变化原因", "津贴补贴"}, {"执行年月", "2024.01"}});
    InsertRow(db(), "jtwj", {{"执行年月", "2024.01"}});
    const Form empty = LoadTemplate(QString(KAVLOR_CEL_DIR) + "/jgdb.cel");
    const Form s = page(PageKind::Organ, "00001", "津贴补贴", "2024.01");
    EXPECT_TRUE(s.text(20, 2).startsWith("    根据  文件规定")) << s.text(20, 2).toStdString();
    ExpectCells(s, {{8, 6, ""},
                    {12, 6, "0"},
                    {14, 6, "0"},
                    {6, 2, empty.text(6, 2)},
                    {6, 4, empty.text(6, 4)},
                    {7, 6, ""}});
    EXPECT_FALSE(s.text(6, 4).contains("2050"));
}

// Filling a page reads the appraisals in khb and must not add or remove any of them.
TEST_F(ReportFixture, PagesLeaveAppraisalsAlone) {
    person()
        .career("2020.09", "新参加工作", "公务员", "办事员")
        .appraisal("2020", "不定等次")
        .appraisal("2021", "基本称职")
        .salary("2024.01", "正常晋级", {{"合计", "1"}})
        .save();
    const Form s = page(PageKind::Organ, "00001", "正常晋级", "2024.01");
    // 2024 - 2020 + 1 less the one weak year 2021; the undetermined start year does not count.
    EXPECT_EQ(s.text(7, 6), "4");
    EXPECT_EQ(db().scalar("select count(*) from khb").toInt(), 2);
}

// A row id that is no longer there makes fillPage return false and leaves the earlier page on the
// sheet.
TEST_F(ReportFixture, ARecordNoLongerThereLeavesTheSheet) {
    person().salary("2024.01", "正常晋级", {{"合计", "1"}}).save();
    IndividualReport report(db(), KAVLOR_CEL_DIR, PageKind::Organ);
    Form s;
    ASSERT_TRUE(report.fillPage(s, rowOf("00001", "正常晋级", "2024.01"), "测试单位", kToday));
    db().exec("delete from gzbd");
    EXPECT_FALSE(report.fillPage(s, 999, "测试单位", kToday));
    EXPECT_EQ(s.text(7, 2), "正常晋级");
}

// The run goes through reasons in the order given, staff by 排序 within each reason, and months
// 2024.01..2024.03 only. Unit 2 and the 2023.01 row stay out, so the pages are 4, then 00002's 2
// and 3, then 00001's 1.
TEST_F(ReportFixture, DirectPrintGoesReasonByReasonInStaffOrder) {
    person("00001").staff({{"排序", 2}}).salary("2024.01", "正常晋级", {{"合计", "1"}}).save();
    person("00002")
        .staff({{"排序", 1}})
        .salary("2024.01", "正常晋级", {{"合计", "2"}})
        .salary("2024.01", "正常晋级", {{"合计", "3"}})
        .salary("2024.02", "正常晋档", {{"合计", "4"}})
        .salary("2023.01", "正常晋档", {{"合计", "5"}}) // before the months
        .save();
    person("00003").unit("2", "别的单位").salary("2024.01", "正常晋级", {{"合计", "6"}}).save();
    IndividualReport report(db(), KAVLOR_CEL_DIR, PageKind::Organ);
    QStringList totals;
    const PrintRun run = PrintIndividualReports(report, "1", "测试单位", {"正常晋档", "正常晋级"}, "2024.01",
                                                "2024.03", kToday, [&](const Form& s, QString*) {
                                                    totals << s.text(14, 6);
                                                    return true;
                                                });
    EXPECT_EQ(totals, QStringList({"4", "2", "3", "1"}));
    EXPECT_EQ(run.pages, 4);
    EXPECT_FALSE(run.failed);

    // A printer that refuses the third page stops the run there.
    totals.clear();
    // A refusal on the third page stops the run; pages counts only the 2 pages that printed, and
    // error is the callback's text.
    const PrintRun broken =
        PrintIndividualReports(report, "1", "测试单位", {"正常晋档", "正常晋级"}, "2024.01", "2024.03",
                               kToday, [&](const Form& s, QString* error) {
                                   if (totals.size() == 2) {
                                       *error = "卡纸";
                                       return false;
                                   }
                                   totals << s.text(14, 6);
                                   return true;
                               });
    EXPECT_TRUE(broken.failed);
    EXPECT_EQ(broken.pages, 2);
    EXPECT_EQ(broken.error, "卡纸");
}

// Each broken template must make fillPage throw a FormError that names jgdb.cel and the case's
// detail. "(5,4)" comes from a grid whose count is 4 columns, so column 4 lies outside.
TEST_F(ReportFixture, TemplateProblemsNameTheFile) {
    person().salary("2024.01", "正常晋级", {{"合计", "1"}}).save();
    QTemporaryDir dir;
    struct Case {
        const char* what;
        QByteArray content; // empty: no file
        QString mention;
    };
    const QList<Case> cases = {
        {"missing", {}, "jgdb.cel"},
        {"bad syntax", "form 1\ngrid 30 8\nnonsense here\n", "jgdb.cel"},
        {"a written cell outside the grid", "form 1\ngrid 10 4\n", "(5,4)"},
        {"absurd sizes", "form 1\ngrid 100000 100000\n", "jgdb.cel"},
        {"overlapping merges", "form 1\ngrid 30 8\nmerge 1 1 2 2\nmerge 2 2 3 3\n", "jgdb.cel"},
        {"unreadable", "<a folder>", "jgdb.cel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears both a file and a folder named jgdb.cel left by the previous case, so each case
        // starts from its own content.
        QFile::remove(dir.filePath("jgdb.cel"));
        QDir(dir.path()).rmdir("jgdb.cel");
        if (c.content == "<a folder>") {
            ASSERT_TRUE(QDir(dir.path()).mkdir("jgdb.cel"));
        } else if (!c.content.isEmpty()) {
            QFile f(dir.filePath("jgdb.cel"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        IndividualReport report(db(), dir.path(), PageKind::Organ);
        Form s;
        try {
            report.fillPage(s, rowOf("00001", "正常晋级", "2024.01"), "测试单位", kToday);
            ADD_FAILURE() << "no error";
        } catch (const FormError& e) {
            EXPECT_TRUE(e.text().contains("jgdb.cel") && e.text().contains(c.mention))
                << e.text().toStdString();
        }
        // A default Form holds a row count of 1, and the failed fill must leave it so.
        EXPECT_EQ(s.rowCount(), 1) << "the sheet keeps what it held";
    }
}
