// The staff list window and the placement-reason dialog, driven headless.

#include "BoxFilters.h"
#include "FrmEditRy.h"
#include "FrmGtdt.h"
#include "PlacementCodes.h"
#include "RecordGrid.h"
#include "UiFixture.h"
#include "UnitTree.h"
#include "test_grid_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace kav;
using namespace kav::test;

namespace {

// Drives the staff list window and the placement-reason dialog against a fixture database,
// checking what they list, what they write back and which notices they raise. Each StaffListWindow
// test starts from SetUp's three units and three persons and then calls open(). open() builds the
// window with a callback in place of the person editor, so a test can see which key and edit mode
// the editor would get and can change the database while it is "open". The fixture's notifier
// collects every notice and feeds queued answers to confirmations, and the column enums name grid
// columns by index. The PlacementDialog tests hand the dialog a code through the shared state,
// tick boxes, close it and read back the code it left there.
enum StaffCol { Count = 1, Key = 2, Name = 3, StartWork = 6, Post = 8 };
// Salary grid columns: Housing holds 房贴 and Total holds 合计, as the expected texts below show.
enum SalaryCol { Reason = 1, Month = 2, Housing = 13, Total = 18, RowId = 20 };

class StaffListWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        AddUnit(f.db(), "1", "第一中学");
        AddUnit(f.db(), "2", "第二中学");
        AddUnit(f.db(), "3", "第三中学");
        // 张三 has a record of every kind. His two 2006.07 套改 salary rows differ only in 房贴 and 合计,
        // so saving one of them must pick it by more than month and reason.
        PersonBuilder(f.db(), "00001")
            .unit("1", "第一中学")
            .name("张三")
            .staff({{"排序", 1}})
            .category("公务员", "科员")
            .education("1990.07", "本科")
            .appraisal("2020", "称职")
            .career("1990.07", "新参加工作", "公务员", "")
            .salary("2006.07", "套改", {{"岗位工资", "500"}, {"房贴", "50"}, {"合计", "550.00"}})
            .salary("2006.07", "套改", {{"岗位工资", "500"}, {"房贴", "20"}, {"合计", "520.00"}})
            .salary("2008.01", "正常晋档", {{"岗位工资", "600"}, {"房贴", "50"}, {"合计", "650.00"}})
            .save();
        // 李四 has no category, so the duty filter's empty entry finds only him. He has no career
        // record either, and the list shows his start date as 2050-01-01.
        PersonBuilder(f.db(), "00002")
            .unit("1", "第一中学")
            .name("李四")
            .staff({{"排序", 2}})
            .salary("2010.01", "正常晋档", {{"房贴", "30"}, {"合计", "30"}})
            .save();
        // 王五 is the only person in unit 2, and the name search reaches him across units. Unit 3
        // stays empty.
        PersonBuilder(f.db(), "00003").unit("2", "第二中学").name("王五").category("公务员", "科员").save();
        f.state.CurrentUnitCode = "1";
        f.state.CurrentUnitName = "第一中学";
        f.state.SelectedNodeIndex = 3; // another unit's node: the unit's code decides
        opened.clear();
    }
    // The callback saves the key and f.state.EditMode as they stand when the editor would open,
    // then runs whileOpen. Any database change made there is in place before the window reads its
    // lists again.
    void open() {
        w = std::make_unique<FrmEditRy>(*f.ctx, [this](QWidget*, const QString& key) {
            opened << key;
            modes << f.state.EditMode;
            if (whileOpen) whileOpen();
        });
        w->show();
        QApplication::processEvents();
    }
    QStringList names() const { return GridTexts(*w->staffGrid(), Name); }
    // The table name is pasted into the SQL, so callers pass literal names only.
    int count(const QString& table, const QString& key) {
        return f.db().scalar("select count(*) from " + table + " where 序号=?", {key}).toInt();
    }
    // An ASSERT inside a void helper returns from the helper only, so the test goes on after a
    // failed move.
    void enterStaffRow(int row) { ASSERT_TRUE(w->staffGrid()->moveTo(row, Name)); }
    void enterSalaryRow(int row) { ASSERT_TRUE(w->salaryGrid()->moveTo(row, Reason)); }

    UiFixture f;
    std::unique_ptr<FrmEditRy> w;
    QStringList opened;
    QStringList modes;
    std::function<void()> whileOpen;
};

TEST_F(StaffListWindow, OpensOnTheCurrentUnitsNodeWithItsStaffAndTheFirstPersonsRecords) {
    open();
    EXPECT_EQ(NodeUnitCode(w->tree()->currentItem()), "1");
    // SetUp left the index at 3. Opening moves it to the node of the current unit's code.
    EXPECT_EQ(f.state.SelectedNodeIndex, 1);
    EXPECT_EQ(names(), QStringList({"张三", "李四"}));
    EXPECT_EQ(w->staffGrid()->text(0, StartWork), "1990.07");
    EXPECT_EQ(w->staffGrid()->text(1, StartWork), "2050-01-01");
    EXPECT_EQ(w->currentPersonKey(), "00001");
    EXPECT_EQ(w->currentPersonName(), "张三");
    // The salary list: oldest first, amounts as stored.
    EXPECT_EQ(GridTexts(*w->salaryGrid(), Total), QStringList({"520.00", "550.00", "650.00"}));
    // Nothing in either list can be typed over.
    for (RecordGrid* g : {w->staffGrid(), w->salaryGrid()})
        for (int c = 1; c < g->columnCount(); ++c)
            EXPECT_FALSE(g->isCellEditable(0, c)) << c;
    // The person editor was not handed in: its two buttons cannot act.
    FrmEditRy bare(*f.ctx, {});
    // Add and edit are disabled without the editor, while delete does not need it and stays
    // enabled.
    EXPECT_FALSE(bare.addButton()->isEnabled());
    EXPECT_FALSE(bare.editButton()->isEnabled());
    EXPECT_TRUE(bare.deleteButton()->isEnabled());
}

TEST_F(StaffListWindow, WithoutAUnitEveryButtonOnlySaysSo) {
    // All units are removed and the current unit is cleared, so every action has no unit to work
    // in.
    f.db().exec("delete from dwmc");
    f.state.CurrentUnitCode.clear();
    f.state.CurrentUnitName.clear();
    open();
    w->nameBox()->setText("张");
    for (QPushButton* b : {w->searchButton(), w->addButton(), w->editButton(), w->deleteButton(),
                           w->saveButton(), w->bulkButton()}) {
        f.notifier.clear();
        // Each button is enabled by hand so the click reaches its handler whatever state the
        // window left it in.
        b->setEnabled(true);
        b->click();
        EXPECT_EQ(f.notifier.texts(), QStringList({"请先增加单位！"})) << b->text().toStdString();
    }
    // No editor opened and 张三's row survived, so every handler stopped at the notice.
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(count("dab", "00001"), 1);
}

TEST_F(StaffListWindow, AnEmptyListLeavesNobodyToChangeOrDelete) {
    open();
    QTreeWidgetItem* empty = FindNodeByUnitCode(w->tree(), "3");
    ASSERT_TRUE(empty);
    // Cleared here so the assertion below sees what the tree click sets.
    f.state.RefreshFlag = false;
    emit w->tree()->itemClicked(empty, 0);
    // The main window follows the unit chosen here when it is active again.
    EXPECT_TRUE(f.state.RefreshFlag);
    EXPECT_EQ(f.state.CurrentUnitCode, "3");
    EXPECT_EQ(f.state.CurrentUnitName, "第三中学");
    // An empty unit still shows one row, but its key is empty, and the buttons below treat that as
    // nothing chosen.
    EXPECT_EQ(w->staffGrid()->rowCount(), 1);
    EXPECT_TRUE(w->staffGrid()->isKeyEmpty(0));
    EXPECT_EQ(w->currentPersonKey(), "");
    EXPECT_TRUE(w->salaryGrid()->isKeyEmpty(0));
    w->deleteButton()->click();
    w->editButton()->click();
    EXPECT_EQ(f.notifier.texts(), QStringList({"请选择要删除的记录！", "请选择一个要修改的人员！"}));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(StaffListWindow, TheDutyFilterAndTheNameSearch) {
    open();
    // The empty entry: persons without a duty.
    w->dutyFilter()->setCurrentIndex(0);
    emit w->dutyFilter()->activated(0);
    EXPECT_EQ(names(), QStringList({"李四"}));
    // An empty search does nothing.
    w->searchButton()->click();
    EXPECT_EQ(names(), QStringList({"李四"}));
    // A search over every unit: the tree shows the hit's unit, the current unit stays.
    w->nameBox()->setText("王");
    w->searchButton()->click();
    EXPECT_EQ(names(), QStringList({"王五"}));
    EXPECT_EQ(w->currentPersonKey(), "00003");
    EXPECT_EQ(NodeUnitCode(w->tree()->currentItem()), "2");
    EXPECT_EQ(f.state.CurrentUnitCode, "1");
    // 增加人员 then starts a new person of the unit chosen before the search.
    w->addButton()->click();
    // A new person opens with an empty key and edit mode "1", while editing an existing person
    // uses mode "2".
    EXPECT_EQ(opened, QStringList({""}));
    EXPECT_EQ(modes, QStringList({"1"}));
    EXPECT_EQ(f.state.DialogValue2, "");
    EXPECT_EQ(f.state.CurrentUnitCode, "1");
}

TEST_F(StaffListWindow, DeletionAsksForThePersonShownAndTakesEveryRecord) {
    open();
    enterStaffRow(1);
    f.state.RefreshFlag = false;
    // Confirmations are answered in order: the first is No, the second Yes.
    f.notifier.answers = {false, true};
    w->deleteButton()->click();
    EXPECT_EQ(count("dab", "00002"), 1);
    EXPECT_TRUE(f.state.RefreshFlag); // Cancel too: the main window reads the list again
    f.state.RefreshFlag = false;
    enterStaffRow(0);
    w->deleteButton()->click();
    ASSERT_EQ(f.notifier.entries.size(), 2);
    EXPECT_EQ(f.notifier.entries[0].text, "您确认删除“李四”吗?");
    EXPECT_EQ(f.notifier.entries[1].text, "您确认删除“张三”吗?");
    EXPECT_EQ(f.notifier.entries[1].title, "操作确认");
    // Yes removes 张三 from every personal table, while 李四 is kept.
    for (const char* table : {"dab", "jlb", "xlb", "khb", "gzbd"})
        EXPECT_EQ(count(table, "00001"), 0) << table;
    EXPECT_EQ(count("dab", "00002"), 1);
    EXPECT_TRUE(f.state.RefreshFlag);
    EXPECT_EQ(names(), QStringList({"李四"}));
    EXPECT_EQ(w->currentPersonKey(), "00002");
}

TEST_F(StaffListWindow, AFailingDeletionKeepsThePersonWhole) {
    open();
    // Deleting from gzbd now fails. The other tables must keep their rows, so the whole deletion
    // is undone together.
    f.db().exec("create trigger boom before delete on gzbd begin select raise(abort, 'boom'); end");
    f.notifier.answers = {true};
    w->deleteButton()->click();
    ASSERT_EQ(f.notifier.entries.size(), 2);
    // The second notice carries the database's error text.
    EXPECT_TRUE(f.notifier.entries[1].text.contains("boom"));
    for (const char* table : {"dab", "jlb", "xlb", "khb"})
        EXPECT_EQ(count(table, "00001"), 1) << table;
    EXPECT_EQ(count("gzbd", "00001"), 3);
}

TEST_F(StaffListWindow, TheListsAreReadAgainWhenThePersonEditorCloses) {
    open();
    enterStaffRow(1);
    // The editor is "open" while this runs: 李四 is renamed and gets a 2012.01 salary row, which the
    // lists must show once the callback returns.
    whileOpen = [this] {
        f.db().exec("update dab set 姓名='李小四' where 序号='00002'");
        PersonBuilder(f.db(), "00002").unit("1", "第一中学").salary("2012.01", "正常晋档", {{"合计", "99"}});
    };
    w->editButton()->click();
    EXPECT_EQ(opened, QStringList({"00002"}));
    EXPECT_EQ(modes, QStringList({"2"}));
    EXPECT_EQ(f.state.DialogValue2, "00002");
    EXPECT_EQ(names(), QStringList({"张三", "李小四"}));
    EXPECT_EQ(w->currentPersonKey(), "00002");
    EXPECT_EQ(w->currentPersonName(), "李小四");
    // 李四's rows are shown oldest first: 2010.01, then 2012.01.
    EXPECT_EQ(GridTexts(*w->salaryGrid(), Total), QStringList({"30", "99"}));
    EXPECT_TRUE(f.state.RefreshFlag);
}

TEST_F(StaffListWindow, ASavedRecordIsTheOneChosenAmongItsTwins) {
    open();
    enterSalaryRow(1); // the 2006.07 套改 record of 550.00, not its twin of 520.00
    // The boxes take the chosen row's values: box 0 is the month, box 1 the reason, box 3 房贴. Box
    // 8 repeats the month as the bound for bulk changes.
    EXPECT_EQ(w->box(0)->text(), "2006.07");
    EXPECT_EQ(w->box(1)->text(), "套改");
    EXPECT_EQ(w->box(3)->text(), "50");
    EXPECT_EQ(w->box(8)->text(), "2006.07");
    EXPECT_TRUE(w->saveButton()->isEnabled());
    w->box(3)->setText("80");
    // Box 2 feeds 津贴补贴.
    w->box(2)->setText("5");
    w->saveButton()->click();
    EXPECT_TRUE(f.notifier.texts().isEmpty());
    // Only the chosen row changes. Its 合计 is worked out again: 550 + (80 − 50) + 5 = 585.00, and
    // its twin stays 520.00.
    EXPECT_EQ(Rows(f.db(), "select 津贴补贴, 房贴, 合计 from gzbd where 序号='00001' order by rowid"),
              QStringList({"5|80|585.00", "<null>|20|520.00", "<null>|50|650.00"}));
    // Save is disabled until another record is chosen.
    EXPECT_FALSE(w->saveButton()->isEnabled());
    EXPECT_TRUE(f.state.RefreshFlag);
    EXPECT_EQ(GridTexts(*w->salaryGrid(), Total), QStringList({"520.00", "585.00", "650.00"}));
    EXPECT_EQ(w->box(3)->text(), "80"); // the boxes keep what was typed
}

TEST_F(StaffListWindow, ARecordDeletedMeanwhileIsNotSavedAndTheListIsReadAgain) {
    open();
    enterSalaryRow(2);
    // The chosen 2008.01 row is deleted behind the window's back.
    f.db().exec("delete from gzbd where 序号='00001' and 执行年月='2008.01'");
    w->box(3)->setText("1");
    w->saveButton()->click();
    EXPECT_EQ(f.notifier.texts(), QStringList({"请选择要编辑的工资变动记录！"}));
    // The refusal also makes the window read the list again, which now has two rows.
    EXPECT_EQ(w->salaryGrid()->rowCount(), 2);
    EXPECT_FALSE(w->saveButton()->isEnabled());
}

TEST_F(StaffListWindow, ABulkChangeIsBoundByThisPersonsChosenRecordOnly) {
    open();
    enterSalaryRow(2); // 2008.01 of 张三
    EXPECT_EQ(w->box(8)->text(), "2008.01");
    // Picks 房贴 as the column to change in bulk. Box 9 holds the new amount.
    w->allowanceColumn()->setCurrentIndex(w->allowanceColumn()->findText("房贴"));
    emit w->allowanceColumn()->activated(w->allowanceColumn()->currentIndex());
    w->box(9)->setText("70");
    // Another person: the month chosen for 张三 does not bound a change of 李四's records.
    enterStaffRow(1);
    for (int n = 0; n <= 8; ++n)
        EXPECT_EQ(w->box(n)->text(), "") << n;
    EXPECT_EQ(w->box(9)->text(), "70");
    const QStringList before = Rows(f.db(), "select 序号, 房贴, 合计 from gzbd order by rowid");
    // 李四 has no chosen record, so the change is refused and gzbd stays as it was.
    w->bulkButton()->click();
    EXPECT_EQ(f.notifier.texts(), QStringList({"请选择要编辑的工资变动记录！"}));
    EXPECT_EQ(Rows(f.db(), "select 序号, 房贴, 合计 from gzbd order by rowid"), before);

    // Back to 张三, the records from 2006.07 on.
    f.notifier.clear();
    enterStaffRow(0);
    enterSalaryRow(1);
    // Scope 2 covers the chosen 2006.07 record and every later one.
    w->scope(2)->setChecked(true);
    w->bulkButton()->click();
    EXPECT_TRUE(f.notifier.texts().isEmpty());
    EXPECT_EQ(Rows(f.db(), "select 房贴, 合计 from gzbd where 序号='00001' order by rowid"),
              QStringList({"70|570.00", "70|570.00", "70|670.00"}));
    EXPECT_EQ(Rows(f.db(), "select 房贴 from gzbd where 序号='00002'"), QStringList({"30"}));
    // The person's dab row takes 70 and 670, which match the 2008.01 row after the change.
    EXPECT_EQ(Rows(f.db(), "select 津贴, 合计 from dab where 序号='00001'"), QStringList({"70|670"}));
    EXPECT_TRUE(f.state.RefreshFlag);
    EXPECT_EQ(GridTexts(*w->salaryGrid(), Housing), QStringList({"70", "70", "70"}));
}

TEST_F(StaffListWindow, ChoosingAColumnEmptiesTheAmountAndBoxesTakeDigitsAndOnePoint) {
    open();
    int beeps = 0;
    // The lambda holds a reference to the local beeps, so it is reset at the end of the test.
    BoxKeyFilter::setBeep([&] { ++beeps; });
    w->box(9)->setText("12");
    // Choosing a column empties the amount typed before it.
    w->allowanceColumn()->setCurrentIndex(1);
    emit w->allowanceColumn()->activated(1);
    EXPECT_EQ(w->box(9)->text(), "");
    for (int n : {2, 3, 4, 5, 6, 7, 9}) {
        w->box(n)->clear();
        w->box(n)->setFocus();
        // In "1a.5." the letter and the second point are refused, which is two beeps per box;
        // seven boxes give 14.
        QTest::keyClicks(w->box(n), "1a.5.");
        EXPECT_EQ(w->box(n)->text(), "1.5") << n;
    }
    EXPECT_EQ(beeps, 14);
    BoxKeyFilter::setBeep({});
    // 执行年月 and 变化原因 come from the chosen record only.
    for (int n : {0, 1, 8})
        EXPECT_FALSE(w->box(n)->isEnabled()) << n;
}

TEST_F(StaffListWindow, AFailingSalaryListIsShown) {
    open();
    // Renaming gzbd makes the salary query fail on the next person change.
    f.db().exec("alter table gzbd rename to gzbd_old");
    enterStaffRow(1);
    ASSERT_EQ(f.notifier.entries.size(), 1);
    EXPECT_EQ(f.notifier.entries[0].title, "提示信息");
    EXPECT_TRUE(w->salaryGrid()->isKeyEmpty(0));
    // The person still changes even though his salary list could not be read.
    EXPECT_EQ(w->currentPersonKey(), "00002");
}

// ---------------------------------------------------------------------------------------------
// The placement-reason dialog

TEST(PlacementDialog, TicksFromTheCodeAndTheCodeBack) {
    UiFixture f;
    struct Case {
        const char* in;
        // A case lists every box the code should tick, as (group, box) pairs.
        QList<QPair<int, int>> ticked; // (group, box)
    };
    // Position i of the code is group i+1, and its digit is the box number. A 0 ticks nothing, and
    // a digit past its group's size is ignored. For example, 024137 ticks group 2 box 2, group 4
    // box 1 and group 6 box 7, while group 3's 4 and group 5's 3 exceed their two boxes.
    const Case cases[] = {
        {"", {}},
        {"100008", {{1, 1}, {6, 8}}},
        {"300000", {}},                       // beyond group 1
        {"1", {{1, 1}}},                      // short: the missing positions 0
        {"12345", {{1, 1}, {2, 2}}},          // short, and 3, 4, 5 beyond their groups
        {"024137", {{2, 2}, {4, 1}, {6, 7}}}, // 4 and 3 beyond their groups
    };
    // Box counts of groups 1 to 6.
    const int sizes[] = {2, 4, 2, 3, 2, 8};
    for (const Case& c : cases) {
        f.state.DialogTag = "gtdt";
        f.state.DialogValue = c.in;
        FrmGtdt d(*f.ctx);
        EXPECT_EQ(d.windowTitle(), "高套低套");
        for (int g = 1; g <= 6; ++g) {
            // One past the last box is null, which shows the sizes are exact.
            ASSERT_EQ(d.box(g, sizes[g - 1] + 1), nullptr);
            for (int n = 1; n <= sizes[g - 1]; ++n)
                EXPECT_EQ(d.box(g, n)->isChecked(), c.ticked.contains({g, n}))
                    << c.in << " " << g << "." << n;
        }
        // Showing and then closing makes the dialog write its code back to the state.
        d.show();
        d.close();
        // Closed without a change, the code comes back as it was handed in.
        EXPECT_EQ(f.state.DialogValue, c.in) << c.in;
        EXPECT_EQ(f.state.DialogTag, "gtdt");
    }
}

// The clerk opens the dialog on a stored code, clicks some boxes (or none) and closes it: what is
// handed back pays what the clerk chose and, in every group left alone, what the code paid before,
// in any category.
TEST(PlacementDialog, ACodeTheBoxesCannotShowStillPaysAfterTheDialog) {
    UiFixture f;
    struct Case {
        const char* in;
        const char* category;
        QList<QPair<int, int>> clicked; // (group, box), in order
        const char* out;
        int raise, cut; // tenths the engine pays for the code handed back
    };
    // A group the clerk leaves alone keeps its digit, even one no box can show: 300000 with group
    // 6 box 2 clicked gives 300002. A click in group 1 replaces its 3. A box ticked and then
    // unticked restores the code. A leading blank is dropped. Unticking every box of 100008 gives
    // an empty code.
    const Case cases[] = {
        {"300000", "事业管理", {}, "300000", 2, 0},
        {"000030", "事业管理", {}, "000030", 1, 0},
        {"000030", "公务员", {}, "000030", 10, 0},
        {"590000", "公务员", {}, "590000", 4, 0},
        {"1", "公务员", {}, "1", 1, 0},
        {" 300000", "事业专技", {}, "300000", 2, 0},
        {"300000", "事业管理", {{6, 2}}, "300002", 2, 1},
        {"000030", "事业管理", {{1, 1}}, "100030", 2, 0},
        {"000030", "公务员", {{6, 1}}, "000031", 10, 10},
        {"300000", "事业管理", {{1, 1}}, "100000", 1, 0},         // group 1 chosen anew
        {"300000", "事业管理", {{1, 2}, {1, 2}}, "300000", 2, 0}, // ticked and unticked
        {"100008", "公务员", {{1, 1}, {6, 8}}, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2")
                         .arg(QString::fromUtf8(c.in), QString::fromUtf8(c.category))
                         .toStdString());
        const QString category = QString::fromUtf8(c.category);
        f.state.DialogTag = "gtdt";
        f.state.DialogValue = QString::fromUtf8(c.in);
        FrmGtdt d(*f.ctx);
        d.show();
        for (const auto& [group, number] : c.clicked)
            d.box(group, number)->click();
        d.close();
        EXPECT_EQ(f.state.DialogValue, c.out);
        // The category changes what the same code pays: 000030 raises 1 tenth for 事业管理 and 10 for
        // 公务员.
        EXPECT_EQ(HighPlacementRaiseOf(f.state.DialogValue, category).tenths, c.raise);
        EXPECT_EQ(LowPlacementCutOf(f.state.DialogValue, category).tenths, c.cut);
    }
}

TEST(PlacementDialog, OneTickPerGroupAndUntickingLeavesTheGroupEmpty) {
    UiFixture f;
    f.state.DialogValue = "100008";
    FrmGtdt d(*f.ctx);
    EXPECT_EQ(d.box(1, 1)->text(), "原浮转固1档,高定1档1薪级(乡镇机关浮转固除外)");
    EXPECT_EQ(d.box(6, 7)->text(), "局役");
    EXPECT_EQ(d.box(6, 8)->text(), "缓刑");
    d.box(2, 1)->click();
    d.box(2, 4)->click(); // 全国劳模 unticks 省级先进
    EXPECT_FALSE(d.box(2, 1)->isChecked());
    EXPECT_EQ(d.box(2, 4)->text(), "全国劳模");
    // Ticking box 3 in group 6 unticks box 8 there.
    d.box(6, 3)->click();
    EXPECT_FALSE(d.box(6, 8)->isChecked());
    // Group 1 gives 1, group 2 gives 4, groups 3 to 5 give 0 and group 6 gives 3, so the code is
    // 140003.
    EXPECT_EQ(d.code(), "140003");
    d.box(1, 1)->click();
    d.box(2, 4)->click();
    d.box(6, 3)->click();
    // With no box ticked, the code is the empty string, not 000000.
    EXPECT_EQ(d.code(), "");
    // Even a rejected close hands back the boxes' code, here empty, instead of the 100008 handed
    // in.
    d.done(QDialog::Rejected);
    EXPECT_EQ(f.state.DialogValue, "");
}

} // namespace
