// The salary history grid: its order and shown amounts, its delete with the staff row's
// summary following the newest remaining record, and the on-screen sums of the last row.

#include "SalaryGrid.h"
#include "test_grid_support.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace kav;
using namespace kav::test;

namespace {

// Column numbers of the salary grid that every test below reads; each must match the column
// SalaryGrid shows, or the checks read the wrong cell.
enum {
    Reason = 1,
    Month = 2,
    NonLeading = 5,
    Special = 6,
    PostWage = 9,
    ScaleWage = 10,
    Care = 11,
    Subsidy = 12,
    Housing = 13,
    Remote = 17,
    Total = 18,
    Raise = 19
};

class SalaryGridTest : public ::testing::Test {
  protected:
    // Each test starts from a fresh database holding one person with three salary records: one of
    // 2006.07 and two of 2008.01. The two 2008.01 records compare one way as numbers (999.5 <
    // 1405) and the other way as text ("1405.00" < "999.5").
    void SetUp() override {
        PersonBuilder(t.db(), "00001")
            .name("张三")
            .staff({{"工资", "9"}, {"津贴", "9"}, {"合计", "18"}})
            .salary("2006.07", "2006套改",
                    {{"岗位工资", "550"},
                     {"薪级工资", "400"},
                     {"津贴补贴", "300"},
                     {"合计", "1250"},
                     {"月增资", "0"},
                     {"非领导", "是"},
                     {"特殊岗位", "是"},
                     {"级别", "24"},
                     {"档次", "1"}})
            // Two records of one month: the numeric 合计 orders them, not its text.
            .salary("2008.01", "正常晋级",
                    {{"岗位工资", "550"},
                     {"薪级工资", "500"},
                     {"教护", "55.00"},
                     {"津贴补贴", "300"},
                     {"合计", "1405.00"},
                     {"月增资", "155.00"},
                     {"级别", "23"},
                     {"档次", "1"}})
            .salary("2008.01", "正常晋档",
                    {{"岗位工资", "550"},
                     {"薪级工资", "450"},
                     {"房贴", "0.50"},
                     {"津贴补贴", "300"},
                     {"合计", "999.5"},
                     {"月增资", "-250.50"},
                     {"级别", "24"},
                     {"档次", "2"}})
            .save();
        // The grid is put in its host and shown before the person is loaded and before any key is
        // sent to it.
        grid = new SalaryGrid(t.db(), state, notifier);
        host.add(grid);
        host.show();
        grid->loadPerson("00001");
    }

    TempDb t;
    AppState state;
    RecordingNotifier notifier;
    GridHost host;
    SalaryGrid* grid = nullptr;
};

TEST_F(SalaryGridTest, RecordsAreListedByMonthThenByTheirNumericTotal) {
    // Records sort by month, then by numeric total, so 999.5 comes before 1405. Shown amounts lose
    // trailing zeros: "1405.00" shows as 1405 and "-250.50" as -250.5.
    EXPECT_EQ(GridTexts(*grid, Reason), QStringList({"2006套改", "正常晋档", "正常晋级"}));
    EXPECT_EQ(GridTexts(*grid, Total), QStringList({"1250", "999.5", "1405"}));
    EXPECT_EQ(GridTexts(*grid, Raise), QStringList({"0", "-250.5", "155"}));
    EXPECT_EQ(GridTexts(*grid, Care), QStringList({"", "", "55"}));
    EXPECT_EQ(GridTexts(*grid, Housing), QStringList({"", "0.5", ""}));
    // A 是 in 特殊岗位 shows as the text 教护, while 非领导 是 shows as a checked box.
    EXPECT_EQ(GridTexts(*grid, Special), QStringList({"教护", "", ""}));
    EXPECT_EQ(grid->model()->index(0, NonLeading).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
}

TEST_F(SalaryGridTest, NothingCanBeTypedOrAdded) {
    // The grid is read-only. A typed 9 leaves 岗位工资 at 550, and Down on the last row adds no fourth
    // row.
    Type(*grid, 2, PostWage, "9");
    grid->view()->setFocus();
    grid->moveTo(2, Reason);
    Press(*grid, Qt::Key_Down);
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->text(2, PostWage), "550");
    EXPECT_EQ(grid->mark(2), RowMark::Loaded);
}

TEST_F(SalaryGridTest, DeletingTheCurrentRecordBringsTheSummaryToTheOneBefore) {
    QSignalSpy summary(grid, &SalaryGrid::summaryChanged);
    grid->view()->setFocus();
    grid->moveTo(2, Month);
    // The first answer is No: the question is asked, gzbd still has all 3 rows and summaryChanged
    // is not sent.
    notifier.answers = {false};
    Press(*grid, Qt::Key_Delete);
    EXPECT_EQ(notifier.entries.at(0).text, "您确认删除该条工资变动记录吗?");
    EXPECT_EQ(t->scalar("select count(*) from gzbd").toInt(), 3);
    EXPECT_EQ(summary.size(), 0);
    grid->moveTo(2, Month);
    // With Yes, 正常晋级 goes and the newest remaining record, 正常晋档, fills dab. 工资 is 550+450=1000 and
    // 津贴 is 300+0.5 房贴=300.5. 合计 is 1300.5, built from those sums and not from the stored 999.5.
    // 级别 is 24 and 档次 is 2.
    notifier.answers = {true};
    Press(*grid, Qt::Key_Delete);
    EXPECT_EQ(GridTexts(*grid, Reason), QStringList({"2006套改", "正常晋档"}));
    EXPECT_EQ(Rows(t.db(), "select 级别,档次,工资,津贴,合计 from dab where 序号='00001'"),
              QStringList({"24|2|1000|300.5|1300.5"}));
    EXPECT_EQ(summary.size(), 1);
}

TEST_F(SalaryGridTest, RecordsOfOnePersonMonthAndReasonGoTogether) {
    // Both 2008.01 records now share one reason, so deleting either removes both. The 2006 record
    // then gives 工资 550+400=950, 津贴 300 and 合计 1250.
    t->exec("update gzbd set 变化原因='正常晋级' where 变化原因='正常晋档'");
    grid->reload();
    grid->view()->setFocus();
    grid->moveTo(1, Month);
    notifier.answers = {true};
    Press(*grid, Qt::Key_Delete);
    EXPECT_EQ(GridTexts(*grid, Reason), QStringList({"2006套改"}));
    EXPECT_EQ(Rows(t.db(), "select 工资,津贴,合计 from dab where 序号='00001'"),
              QStringList({"950|300|1250"}));
}

TEST_F(SalaryGridTest, DeletingEveryRecordBlanksTheSummary) {
    grid->view()->setFocus();
    // defaultAnswer confirms every prompt. Row 0 is deleted three times, each time taking the top
    // remaining record.
    notifier.defaultAnswer = true;
    for (int i = 0; i < 3; ++i) {
        grid->moveTo(0, Month);
        Press(*grid, Qt::Key_Delete);
    }
    // With no records left, the grid keeps one blank, unmarked row. The five dab summary fields
    // are emptied, which Rows joins as "||||".
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->mark(0), RowMark::None);
    EXPECT_EQ(Rows(t.db(), "select 档次,级别,工资,津贴,合计 from dab where 序号='00001'"),
              QStringList({"||||"}));
    notifier.clear();
    // Delete on that blank row asks nothing and only warns that no record is chosen.
    Press(*grid, Qt::Key_Delete);
    EXPECT_EQ(notifier.texts(), QStringList({"请选择要删除的记录！"}));
}

TEST_F(SalaryGridTest, PassingThroughTheLastRowsAmountsTidiesAndAddsThemUp) {
    grid->view()->setFocus();
    // Leaving each amount cell of the last row tidies it and recomputes the row. 合计 is
    // 550+500+55+300=1405, and 月增资 is that 合计 minus the 999.5 of the row above.
    grid->moveTo(2, Care); // 55 stays 55
    grid->moveTo(2, Subsidy);
    grid->moveTo(2, Housing);
    grid->moveTo(2, Remote);
    EXPECT_EQ(grid->text(2, Care), "55");
    EXPECT_EQ(grid->text(2, Total), "1405");
    EXPECT_EQ(grid->text(2, Raise), "405.50"); // 1405 - 999.5, two decimals unless whole
    // Other rows are left as loaded.
    grid->moveTo(1, Housing);
    // The same moves on row 1 leave its 月增资 at -250.5, and gzbd keeps 155.00, so the recomputation
    // shows only on screen.
    grid->moveTo(1, Remote);
    EXPECT_EQ(grid->text(1, Raise), "-250.5");
    EXPECT_EQ(t->scalar("select 月增资 from gzbd where 变化原因='正常晋级'").toString(), "155.00");
}

} // namespace
