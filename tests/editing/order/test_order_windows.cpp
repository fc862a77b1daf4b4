// The staff-order, transfer and standard-editor windows, driven as a clerk drives them.

#include "BoxFilters.h"
#include "FrmJt.h"
#include "FrmRydd.h"
#include "FrmRylist.h"
#include "StandardGrid.h"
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

struct Office : UiFixture {
    Office() {
        BoxKeyFilter::setBeep([this] { ++beeps; });
        AddUnit(db(), "1", "局机关");
        AddUnit(db(), "2", "下属中心", "二", "局机关");
        AddUnit(db(), "3", "空单位");
        const QStringList names = {"甲", "乙", "丙", "丁", "戊"};
        for (int i = 0; i < 5; ++i)
            person(QStringLiteral("0000%1").arg(i + 1), names[i], "1", "局机关", i + 1,
                   i < 2 ? "科员" : "办事员");
        person("00009", "中心员工", "2", "下属中心", 1, "科员");
        state.CurrentUnitCode = "1";
        state.CurrentUnitName = "局机关";
    }
    ~Office() { BoxKeyFilter::setBeep({}); }
    void person(const QString& key, const QString& name, const QString& code, const QString& unit, int order,
                const QString& post) {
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
    for (QPushButton* move : {w.downButton(), w.upButton(), w.downButton()}) {
        QTest::mouseClick(move, Qt::LeftButton);
        EXPECT_EQ(Items(w.list()).join(' '), listed);
        EXPECT_TRUE(w.list()->selectedItems().isEmpty());
    }
    EXPECT_FALSE(w.insertButton()->isEnabled());
    // A click on the first person chooses that person; ∨ then moves them.
    QListWidget* list = w.list();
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
    w.upButton()->click();
    EXPECT_EQ(w.list()->item(2)->text(), "00002----乙");
    EXPECT_EQ(Rows(f.db(), "select 序号 from dab where 单位编号='1' order by 排序").join(' '),
              "00001 00002 00003 00004 00005");
    EXPECT_FALSE(f.state.RefreshFlag);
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
    Transaction t(f.db());
    for (int i = 0; i < 600; ++i) {
        const int key = (i * 7919) % 600 + 100;
        const int place = key % 60 == 0 ? key + 1 : key;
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
    for (int key = 100; key < 700; ++key)
        order.push_back({key % 60 == 0 ? key + 1 : key, key});
    std::sort(order.begin(), order.end());
    for (const auto& [place, key] : order)
        expected << QString::number(key).rightJustified(5, '0') + "----员工" + QString::number(key);
    EXPECT_EQ(items, expected);
    if (const QString shots = qEnvironmentVariable("KAVLOR_SHOTS"); !shots.isEmpty()) {
        w.show();
        w.list()->setCurrentRow(300);
        QApplication::processEvents();
        w.grab().save(QDir(shots).filePath("staff_order_600.png"));
    }
}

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
    FrmRydd w(*f.ctx, [&](QWidget*, QString* name, QString* code) {
        ++asked;
        if (!choose) return false;
        *name = "下属中心";
        *code = "2";
        return true;
    });
    EXPECT_EQ(w.windowTitle(), "人员调动");
    EXPECT_EQ(NodeCount(w.tree()), 3);
    EXPECT_EQ(w.listedKeys(), QStringList({"00001", "00002", "00003", "00004", "00005"}));
    EXPECT_TRUE(w.chooseButton()->isEnabled());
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

    ASSERT_TRUE(w.tick("00003"));
    w.confirmButton()->click();
    EXPECT_EQ(w.listedKeys(), QStringList({"00002", "00004", "00005"}));
    EXPECT_EQ(Rows(f.db(),
                   "select 序号||'/'||单位编号||'/'||所属单位 from gzbd where 序号 in ('00001','00003') "
                   "order by 序号")
                  .join(' '),
              "00001/2/下属中心 00003/2/下属中心");
    EXPECT_TRUE(f.state.RefreshFlag);
    EXPECT_EQ(f.notifier.entries.size(), 1);
}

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
    w.clickNode(centre);
    EXPECT_EQ(f.state.CurrentUnitCode, "2");
    EXPECT_EQ(f.state.CurrentUnitName, "下属中心");
    EXPECT_TRUE(f.state.RefreshFlag);
    EXPECT_EQ(w.listedKeys(), QStringList({"00009"}));
    EXPECT_EQ(w.staffList()->topLevelItem(0)->text(4), "科员");

    w.clickNode(FindNodeByUnitCode(w.tree(), "1"));
    const int i = w.dutyList()->findText("科员");
    ASSERT_GT(i, 0);
    EXPECT_EQ(w.dutyList()->itemText(0), "");
    EXPECT_EQ(w.dutyList()->count(), 20);
    w.dutyList()->setCurrentIndex(i);
    emit w.dutyList()->activated(i);
    EXPECT_EQ(w.listedKeys(), QStringList({"00001", "00002"}));

    w.nameBox()->setText("  ");
    w.searchButton()->click();
    EXPECT_EQ(w.listedKeys(), QStringList({"00001", "00002"}));
    w.nameBox()->setText("员");
    w.searchButton()->click();
    EXPECT_EQ(w.listedKeys(), QStringList({"00009"}));

    w.clickNode(FindNodeByUnitCode(w.tree(), "3"));
    EXPECT_FALSE(w.staffList()->isEnabled());
}

// ---- the standard editors ----

namespace {

struct EditorHost {
    explicit EditorHost(Office& f, const order::StandardKind& kind) : w(*f.ctx, kind) {
        w.show();
        w.activateWindow();
        (void)QTest::qWaitForWindowActive(&w);
    }
    StandardGrid& grid() { return *w.grid(); }
    int rowOf(const QString& month, const QString& category, const QString& post) {
        for (int r = 0; r < grid().rowCount(); ++r)
            if (grid().text(r, 1) == month && grid().text(r, 2) == category && grid().text(r, 3) == post)
                return r;
        return -1;
    }
    void leaveGrid() {
        w.monthBox()->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
    }
    FrmJt w;
};

QString Amounts(Db& db, const QString& table = "jtbt", const QString& month = "执行年月",
                const QString& amount = "津贴金额") {
    return Rows(db, QStringLiteral("select %1||'/'||职务||'/'||%2 from %3 where %2<>'' order by 1")
                        .arg(month, amount, table))
        .join(' ');
}

} // namespace

TEST(FrmJt, EmptyTablesShowOneEmptyRowThatStoresNothing) {
    Office f;
    EditorHost h(f, order::StandardKind::Allowance());
    EXPECT_EQ(h.w.windowTitle(), "津贴标准编辑");
    EXPECT_EQ(h.w.monthList()->count(), 0);
    ASSERT_EQ(h.grid().rowCount(), 1);
    Type(h.grid(), 0, 4, "100");
    h.leaveGrid();
    EXPECT_EQ(Rows(f.db(), "select count(*) from jtbt"), QStringList({"0"}));
    EXPECT_TRUE(f.notifier.entries.isEmpty());
}

TEST(FrmJt, AddTypeAndStoreEachAmountInItsOwnRow) {
    Office f;
    EditorHost h(f, order::StandardKind::Allowance());
    h.w.monthBox()->setText("2012.1");
    h.w.documentList()->setEditText("文2");
    h.w.addButton()->click();
    h.w.monthBox()->setText("2011.7");
    h.w.documentList()->setEditText("文1");
    h.w.addButton()->click();
    ASSERT_TRUE(f.notifier.entries.isEmpty()) << f.notifier.texts().join('|').toStdString();
    EXPECT_EQ(h.grid().rowCount(), 38);
    // The lists show the earliest standard.
    EXPECT_EQ(h.w.monthBox()->text(), "2011.07");
    EXPECT_EQ(h.w.documentList()->currentText(), "文1");
    EXPECT_EQ(h.w.monthList()->count(), 2);

    // Left to another cell of the row.
    const int clerk = h.rowOf("2011.07", "公务员", "科员");
    Type(h.grid(), clerk, 4, "1500");
    h.grid().moveTo(clerk, 3);
    EXPECT_EQ(Amounts(f.db()), "2011.07/科员/1500");
    // Left by the focus.
    const int deputy = h.rowOf("2012.01", "公务员", "副乡科级");
    Type(h.grid(), deputy, 4, "1620");
    h.leaveGrid();
    EXPECT_EQ(Amounts(f.db()), "2011.07/科员/1500 2012.01/副乡科级/1620");

    // A reload forgets the row being edited: the other month's rows stand at the same places.
    Type(h.grid(), clerk, 4, "1501");
    h.w.pickDocument("文2");
    EXPECT_EQ(h.grid().rowCount(), 19);
    EXPECT_EQ(h.w.monthBox()->text(), "2012.01");
    h.grid().view()->setFocus();
    h.grid().moveTo(clerk, 4);
    h.grid().moveTo(clerk, 3);
    h.leaveGrid();
    EXPECT_EQ(Amounts(f.db()), "2011.07/科员/1501 2012.01/副乡科级/1620");

    // Typed keys: digits and one point; the rest beeps.
    const int worker = h.rowOf("2012.01", "机关普工", "普工");
    Type(h.grid(), worker, 4, "8a0.5.5");
    EXPECT_GT(f.beeps, 0);
    // Closing the window stores what is typed.
    h.w.reject();
    EXPECT_EQ(Amounts(f.db()), "2011.07/科员/1501 2012.01/副乡科级/1620 2012.01/普工/80.55");
    EXPECT_TRUE(f.notifier.entries.isEmpty());
}

TEST(FrmJt, APastedAmountThatIsNoNumberIsRefused) {
    Office f;
    EditorHost h(f, order::StandardKind::Allowance());
    h.w.monthBox()->setText("2011.07");
    h.w.documentList()->setEditText("文1");
    h.w.addButton()->click();
    const int clerk = h.rowOf("2011.07", "公务员", "科员");
    Type(h.grid(), clerk, 4, "1500");
    h.leaveGrid();
    h.grid().view()->setFocus();
    h.grid().moveTo(clerk, 4);
    h.grid().editText(clerk, 4, "1,600");
    h.leaveGrid();
    EXPECT_EQ(f.notifier.texts(), QStringList({"请输入正确的金额！"}));
    EXPECT_EQ(Amounts(f.db()), "2011.07/科员/1500");
    // The window stays while the amount cannot be stored.
    f.notifier.clear();
    h.w.reject();
    EXPECT_TRUE(h.w.isVisible());
    EXPECT_EQ(f.notifier.texts(), QStringList({"请输入正确的金额！"}));
}

TEST(FrmJt, RefusalsOfAddAndDelete) {
    Office f;
    EditorHost h(f, order::StandardKind::Allowance());
    h.w.monthBox()->setText("2011.07");
    h.w.documentList()->setEditText("文1");
    h.w.addButton()->click();
    h.w.monthBox()->setText("2012.01");
    h.w.documentList()->setEditText("文1");
    h.w.addButton()->click();
    h.w.monthBox()->setText("");
    h.w.deleteButton()->click();
    EXPECT_EQ(f.notifier.texts(), QStringList({"该标准已存在！", "请输入您要删除的标准的执行年月！"}));
    EXPECT_EQ(Rows(f.db(), "select count(*) from jtbt"), QStringList({"19"}));
    f.notifier.clear();
    h.w.monthBox()->setText("2011.7");
    h.w.deleteButton()->click();
    EXPECT_EQ(f.notifier.texts(), QStringList({"您确认删除这个标准吗?"}));
    EXPECT_EQ(Rows(f.db(), "select count(*) from jtbt"), QStringList({"0"}));
    EXPECT_EQ(Rows(f.db(), "select count(*) from jtwj"), QStringList({"0"}));
    EXPECT_EQ(h.grid().rowCount(), 1);
}

TEST(FrmJt, RemoteAreaKind) {
    Office f;
    EditorHost h(f, order::StandardKind::RemoteArea());
    EXPECT_EQ(h.w.windowTitle(), "边远津贴设置");
    EXPECT_EQ(h.w.monthList(), nullptr);
    EXPECT_EQ(h.w.addButton()->text(), "新 增");
    h.w.monthBox()->setText("2011.7");
    h.w.addButton()->click();
    EXPECT_EQ(h.w.monthBox()->text(), "2011.07");
    EXPECT_EQ(h.grid().rowCount(), 40);
    h.w.addButton()->click();
    EXPECT_EQ(f.notifier.texts(), QStringList({"该标准已存在,可以直接修改！"}));
    const int row = h.rowOf("2011.07", "事业管理", "副乡科级");
    ASSERT_GE(row, 0);
    Type(h.grid(), row, 4, "300");
    h.grid().moveTo(row + 1, 4);
    EXPECT_EQ(Amounts(f.db(), "byjt", "执行日期", "金额"), "2011.07/副乡科级/300");
    EXPECT_EQ(Rows(f.db(), "select 职务类别 from byjt where 金额<>''"), QStringList({"事业管理"}));
}

TEST(FrmJt, DownGoesToTheNextPostAndWhatIsTypedThereIsItsOwnAmount) {
    // The clerk types an amount, presses Down and types the next post's amount: each post keeps
    // its own, and no row is added to the standard.
    struct Case {
        const order::StandardKind& kind;
        const char* table;
        const char* monthColumn;
        const char* amountColumn;
        const char* category;
        const char* post;
        const char* nextPost;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {order::StandardKind::Allowance(), "jtbt", "执行年月", "津贴金额", "公务员", "办事员", "试用期",
         "900", "800"},
        {order::StandardKind::RemoteArea(), "byjt", "执行日期", "金额", "公务员", "厅局级", "副厅局级", "50",
         "60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        Office f;
        EditorHost h(f, c.kind);
        h.w.monthBox()->setText("2011.07");
        if (h.w.documentList()) h.w.documentList()->setEditText("文1");
        h.w.addButton()->click();
        ASSERT_TRUE(f.notifier.entries.isEmpty()) << f.notifier.texts().join('|').toStdString();
        const int rows = h.grid().rowCount();
        const int row = h.rowOf("2011.07", c.category, c.post);
        ASSERT_GE(row, 0);
        ASSERT_EQ(h.rowOf("2011.07", c.category, c.nextPost), row + 1);
        Type(h.grid(), row, 4, c.first);
        Press(h.grid(), Qt::Key_Down);
        EXPECT_EQ(h.grid().currentRow(), row + 1);
        EXPECT_EQ(h.grid().currentColumn(), 4);
        EXPECT_EQ(h.grid().rowCount(), rows);
        // The amount left behind is stored as the row is left.
        EXPECT_EQ(Amounts(f.db(), c.table, c.monthColumn, c.amountColumn),
                  QStringLiteral("2011.07/%1/%2").arg(c.post, c.first));
        SendText(h.grid(), c.second);
        // With KAVLOR_SHOTS set the window is saved as a picture to look at.
        if (const QString shots = qEnvironmentVariable("KAVLOR_SHOTS"); !shots.isEmpty())
            h.w.grab().save(QDir(shots).filePath(QStringLiteral("down_%1.png").arg(c.table)));
        h.leaveGrid();
        QStringList expected = {QStringLiteral("2011.07/%1/%2").arg(c.post, c.first),
                                QStringLiteral("2011.07/%1/%2").arg(c.nextPost, c.second)};
        expected.sort();
        EXPECT_EQ(Amounts(f.db(), c.table, c.monthColumn, c.amountColumn), expected.join(' '));
        EXPECT_EQ(h.grid().rowCount(), rows);
        EXPECT_TRUE(f.notifier.entries.isEmpty()) << f.notifier.texts().join('|').toStdString();
    }
}
