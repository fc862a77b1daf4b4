// A statistic written as a workbook and read back by openpyxl under Debian's own interpreter.

#include "Statistics.h"
#include "TestDb.h"
#include "WorkbookReadBack.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace kav::statistics {
namespace {

using namespace kav::test;

// Each test gets a fresh temporary database, whose folder also holds the exported workbook, and a
// clock fixed at 2024-06-15 so statistics that depend on today's date give stable results.
class StatExportTest : public ::testing::Test {
  protected:
    TempDb tdb;
    // Declared after tdb so that tdb is constructed first and this reference binds to a live
    // database.
    Db& db = tdb.db();
    FixedClock clock{QDate(2024, 6, 15)};
    // Runs one statistic, writes every row to a workbook and parses its first sheet back;
    // EXPECT_TRUE is used because gtest's ASSERT macros only work in functions returning void.
    QJsonObject exportOf(StatKind kind) {
        const StatTable t = Statistics(db, clock).run(kind, StatScope{true, {}});
        const QString path = tdb.folder() + QStringLiteral("/统计.xlsx");
        SheetWriter writer;
        EXPECT_TRUE(writer.write(path, ToSheetTable(t, t.rows))) << writer.errorString().toStdString();
        return ReadFirstSheet(path);
    }
};

TEST_F(StatExportTest, CurrentSalariesKeepTextsAndNumbers) {
    // The "=x" name, the 18-digit id and the 19-digit account check that formula-like and long
    // digit texts stay strings; as doubles the long numbers would lose digits.
    PersonBuilder(db, "00001")
        .name("=x")
        .category("公务员", "科员")
        .staff({{"身份证号", "110101197001011234"}, {"银行账号", "6222020200112233445"}})
        .salary("2020.01", "正常晋档", {{"合计", "1234.50"}, {"岗位工资", "800.00"}, {"非领导", "是"}})
        .save();
    const QJsonObject sheet = exportOf(StatKind::CurrentSalary);
    const QJsonObject cells = sheet["cells"].toObject();
    // Two header rows, each caption spanning both; the hidden column is not written.
    const QJsonArray merged = sheet["merged"].toArray();
    // Columns A through X are 24 captions, each merged over header rows 1 and 2, so 24 ranges.
    EXPECT_EQ(merged.size(), 24);
    EXPECT_TRUE(merged.contains("A1:A2"));
    EXPECT_TRUE(merged.contains("X1:X2"));
    EXPECT_EQ(cells["A1"].toObject()["value"].toString(), "序号");
    EXPECT_EQ(cells["B3"].toObject()["value"].toString(), "=x");
    EXPECT_EQ(cells["B3"].toObject()["type"].toString(), "s");
    EXPECT_EQ(cells["V3"].toObject()["type"].toString(), "n");
    EXPECT_DOUBLE_EQ(cells["V3"].toObject()["value"].toDouble(), 1234.5);
    EXPECT_DOUBLE_EQ(cells["M3"].toObject()["value"].toDouble(), 800);
    EXPECT_EQ(cells["W3"].toObject()["value"].toString(), "110101197001011234");
    EXPECT_EQ(cells["W3"].toObject()["type"].toString(), "s");
    EXPECT_EQ(cells["X3"].toObject()["value"].toString(), "6222020200112233445");
    // Two header rows plus the one person give row 3.
    EXPECT_EQ(sheet["maxRow"].toInt(), 3);
}

TEST_F(StatExportTest, LevelsAndStepsAreNumbers) {
    PersonBuilder(db, "00001")
        .category("公务员", "科员")
        .salary("2020.01", "正常晋档", {{"合计", "1234.50"}, {"级别", "20"}, {"档次", "3"}})
        .save();
    // The year is passed on to run, and level and step name the cells expected to hold 20 and 3 in
    // that statistic's layout.
    struct Case {
        StatKind kind;
        QString year;
        const char* level;
        const char* step;
    };
    for (const Case& c :
         {Case{StatKind::CurrentSalary, {}, "K3", "L3"}, Case{StatKind::SalaryChanges, "2020", "I3", "J3"}}) {
        // Labels any failure with the statistic being checked.
        SCOPED_TRACE(int(c.kind));
        const StatTable t = Statistics(db, clock).run(c.kind, StatScope{true, {}}, c.year);
        const QString path = tdb.folder() + QStringLiteral("/统计.xlsx");
        SheetWriter writer;
        // ASSERT here ends the test, since reading back a failed write would only add noise.
        ASSERT_TRUE(writer.write(path, ToSheetTable(t, t.rows))) << writer.errorString().toStdString();
        const QJsonObject cells = ReadFirstSheet(path)["cells"].toObject();
        EXPECT_EQ(cells[c.level].toObject()["type"].toString(), "n");
        EXPECT_DOUBLE_EQ(cells[c.level].toObject()["value"].toDouble(), 20);
        EXPECT_EQ(cells[c.step].toObject()["type"].toString(), "n");
        EXPECT_DOUBLE_EQ(cells[c.step].toObject()["value"].toDouble(), 3);
    }
}

TEST_F(StatExportTest, GradeStepsKeepTheEmptyLastColumn) {
    PersonBuilder(db, "00001").category("公务员", "科员").staff({{"级别", "20"}, {"档次", "3"}}).save();
    const QJsonObject sheet = exportOf(StatKind::GradeSteps);
    const QJsonObject cells = sheet["cells"].toObject();
    EXPECT_TRUE(sheet["merged"].toArray().isEmpty());
    // BT is column 2×26+20 = 72, so the sheet reaches the last column.
    EXPECT_EQ(sheet["maxColumn"].toInt(), 72);
    EXPECT_EQ(cells["BT1"].toObject()["value"].toString(), "试用期");
    EXPECT_EQ(cells["D2"].toObject()["type"].toString(), "n"); // 合计 of 公务员
    EXPECT_EQ(cells["D2"].toObject()["value"].toInt(), 1);
    // Only the header cell is written in column BT: the column stays in the sheet even though this
    // person puts nothing in it.
    for (auto it = cells.begin(); it != cells.end(); ++it)
        if (it.key().startsWith("BT")) {
            EXPECT_EQ(it.key(), "BT1");
        }
}

TEST_F(StatExportTest, AHeaderAloneIsAWorkbookToo) {
    const StatTable header = StatHeader(StatKind::ServiceYears);
    const QString path = tdb.folder() + QStringLiteral("/header.xlsx");
    SheetWriter writer;
    // An empty row list still gives a workbook with just the header row, so maxRow is 1.
    ASSERT_TRUE(writer.write(path, ToSheetTable(header, {})));
    const QJsonObject sheet = ReadFirstSheet(path);
    EXPECT_EQ(sheet["maxRow"].toInt(), 1);
    EXPECT_EQ(sheet["cells"].toObject()["M1"].toObject()["value"].toString(), "41以上");
}

} // namespace
} // namespace kav::statistics
