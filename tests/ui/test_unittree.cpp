// The unit tree: its order, keys and indexes, the units it leaves out, and which unit the
// main window selects after a rebuild.
#include "ColumnLayout.h"
#include "FrmMain.h"
#include "UiFixture.h"
#include "UnitTree.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <functional>

using namespace kav;
using namespace kav::test;

namespace {

void Unit(Db& db, const QString& code, const QString& name, const QString& level, const QString& parent,
          int order) {
    InsertRow(db, "dwmc",
              {{"编号", code}, {"单位名称", name}, {"层次", level}, {"上级单位", parent}, {"排序", order}});
}

// Two top units out of code order, a parent stored with blanks around its name, a unit whose
// parent is missing with a child of its own, a unit of no known level, and all four levels.
void AddTreeUnits(Db& db) {
    Unit(db, "1", "甲局", "一", "", 2);
    Unit(db, "2", "乙局", "一", "", 1);
    Unit(db, "5", "  丙局  ", "一", "", 3);
    Unit(db, "6", "丙局科室", "二", "丙局", 1);
    Unit(db, "12", "甲局办公室", "二", "甲局", 2);
    Unit(db, "13", "甲局财务科", "二", "甲局", 1);
    Unit(db, "20", "财务一组", "三", "甲局财务科", 1);
    Unit(db, "21", "孤儿组", "三", "不存在科", 1);
    Unit(db, "22", "孤儿之子", "四", "孤儿组", 1);
    Unit(db, "30", "乱层次", "五", "", 0);
    Unit(db, "40", "四级单位", "四", "财务一组", 1);
}

struct NodeRow {
    QString text;
    QString key;
    int level;
    QString parentKey;
};

QList<NodeRow> Walk(QTreeWidget* tree) {
    QList<NodeRow> out;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        out << NodeRow{(*it)->text(0), NodeKey(*it), NodeLevel(*it), NodeKey((*it)->parent())};
    return out;
}

} // namespace

TEST(FillUnitTree, BuildsTheTreeInOrderWithKeysIndexesAndPictures) {
    TempDb t;
    AddTreeUnits(t.db());
    QTreeWidget tree;
    FillUnitTree(t.db(), &tree);
    const QList<NodeRow> expected = {
        {"乙局", "A2", 1, ""},         {"甲局", "A1", 1, ""},         {"甲局财务科", "B13", 2, "A1"},
        {"财务一组", "C20", 3, "B13"}, {"四级单位", "D40", 4, "C20"}, {"甲局办公室", "B12", 2, "A1"},
        {"  丙局  ", "A5", 1, ""},     {"丙局科室", "B6", 2, "A5"},
    };
    const QList<NodeRow> got = Walk(&tree);
    ASSERT_EQ(got.size(), expected.size());
    int index = 0;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it, ++index) {
        SCOPED_TRACE(expected[index].text.toStdString());
        EXPECT_EQ(got[index].text, expected[index].text);
        EXPECT_EQ(got[index].key, expected[index].key);
        EXPECT_EQ(got[index].level, expected[index].level);
        EXPECT_EQ(got[index].parentKey, expected[index].parentKey);
        EXPECT_EQ(NodeIndex(*it), index + 1);
        EXPECT_FALSE((*it)->icon(0).isNull());
    }
    // One picture per level: nodes of different levels do not share one.
    EXPECT_NE(FindNodeByIndex(&tree, 1)->icon(0).cacheKey(), FindNodeByIndex(&tree, 3)->icon(0).cacheKey());
}

TEST(FillUnitTree, RefillingReplacesTheNodes) {
    TempDb t;
    AddTreeUnits(t.db());
    QTreeWidget tree;
    FillUnitTree(t.db(), &tree);
    FillUnitTree(t.db(), &tree);
    EXPECT_EQ(NodeCount(&tree), 8);
    t->exec("delete from dwmc where 编号 = '1'");
    FillUnitTree(t.db(), &tree);
    // 甲局 goes with its whole subtree, whose parents can no longer be found.
    EXPECT_EQ(NodeCount(&tree), 3);
    EXPECT_EQ(FindNodeByUnitCode(&tree, "13"), nullptr);
}

TEST(FillUnitTree, FindsNodesByIndexCodeAndText) {
    TempDb t;
    AddTreeUnits(t.db());
    QTreeWidget tree;
    FillUnitTree(t.db(), &tree);
    EXPECT_EQ(NodeKey(FindNodeByIndex(&tree, 6)), "B12");
    EXPECT_EQ(FindNodeByIndex(&tree, 9), nullptr);
    EXPECT_EQ(NodeIndex(FindNodeByUnitCode(&tree, "40")), 5);
    EXPECT_EQ(NodeUnitCode(FindNodeByText(&tree, "丙局科室")), "6");
    EXPECT_EQ(FindNodeByText(&tree, "丙局"), nullptr); // the text is the name as stored
}

// The current unit's node by its code, else the first; the shared values follow the node.
TEST(FillUnitTree, TakesTheCurrentUnitsNodeOrTheFirst) {
    TempDb t;
    AddTreeUnits(t.db());
    QTreeWidget tree;
    FillUnitTree(t.db(), &tree);
    const QString first = NodeUnitCode(FindNodeByIndex(&tree, 1));
    const struct {
        QString current;
        QString taken;
    } cases[] = {{"40", "40"}, {"", first}, {"999", first}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current.toStdString());
        AppState s;
        s.CurrentUnitCode = c.current;
        QTreeWidgetItem* node = TakeCurrentUnitNode(&tree, s);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(NodeUnitCode(node), c.taken);
        EXPECT_EQ(s.CurrentUnitCode, c.taken);
        EXPECT_EQ(s.CurrentUnitName, node->text(0));
        EXPECT_EQ(s.SelectedNodeIndex, NodeIndex(node));
    }
    QTreeWidget empty;
    AppState s;
    s.CurrentUnitCode = "40";
    EXPECT_EQ(TakeCurrentUnitNode(&empty, s), nullptr);
    EXPECT_EQ(s.CurrentUnitCode, "40");
}

class MainTree : public ::testing::Test {
  protected:
    void SetUp() override {
        AddTreeUnits(f.db());
        PersonBuilder(f.db(), "00001").unit("13", "甲局财务科").name("张三").save();
        PersonBuilder(f.db(), "00002").unit("2", "乙局").name("李四").save();
        w = std::make_unique<FrmMain>(*f.ctx);
        w->load();
    }
    QTreeWidgetItem* current() { return w->unitTree()->currentItem(); }

    UiFixture f;
    std::unique_ptr<FrmMain> w;
};

TEST_F(MainTree, FirstLoadSelectsNodeOneAndListsItsStaff) {
    w->LoadUnitTree();
    EXPECT_EQ(NodeKey(current()), "A2");
    EXPECT_EQ(f.state.CurrentUnitCode, "2");
    EXPECT_EQ(f.state.CurrentUnitName, "乙局");
    EXPECT_EQ(f.state.SelectedNodeIndex, 1);
    EXPECT_EQ(w->selectedPersonKey(), "00002");
    EXPECT_EQ(w->selectedPersonName(), "李四");
}

TEST_F(MainTree, NodeClickMakesTheUnitCurrentWithItsCodeAsStored) {
    w->LoadUnitTree();
    w->nodeClicked(FindNodeByUnitCode(w->unitTree(), "13"));
    EXPECT_EQ(f.state.CurrentUnitCode, "13");
    EXPECT_EQ(f.state.CurrentUnitName, "甲局财务科");
    EXPECT_EQ(f.state.SelectedNodeIndex, 3);
    EXPECT_EQ(w->selectedPersonKey(), "00001");
    // A unit without staff leaves no person selected.
    w->nodeClicked(FindNodeByUnitCode(w->unitTree(), "12"));
    EXPECT_EQ(f.state.CurrentUnitCode, "12");
    EXPECT_EQ(w->selectedPersonKey(), "");
}

TEST_F(MainTree, RebuildKeepsTheListedUnitWhenUnitsWereAddedBeforeIt) {
    w->LoadUnitTree();
    w->nodeClicked(FindNodeByUnitCode(w->unitTree(), "13"));
    ASSERT_EQ(f.state.SelectedNodeIndex, 3);
    // A new first unit shifts every index by one.
    Unit(f.db(), "50", "新局", "一", "", 0);
    w->LoadUnitTree();
    EXPECT_EQ(NodeKey(current()), "B13");
    EXPECT_EQ(f.state.CurrentUnitCode, "13");
    EXPECT_EQ(f.state.CurrentUnitName, "甲局财务科");
    EXPECT_EQ(f.state.SelectedNodeIndex, 4);
    EXPECT_EQ(w->selectedPersonKey(), "00001");
}

TEST_F(MainTree, RebuildFallsBackToNodeOneWhenTheUnitIsGone) {
    struct Case {
        const char* name;
        QString code;
        int index;
    };
    const Case cases[] = {
        {"unit deleted", "13", 3},
        {"index beyond the tree", "99", 42},
        {"no unit chosen", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.state.CurrentUnitCode = c.code;
        f.state.CurrentUnitName = "旧名称";
        f.state.SelectedNodeIndex = c.index;
        if (c.code == "13") f.db().exec("delete from dwmc where 编号 = '13'");
        w->LoadUnitTree();
        EXPECT_EQ(NodeKey(current()), "A2");
        EXPECT_EQ(f.state.CurrentUnitCode, "2");
        EXPECT_EQ(f.state.CurrentUnitName, "乙局");
        EXPECT_EQ(f.state.SelectedNodeIndex, 1);
    }
}

TEST_F(MainTree, RenamedUnitKeepsItsSelectionAndTakesTheNewName) {
    w->LoadUnitTree();
    w->nodeClicked(FindNodeByUnitCode(w->unitTree(), "12"));
    f.db().exec("update dwmc set 单位名称 = '综合办公室' where 编号 = '12'");
    w->LoadUnitTree();
    EXPECT_EQ(NodeKey(current()), "B12");
    EXPECT_EQ(f.state.CurrentUnitName, "综合办公室");
}

TEST(MainTreeEmpty, NoTopUnitGivesAnEmptyTreeAndKeepsTheGlobals) {
    UiFixture f;
    Unit(f.db(), "7", "孤儿科", "二", "无", 1);
    PersonBuilder(f.db(), "00009").unit("7", "孤儿科").name("王五").save();
    FrmMain w(*f.ctx);
    w.load(); // a unit exists: nothing is inserted
    EXPECT_EQ(f.db().scalar("select count(*) from dwmc").toInt(), 1);
    f.state.CurrentUnitCode = "7";
    f.state.CurrentUnitName = "孤儿科";
    f.state.SelectedNodeIndex = 5;
    w.LoadUnitTree();
    EXPECT_EQ(NodeCount(w.unitTree()), 0);
    EXPECT_EQ(f.state.CurrentUnitCode, "7");
    EXPECT_EQ(f.state.CurrentUnitName, "孤儿科");
    EXPECT_EQ(f.state.SelectedNodeIndex, 5);
    // The staff of the current unit are listed all the same.
    EXPECT_EQ(w.selectedPersonKey(), "00009");
}

TEST(MainLoad, EmptyDatabaseGetsItsFirstUnit) {
    struct Case {
        const char* name;
        QList<QPair<QString, QString>> settings;
        QString expectedName;
    };
    const Case cases[] = {
        {"default name", {}, "本单位"},
        {"name from the settings", {{"units/firstUnitName", "某某县财政局"}}, "某某县财政局"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiFixture f(c.settings);
        FrmMain w(*f.ctx);
        w.load();
        const RecordSet rs = f.db().query("select * from dwmc");
        ASSERT_EQ(rs.size(), 1);
        EXPECT_EQ(rs.first().text("编号"), "1");
        EXPECT_EQ(rs.first().text("层次"), "一");
        EXPECT_EQ(rs.first().text("单位名称"), c.expectedName);
        for (const char* col :
             {"单位性质", "经费来源", "转正高定", "边远津贴类别", "可否浮动工资", "上级单位"}) {
            EXPECT_FALSE(rs.first().isNull(col)) << col;
            EXPECT_EQ(rs.first().text(col), "") << col;
        }
        // A second start finds the unit and adds none.
        FrmMain again(*f.ctx);
        again.load();
        EXPECT_EQ(f.db().scalar("select count(*) from dwmc").toInt(), 1);
        again.LoadUnitTree();
        EXPECT_EQ(f.state.CurrentUnitCode, "1");
        EXPECT_EQ(f.state.CurrentUnitName, c.expectedName);
    }
}

namespace {

// A window as the unit windows lay themselves out: a pane holding a unit tree, designed 120
// wide, and beside it a list whose columns are fitted to their captions; the row of the two is
// the window's own layout or, under a strip of buttons, a layout nested in it.
struct TreeBesideList {
    static constexpr int kDesigned = 120;

    TreeBesideList(int nameCharacters, int listColumns, bool underStrip = false) {
        QHBoxLayout* row = nullptr;
        if (underStrip) {
            auto* top = new QVBoxLayout(&window);
            top->setContentsMargins(0, 0, 0, 0);
            top->addWidget(new QPushButton(QStringLiteral("打印表格"), &window));
            row = new QHBoxLayout;
            top->addLayout(row, 1);
        } else {
            row = new QHBoxLayout(&window);
        }
        row->setContentsMargins(0, 0, 0, 0);
        pane = new QWidget(&window);
        auto* paneLayout = new QVBoxLayout(pane);
        paneLayout->setContentsMargins(0, 0, 0, 0);
        tree = new QTreeWidget(pane);
        tree->setHeaderHidden(true);
        paneLayout->addWidget(tree);
        row->addWidget(pane);
        for (const QString& name : {QString(nameCharacters, QChar(0x6797)), QStringLiteral("林业局")})
            new QTreeWidgetItem(tree, {name});
        tree->header()->setStretchLastSection(false);
        tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
        setListColumns(listColumns);
        list = new QTableView(&window);
        list->setModel(&model);
        KeepColumnsFitted(list);
        row->addWidget(list, 1);
        KeepUnitTreeWide(tree, pane, kDesigned);
        KeepListsBeside(pane, {list});
    }
    void setListColumns(int columns) {
        model.setColumnCount(columns);
        for (int c = 0; c < columns; ++c)
            model.setHeaderData(c, Qt::Horizontal, QStringLiteral("特殊津贴%1").arg(c + 1));
    }
    // The window at a width, once everything that follows a resize has run.
    void showAt(int width) {
        window.resize(width, 300);
        window.show();
        settle();
    }
    static void settle() {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    bool listShowsEveryColumn() const {
        return list->horizontalHeader()->length() <= list->viewport()->width();
    }

    QStandardItemModel model;
    QWidget window;
    QWidget* pane = nullptr;
    QTreeWidget* tree = nullptr;
    QTableView* list = nullptr;
};

} // namespace

// How wide the tree's pane opens beside a list, by the room the window has.
TEST(UnitTreeBesideAList, WidensOnlyAsFarAsTheListKeepsItsColumns) {
    enum Outcome {
        NamesWhole,      // the pane as wide as the names, the list's columns all shown
        WhatTheListLeft, // the pane between its design and the names, the list at its least
        Share,           // the pane at its share of the window
        Designed,        // the pane as designed
    };
    const struct {
        const char* name;
        int nameCharacters, listColumns;
        // The window's width from the names' and the list's needs.
        std::function<int(int names, int list)> width;
        Outcome outcome;
        bool listScrolls;
        // Opened wide first and then narrowed, as a clerk may narrow a window whose own least
        // size is small.
        bool narrowed = false;
    } cases[] = {
        {"room for both", 14, 3, [](int names, int list) { return std::max(names + list + 40, names * 3); },
         NamesWhole, false},
        {"the list needs the room", 14, 5,
         [](int names, int list) {
             return TreeBesideList::kDesigned + list + (names - TreeBesideList::kDesigned) / 2;
         },
         WhatTheListLeft, false},
        {"a name longer than the share", 40, 2, [](int names, int) { return names * 2; }, Share, false},
        // Such a list scrolls sideways; a wider tree would hide more of it.
        {"a list too wide for the window beside the designed pane", 14, 12,
         [](int names, int list) { return std::max(names * 3, list / 2); }, Designed, true},
        {"narrowed below what the list needs", 20, 5,
         [](int, int list) { return TreeBesideList::kDesigned + list - 40; }, Designed, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // On a wide window the pane asks for all its names need.
        TreeBesideList probe(c.nameCharacters, c.listColumns);
        probe.showAt(3000);
        const int names = probe.pane->maximumWidth();
        ASSERT_GT(names, TreeBesideList::kDesigned);
        const int width = c.width(names, WidthShowingColumns(probe.list));
        TreeBesideList w(c.nameCharacters, c.listColumns);
        if (c.narrowed) {
            w.window.setMinimumSize(200, 100);
            w.showAt(3000);
            ASSERT_TRUE(w.listShowsEveryColumn());
        }
        w.showAt(width);
        ASSERT_EQ(w.window.width(), width);
        const int share = int(width * kUnitTreeShare);
        switch (c.outcome) {
        case NamesWhole:
            EXPECT_EQ(w.pane->width(), names);
            EXPECT_EQ(w.tree->horizontalScrollBar()->maximum(), 0);
            break;
        case WhatTheListLeft:
            EXPECT_GT(w.pane->width(), TreeBesideList::kDesigned);
            EXPECT_LT(w.pane->width(), names);
            EXPECT_EQ(w.list->width(), WidthShowingColumns(w.list));
            break;
        case Share:
            EXPECT_EQ(w.pane->width(), share);
            break;
        case Designed:
            EXPECT_EQ(w.pane->width(), TreeBesideList::kDesigned);
            break;
        }
        EXPECT_EQ(w.listShowsEveryColumn(), !c.listScrolls);
        // What the pane asks for never holds the window wide: it may be made as narrow as the
        // designed pane and the list at its least (its columns, while it keeps them) allow.
        const int listLeast = c.listScrolls ? w.list->minimumSizeHint().width() : WidthShowingColumns(w.list);
        EXPECT_EQ(w.window.minimumSizeHint().width(),
                  TreeBesideList::kDesigned + w.window.layout()->spacing() + listLeast);
    }
}

// A list that widens once the window is open (another unit listed, with wider values) past the
// room the window has beside the designed pane: the window keeps its width, the list scrolls
// sideways and the pane gives back what it took, wherever the row of the two stands. Back to
// its narrower columns, the list lets the pane widen again.
TEST(UnitTreeBesideAList, AListWidenedOnceOpenScrollsAndTheWindowKeepsItsWidth) {
    for (const bool underStrip : {false, true}) {
        SCOPED_TRACE(underStrip ? "the row under a strip of buttons" : "the row as the window's layout");
        TreeBesideList w(14, 3, underStrip);
        w.showAt(700);
        ASSERT_TRUE(w.listShowsEveryColumn());
        const int widened = w.pane->width();
        ASSERT_GT(widened, TreeBesideList::kDesigned);
        w.setListColumns(12);
        TreeBesideList::settle();
        ASSERT_GT(WidthShowingColumns(w.list), 700);
        EXPECT_EQ(w.window.width(), 700);
        EXPECT_LE(w.window.minimumWidth(), 700);
        EXPECT_EQ(w.pane->width(), TreeBesideList::kDesigned);
        EXPECT_FALSE(w.listShowsEveryColumn());
        w.setListColumns(3);
        TreeBesideList::settle();
        EXPECT_EQ(w.window.width(), 700);
        EXPECT_EQ(w.pane->width(), widened);
        EXPECT_TRUE(w.listShowsEveryColumn());
    }
}
