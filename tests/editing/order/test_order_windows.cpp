// The staff-order and transfer windows, driven as a clerk drives them.

#include "BoxFilters.h"
#include "FrmRydd.h"
#include "FrmRylist.h"
#include "UiFixture.h"
#include "UnitTree.h"
#include "test_grid_support.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace kav;
using namespace kav::test;

namespace {

// Three units are set up, with 下属中心 added under 局机关 and 空单位 left with nobody. 局机关 holds five
// persons, keys 00001 to 00005 at places 1 to 5, and 下属中心 holds one person, 00009. 局机关 is made the
// current unit, so each window opens on it.
struct Office : UiFixture {
    Office() {
        // The beep hook is static and captures this fixture, so refused keys are counted in beeps
        // instead of sounded. The destructor clears the hook again so that no later window calls
        // into a destroyed fixture.
        BoxKeyFilter::setBeep([this] { ++beeps; });
        AddUnit(db(), "1", "局机关");
        AddUnit(db(), "2", "下属中心", "二", "局机关");
        AddUnit(db(), "3", "空单位");
        const QStringList names = {"甲", "乙", "丙", "丁", "戊"};
        // The first two persons get the post 科员 and the other three get 办事员. The duty filter
        // further down relies on this when it expects exactly 00001 and 00002 for 科员.
        for (int i = 0; i < 5; ++i)
            person(QStringLiteral("0000%1").arg(i + 1), names[i], "1", "局机关", i + 1,
                   i < 2 ? "科员" : "办事员");
        // 中心员工 is the only name containing 员, which makes it the one hit of the name search. The
        // 科员 persons do not match, because 员 appears in their post, not in their name.
        person("00009", "中心员工", "2", "下属中心", 1, "科员");
        state.CurrentUnitCode = "1";
        state.CurrentUnitName = "局机关";
    }
    ~Office() { BoxKeyFilter::setBeep({}); }
    void person(const QString& key, const QString& name, const QString& code, const QString& unit, int order,
                const QString& post) {
        // Each person gets a staff row in dab and a matching gzbd row, so a transfer has more than
        // one table to rewrite.
        InsertRow(db(), "dab",
                  {{"序号", key},
                   {"姓名", name},
                   {"单位编号", code},
                   {"所属单位", unit},
                   {"排序", order},
                   {"职务", post},
                   {"性别", "男"}});
        InsertRow(db(), "gzbd", {{"序号", key}, {"单位编号", code}, {"所属单位", unit}});
    }
    int beeps = 0;
};

// This returns the displayed texts of the list in row order, in the form key----name.
QStringList Items(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

// ---- staff order ----

TEST(FrmRylist, OpensWithTheCurrentUnit) {
    Office f;
    FrmRylist w(*f.ctx);
    EXPECT_EQ(w.windowTitle(), "人员显示位置排序");
    EXPECT_EQ(Items(w.list()),
              QStringList({"00001----甲", "00002----乙", "00003----丙", "00004----丁", "00005----戊"}));
    EXPECT_TRUE(w.saveButton()->isEnabled());
    EXPECT_FALSE(w.insertButton()->isEnabled());
    // The window reads the current unit only when it is built, so the empty unit needs a second
    // window. An empty list turns 保存 off.
    f.state.CurrentUnitCode = "3";
    FrmRylist empty(*f.ctx);
    EXPECT_EQ(empty.list()->count(), 0);
    EXPECT_FALSE(empty.saveButton()->isEnabled());
}

// The window opens with the list in the focus and nobody chosen: 插入 is off, ∧ and ∨ move
// nobody, until a person is clicked.
TEST(FrmRylist, OpensWithNobodyChosen) {
    Office f;
    FrmRylist w(*f.ctx);
    w.show();
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), w.list());
    const QString listed = Items(w.list()).join(' ');
    EXPECT_TRUE(w.list()->selectedItems().isEmpty());
    EXPECT_EQ(w.nameBox()->text(), "");
    EXPECT_FALSE(w.insertButton()->isEnabled());
    // Down, up and down are pressed with nobody chosen. After each click, both the order and the
    // empty selection must be unchanged.
    for (QPushButton* move : {w.downButton(), w.upButton(), w.downButton()}) {
        QTest::mouseClick(move, Qt::LeftButton);
        EXPECT_EQ(Items(w.list()).join(' '), listed);
        EXPECT_TRUE(w.list()->selectedItems().isEmpty());
    }
    EXPECT_FALSE(w.insertButton()->isEnabled());
    // A click on the first person chooses that person; ∨ then moves them.
    QListWidget* list = w.list();
    // The click goes to the viewport at the centre of the first item's rectangle, as a mouse would
    // deliver it. A call to setCurrentRow would skip the mouse path.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(w.nameBox()->text(), "甲");
    EXPECT_TRUE(w.insertButton()->isEnabled());
    QTest::mouseClick(w.downButton(), Qt::LeftButton);
    EXPECT_EQ(Items(w.list()).mid(0, 2).join(' '), "00002----乙 00001----甲");
}

TEST(FrmRylist, InsertByKeyThenSave) {
    Office f;
    FrmRylist w(*f.ctx);
    w.list()->setCurrentRow(1);
    EXPECT_EQ(w.nameBox()->text(), "乙");
    EXPECT_TRUE(w.insertButton()->isEnabled());
    // 乙 is at row 1 and the key 4 names 丁 at row 3. A move down the list lands after the key
    // person, giving 1 3 4 2 5, and the current row follows 乙 to row 3.
    w.keyBox()->setText("4");
    w.insertButton()->click();
    EXPECT_EQ(w.keyBox()->text(), "");
    EXPECT_EQ(Items(w.list()).join(' '), "00001----甲 00003----丙 00004----丁 00002----乙 00005----戊");
    EXPECT_EQ(w.list()->currentRow(), 3);
    // A key that is no number moves nothing and is emptied as well.
    w.keyBox()->setText("x");
    w.insertButton()->click();
    EXPECT_EQ(w.keyBox()->text(), "");
    EXPECT_EQ(w.list()->item(3)->text(), "00002----乙");
    // Up swaps 乙 with 丁 above it, giving 1 3 2 4 5.
    w.upButton()->click();
    EXPECT_EQ(w.list()->item(2)->text(), "00002----乙");
    // Moves stay on screen only: the stored places are untouched until 保存.
    EXPECT_EQ(Rows(f.db(), "select 序号 from dab where 单位编号='1' order by 排序").join(' '),
              "00001 00002 00003 00004 00005");
    EXPECT_FALSE(f.state.RefreshFlag);
    // Saving writes each person's list position, counted from 1, as 排序, so 00003 goes from place 3
    // to place 2. It also sets RefreshFlag and shows no message.
    w.saveButton()->click();
    EXPECT_EQ(Rows(f.db(), "select 序号||':'||排序 from dab where 单位编号='1' order by 排序").join(' '),
              "00001:1 00003:2 00002:3 00004:4 00005:5");
    EXPECT_TRUE(f.state.RefreshFlag);
    EXPECT_TRUE(f.notifier.entries.isEmpty());
}

TEST(FrmRylist, ABigUnitIsListedWholeInItsOrderWithTiesByKey) {
    // 600 persons entered in a jumbled order, ten of them sharing their place with another: the
    // list follows the place, then the key, with blanks and names as stored but trimmed. With
    // KAVLOR_SHOTS set the window is saved as a picture to look at.
    Office f;
    // The 600 inserts share one transaction, which is committed before the window reads them.
    Transaction t(f.db());
    for (int i = 0; i < 600; ++i) {
        // 7919 and 600 share no factor, so as i runs from 0 to 599 the remainder takes every value
        // from 0 to 599 exactly once. Each key from 100 to 699 is therefore used once, in a
        // jumbled order; for example, i = 1 gives 7919 - 7800 = 119, which is key 219.
        const int key = (i * 7919) % 600 + 100;
        // The ten keys that are multiples of 60, from 120 to 660, take the place of the key after
        // them. For example, 120 and 121 both get place 121, and the tie is broken by key, so 120
        // comes first.
        const int place = key % 60 == 0 ? key + 1 : key;
        // Every key divisible by 3 is stored with a trailing blank, and every name is stored with
        // a leading blank. The expected texts have neither, so the list shows them trimmed.
        f.person(QString::number(key).rightJustified(5, '0') + (key % 3 ? "" : " "),
                 QStringLiteral(" 员工%1").arg(key), "3", "空单位", place, "科员");
    }
    t.commit();
    f.state.CurrentUnitCode = "3";
    FrmRylist w(*f.ctx);
    const QStringList items = Items(w.list());
    ASSERT_EQ(items.size(), 600);
    QStringList expected;
    std::vector<std::pair<int, int>> order;
    // The expected list sorts (place, key) pairs, which is the same order as sorting by place and
    // then by key.
    for (int key = 100; key < 700; ++key)
        order.push_back({key % 60 == 0 ? key + 1 : key, key});
    std::sort(order.begin(), order.end());
    for (const auto& [place, key] : order)
        expected << QString::number(key).rightJustified(5, '0') + "----员工" + QString::number(key);
    EXPECT_EQ(items, expected);
    // A picture is taken only when KAVLOR_SHOTS names a directory.
    if (const QString shots = qEnvironmentVariable("KAVLOR_SHOTS"); !shots.isEmpty()) {
        w.show();
        w.list()->setCurrentRow(300);
        QApplication::processEvents();
        w.grab().save(QDir(shots).filePath("staff_order_600.png"));
    }
}

// Find selects the person by name: 丙 is at row 2. A name nobody holds leaves the earlier selection
// where it was.
TEST(FrmRylist, FindSelectsAndEnablesInsert) {
    Office f;
    FrmRylist w(*f.ctx);
    w.nameBox()->setText("丙");
    w.findButton()->click();
    EXPECT_EQ(w.list()->currentRow(), 2);
    EXPECT_TRUE(w.insertButton()->isEnabled());
    w.nameBox()->setText("无此人");
    w.findButton()->click();
    EXPECT_EQ(w.list()->currentRow(), 2);
}

// ---- transfer ----

TEST(FrmRydd, TickChooseAndConfirm) {
    Office f;
    int asked = 0;
    bool choose = true;
    // The chooser stands in for the unit dialog. asked counts its calls, and when choose is false
    // it reports that the dialog was closed without a choice.
    FrmRydd w(*f.ctx, [&](QWidget*, QString* name, QString* code) {
        ++asked;
        if (!choose) return false;
        *name = "下属中心";
        *code = "2";
        return true;
    });
    EXPECT_EQ(w.windowTitle(), "人员调动");
    // The tree holds one node for each of the three units.
    EXPECT_EQ(NodeCount(w.tree()), 3);
    EXPECT_EQ(w.listedKeys(), QStringList({"00001", "00002", "00003", "00004", "00005"}));
    EXPECT_TRUE(w.chooseButton()->isEnabled());
    // The unit name box is read-only to the clerk and is filled only by the chooser.
    EXPECT_FALSE(w.unitNameBox()->isEnabled());

    // Before a unit is chosen.
    ASSERT_TRUE(w.tick("00001"));
    w.confirmButton()->click();
    EXPECT_EQ(f.notifier.texts(), QStringList({"请选择要调入的单位"}));
    EXPECT_FALSE(f.state.RefreshFlag);

    w.chooseButton()->click();
    EXPECT_EQ(w.unitNameBox()->text(), "下属中心");
    EXPECT_EQ(w.unitCodeBox()->text(), "2");
    // Closing the chooser without a choice keeps the unit.
    choose = false;
    w.chooseButton()->click();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(w.unitNameBox()->text(), "下属中心");

    // 00001 was ticked before the refused confirm and is still ticked, so both 00001 and 00003
    // move.
    ASSERT_TRUE(w.tick("00003"));
    w.confirmButton()->click();
    EXPECT_EQ(w.listedKeys(), QStringList({"00002", "00004", "00005"}));
    EXPECT_EQ(Rows(f.db(),
                   "select 序号||'/'||单位编号||'/'||所属单位 from gzbd where 序号 in ('00001','00003') "
                   "order by 序号")
                  .join(' '),
              "00001/2/下属中心 00003/2/下属中心");
    EXPECT_TRUE(f.state.RefreshFlag);
    // The only message is the earlier refusal, so the successful transfer adds none.
    EXPECT_EQ(f.notifier.entries.size(), 1);
}

// With a unit chosen but nobody ticked, confirming shows no message, does not set RefreshFlag and
// leaves all five persons in 局机关.
TEST(FrmRydd, NothingTickedMovesNobody) {
    Office f;
    FrmRydd w(*f.ctx, [](QWidget*, QString* name, QString* code) {
        *name = "下属中心";
        *code = "2";
        return true;
    });
    w.chooseButton()->click();
    w.confirmButton()->click();
    EXPECT_TRUE(f.notifier.entries.isEmpty());
    EXPECT_FALSE(f.state.RefreshFlag);
    EXPECT_EQ(Rows(f.db(), "select count(*) from dab where 单位编号='1'"), QStringList({"5"}));
}

TEST(FrmRydd, WithoutAChooserTheButtonIsOff) {
    Office f;
    // Without a chooser there is no dialog to open, so the choose button stays off.
    FrmRydd w(*f.ctx, {});
    EXPECT_FALSE(w.chooseButton()->isEnabled());
}

TEST(FrmRydd, TreeDutyAndNameLists) {
    Office f;
    FrmRydd w(*f.ctx, {});
    // The unit already current changes nothing the main window shows.
    w.clickNode(FindNodeByUnitCode(w.tree(), "1"));
    EXPECT_FALSE(f.state.RefreshFlag);
    QTreeWidgetItem* centre = FindNodeByUnitCode(w.tree(), "2");
    ASSERT_NE(centre, nullptr);
    // Clicking another unit makes it the shared current unit, sets RefreshFlag and lists that
    // unit's staff. Column 4 of the staff list shows the post.
    w.clickNode(centre);
    EXPECT_EQ(f.state.CurrentUnitCode, "2");
    EXPECT_EQ(f.state.CurrentUnitName, "下属中心");
    EXPECT_TRUE(f.state.RefreshFlag);
    EXPECT_EQ(w.listedKeys(), QStringList({"00009"}));
    EXPECT_EQ(w.staffList()->topLevelItem(0)->text(4), "科员");

    w.clickNode(FindNodeByUnitCode(w.tree(), "1"));
    // Item 0 of the duty list is blank and is followed by the duties, 20 items in all. findText
    // must therefore return more than 0.
    const int i = w.dutyList()->findText("科员");
    ASSERT_GT(i, 0);
    EXPECT_EQ(w.dutyList()->itemText(0), "");
    EXPECT_EQ(w.dutyList()->count(), 20);
    w.dutyList()->setCurrentIndex(i);
    // QComboBox emits activated only for a choice made by the user, so the signal is sent here by
    // hand after setCurrentIndex.
    emit w.dutyList()->activated(i);
    EXPECT_EQ(w.listedKeys(), QStringList({"00001", "00002"}));

    // A blank name reads nothing and leaves the duty-filtered list as it was.
    w.nameBox()->setText("  ");
    w.searchButton()->click();
    EXPECT_EQ(w.listedKeys(), QStringList({"00001", "00002"}));
    w.nameBox()->setText("员");
    w.searchButton()->click();
    EXPECT_EQ(w.listedKeys(), QStringList({"00009"}));

    // A unit with nobody in it turns the staff list off.
    w.clickNode(FindNodeByUnitCode(w.tree(), "3"));
    EXPECT_FALSE(w.staffList()->isEnabled());
}
