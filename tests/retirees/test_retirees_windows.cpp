// The retirees window and the retirement reminder, driven headless: the lists they show, the
// saves that must come before a reload, the export and the conversion.

#include "FileDialogAnswers.h"
#include "FrmLt.h"
#include "FrmTxtx.h"
#include "RetireeConversion.h"
#include "RetireeGrid.h"
#include "UiFixture.h"
#include "UnitTree.h"
#include "test_grid_support.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace kav;
using namespace kav::test;

namespace {

// Grid column numbers, counted from 1; only the columns these tests touch are named.
enum { Count = 1, Key = 2, Name = 3, Sex = 4, Born = 5, Category = 7, Post = 8, Retired = 9, Pay = 11 };

// Retirees get only unit, name, post, category and retirement month, plus 工资 100, the value shown
// in the Pay column.
void AddRetiree(Db& db, const QString& key, const QString& name, const QString& unit,
                const QString& retired) {
    InsertRow(db, "txb",
              {{"序号", key},
               {"单位编号", unit},
               {"所属单位", "单位"},
               {"姓名", name},
               {"职务类别", "公务员"},
               {"职务", "科员"},
               {"离退时间", retired},
               {"工资", "100"}});
}

class RetireesWindow : public ::testing::Test {
  protected:
    // Unit 2 holds 李四, retired 2008.01, and 张三, retired 2010.01, so 李四 lists first; 王五 is in unit
    // 1. The txbd rows give 00001 one change with raises 12.5 and 3, and 00002 one change without
    // amounts.
    void SetUp() override {
        AddUnit(f.db(), "1", "第一中学");
        AddUnit(f.db(), "2", "第二中学");
        f.state.CurrentUnitCode = "2";
        f.state.CurrentUnitName = "第二中学";
        f.state.SelectedNodeIndex = 1; // another unit's node: the listed unit decides
        AddRetiree(f.db(), "00002", "张三", "2", "2010.01");
        AddRetiree(f.db(), "00001", "李四", "2", "2008.01");
        AddRetiree(f.db(), "00003", "王五", "1", "2009.01");
        InsertRow(f.db(), "txbd",
                  {{"序号", "00001"}, {"变化年月", "2012.01"}, {"增加退休费", "12.5"}, {"增加津贴", "3"}});
        InsertRow(f.db(), "txbd", {{"序号", "00002"}, {"变化年月", "2013.01"}});
        w = std::make_unique<FrmLt>(*f.ctx);
        w->show();
        QApplication::processEvents();
    }
    // Returns the empty text for a cell with no item, so a short list reads as empty instead of
    // dereferencing null.
    QString change(int row, int column) const {
        QTableWidgetItem* i = w->pensionChanges()->item(row, column);
        return i ? i->text() : QString();
    }

    // Members are built before SetUp runs, and w is destroyed before f because it is declared
    // later.
    UiFixture f;
    std::unique_ptr<FrmLt> w;
};

TEST_F(RetireesWindow, OpensOnTheCurrentUnitWithItsNodeAndTheFirstRetireesChanges) {
    RetireeGrid* g = w->grid();
    ASSERT_EQ(g->rowCount(), 2);
    EXPECT_EQ(g->text(0, Name), "李四");
    // The tree's current node is unit 2's, while the index in the state still reads 1 afterwards.
    // The expected 15.5 matches 12.5 plus 3, in column 7 of the change list.
    EXPECT_EQ(NodeUnitCode(w->tree()->currentItem()), "2");
    EXPECT_EQ(f.state.SelectedNodeIndex, 1);
    EXPECT_EQ(g->selectedKey(), "00001");
    ASSERT_EQ(w->pensionChanges()->rowCount(), 1);
    EXPECT_EQ(change(0, 7), "15.5");
    EXPECT_TRUE(w->printButton()->isEnabled());
}

TEST_F(RetireesWindow, FilterSearchAndEmptyListsKeepTheLowerListWithTheSelection) {
    RetireeGrid* g = w->grid();
    // A name search over every unit.
    w->nameText()->setText("王");
    // 王五 is in unit 1 while unit 2 is current, so the search is not limited to a unit; 00003 has
    // no txbd rows.
    w->searchButton()->click();
    ASSERT_EQ(g->rowCount(), 1);
    EXPECT_EQ(g->selectedKey(), "00003");
    EXPECT_EQ(w->pensionChanges()->rowCount(), 0);
    // Nobody found: nobody selected, and the lower list shows nobody's changes.
    w->nameText()->setText("无此人");
    w->searchButton()->click();
    // With no match the grid keeps a first row with an empty key, and no key is selected.
    EXPECT_EQ(g->selectedKey(), "");
    EXPECT_TRUE(g->isKeyEmpty(0));
    EXPECT_EQ(w->pensionChanges()->rowCount(), 0);
    // The post filter lists the current unit only.
    w->postFilter()->setCurrentIndex(w->postFilter()->findText("科员"));
    // activated is emitted by hand because setCurrentIndex does not emit it. The filter brings
    // back unit 2's two 科员 retirees, with the first selected.
    emit w->postFilter()->activated(w->postFilter()->currentIndex());
    EXPECT_EQ(g->rowCount(), 2);
    EXPECT_EQ(g->selectedKey(), "00001");
}

TEST_F(RetireesWindow, AnEditIsStoredBeforeTheUnitChanges) {
    RetireeGrid* g = w->grid();
    // The typed pay is only in the grid until the row is stored. Clicking unit 1's node stores it
    // first, then lists unit 1.
    Type(*g, 0, Pay, "280.00");
    QTreeWidgetItem* other = FindNodeByUnitCode(w->tree(), "1");
    ASSERT_TRUE(other);
    emit w->tree()->itemClicked(other, 0);
    EXPECT_EQ(Rows(f.db(), "select 工资 from txb where 序号='00001'"), QStringList({"280.00"}));
    EXPECT_EQ(f.state.CurrentUnitCode, "1");
    EXPECT_EQ(g->text(0, Name), "王五");
}

TEST_F(RetireesWindow, ANewRetireeGetsTheNextKeyAndIsStoredInTheUnit) {
    RetireeGrid* g = w->grid();
    g->view()->setFocus();
    g->moveTo(1, Name);
    // Down on the last row appends a row whose key, 00004, is one past the highest key, 00003,
    // which belongs to unit 1.
    Press(*g, Qt::Key_Down);
    ASSERT_EQ(g->rowCount(), 3);
    EXPECT_EQ(g->text(2, Key), "00004");
    Type(*g, 2, Name, "新人");
    // The birth month typed as 55.3 is stored as 1955.03.
    Type(*g, 2, Born, "55.3");
    g->moveTo(2, Post);
    // Choosing 事业专技 narrows row 2's post list to five institution grades, while row 0 keeps its
    // own list. Leaving for row 0 stores the new row in unit 2 with no message.
    ASSERT_TRUE(Choose(*g, 2, Category, "事业专技"));
    EXPECT_EQ(ListOf(*g, 2, Post), QStringList({"员级", "助理级", "中级", "副高级", "正高级"}));
    EXPECT_EQ(ListOf(*g, 0, Post).last(), "国家正职");
    g->moveTo(0, Name);
    EXPECT_EQ(Rows(f.db(), "select 序号,姓名,出生年月,职务类别,单位编号 from txb where 姓名='新人'"),
              QStringList({"00004|新人|1955.03|事业专技|2"}));
    EXPECT_TRUE(f.notifier.entries.isEmpty());
}

TEST_F(RetireesWindow, DeleteTakesTheActiveRetireeOnlyOnOk) {
    RetireeGrid* g = w->grid();
    g->view()->setFocus();
    g->moveTo(1, Name);
    EXPECT_EQ(g->selectedKey(), "00002");
    // Answers are used in order. The first delete is refused and changes nothing; the second
    // removes 张三 together with its txbd change, leaving one row in the grid.
    f.notifier.answers = {false, true};
    Press(*g, Qt::Key_Delete);
    EXPECT_EQ(f.notifier.entries.at(0).text, "您确认删除“张三”吗?");
    EXPECT_EQ(Rows(f.db(), "select count(*) from txb"), QStringList({"3"}));
    Press(*g, Qt::Key_Delete);
    EXPECT_EQ(Rows(f.db(), "select 序号 from txb order by 序号"), QStringList({"00001", "00003"}));
    EXPECT_EQ(Rows(f.db(), "select count(*) from txbd where 序号='00002'"), QStringList({"0"}));
    EXPECT_EQ(g->rowCount(), 1);
}

TEST_F(RetireesWindow, ExportWritesTheListOrNothingWhenCancelled) {
    QTemporaryDir dir;
    QString answer;
    // The chooser returns the path the window writes to. An empty answer counts as cancelled and
    // shows nothing.
    w->setSaveFileChooser([&](QWidget*, const QString&) { return answer; });
    w->exportList();
    EXPECT_TRUE(f.notifier.entries.isEmpty());
    answer = dir.filePath("list.xlsx");
    w->exportList();
    EXPECT_TRUE(QFileInfo::exists(answer));
    EXPECT_EQ(f.notifier.texts(), QStringList({"导出数据完毕！"}));
    // A path into a folder that does not exist fails with a second message titled 系统提示.
    answer = dir.filePath("no/such/folder/list.xlsx");
    w->exportList();
    ASSERT_EQ(f.notifier.entries.size(), 2);
    EXPECT_EQ(f.notifier.entries.last().title, "系统提示");
    // A name typed without the workbook's ending in the window's own dialog gets it.
    FrmLt fresh(*f.ctx);
    {
        // A window with no chooser set uses its own file dialog, answered while clerk is in scope.
        // The dialog proposed the default name, and the typed bare name got .xlsx.
        FileDialogAnswers clerk(dir.path(), {"名单"});
        fresh.exportList();
        EXPECT_EQ(clerk.proposed, QStringList({"离退休人员.xlsx"}));
    }
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("名单.xlsx")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("名单")));
}

TEST_F(RetireesWindow, TheListIsReadAgainAfterTheReminder) {
    PersonBuilder(f.db(), "00009").unit("2", "第二中学").name("转入").save();
    // The opener converts a unit 2 staff member during the call; afterwards the window reads the
    // list again and shows three retirees.
    w->setReminderOpener([&](QWidget*) { ConvertStaffToRetiree(f.db(), f.clock, "00009"); });
    w->openReminder();
    EXPECT_EQ(w->grid()->rowCount(), 3);
}

// ---- the reminder ----

class ReminderWindow : public ::testing::Test {
  protected:
    // The window shows 2024.03 as the month, so with age 60 the threshold is 1964.03: only 六月 is
    // due, and 七月, born a month later, is not.
    void SetUp() override {
        AddUnit(f.db(), "1", "第一中学");
        f.state.CurrentUnitCode = "1";
        f.state.CurrentUnitName = "第一中学";
        PersonBuilder(f.db(), "00001").name("六月").born("1964.03").save();
        PersonBuilder(f.db(), "00002").name("七月").born("1964.04").save();
        PersonBuilder(f.db(), "00003").name("年轻").born("1990.01").save();
        w = std::make_unique<FrmTxtx>(*f.ctx);
        w->show();
        QApplication::processEvents();
    }
    // Reads the name column, index 2, of each listed row.
    QStringList names() const {
        QStringList out;
        const QAbstractItemModel* m = w->list()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 2).data().toString();
        return out;
    }
    UiFixture f;
    std::unique_ptr<FrmTxtx> w;
};

TEST_F(ReminderWindow, ListsTheUnitThenThoseDue) {
    EXPECT_EQ(w->monthText()->text(), "2024.03");
    EXPECT_EQ(names().size(), 3);
    // An empty age and the ages 0 and 101, outside 1 to 100, are refused with a message, and the
    // list keeps the unit's three staff.
    for (const char* age : {"", "0", "101"}) {
        w->ageText()->setText(age);
        w->queryButton()->click();
        EXPECT_EQ(f.notifier.texts().last(), "请输入设定年龄！");
        EXPECT_EQ(names().size(), 3);
    }
    w->ageText()->setText("60");
    w->queryButton()->click();
    EXPECT_EQ(names(), QStringList({"六月"}));
}

TEST_F(ReminderWindow, ConvertsTheActiveRowAnsweredBothWays) {
    w->ageText()->setText("60");
    w->queryButton()->click();
    // Refusing the question stores nothing. Accepting moves 六月 into txb with retirement month
    // 2024.03 and out of dab, which empties the due list.
    f.notifier.answers = {false};
    w->convertButton()->click();
    EXPECT_EQ(f.notifier.entries.last().text, "您确认将“六月”转入离退休人员中吗？");
    EXPECT_EQ(Rows(f.db(), "select count(*) from txb"), QStringList({"0"}));
    f.notifier.answers = {true};
    w->convertButton()->click();
    EXPECT_EQ(Rows(f.db(), "select 序号, 离退时间 from txb"), QStringList({"00001|2024.03"}));
    EXPECT_EQ(Rows(f.db(), "select count(*) from dab where 序号='00001'"), QStringList({"0"}));
    EXPECT_TRUE(names().isEmpty());
    // Nobody in the list: nothing happens.
    const qsizetype before = f.notifier.entries.size();
    // With an empty list the button asks nothing and shows nothing.
    w->convertButton()->click();
    EXPECT_EQ(f.notifier.entries.size(), before);
}

// The name typed in the window's dialog gets the workbook's ending; a workbook of that name
// already there is asked about first, and kept on 否.
TEST_F(ReminderWindow, ExportGivesABareNameTheWorkbookEnding) {
    QTemporaryDir dir;
    const QString book = dir.filePath("退休提醒.xlsx");
    {
        // The bare name typed into the dialog is written as 退休提醒.xlsx, and no file without the
        // ending appears.
        FileDialogAnswers clerk(dir.path(), {"退休提醒"});
        w->exportList();
    }
    EXPECT_EQ(f.notifier.texts(), QStringList({"导出数据完毕！"}));
    EXPECT_TRUE(QFileInfo::exists(book));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("退休提醒")));
    QFile::remove(book);
    {
        // An older file of the same name is put in place so the export has to ask about it.
        QFile last(book);
        ASSERT_TRUE(last.open(QIODevice::WriteOnly));
        last.write("last month");
    }
    f.notifier.clear();
    f.notifier.answers = {false};
    {
        FileDialogAnswers clerk(dir.path(), {"退休提醒"});
        w->exportList();
        // Answering no to the replace question keeps the dialog open, as stayedOpen records, and
        // the old contents stay untouched.
        EXPECT_EQ(clerk.stayedOpen, QList<bool>({true}));
    }
    ASSERT_EQ(f.notifier.entries.size(), 1);
    // The question names the file with the platform's native separators.
    EXPECT_EQ(f.notifier.entries[0].text,
              QStringLiteral("文件 %1 已经存在，要替换它吗？").arg(QDir::toNativeSeparators(book)));
    QFile kept(book);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "last month");
}

} // namespace
