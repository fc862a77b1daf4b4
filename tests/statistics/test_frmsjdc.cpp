// The statistics window, headless: ticks and scope, the start refusal, the export, the two
// deletions, and its opening from the main window.

#include "FileDialogAnswers.h"
#include "FrmMain.h"
#include "FrmSjdc.h"
#include "UiFixture.h"
#include "UnitTree.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace kav {
namespace {

using namespace kav::test;

// Each test gets a fresh fixture and window over four units: 1 财政局, with 2 预算科 and 3 国库科 under it,
// and 4 教育局 beside it. Each unit has one person with a single 2020.01 salary row of total 100.00.
class StatsWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        // 1 财政局 with 2 预算科 and 3 国库科 below it; 4 教育局 beside it.
        AddUnit(f.db(), "1", "财政局");
        AddUnit(f.db(), "2", "预算科", "二", "财政局");
        AddUnit(f.db(), "3", "国库科", "二", "财政局");
        AddUnit(f.db(), "4", "教育局");
        // The person keys are 00001 to 00004, each placed in the unit of the same final digit.
        for (const QString unit : {"1", "2", "3", "4"})
            PersonBuilder(f.db(), "0000" + unit)
                .unit(unit, "x")
                .name("人" + unit)
                .salary("2020.01", "正常晋档", {{"合计", "100.00"}})
                .save();
        // The window is built last, so its unit tree already shows the four units.
        w = std::make_unique<FrmSjdc>(*f.ctx);
    }
    QTreeWidgetItem* node(const QString& code) { return FindNodeByUnitCode(w->tree(), code); }
    int lines() { return w->gridModel()->rowCount(); }
    // The table name is pasted into the query text, so only fixed names from these tests are
    // passed.
    qint64 rows(const QString& table) { return f.db().scalar("select count(*) from " + table).toLongLong(); }

    UiFixture f;
    std::unique_ptr<FrmSjdc> w;
};

// Ticking node 1 also ticks 2 and 3. Unticking 1 clears only node 1, so the label drops from 3 to
// 2 and the statistic lists the two persons of units 2 and 3.
TEST_F(StatsWindow, TicksReachTheNodesBelowAndUntickingOnlyTheNode) {
    EXPECT_EQ(w->tickedLabel()->text(), "");
    w->tickNode(node("1"), true);
    EXPECT_EQ(w->unitFilter(), QStringList({"1", "2", "3"}));
    EXPECT_EQ(w->tickedLabel()->text(), "3");
    w->tickNode(node("1"), false);
    EXPECT_EQ(w->unitFilter(), QStringList({"2", "3"}));
    EXPECT_EQ(w->tickedLabel()->text(), "2");
    w->start();
    EXPECT_EQ(lines(), 2); // the children's staff stay in scope
    // A tick through the tree's own check box works the same way.
    node("4")->setCheckState(0, Qt::Checked);
    EXPECT_EQ(w->unitFilter(), QStringList({"2", "3", "4"}));
}

// With all units on, the label starts at 4 and unticking lowers it to 2. The statistic still lists
// all four persons. Turning all units off clears every tick.
TEST_F(StatsWindow, AllUnitsCoversEverybodyWhateverIsUnticked) {
    w->setAllUnits(true);
    EXPECT_EQ(w->tickedLabel()->text(), "4");
    w->tickNode(node("2"), false);
    w->tickNode(node("4"), false);
    EXPECT_EQ(w->tickedLabel()->text(), "2");
    w->start();
    EXPECT_EQ(lines(), 4);
    w->setAllUnits(false);
    EXPECT_EQ(w->tickedLabel()->text(), "");
    EXPECT_EQ(w->tickedUnitCount(), 0);
}

// A click updates the shared current-unit state but ticks nothing. Starting then brings up a
// single prompt and leaves the grid empty.
TEST_F(StatsWindow, AClickIsNoTick) {
    w->clickNode(node("2"));
    EXPECT_EQ(f.state.CurrentUnitCode, "2");
    EXPECT_EQ(f.state.CurrentUnitName, "预算科");
    EXPECT_EQ(f.state.SelectedNodeIndex, 2);
    w->start();
    ASSERT_EQ(f.notifier.entries.size(), 1);
    EXPECT_EQ(f.notifier.entries[0].text, "请勾选一个要统计的单位！");
    EXPECT_EQ(f.notifier.entries[0].title, "提示信息");
    EXPECT_EQ(lines(), 0);
}

// Statistic 0 has 25 columns with column 0 hidden and a header two rows high. Statistic 3 has 73
// read-only columns, a lower header, and 试用期 as its last heading.
TEST_F(StatsWindow, GridsOfTheStatistics) {
    QTableView* grid = w->grid();
    EXPECT_EQ(w->gridModel()->columnCount(), 25);
    EXPECT_TRUE(grid->isColumnHidden(0));
    const int twoRows = grid->horizontalHeader()->height();
    w->setAllUnits(true);
    w->start();
    // Statistic 0 can be typed into, and the check box shows 非领导.
    const QModelIndex name = w->gridModel()->index(0, 2);
    EXPECT_TRUE(w->gridModel()->flags(name) & Qt::ItemIsEditable);
    EXPECT_TRUE(w->gridModel()->setData(name, "改过", Qt::EditRole));
    EXPECT_EQ(w->gridModel()->data(name, Qt::DisplayRole).toString(), "改过");
    EXPECT_TRUE(w->gridModel()->data(w->gridModel()->index(0, 9), Qt::CheckStateRole).isValid());
    w->chooseStatistic(3);
    w->start();
    EXPECT_EQ(w->gridModel()->columnCount(), 73);
    EXPECT_FALSE(w->gridModel()->flags(w->gridModel()->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_LT(grid->horizontalHeader()->height(), twoRows);
    EXPECT_EQ(w->gridModel()->headerData(72, Qt::Horizontal, Qt::DisplayRole).toString(), "试用期");
}

// Every edit is followed by a comparison of the whole grid, so a text that shifted or overwrote a
// neighbouring cell would show.
TEST_F(StatsWindow, TypingIntoALineChangesThatCellAlone) {
    w->setAllUnits(true);
    w->start();
    QAbstractTableModel* m = w->gridModel();
    ASSERT_EQ(m->rowCount(), 4);
    // Collects the display text of columns 1 and on. That is why an edit to column c is expected
    // at index c - 1 of its line.
    const auto texts = [&] {
        QList<QStringList> rows;
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList line;
            for (int c = 1; c < m->columnCount(); ++c)
                line << m->data(m->index(r, c), Qt::DisplayRole).toString();
            rows << line;
        }
        return rows;
    };
    QList<QStringList> expected = texts();
    // A longer and a shorter text in the middle of a line, the last column, an emptied cell and
    // one holding a tab: every other cell keeps its text.
    const struct {
        int row, column;
        QString typed;
    } edits[] = {
        {1, 2, "欧阳建国同志"}, {1, 22, "1"}, {2, 24, "6222 0000\t1234"}, {0, 2, ""}, {3, 13, "12345.67"}};
    for (const auto& e : edits) {
        ASSERT_TRUE(m->setData(m->index(e.row, e.column), e.typed, Qt::EditRole));
        // Keeps the expected copy in step with the edit, so the next comparison checks every
        // earlier edit too.
        expected[e.row][e.column - 1] = e.typed;
        EXPECT_EQ(texts(), expected) << e.row << "," << e.column;
    }
}

// A province's statistic, its export and the deletions go through many rows: while they work the
// window says so, the wait cursor shows, the windows keep being drawn (a timer of the test keeps
// firing) and a click on another command is held off.
TEST_F(StatsWindow, StatisticsExportAndDeletionsAreDrawnWhileTheyWork) {
    // 6,000 persons in unit 4 with 20 salary rows and a career event each; each deletion starts
    // from all of them.
    const auto fill = [&] {
        // A recursive query makes the keys 10001 to 16000 in unit 4, with 排序 cycling through 0 to
        // 49.
        f.db().exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 6000) "
                    "insert into dab (序号, 姓名, 单位编号, 所属单位, 职务类别, 职务, 排序) "
                    "select printf('1%04d', i), '职工' || i, '4', '教育局', '公务员', '科员', i % 50 from n");
        // Twenty rows per person, dated 1990.01 to 2009.01, giving 120,000 gzbd rows.
        f.db().exec("with recursive n(i) as (select 0 union all select i + 1 from n where i < 19) "
                    "insert into gzbd (序号, 单位编号, 所属单位, 变化原因, 执行年月, 合计, 岗位工资) "
                    "select d.序号, '4', '教育局', '正常晋档', printf('%04d.01', 1990 + n.i), '1000', '500' "
                    "from dab d, n where d.单位编号 = '4'");
        f.db().exec("insert into jlb (序号, 变化年月, 变化原因, 职务类别, 职务) "
                    "select 序号, '1990.07', '新参加工作', '公务员', '科员' from dab where 单位编号 = '4'");
    };
    // The data is added before the window shows, so the first statistic already covers all 6,000
    // persons.
    fill();
    w->show();
    w->setAllUnits(true);
    // The click makes unit 4 the current unit, which the unit deletion acts on.
    w->clickNode(node("4"));
    // Another command of the window. The timer clicks it while each command works, and none of
    // those clicks may get through.
    auto* other = w->findChild<QPushButton*>("Command1_0"); // 导出表中数据
    ASSERT_NE(other, nullptr);
    const QString exported = f.t.folder() + "/统计.xlsx";
    // The hook supplies the export path instead of a file dialog.
    w->chooseExportFile = [&] { return exported; };
    const struct {
        const char* command;
        std::function<void()> run;
    } cases[] = {
        {"statistic 0", [&] { w->start(); }},
        {"export", [&] { w->exportGrid(); }},
        {"statistic 4",
         [&] {
             w->chooseStatistic(4);
             w->start();
         }},
        {"delete the unit's staff",
         [&] {
             f.notifier.answers = {true};
             w->deleteUnitStaff();
         }},
        {"delete all data",
         [&] {
             // The unit deletion has just emptied unit 4, so the data is put back, and the last
             // command again works over many rows.
             fill();
             f.notifier.answers = {true};
             w->deleteAllData();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // The counters are fresh for each command. The click connection is dropped afterwards, so
        // clicks from one case never count in the next.
        int ticks = 0, panelShown = 0, waitCursor = 0, clicked = 0;
        const QMetaObject::Connection counting =
            QObject::connect(other, &QPushButton::clicked, [&] { ++clicked; });
        // Due at every pass of the event loop, so it fires whenever the windows are drawn.
        QTimer timer;
        // An interval of 0 makes the timer fire on every pass of the event loop. A command that
        // never lets events run would leave ticks at 0 and fail the first expectation.
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            ++ticks;
            if (w->progressPanel()->isVisible()) ++panelShown;
            if (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor)
                ++waitCursor;
            // The click is sent from inside the running command; clicked must stay 0.
            QTest::mouseClick(other, Qt::LeftButton);
        });
        timer.start();
        c.run();
        timer.stop();
        QObject::disconnect(counting);
        EXPECT_GE(ticks, 1);
        // Every tick must see the panel and the wait cursor, so neither may appear late or go away
        // before the command ends.
        EXPECT_EQ(panelShown, ticks);
        EXPECT_EQ(waitCursor, ticks);
        EXPECT_EQ(clicked, 0);
        EXPECT_FALSE(w->progressPanel()->isVisible());
        // Afterwards the override cursor stack must be empty, which means each set cursor was
        // restored exactly once.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_TRUE(QFile::exists(exported));
    // The final case deleted everything, the 6,000 refilled persons included.
    EXPECT_EQ(rows("dab"), 0);
}

// The five radio buttons, Option1_0 to Option1_4, form one exclusive group. The picks come back to
// 0 at the end, so returning to an earlier choice is covered.
TEST_F(StatsWindow, TheFiveOptionsAreOneChoice) {
    const QList<QRadioButton*> options = w->findChildren<QRadioButton*>();
    ASSERT_EQ(options.size(), 5);
    for (const int pick : {0, 2, 1, 4, 3, 0}) {
        QRadioButton* chosen = w->findChild<QRadioButton*>(QString("Option1_%1").arg(pick));
        ASSERT_NE(chosen, nullptr);
        chosen->click();
        QStringList dots;
        for (QRadioButton* o : options)
            if (o->isChecked()) dots << o->objectName();
        EXPECT_EQ(dots, QStringList({chosen->objectName()})) << "after option " << pick;
    }
}

// Year 2020 with reason 2006套改 matches nothing, since every person's only row is a 2020.01 正常晋档,
// so 0 lines. Once the box's text is deleted, all four persons are listed.
TEST_F(StatsWindow, AChosenReasonCanBeGivenUpForEveryReason) {
    w->setAllUnits(true);
    w->findChild<QRadioButton*>("Option1_1")->click();
    w->yearBox()->setEditText("2020");
    QComboBox* reason = w->reasonBox();
    EXPECT_EQ(reason->currentText(), "");
    reason->setCurrentIndex(reason->findText("2006套改"));
    w->start();
    EXPECT_EQ(lines(), 0);
    // The clerk empties the box again: every reason counts.
    QLineEdit* typed = reason->lineEdit();
    ASSERT_NE(typed, nullptr);
    typed->selectAll();
    QTest::keyClick(typed, Qt::Key_Delete);
    EXPECT_EQ(reason->currentText(), "");
    w->start();
    EXPECT_EQ(lines(), 4);
    // The list itself still holds the reasons only.
    EXPECT_EQ(reason->findText(""), -1);
}

// Exporting the empty grid writes a header-only file and reports completion. The other cases then
// check the failure message, the added ending, and that a cancel leaves the first file byte for
// byte.
TEST_F(StatsWindow, ExportWritesTheGridOrSaysWhyNot) {
    const QString path = f.t.folder() + "/统计.xlsx";
    w->chooseExportFile = [&] { return path; };
    w->exportGrid(); // the header alone
    ASSERT_EQ(f.notifier.texts(), QStringList({"导出数据完毕！"}));
    EXPECT_TRUE(QFile::exists(path));
    const QByteArray before = [&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    f.notifier.clear();
    // The folder does not exist, so writing fails and a single message with title 系统提示 follows.
    w->chooseExportFile = [&] { return f.t.folder() + "/没有的文件夹/统计.xlsx"; };
    w->exportGrid();
    ASSERT_EQ(f.notifier.entries.size(), 1);
    EXPECT_EQ(f.notifier.entries[0].title, "系统提示");
    f.notifier.clear();
    // A name typed without the workbook's ending in the window's own dialog gets it.
    {
        // A window without the hook uses its own save dialog. FileDialogAnswers answers it with
        // the name headcount in the test folder and records the dialog titles.
        FrmSjdc fresh(*f.ctx);
        FileDialogAnswers clerk(f.t.folder(), {"headcount"});
        fresh.exportGrid();
        EXPECT_EQ(clerk.titles, QStringList({"导出表中数据"}));
    }
    EXPECT_EQ(f.notifier.texts(), QStringList({"导出数据完毕！"}));
    EXPECT_TRUE(QFile::exists(f.t.folder() + "/headcount.xlsx"));
    EXPECT_FALSE(QFile::exists(f.t.folder() + "/headcount"));
    f.notifier.clear();
    // An empty path means the clerk cancelled: no message and no write.
    w->chooseExportFile = [] { return QString(); }; // cancelled
    w->exportGrid();
    EXPECT_TRUE(f.notifier.entries.isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

// Unit 4 is ticked but unit 2 is clicked, and the deletion follows the click. The first
// confirmation is refused, so nothing is deleted and no refresh is flagged.
TEST_F(StatsWindow, DeletingAUnitActsOnTheClickedUnitOnly) {
    w->tickNode(node("4"), true);
    w->clickNode(node("2"));
    f.notifier.answers = {false};
    w->deleteUnitStaff();
    EXPECT_EQ(f.notifier.entries.last().text, "您确认删除预算科所有数据吗，请注意删除后无法恢复！");
    EXPECT_EQ(rows("dab"), 4);
    EXPECT_FALSE(f.state.RefreshFlag);
    f.notifier.clear();
    // This time the confirmation is accepted, as the result shows. Unit 2's one person and salary
    // row go, the refresh flag is set, and the grid is rerun for the still-ticked unit 4.
    w->deleteUnitStaff();
    EXPECT_EQ(f.notifier.texts(),
              QStringList({"您确认删除预算科所有数据吗，请注意删除后无法恢复！", "已清空！"}));
    EXPECT_EQ(rows("dab"), 3);
    EXPECT_EQ(f.db().scalar("select count(*) from dab where 单位编号 = '2'").toInt(), 0);
    EXPECT_EQ(rows("gzbd"), 3);
    EXPECT_TRUE(f.state.RefreshFlag);
    EXPECT_EQ(lines(), 1); // statistic 0 of the ticked unit 4
}

TEST_F(StatsWindow, DeletingWithoutAUnitDoesNothing) {
    // Without a current unit name, the deletion asks nothing and deletes nothing.
    f.state.CurrentUnitName.clear();
    w->deleteUnitStaff();
    EXPECT_TRUE(f.notifier.entries.isEmpty());
    EXPECT_EQ(rows("dab"), 4);
}

TEST_F(StatsWindow, AFailedDeletionSaysWhyAndKeepsEverything) {
    // The trigger makes any delete from dwmc abort.
    f.db().exec("create trigger refuse before delete on dwmc begin select raise(abort, 'refused'); end");
    w->deleteAllData();
    // The first entry is the confirmation and the second is the error.
    ASSERT_EQ(f.notifier.entries.size(), 2);
    EXPECT_EQ(f.notifier.entries[1].title, "系统提示");
    // The cause in the clerk's words first, the database's own text as the detail.
    const QString shown = f.notifier.entries[1].text;
    EXPECT_TRUE(shown.startsWith("数据库出错")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("（详细信息：") && shown.contains("refused")) << shown.toStdString();
    // Person and salary rows survive even though the failing table is another one, so the whole
    // deletion is undone together.
    EXPECT_EQ(rows("dab"), 4);
    EXPECT_EQ(rows("gzbd"), 4);
    EXPECT_FALSE(f.state.RefreshFlag);
}

// The stored index 2 is ignored, and the unit is found again by its code "4". An unknown code "99"
// falls back to the first node, 1, and rewrites the current unit name to match.
TEST_F(StatsWindow, TheTreeReselectsTheCurrentUnitByItsCode) {
    f.state.CurrentUnitCode = "4";
    f.state.CurrentUnitName = "教育局";
    f.state.SelectedNodeIndex = 2; // a stale index
    FrmSjdc again(*f.ctx);
    EXPECT_EQ(NodeUnitCode(again.tree()->currentItem()), "4");
    f.state.CurrentUnitCode = "99";
    FrmSjdc gone(*f.ctx);
    EXPECT_EQ(NodeUnitCode(gone.tree()->currentItem()), "1");
    EXPECT_EQ(f.state.CurrentUnitName, "财政局");
}

TEST_F(StatsWindow, TheMainWindowOpensItAndForgetsTheDeletedUnits) {
    RegisterStatisticsWindow(*f.ctx);
    FrmMain main(*f.ctx);
    main.load();
    main.LoadUnitTree();
    ASSERT_TRUE(main.commandAction(FrmMain::CmdStatistics)->isEnabled());
    bool opened = false;
    // The single shot fires inside the modal window's own event loop, which runCommand enters. It
    // deletes all data and closes the window so that runCommand returns.
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<FrmSjdc*>(QApplication::activeModalWidget());
        opened = window != nullptr;
        if (!window) return;
        EXPECT_EQ(window->windowTitle(), "统计报表");
        EXPECT_TRUE(window->isMaximized());
        window->deleteAllData();
        window->close();
    });
    main.runCommand(FrmMain::CmdStatistics);
    EXPECT_TRUE(opened);
    EXPECT_EQ(rows("dwmc"), 0);
    // Reactivating the main window reloads its unit tree from the now empty dwmc.
    main.activated();
    EXPECT_EQ(main.unitTree()->topLevelItemCount(), 0);
}

} // namespace
} // namespace kav
