// The unit windows driven offscreen: where a new unit lands, renames and deletes from the
// window, the editing state after each command, the chooser's hand-back, the sibling order and
// the legend.

#include "FrmDwbj.h"
#include "FrmDwxz.h"
#include "FrmGlist.h"
#include "FrmMain.h"
#include "FrmTl.h"
#include "StaffGrid.h"
#include "UiFixture.h"
#include "UnitTree.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace kav;
using namespace kav::test;

namespace {

// Drives the unit editing window, the unit chooser, the sibling-order window, the legend and the
// main window offscreen against a database seeded by AddCounty. It then checks the dwmc and dab
// rows, the shared values in f.state and the messages recorded by f.notifier. Clicks land at a
// node's visual centre, and list picks emit activated, so each window reacts as it does to a
// clerk. Chooser dialogs are answered by injected opener functions, or by a zero-delay timer that
// finds the active modal widget once its event loop runs. Text turns a null scalar into "<null>",
// so a missing row compares as a plain string.
QString Text(Db& db, const QString& sql, const QVariantList& values = {}) {
    const QVariant v = db.scalar(sql, values);
    return v.isValid() ? v.toString() : QStringLiteral("<null>");
}

// Clicks the viewport at the node's centre, so the tree's own click handling runs instead of a
// direct setCurrentItem. When no node has the code, the ASSERT fails the test and returns from
// this helper only.
void ClickNode(QTreeWidget* tree, const QString& code) {
    QTreeWidgetItem* node = FindNodeByUnitCode(tree, code);
    ASSERT_NE(node, nullptr) << code.toStdString();
    const QRect r = tree->visualItemRect(node);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
}

// Picks an item of a list as the clerk does: the list's own signal follows.
void Pick(QComboBox* box, const QString& text) {
    // A failed lookup gives -1, which the ASSERT rejects before setCurrentIndex can clear the box.
    const int i = box->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    box->setCurrentIndex(i);
    // setCurrentIndex alone never emits activated, which Qt sends only for user interaction, so it
    // is emitted here to run the handlers the window ties to a clerk's choice.
    emit box->activated(i);
}

// Gives the item texts in display order, for comparing the levels a window offers.
QStringList Items(QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// The county of the logic tests: 县政府 > 教育局 > 一中 > 初一年级, 县政府 > 卫生局, and 人大.
void AddCounty(Db& db) {
    // 张三 (00001) sits in 教育局 (code 2) and 王五 (00002) in 初一年级 (code 4), the persons the rename,
    // delete and legend tests follow.
    AddUnit(db, "1", "县政府");
    AddUnit(db, "2", "教育局", "二", "县政府");
    AddUnit(db, "3", "一中", "三", "教育局");
    AddUnit(db, "4", "初一年级", "四", "一中");
    AddUnit(db, "5", "卫生局", "二", "县政府");
    AddUnit(db, "6", "人大");
    PersonBuilder(db, "00001").unit("2", "教育局").name("张三").salary("2006.07", "套改", {}).save();
    PersonBuilder(db, "00002").unit("4", "初一年级").name("王五").salary("2006.07", "套改", {}).save();
}

class UnitsWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        AddCounty(f.db());
        // Set before open(), so the window starts with 卫生局 current;
        // ClosingAfterAChangeForgetsTheCurrentUnit checks that this value survives a close without
        // changes.
        f.state.CurrentUnitCode = "5";
        f.state.CurrentUnitName = "卫生局";
        open();
    }
    void open() {
        // Replacing the pointer destroys the previous window, so every open() starts with no node
        // selected, as OpensWithTheTreeAndEditingOff checks.
        w = std::make_unique<FrmDwbj>(*f.ctx);
        w->show();
        QApplication::processEvents();
    }
    // Adds a unit named `name` at `level` after clicking the given units in turn.
    void add(const QStringList& clicks, const QString& level, const QString& name) {
        for (const QString& code : clicks)
            ClickNode(w->tree(), code);
        w->startAdd();
        // The level list is enabled only when more than one level is offered, so a single offered
        // level is taken as it stands.
        if (w->list(0)->isEnabled()) Pick(w->list(0), level);
        w->nameBox()->setText(name);
        // Without a salary kind in list(1) the save is refused with 请选择单位工资性质！, as
        // ARefusedSaveKeepsAddingWithWhatWasTyped shows.
        Pick(w->list(1), "事业工资");
        w->save();
    }
    QString unit(const QString& name) {
        // Top units are expected as "7|一||7": a null 上级单位 would make the whole concatenation null
        // and the result "<null>", so top units must store an empty string.
        return Text(f.db(), "select 编号||'|'||层次||'|'||上级单位||'|'||排序 from dwmc where 单位名称=?",
                    {name});
    }

    UiFixture f;
    std::unique_ptr<FrmDwbj> w;
};

TEST_F(UnitsWindow, OpensWithTheTreeAndEditingOff) {
    EXPECT_EQ(w->windowTitle(), "单位编辑");
    // All six units of AddCounty are shown, yet nothing is selected even though state names unit
    // 5.
    EXPECT_EQ(NodeCount(w->tree()), 6);
    EXPECT_EQ(w->tree()->currentItem(), nullptr);
    EXPECT_TRUE(w->tree()->isEnabled());
    EXPECT_FALSE(w->nameBox()->isEnabled());
    EXPECT_FALSE(w->saveButton()->isEnabled());
    for (const char* key : {"add", "update", "delete", "glist", "exit"})
        ASSERT_NE(w->action(key), nullptr) << key;
    EXPECT_EQ(w->action("delete")->toolTip(), "删除单位");
}

TEST_F(UnitsWindow, ClickingAUnitShowsItAndMakesItCurrent) {
    // The trailing space puts 经费来源 outside the list's items, and a null 可否浮动工资 should leave
    // list(5) blank.
    f.db().exec("update dwmc set 经费来源='其他 ', 可否浮动工资=null where 编号='2'");
    ClickNode(w->tree(), "2");
    EXPECT_EQ(w->currentCode(), "2");
    EXPECT_EQ(w->nameBox()->text(), "教育局");
    EXPECT_EQ(w->parentBox()->text(), "县政府");
    EXPECT_EQ(w->list(0)->currentText(), "二");
    EXPECT_EQ(w->list(1)->currentText(), "机关工资");
    EXPECT_EQ(w->list(2)->currentText(), "其他");
    EXPECT_EQ(w->list(5)->currentText(), "");
    // A stored value outside the items is kept by a save that leaves its list alone.
    w->startUpdate();
    w->save();
    // The trailing space is gone after the save, so the save writes the trimmed text the list
    // shows.
    EXPECT_EQ(Text(f.db(), "select 经费来源 from dwmc where 编号='2'"), "其他");
}

TEST_F(UnitsWindow, ANewUnitLandsUnderOrBesideTheSelectedUnit) {
    struct Case {
        QStringList clicks;
        QString level;
        QStringList offered;
        QString name;
        // In order: the code, the level, the parent name (empty for a top unit), and 排序, which
        // here always equals the new code.
        QString stored; // 编号|层次|上级单位|排序
    } cases[] = {
        {{}, "一", {"一"}, "政协", "7|一||7"},
        {{"1"}, "一", {"一", "二"}, "县委", "8|一||8"},
        {{"1"}, "二", {"一", "二"}, "财政局", "9|二|县政府|9"},
        {{"3"}, "四", {"三", "四"}, "初二年级", "10|四|一中|10"},
        {{"4"}, "四", {"四"}, "初三年级", "11|四|一中|11"},
        // The 二 clicked after another 一 takes its own parent, not the 一 clicked last.
        {{"6", "2"}, "二", {"二", "三"}, "民政局", "12|二|县政府|12"},
    };
    // The database persists across cases, so codes keep rising from 7, one per saved unit: with
    // six units seeded, 政协 gets 7 and 民政局 gets 12.
    for (const Case& c : cases) {
        // Reopening clears the selection, so each case's clicks start from an unselected tree.
        open();
        for (const QString& code : c.clicks)
            ClickNode(w->tree(), code);
        w->startAdd();
        EXPECT_EQ(Items(w->list(0)), c.offered) << c.name.toStdString();
        EXPECT_EQ(w->list(0)->isEnabled(), c.offered.size() > 1) << c.name.toStdString();
        EXPECT_EQ(w->nameBox()->text(), "");
        if (w->list(0)->isEnabled()) Pick(w->list(0), c.level);
        w->nameBox()->setText(c.name);
        Pick(w->list(1), "事业工资");
        w->save();
        EXPECT_EQ(unit(c.name), c.stored) << c.name.toStdString();
        EXPECT_FALSE(w->isEditing());
        // section('|', 0, 0) takes the code, for example "12" from "12|二|县政府|12"; the saved unit
        // becomes current.
        EXPECT_EQ(w->currentCode(), c.stored.section('|', 0, 0));
        EXPECT_NE(FindNodeByText(w->tree(), c.name), nullptr) << c.name.toStdString();
    }
    // Checked once after all six saves: the refresh flag is raised, EditMode is back to "0", and
    // no message was shown along the way.
    EXPECT_TRUE(f.state.RefreshFlag);
    EXPECT_EQ(f.state.EditMode, "0");
    EXPECT_TRUE(f.notifier.entries.isEmpty());
}

TEST_F(UnitsWindow, ARefusedSaveKeepsAddingWithWhatWasTyped) {
    ClickNode(w->tree(), "1");
    w->startAdd();
    Pick(w->list(0), "二");
    // The padded text duplicates 一中 once trimmed, yet the box must still show it exactly as typed
    // after the refusal.
    w->nameBox()->setText(" 一中 ");
    w->save();
    EXPECT_EQ(f.notifier.texts(), QStringList({"请选择单位工资性质！"}));
    Pick(w->list(1), "机关工资");
    w->save();
    EXPECT_EQ(f.notifier.texts().last(), "单位名称重复！");
    EXPECT_EQ(f.notifier.entries.last().title, "提示信息");
    EXPECT_TRUE(w->isEditing());
    EXPECT_EQ(f.state.EditMode, "1");
    EXPECT_EQ(w->nameBox()->text(), " 一中 ");
    EXPECT_FALSE(w->tree()->isEnabled());
    // Neither refused save wrote a row; still six units.
    EXPECT_EQ(Text(f.db(), "select count(*) from dwmc"), "6");
}

TEST_F(UnitsWindow, EnterMovesOnAndNeverSaves) {
    w->startAdd();
    w->nameBox()->setText("政协");
    Pick(w->list(1), "机关工资");
    w->nameBox()->setFocus();
    // Return in the name box and then in list(2) must only move on; the unit stays unsaved and
    // editing goes on.
    QTest::keyClick(w->nameBox(), Qt::Key_Return);
    QTest::keyClick(w->list(2), Qt::Key_Return);
    EXPECT_TRUE(w->isEditing());
    EXPECT_EQ(unit("政协"), "<null>");
}

TEST_F(UnitsWindow, ARenameFromTheWindowCarriesTheNameAndKeepsTheLevel) {
    ClickNode(w->tree(), "2");
    w->startUpdate();
    EXPECT_TRUE(w->isEditing());
    // A rename keeps the level, so the level list stays disabled while updating.
    EXPECT_FALSE(w->list(0)->isEnabled());
    w->nameBox()->setText("卫生局");
    w->save();
    EXPECT_EQ(f.notifier.texts(), QStringList({"单位名称重复！"}));
    EXPECT_TRUE(w->isEditing());
    // The trailing space is trimmed before the duplicate check and the write, giving 教育体育局.
    w->nameBox()->setText("教育体育局 ");
    w->save();
    EXPECT_FALSE(w->isEditing());
    EXPECT_EQ(w->currentName(), "教育体育局");
    // Code, level, parent and 排序 are unchanged; only the name moved.
    EXPECT_EQ(unit("教育体育局"), "2|二|县政府|2");
    // The new name is carried into the child's 上级单位 and into the 所属单位 of 张三 in dab.
    EXPECT_EQ(Text(f.db(), "select 上级单位 from dwmc where 编号='3'"), "教育体育局");
    EXPECT_EQ(Text(f.db(), "select 所属单位 from dab where 序号='00001'"), "教育体育局");
    // The tree still holds the whole branch under the new name.
    QTreeWidgetItem* node = FindNodeByUnitCode(w->tree(), "4");
    ASSERT_NE(node, nullptr);
    // 初一年级 → 一中 → the renamed unit: the branch was not rebuilt under the old name.
    EXPECT_EQ(node->parent()->parent()->text(0), "教育体育局");
    // A unit added next beside the renamed one finds its parent by the new name.
    w->startAdd();
    // 教育体育局 is current at 二, so a 三 is its child and takes the new name as parent.
    Pick(w->list(0), "三");
    EXPECT_EQ(w->parentBox()->text(), "教育体育局");
}

TEST_F(UnitsWindow, UpdateWithoutACurrentUnitEndsEditing) {
    w->startAdd();
    w->nameBox()->setText("新名");
    // With no current unit, an update ends the add instead of starting a rename.
    w->startUpdate();
    EXPECT_FALSE(w->isEditing());
    EXPECT_EQ(f.state.EditMode, "0");
    // group_concat snapshots every name and parent, so any write by the save below changes the
    // string.
    const QString before = Text(f.db(), "select group_concat(单位名称||上级单位) from dwmc");
    w->save();
    EXPECT_EQ(Text(f.db(), "select group_concat(单位名称||上级单位) from dwmc"), before);
}

TEST_F(UnitsWindow, DeleteAsksRefusesAParentAndEndsEditing) {
    ClickNode(w->tree(), "3");
    // The confirmation is answered no, so nothing is deleted.
    f.notifier.answers = {false};
    w->deleteUnit();
    ASSERT_EQ(f.notifier.entries.size(), 1);
    EXPECT_EQ(f.notifier.entries[0].text, "您确认删除一中吗?");
    EXPECT_EQ(f.notifier.entries[0].title, "操作确认");
    EXPECT_TRUE(f.notifier.entries[0].question);
    EXPECT_EQ(Text(f.db(), "select count(*) from dwmc"), "6");

    w->deleteUnit();
    // 一中 still holds 初一年级, so the delete is refused and neither the table nor the refresh flag
    // changes.
    EXPECT_EQ(f.notifier.texts().last(), "该单位下还有子单位，请先删除子单位！");
    EXPECT_EQ(Text(f.db(), "select count(*) from dwmc"), "6");
    EXPECT_FALSE(f.state.RefreshFlag);

    ClickNode(w->tree(), "4");
    // The delete runs while a rename is open and must end that editing too.
    w->startUpdate();
    f.notifier.clear();
    w->deleteUnit();
    EXPECT_EQ(Text(f.db(), "select count(*) from dwmc where 编号='4'"), "0");
    // The unit's person 00002 goes from dab along with the unit.
    EXPECT_EQ(Text(f.db(), "select count(*) from dab where 序号='00002'"), "0");
    EXPECT_EQ(FindNodeByUnitCode(w->tree(), "4"), nullptr);
    EXPECT_FALSE(w->isEditing());
    EXPECT_EQ(f.state.EditMode, "0");
    EXPECT_EQ(w->currentCode(), "");
    EXPECT_TRUE(f.state.RefreshFlag);
    // A second delete does nothing until a unit is clicked.
    w->deleteUnit();
    // Still only the confirmation recorded by the delete of 初一年级: with no current unit, nothing is
    // asked.
    EXPECT_EQ(f.notifier.entries.size(), 1);
}

// Renaming or deleting a unit with a large staff goes through every person table: while it
// works the window says so, the wait cursor shows, the windows keep being drawn (a timer of the
// test keeps firing) and a click on another command is held off.
TEST_F(UnitsWindow, ARenameOrDeleteOfABigUnitIsDrawnWhileItWorks) {
    // 2,000 persons of 初一年级 with 100 salary rows each.
    f.db().exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000) "
                "insert into dab (序号, 姓名, 单位编号, 所属单位) "
                "select printf('1%04d', i), '职工' || i, '4', '初一年级' from n");
    // 2,000 persons times the 100 values of n (0 to 99) gives 200,000 rows under 初一年级. The strict
    // check below also needs 王五's row from AddCounty, making at least 200,001.
    f.db().exec("with recursive n(i) as (select 0 union all select i + 1 from n where i < 99) "
                "insert into gzbd (序号, 单位编号, 所属单位, 变化原因, 执行年月, 合计) "
                "select d.序号, '4', '初一年级', '正常晋档', printf('%04d.01', 1930 + n.i), '1000' "
                "from dab d, n where d.单位编号 = '4'");
    const QString unitRows = Text(f.db(), "select count(*) from gzbd where 所属单位='初一年级'");
    ASSERT_GT(unitRows.toInt(), 200000);
    const struct {
        const char* command;
        std::function<void()> run;
        // The expected count is unitRows after the rename and "0" after the delete.
        const char* after; // the unit's salary rows afterwards: all renamed, then none
    } cases[] = {
        {"rename",
         [&] {
             ClickNode(w->tree(), "4");
             w->startUpdate();
             w->nameBox()->setText("初一年级部");
             w->save();
         },
         "select count(*) from gzbd where 所属单位='初一年级部'"},
        {"delete",
         [&] {
             ClickNode(w->tree(), "4");
             f.notifier.answers = {true};
             w->deleteUnit();
         },
         "select count(*) from gzbd where 单位编号='4'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        int ticks = 0, panelShown = 0, waitCursor = 0, cancelled = 0;
        // The timer clicks cancel on every tick, and the count must stay 0 because the window
        // holds clicks off while it works.
        QObject::connect(w->cancelButton(), &QPushButton::clicked, [&] { ++cancelled; });
        QTimer timer;
        // Ticks fire only while the work lets events run, so ticks ≥ 1 shows drawing went on.
        // panelShown == ticks and waitCursor == ticks mean every tick saw both the panel and the
        // wait cursor.
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            ++ticks;
            if (w->progressPanel()->isVisible()) ++panelShown;
            if (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor)
                ++waitCursor;
            QTest::mouseClick(w->cancelButton(), Qt::LeftButton);
        });
        timer.start();
        c.run();
        timer.stop();
        EXPECT_GE(ticks, 1);
        EXPECT_EQ(panelShown, ticks);
        EXPECT_EQ(waitCursor, ticks);
        EXPECT_EQ(cancelled, 0);
        EXPECT_FALSE(w->progressPanel()->isVisible());
        // The override cursor is restored and the panel hidden once the work ends.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(Text(f.db(), c.after), c.command == QStringLiteral("rename") ? unitRows : "0");
        // Only questions, such as the delete's confirmation, may appear; any error message fails
        // here.
        for (const auto& e : f.notifier.entries)
            EXPECT_TRUE(e.question) << e.text.toStdString();
    }
}

// A statement that fails half way: the error is shown, nothing of the action stays and the
// window goes on as before the command.
TEST_F(UnitsWindow, AFailingRenameOrDeleteShowsTheErrorAndKeepsEverything) {
    // Both triggers abort any change to dab, so the rename fails on 张三's row and the delete fails
    // on 王五's row.
    f.db().exec("create trigger refuse before update on dab begin select raise(abort, '写入被拒绝'); end");
    f.db().exec("create trigger refuse2 before delete on dab begin select raise(abort, '删除被拒绝'); end");
    ClickNode(w->tree(), "2");
    w->startUpdate();
    w->nameBox()->setText("教育体育局");
    w->save();
    ASSERT_EQ(f.notifier.entries.size(), 1);
    EXPECT_TRUE(f.notifier.entries[0].text.contains("写入被拒绝"));
    EXPECT_TRUE(w->isEditing());
    EXPECT_EQ(w->currentName(), "教育局");
    EXPECT_EQ(Text(f.db(), "select 单位名称 from dwmc where 编号='2'"), "教育局");
    // The child's 上级单位 keeps the old name: the rename's statements are undone together, not one by
    // one.
    EXPECT_EQ(Text(f.db(), "select 上级单位 from dwmc where 编号='3'"), "教育局");
    EXPECT_FALSE(f.state.RefreshFlag);
    // Leaves the failed rename, so the delete below starts with editing off.
    w->cancel();

    ClickNode(w->tree(), "4");
    f.notifier.clear();
    w->deleteUnit();
    // The first entry is the delete's confirmation; the error follows it.
    ASSERT_EQ(f.notifier.entries.size(), 2);
    EXPECT_TRUE(f.notifier.entries[1].text.contains("删除被拒绝"));
    EXPECT_EQ(Text(f.db(), "select count(*) from dwmc where 编号='4'"), "1");
    // After the failure the unit stays current and stays in the tree.
    EXPECT_EQ(w->currentCode(), "4");
    EXPECT_NE(FindNodeByUnitCode(w->tree(), "4"), nullptr);
    EXPECT_FALSE(f.state.RefreshFlag);
}

TEST_F(UnitsWindow, AfterAnAddUpdateAndDeleteActOnTheAddedUnit) {
    add({"5"}, "二", "药监局");
    // The saved unit becomes current, so the delete below asks about and removes 药监局 rather than
    // 卫生局.
    ASSERT_EQ(w->currentName(), "药监局");
    f.notifier.clear();
    w->deleteUnit();
    EXPECT_EQ(f.notifier.texts(), QStringList({"您确认删除药监局吗?"}));
    EXPECT_EQ(unit("药监局"), "<null>");
}

TEST_F(UnitsWindow, ClosingAfterAChangeForgetsTheCurrentUnit) {
    // Closing without a change leaves the state's current unit as it was.
    w->reject();
    EXPECT_EQ(f.state.CurrentUnitCode, "5");
    open();
    add({"1"}, "二", "财政局");
    w->reject();
    // After an add, closing clears the state's current unit.
    EXPECT_EQ(f.state.CurrentUnitCode, "");
}

TEST_F(UnitsWindow, TheOrderCommandOpensTheSiblingOrder) {
    bool opened = false;
    // The opener replaces the real sibling window; putting 人大's 排序 to 0 is the change the tree
    // must pick up.
    w->setOrderOpener([&](QWidget*) {
        opened = true;
        f.db().exec("update dwmc set 排序=0 where 编号='6'");
    });
    ClickNode(w->tree(), "2");
    w->action("glist")->trigger();
    EXPECT_TRUE(opened);
    // The tree is reloaded after the order window returns, so 人大, now with 排序 0, comes first while
    // the selection stays on 教育局.
    EXPECT_EQ(w->tree()->topLevelItem(0)->text(0), "人大");
    EXPECT_EQ(NodeUnitCode(w->tree()->currentItem()), "2");
}

TEST(UnitChooser, AClickHandsTheUnitBackAndADoubleClickCloses) {
    UiFixture f;
    AddCounty(f.db());
    f.state.DialogValue = "上次";
    FrmDwxz d(*f.ctx);
    d.show();
    QApplication::processEvents();
    EXPECT_EQ(d.windowTitle(), "单位选择(双击单位名称选定)");
    // The chooser opens on the first unit but leaves DialogValue alone until a click.
    EXPECT_EQ(NodeUnitCode(d.tree()->currentItem()), "1");
    EXPECT_EQ(f.state.DialogValue, "上次");
    ClickNode(d.tree(), "3");
    // A single click hands back the name in DialogValue and the code in DialogValue2, and the
    // dialog stays open.
    EXPECT_EQ(f.state.DialogValue, "一中");
    EXPECT_EQ(f.state.DialogValue2, "3");
    EXPECT_TRUE(d.isVisible());
    // A double click arrives as a click followed by the double click.
    const QPoint at = d.tree()->visualItemRect(FindNodeByUnitCode(d.tree(), "5")).center();
    QTest::mouseClick(d.tree()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(d.tree()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(f.state.DialogValue, "卫生局");
    EXPECT_EQ(f.state.DialogValue2, "5");
}

// The transfer window's way to the chooser: the unit clicked before closing, or nothing when the
// clerk closed it without a click; the shared values are empty afterwards.
TEST(UnitChooser, ChooseUnitGivesTheClickedUnitOrNothing) {
    UiFixture f;
    AddCounty(f.db());
    for (const bool click : {true, false}) {
        SCOPED_TRACE(click);
        // Prior values that must be neither returned nor left behind.
        f.state.DialogValue = "上次";
        f.state.DialogValue2 = "9";
        // A zero-delay shot runs only once the modal loop inside ChooseUnit processes events, when
        // the chooser is the active modal widget.
        QTimer::singleShot(0, [click] {
            auto* chooser = qobject_cast<FrmDwxz*>(QApplication::activeModalWidget());
            if (!chooser) return;
            if (click) ClickNode(chooser->tree(), "3");
            chooser->close();
        });
        QString name = "-", code = "-";
        // true with name and code filled only after a click; otherwise the outputs keep "-".
        EXPECT_EQ(ChooseUnit(*f.ctx, nullptr, &name, &code), click);
        EXPECT_EQ(name, click ? "一中" : "-");
        EXPECT_EQ(code, click ? "3" : "-");
        EXPECT_TRUE(f.state.DialogValue.isEmpty());
        EXPECT_TRUE(f.state.DialogValue2.isEmpty());
    }
}

class SiblingOrderWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        AddCounty(f.db());
        AddUnit(f.db(), "7", "财政局", "二", "县政府");
        // A unit with no order, to see how the window fills 排序 when it lists the siblings.
        f.db().exec("update dwmc set 排序=null where 编号='7'");
        w = std::make_unique<FrmGlist>(*f.ctx);
        w->show();
        QApplication::processEvents();
    }
    void select(int row) { w->list()->setCurrentRow(row); }
    // The chooser answers at once, handing back the given unit (or nothing).
    void answerChooser(const QString& name) {
        w->setChooserOpener([this, name](QWidget*) {
            // An empty name leaves DialogValue as it is, which here is empty after the previous
            // choice.
            if (!name.isEmpty()) f.state.DialogValue = name;
        });
    }

    UiFixture f;
    std::unique_ptr<FrmGlist> w;
};

TEST_F(SiblingOrderWindow, OpensOnTheTopUnitsAndWaitsForAParentBelow) {
    // The window opens on level 一, so it lists the top units and needs no parent.
    EXPECT_EQ(w->items(), QStringList({"县政府", "人大"}));
    EXPECT_FALSE(w->chooseButton()->isEnabled());
    EXPECT_TRUE(w->saveButton()->isEnabled());
    Pick(w->levelList(), "二");
    EXPECT_TRUE(w->chooseButton()->isEnabled());
    // Picking a lower level enables the chooser but keeps the old list until a parent is chosen.
    EXPECT_EQ(w->items(), QStringList({"县政府", "人大"}));

    answerChooser("县政府");
    f.state.DialogTag = "gtdt";
    w->chooseParent();
    EXPECT_EQ(w->parentBox()->text(), "县政府");
    EXPECT_EQ(w->items(), QStringList({"教育局", "卫生局", "财政局"}));
    // Listing gave 财政局 an order: its 排序 now reads 7, the same as its code.
    EXPECT_EQ(Text(f.db(), "select 排序 from dwmc where 编号='7'"), "7");
    // The tag and value set for the chooser are both cleared after the choice.
    EXPECT_EQ(f.state.DialogTag, "");
    EXPECT_EQ(f.state.DialogValue, "");

    // Closing the chooser without a click lists the units without a parent: none.
    answerChooser("");
    w->chooseParent();
    // With no parent chosen at level 二 there are no units to list, so save is disabled.
    EXPECT_EQ(w->items(), QStringList());
    EXPECT_FALSE(w->saveButton()->isEnabled());
}

TEST_F(SiblingOrderWindow, MovesStayInTheListUntilSavedAndNeverRunOffItsEnds) {
    Pick(w->levelList(), "二");
    answerChooser("县政府");
    w->chooseParent();
    w->list()->clearSelection();
    w->list()->setCurrentRow(-1);
    // With no current row, a move does nothing.
    w->moveDown();
    EXPECT_EQ(w->items(), QStringList({"教育局", "卫生局", "财政局"}));
    select(0);
    w->moveUp();
    select(2);
    w->moveDown();
    // Moving the first row up or the last row down leaves the list as it was.
    EXPECT_EQ(w->items(), QStringList({"教育局", "卫生局", "财政局"}));
    w->moveUp();
    EXPECT_EQ(w->items(), QStringList({"教育局", "财政局", "卫生局"}));
    // The moved unit stays current at its new row.
    EXPECT_EQ(w->list()->currentRow(), 1);
    // Coming back from another program keeps the moves.
    QEvent activate(QEvent::WindowActivate);
    // Activation does not reload from the table, so unsaved moves survive.
    QApplication::sendEvent(w.get(), &activate);
    EXPECT_EQ(w->items(), QStringList({"教育局", "财政局", "卫生局"}));
    EXPECT_EQ(Text(f.db(), "select 排序 from dwmc where 编号='7'"), "7");

    w->saveOrder();
    // Saving hands the siblings' existing 排序 values {2, 5, 7} out again in list order. 教育局 keeps
    // 2, 财政局 takes 5 and 卫生局 takes 7, where before 卫生局 had 5 and 财政局 had 7.
    EXPECT_EQ(Text(f.db(),
                   "select group_concat(单位名称||排序, ' ') from (select * from dwmc where 层次='二' "
                   "order by 排序)"),
              "教育局2 财政局5 卫生局7");
    EXPECT_EQ(w->items(), QStringList({"教育局", "财政局", "卫生局"}));
    EXPECT_TRUE(f.state.RefreshFlag);
}

TEST_F(SiblingOrderWindow, TheRealChooserHandsItsClickBackWhenItCloses) {
    Pick(w->levelList(), "三");
    // The real chooser runs modal inside chooseParent; this shot clicks 教育局 there and closes it.
    QTimer::singleShot(0, [] {
        auto* chooser = qobject_cast<FrmDwxz*>(QApplication::activeModalWidget());
        if (!chooser) return;
        ClickNode(chooser->tree(), "2");
        chooser->close();
    });
    w->chooseParent();
    EXPECT_EQ(w->parentBox()->text(), "教育局");
    EXPECT_EQ(w->items(), QStringList({"一中"}));
}

TEST_F(SiblingOrderWindow, AFailedSaveShowsTheErrorAndKeepsTheMoves) {
    select(1);
    // At level 一, 人大 moves above 县政府 before the trigger makes every dwmc update abort.
    w->moveUp();
    f.db().exec("create trigger refuse before update on dwmc begin select raise(abort, '拒绝'); end");
    w->saveOrder();
    ASSERT_EQ(f.notifier.entries.size(), 1);
    EXPECT_TRUE(f.notifier.entries[0].text.contains("拒绝"));
    EXPECT_EQ(w->items(), QStringList({"人大", "县政府"}));
    EXPECT_FALSE(f.state.RefreshFlag);
    // 县政府's order is untouched, so no row of the failed save stayed.
    EXPECT_EQ(Text(f.db(), "select 排序 from dwmc where 编号='1'"), "1");
}

TEST(Legend, ShowsTheFiveColoursAndClearsTheCurrentUnitsMarksOnceTheClerkAgrees) {
    UiFixture f;
    AddCounty(f.db());
    // Both persons carry a mark, but only 张三 is in the current unit 教育局.
    f.db().exec("update dab set 任低一职='1'");
    f.state.CurrentUnitCode = "2";
    f.state.CurrentUnitName = "教育局";
    const auto marks = [&] {
        return Text(f.db(),
                    "select group_concat(序号||':'||任低一职, ' ') from (select * from dab order by 序号)");
    };
    // Cancelled first and then agreed, so the agreed pass starts with both marks still set.
    for (const bool agreed : {false, true}) {
        SCOPED_TRACE(agreed ? "agreed" : "cancelled");
        f.notifier.clear();
        f.notifier.answers = {agreed};
        FrmTl w(*f.ctx);
        w.show();
        EXPECT_EQ(w.windowTitle(), "显示图例说明");
        const QList<QColor> colours = {QColor(250, 235, 215), QColor(240, 255, 255), QColor(227, 23, 13),
                                       QColor(128, 138, 135)};
        ASSERT_EQ(w.swatches().size(), 5);
        // Index 0 is not compared; indices 1 to 4 must show the four listed colours.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(w.swatches()[i + 1]->palette().color(QPalette::Window), colours[i]) << i;
        ASSERT_TRUE(w.clearButton()->isEnabled());
        QTest::mouseClick(w.clearButton(), Qt::LeftButton);
        // Asked first, with 取消 chosen, naming the unit.
        ASSERT_EQ(f.notifier.entries.size(), 1);
        EXPECT_TRUE(f.notifier.entries[0].question);
        EXPECT_EQ(f.notifier.entries[0].buttons, MsgButtons::OkCancelDefaultCancel);
        EXPECT_TRUE(f.notifier.entries[0].text.contains("教育局"))
            << f.notifier.entries[0].text.toStdString();
        // The button stays usable after a cancel and is disabled once the marks are cleared.
        EXPECT_EQ(w.clearButton()->isEnabled(), !agreed);
        EXPECT_EQ(f.state.RefreshFlag, agreed);
        // Only 张三's mark is cleared. "00001:" shows an empty string, since a null would drop the
        // pair from group_concat.
        EXPECT_EQ(marks(), agreed ? "00001: 00002:1" : "00001:1 00002:1");
    }

    f.state.CurrentUnitCode.clear();
    FrmTl none(*f.ctx);
    // With no current unit there is nothing to clear, so the button starts disabled.
    EXPECT_FALSE(none.clearButton()->isEnabled());
}

// The window opens on 退出: the Enter a clerk types to dismiss a small window closes it and clears
// nothing.
TEST(Legend, OpensOnExitAndEnterClearsNothing) {
    UiFixture f;
    AddCounty(f.db());
    f.db().exec("update dab set 任低一职='3'");
    f.state.CurrentUnitCode = "2";
    FrmTl w(*f.ctx);
    w.show();
    // Activating the window and waiting puts focus on its first-focused widget, which must be the
    // exit button.
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ASSERT_EQ(QApplication::focusWidget(), w.exitButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(f.notifier.entries.isEmpty());
    // Both marks of '3' remain and no question was asked.
    EXPECT_EQ(Text(f.db(), "select count(*) from dab where 任低一职='3'"), "2");
}

TEST(Legend, TheMainWindowsRowsLoseTheirColourOnTheNextActivation) {
    UiFixture f;
    AddCounty(f.db());
    f.db().exec("update dab set 任低一职='3'");
    // The legend action runs clearMarks directly, without showing the window.
    f.ctx->windows.legend = [&f](QWidget* parent) { FrmTl(*f.ctx, parent).clearMarks(); };
    FrmMain w(*f.ctx);
    w.load();
    f.state.CurrentUnitCode = "2";
    f.state.CurrentUnitName = "教育局";
    // The tree is loaded with 教育局 current, so the grid lists its staff.
    f.state.SelectedNodeIndex = 2;
    w.LoadUnitTree();
    auto* grid = dynamic_cast<StaffGrid*>(w.staffGrid());
    ASSERT_NE(grid, nullptr);
    auto colour = [&] { return grid->model()->index(0, 3).data(Qt::BackgroundRole).value<QColor>(); };
    // Row 0 is coloured by its mark of '3' before the legend runs.
    EXPECT_EQ(colour(), QColor(227, 23, 13));
    ASSERT_TRUE(w.popupAction("图例说明")->isEnabled());
    w.popupAction("图例说明")->trigger();
    w.activated();
    // The colour goes only after activated() reloads the grid; an invalid QColor means no
    // background is set.
    EXPECT_EQ(colour(), QColor());
    // The grid is recoloured by the activation, while the refresh flag reads false afterwards.
    EXPECT_FALSE(f.state.RefreshFlag);
}

} // namespace
