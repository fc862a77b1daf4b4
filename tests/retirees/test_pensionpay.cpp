// The pay sheet without a window: its arithmetic, its stored form, the sheet itself.

#include "PensionPay.h"
#include "PensionPayModel.h"
#include "TestDb.h"

#include <gtest/gtest.h>

using namespace kav;
using namespace kav::retirees;
using namespace kav::test;

namespace {

// NextPensionPayNumber returns the largest numeric 编号 of the year plus one, padded to four digits.
// Unreadable numbers are skipped. "9999" becomes "10000", not wrapped. " 0123 " is trimmed and
// read as 123, giving "0124".
TEST(PensionPay, NextNumberOfAYear) {
    struct Case {
        QStringList numbers; // sheets of 2020
        QString next;
    };
    const QList<Case> cases = {
        {{}, "0001"},
        {{"0001", "0002", "0003", "0004", "0005", "0006", "0007", "0008", "0009", "0010", "0011", "0012"},
         "0013"},
        {{"abc"}, "0001"},
        {{"9999"}, "10000"},
        {{" 0123 ", "0007"}, "0124"},
    };
    for (const Case& c : cases) {
        // A fresh database per case keeps one case's numbers out of the next.
        TempDb t(false);
        for (const QString& n : c.numbers)
            InsertRow(t.db(), "txtz", {{"年份", "2020"}, {"编号", n}});
        // Other years never count.
        InsertRow(t.db(), "txtz", {{"年份", "2019"}, {"编号", "0500"}});
        EXPECT_EQ(NextPensionPayNumber(t.db(), "2020"), c.next) << c.numbers.join(",").toStdString();
    }
}

// DiscountedPay is (post + grade) × percent / 100 with two decimals, and empty amounts count as
// zero. 100.05 × 50% = 50.025 becomes 50.03. PensionPayTotal always prints two decimals, and
// unreadable items add nothing.
TEST(PensionPay, DiscountedPayAndTotal) {
    EXPECT_EQ(DiscountedPay("200", "150", "80"), "280.00");
    EXPECT_EQ(DiscountedPay("", "", "80"), "0.00");
    EXPECT_EQ(DiscountedPay("100.05", "0", "50"), "50.03"); // half away from zero
    EXPECT_EQ(PensionPayTotal({"280.00", "30", "15.5"}), "325.50");
    // Rounding after each addition: 0.005 rounds to 0.01, then 0.01 + 0.005 = 0.015 rounds to
    // 0.02. Summing first would give 0.01.
    EXPECT_EQ(PensionPayTotal({"0.005", "0.005"}), "0.02"); // rounded after each addition
    EXPECT_EQ(PensionPayTotal({"", "abc"}), "0.00");
    EXPECT_EQ(PensionPayTotal({"234.00"}), "234.00");
}

// Packing trims each cell and ends it with '$'. Unpacking is given the expected count, pads
// missing cells with empty text and drops extra ones.
TEST(PensionPay, PackedCellsRoundTripAndTolerateDamage) {
    const QStringList items = {" 职务工资 ", "200", "", "80"};
    const QString packed = PackPensionPayCells(items);
    EXPECT_EQ(packed, "职务工资$200$$80$");
    EXPECT_EQ(UnpackPensionPayCells(packed, 4), QStringList({"职务工资", "200", "", "80"}));
    // A "$" typed into a cell is dropped rather than shifting every later cell.
    EXPECT_EQ(UnpackPensionPayCells(PackPensionPayCells({"1$2", "x"}), 2), QStringList({"12", "x"}));
    // A short text loads with empty cells; extra items are ignored.
    EXPECT_EQ(UnpackPensionPayCells("a$b$", 4), QStringList({"a", "b", "", ""}));
    EXPECT_EQ(UnpackPensionPayCells("a$b$c$d$e$", 3), QStringList({"a", "b", "c"}));
    EXPECT_EQ(UnpackPensionPayCells("", 2), QStringList({"", ""}));
    EXPECT_EQ(UnpackPensionPayCells(PackPensionPayCells(QStringList(60)), 60).size(), 60);
}

} // namespace

// ---- the sheet ----

namespace {

using M = PensionPayModel;

// Turns each result row into its cells joined by '|'. An invalid value prints as NULL, so a column
// the save left unset stays visible.
QStringList Rows(Db& db, const QString& sql) {
    QStringList out;
    for (const Row& r : db.query(sql)) {
        QStringList cells;
        for (int i = 0; i < r.size(); ++i)
            cells << (r.at(i).isValid() ? r.at(i).toString() : QStringLiteral("NULL"));
        out << cells.join('|');
    }
    return out;
}

// The spaces around the unit and the name check that the sheet trims them. 工资 and 合计 of 100 are
// the baseline that refused saves must leave untouched.
void AddRetiree(Db& db, const QString& key, const QString& category = "公务员") {
    InsertRow(db, "txb",
              {{"序号", key},
               {"单位编号", "1"},
               {"所属单位", " 第一中学 "},
               {"姓名", " 张三 "},
               {"性别", "男"},
               {"出生年月", "1950.01"},
               {"工作时间", "1970.09"},
               {"职务类别", category},
               {"职务", "科员"},
               {"离退时间", "2010.12"},
               {"工资", "100"},
               {"合计", "100"}});
}

// The padded 教护 value " 12.5 " shows up trimmed at sheet cell (11,4).
void AddSalary(Db& db, const QString& key, const QString& month, const QString& total, const QString& postPay,
               const QString& grade = "24") {
    InsertRow(db, "gzbd",
              {{"序号", key},
               {"执行年月", month},
               {"合计", total},
               {"岗位工资", postPay},
               {"薪级工资", "150"},
               {"津贴补贴", "600"},
               {"房贴", "40"},
               {"教护", " 12.5 "},
               {"级别", grade},
               {"档次", "3"}});
}

struct PensionPayFixture : ::testing::Test {
    TempDb t{false};
    M sheet;
    // Every test starts with retiree 00001. openPensionPay always uses the year 2024.
    void SetUp() override { AddRetiree(t.db(), "00001"); }
    void openPensionPay(const QString& key = "00001") { sheet.open(t.db(), key, "2024"); }
    QString cell(int r, int c) const { return sheet.text(r, c); }
};

// The newest salary row is chosen by 执行年月, and within the same month by the larger 合计. So the 1200
// row wins, giving post pay 200 and grade 24. The 2023 sheet of another person leaves 2024's first
// number at 0001.
TEST_F(PensionPayFixture, ANewSheetTakesTheRetireeRowAndTheNewestSalaryRow) {
    AddSalary(t.db(), "00001", "2009.07", "900", "180", "26");
    AddSalary(t.db(), "00001", "2010.07", "1200", "200", "24"); // same month: the larger 合计 is newer
    AddSalary(t.db(), "00001", "2010.07", "1100", "190", "25");
    InsertRow(t.db(), "txtz", {{"年份", "2023"}, {"编号", "0040"}, {"序号", "00009"}});
    openPensionPay();

    EXPECT_TRUE(sheet.isNew());
    EXPECT_EQ(sheet.year(), "2024");
    EXPECT_EQ(sheet.number(), "0001");
    QStringList person;
    for (int c = M::NameCol; c <= M::ApprovingCol; ++c)
        person << cell(M::PersonRow, c);
    EXPECT_EQ(person, QStringList({"张三", "男", "1950.01", "1970.09", "科员", "2010.12", "第一中学", ""}));
    EXPECT_EQ(cell(4, 4), "200");
    EXPECT_EQ(cell(5, 4), "150");
    EXPECT_EQ(cell(7, 4), "600");
    EXPECT_EQ(cell(8, 4), "40");
    EXPECT_EQ(cell(11, 4), "12.5");
    EXPECT_EQ(sheet.grade(), "24");
    EXPECT_EQ(sheet.step(), "3");
    EXPECT_EQ(sheet.category(), "公务员");
    EXPECT_EQ(cell(3, 1), "退休前工资(元)");
    EXPECT_EQ(cell(10, 1), "浮动");
    EXPECT_EQ(cell(10, 5), "18号文");
    EXPECT_EQ(cell(18, 5), "合计");
    EXPECT_EQ(cell(0, 4), "参加工作时间");
    // Nothing is computed before a percentage is chosen.
    EXPECT_EQ(cell(5, 8), "");
    EXPECT_EQ(cell(18, 8), "");
    // A new sheet can be saved but not printed, and its year and number can still be changed.
    EXPECT_TRUE(sheet.saveEnabled());
    EXPECT_FALSE(sheet.mayPrint());
    EXPECT_TRUE(sheet.yearAndNumberEditable());
}

// An unknown key leaves the data cells empty, but the fixed labels are still shown.
TEST_F(PensionPayFixture, WithoutSalaryRowsOrRetireeRowTheCellsStayEmpty) {
    openPensionPay("99999");
    EXPECT_EQ(cell(M::PersonRow, M::NameCol), "");
    EXPECT_EQ(cell(4, 4), "");
    EXPECT_EQ(sheet.grade(), "");
    EXPECT_EQ(cell(4, 1), "职务工资(岗位工资)");
}

// Trace of the steps: 300+150 at 80% is 360.00, and +30+15.5 gives 405.50. Clearing the grade pay
// gives 240.00 and 285.50. 100% gives 300.00 and 345.50. The free row's 0.005 makes 345.505, which
// rounds to 345.51. With no percentage, 45.5+0.005 rounds to 45.51.
TEST_F(PensionPayFixture, TheComputedAmountsFollowEveryChangeOfTheirInputs) {
    openPensionPay();
    struct Step {
        int row, column;
        QString typed;
        QString discounted, total;
    };
    const QList<Step> steps = {
        {4, 4, "200", "", ""},
        {5, 4, "150", "", ""},
        {4, 8, "80", "280.00", "280.00"},
        {6, 8, "30", "280.00", "310.00"},
        {7, 8, "15.5", "280.00", "325.50"},
        // A corrected post pay or grade pay reaches both computed cells.
        {4, 4, "300", "360.00", "405.50"},
        {5, 4, "", "240.00", "285.50"},
        {4, 8, "100", "300.00", "345.50"},
        // A free row's amount counts; the percentage and the total itself never do.
        {17, 8, "0.005", "300.00", "345.51"},
        {4, 8, "", "", "45.51"},
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(sheet.edit(s.row, s.column, s.typed)) << s.row << "," << s.column;
        EXPECT_EQ(cell(5, 8), s.discounted) << s.row << "," << s.column << " " << s.typed.toStdString();
        EXPECT_EQ(cell(18, 8), s.total) << s.row << "," << s.column << " " << s.typed.toStdString();
    }
    // The running total is rounded after each addition.
    ASSERT_TRUE(sheet.edit(17, 8, ""));
    ASSERT_TRUE(sheet.edit(6, 8, "0.005"));
    ASSERT_TRUE(sheet.edit(7, 8, "0.005"));
    EXPECT_EQ(cell(18, 8), "0.02");
}

// edit returns whether the typed text was taken. Computed cells, headers, panel headings and cells
// under the label block refuse it, and so does '$' in any packed cell. "1970.9" is stored as
// "1970.09". An impossible month is kept and only rejected at save.
TEST_F(PensionPayFixture, CellsThatTakeNoTypingAndTextsTheyCannotHold) {
    openPensionPay();
    struct Case {
        int row, column;
        QString typed;
        bool taken;
        QString shown; // what the cell shows afterwards
    };
    const QList<Case> cases = {
        {5, 8, "999", false, ""},                         // computed
        {18, 8, "999", false, ""},                        // computed
        {0, 1, "x", false, "姓名"},                       // header
        {3, 4, "x", false, ""},                           // the panel headings are not stored
        {4, 2, "x", false, ""},                           // covered by the label block
        {4, 1, "职务$工资", false, "职务工资(岗位工资)"}, // "$" would split the stored cells
        {12, 8, "1$", false, ""},
        {12, 1, "护理费", true, "护理费"},
        {12, 4, "35", true, "35"},
        {M::PersonRow, M::ApprovingCol, "人社局$", true, "人社局$"}, // not one of the packed cells
        {M::PersonRow, M::WorkStartCol, "1970.9", true, "1970.09"},
        {M::PersonRow, M::PayStartCol, "2010.13", true, "2010.13"}, // kept as typed, refused on save
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sheet.edit(c.row, c.column, c.typed), c.taken) << c.row << "," << c.column;
        EXPECT_EQ(cell(c.row, c.column), c.shown) << c.row << "," << c.column;
    }
}

// (6,4) is stored trimmed as 高出部分. The pay start becomes 起薪时间. 工作年限 stays NULL. 内容 holds 60 packed
// cells, each ending in '$'. The allowance 45.50 is 30+15.5.
TEST_F(PensionPayFixture, SavingANewSheetWritesTheSheetAndThePensionTogether) {
    AddSalary(t.db(), "00001", "2010.07", "1200", "200");
    openPensionPay();
    ASSERT_TRUE(sheet.edit(4, 8, "80"));
    ASSERT_TRUE(sheet.edit(6, 8, "30"));
    ASSERT_TRUE(sheet.edit(7, 8, "15.5"));
    ASSERT_TRUE(sheet.edit(6, 4, " 88 "));
    ASSERT_TRUE(sheet.edit(M::PersonRow, M::ApprovingCol, " 人社局 "));
    ASSERT_TRUE(sheet.setNumber(" 0007 "));

    EXPECT_EQ(sheet.save(t.db()), std::nullopt);
    EXPECT_EQ(
        Rows(t.db(),
             "select 年份,编号,序号,姓名,工作时间,职务类别,级别,档次,起薪时间,高出部分,所属单位,批准单位,"
             "工作年限 from txtz"),
        QStringList({"2024|0007|00001|张三|1970.09|公务员|24|3|2010.12|88|第一中学|人社局|NULL"}));
    EXPECT_EQ(Rows(t.db(), "select 工资,离退津贴,合计 from txb"), QStringList({"280.00|45.50|325.50"}));
    const QString content = Rows(t.db(), "select 内容 from txtz").value(0);
    EXPECT_TRUE(
        content.startsWith("职务工资(岗位工资)$200$退休比例%$80$级别工资(薪级工资)$150$打折后工资$280.00$"))
        << content.toStdString();
    EXPECT_EQ(content.count('$'), 60);

    // After a save the sheet can print. Saving is off, and the year and number are locked, so
    // setNumber refuses.
    EXPECT_FALSE(sheet.saveEnabled());
    EXPECT_TRUE(sheet.mayPrint());
    EXPECT_FALSE(sheet.yearAndNumberEditable());
    EXPECT_FALSE(sheet.setNumber("0008"));

    // An edit after the save offers the save again, and that save updates the same row.
    ASSERT_TRUE(sheet.edit(8, 8, "20"));
    EXPECT_TRUE(sheet.saveEnabled());
    EXPECT_FALSE(sheet.mayPrint());
    EXPECT_EQ(sheet.save(t.db()), std::nullopt);
    EXPECT_EQ(Rows(t.db(), "select count(*), max(编号) from txtz"), QStringList({"1|0007"}));
    EXPECT_EQ(Rows(t.db(), "select 工资,离退津贴,合计 from txb"), QStringList({"280.00|65.50|345.50"}));
}

// 0001 of 2024 already belongs to 00002, so reusing it is refused as a duplicate. "2O24" holds a
// letter, not a digit. 00005 has no txb row. After each refusal, the preset row and txb's 100 are
// unchanged and the sheet is still new.
TEST_F(PensionPayFixture, RefusedSavesWriteNothing) {
    InsertRow(t.db(), "txtz", {{"年份", "2024"}, {"编号", "0001"}, {"序号", "00002"}});
    struct Case {
        QString key, year, number, workStart;
        QString message;
    };
    const QList<Case> cases = {
        {"00001", "2024", "0001", "1970.09", "离退休人员的编号重复,请检查！"},
        {"00001", "24", "0002", "1970.09", "年份应为四位数字，请检查！"},
        {"00001", "2O24", "0002", "1970.09", "年份应为四位数字，请检查！"},
        {"00001", "2024", "  ", "1970.09", "请输入编号！"},
        {"00001", "2024", "0002", "1970.13", "参加工作时间“1970.13”不是有效的年月，请检查！"},
        {"00005", "2024", "0002", "1970.09", "离退休人员表中没有序号为“00005”的人员，不能保存！"},
    };
    for (const Case& c : cases) {
        openPensionPay(c.key);
        sheet.setYear(c.year);
        sheet.setNumber(c.number);
        sheet.edit(M::PersonRow, M::WorkStartCol, c.workStart);
        sheet.edit(4, 8, "80");
        EXPECT_EQ(sheet.save(t.db()).value_or("saved"), c.message) << c.year.toStdString();
        EXPECT_EQ(Rows(t.db(), "select count(*) from txtz"), QStringList({"1"}));
        EXPECT_EQ(Rows(t.db(), "select 工资 from txb"), QStringList({"100"}));
        EXPECT_TRUE(sheet.saveEnabled());
        EXPECT_TRUE(sheet.isNew());
    }
    // A number typed after the refusal is taken.
    openPensionPay();
    sheet.setNumber("0001");
    ASSERT_TRUE(sheet.save(t.db()));
    sheet.setNumber("0002");
    EXPECT_EQ(sheet.save(t.db()), std::nullopt);
    EXPECT_EQ(Rows(t.db(), "select 编号 from txtz where 序号='00001'"), QStringList({"0002"}));
}

// The trigger makes the txb update fail after the sheet row is written. The sheet row is gone
// afterwards, so both writes are undone together. The sheet stays new and savable.
TEST_F(PensionPayFixture, AFailureAfterTheSheetStatementTakesTheSheetBack) {
    openPensionPay();
    t.db().exec("create trigger no_pension before update on txb begin select raise(abort, 'refused'); end");
    EXPECT_THROW(sheet.save(t.db()), DbError);
    EXPECT_EQ(Rows(t.db(), "select count(*) from txtz"), QStringList({"0"}));
    EXPECT_TRUE(sheet.isNew());
    EXPECT_TRUE(sheet.saveEnabled());
}

// Reopening under 2025 still finds the person's 2024 sheet. Every cell and the category come back
// from the stored sheet, not from the changed txb row.
TEST_F(PensionPayFixture, ASavedSheetReopensAsItWasSaved) {
    openPensionPay();
    ASSERT_TRUE(sheet.edit(4, 4, "200"));
    ASSERT_TRUE(sheet.edit(5, 4, "150"));
    ASSERT_TRUE(sheet.edit(4, 8, "80"));
    ASSERT_TRUE(sheet.edit(13, 1, "护理费"));
    ASSERT_TRUE(sheet.edit(13, 4, "25"));
    ASSERT_TRUE(sheet.edit(7, 1, "")); // an emptied label stays empty
    ASSERT_EQ(sheet.save(t.db()), std::nullopt);
    QString before[M::Rows][M::Columns];
    for (int r = 0; r < M::Rows; ++r)
        for (int c = 0; c < M::Columns; ++c)
            before[r][c] = cell(r, c);
    // The retiree row's category changes later; the sheet keeps the one it was saved with.
    t.db().exec("update txb set 职务类别='事业管理'");

    M again;
    again.open(t.db(), "00001", "2025");
    EXPECT_FALSE(again.isNew());
    EXPECT_EQ(again.year(), "2024");
    EXPECT_EQ(again.number(), "0001");
    EXPECT_FALSE(again.yearAndNumberEditable());
    EXPECT_TRUE(again.saveEnabled()); // a reopened sheet is saved again before it prints
    EXPECT_EQ(again.category(), "公务员");
    for (int r = 0; r < M::Rows; ++r)
        for (int c = 0; c < M::Columns; ++c)
            EXPECT_EQ(again.text(r, c), before[r][c]) << r << "," << c;
}

// The earliest sheet is taken: 2019 before 2020, then 编号 compared as numbers, so "9" comes before
// "0010". Items of 内容 fill row 4's cells (4,1), (4,4), (4,5), (4,8) in order.
TEST_F(PensionPayFixture, StoredSheetsOfOlderFiles) {
    // Several sheets of one person: the first by year, then by number as a number.
    InsertRow(t.db(), "txtz", {{"年份", "2020"}, {"编号", "0001"}, {"序号", "00001"}, {"内容", "a$"}});
    InsertRow(t.db(), "txtz", {{"年份", "2019"}, {"编号", "0010"}, {"序号", "00001"}, {"内容", "b$"}});
    InsertRow(t.db(), "txtz", {{"年份", "2019"}, {"编号", "9"}, {"序号", "00001"}, {"内容", "c$1$d$"}});
    // Another sheet under the same year and number must not be touched by a save.
    InsertRow(t.db(), "txtz", {{"年份", "2019"}, {"编号", "9"}, {"序号", "00002"}, {"内容", "x$"}});
    openPensionPay();
    EXPECT_EQ(sheet.number(), "9");
    // A short 内容 loads its items and leaves the rest empty.
    EXPECT_EQ(cell(4, 1), "c");
    EXPECT_EQ(cell(4, 4), "1");
    EXPECT_EQ(cell(4, 5), "d");
    EXPECT_EQ(cell(4, 8), "");
    EXPECT_EQ(cell(18, 5), "");
    ASSERT_TRUE(sheet.edit(4, 8, "90"));
    // The save rewrites only 00001's sheet. 00002's row, under the same year and number, is left
    // unchanged.
    ASSERT_EQ(sheet.save(t.db()), std::nullopt);
    EXPECT_EQ(Rows(t.db(), "select 序号, substr(内容,1,6) from txtz where 编号='9' order by 序号"),
              QStringList({"00001|c$1$d$", "00002|x$"}));
}

} // namespace
