// The side panel of unit tree, post filter and name search: which clicks and keys choose a
// unit, what the post list and the name search hand to the window.
#include "UiFixture.h"
#include "UnitPanel.h"
#include "UnitTree.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace kav;
using namespace kav::test;

namespace {

struct PanelFixture {
    TempDb t;
    QWidget window;
    UnitPanel* panel = nullptr;
    QLineEdit* after = nullptr; // the field after the panel in tab order
    QStringList chosen, posts, searches;
    QString listed; // the unit the window lists, as the last choice left it

    // ruleForClicks: a click on the listed unit lists nothing again.
    explicit PanelFixture(UnitPanelSetup setup, bool ruleForClicks = false) {
        InsertRow(t.db(), "dwmc", {{"编号", "1"}, {"单位名称", "甲局"}, {"层次", "一"}, {"排序", 1}});
        InsertRow(t.db(), "dwmc", {{"编号", "2"}, {"单位名称", "乙局"}, {"层次", "一"}, {"排序", 2}});
        InsertRow(t.db(), "dwmc", {{"编号", "3"}, {"单位名称", "丙局"}, {"层次", "一"}, {"排序", 3}});
        setup.chooseUnit = [this](QTreeWidgetItem* node) {
            chosen << node->text(0);
            listed = node->text(0);
        };
        if (ruleForClicks)
            setup.clickChoosesAgain = [this](QTreeWidgetItem* node) { return node->text(0) != listed; };
        setup.choosePost = [this](const QString& post) {
            posts << post;
            return true;
        };
        setup.searchName = [this](const QString& text) { searches << text; };
        panel = new UnitPanel(std::move(setup), &window);
        after = new QLineEdit(&window);
        after->move(0, 400);
        panel->resize(200, 380);
        window.resize(220, 440);
        FillUnitTree(t.db(), panel->tree());
        window.show();
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
        // A shown tree may make its first node current by itself; the cases start after that.
        chosen.clear();
        listed.clear();
    }
    QTreeWidgetItem* node(int i) const { return panel->tree()->topLevelItem(i); }
    void click(int i) {
        const QRect r = panel->tree()->visualItemRect(node(i));
        QTest::mouseClick(panel->tree()->viewport(), Qt::LeftButton, {}, r.center());
    }
};

UnitPanelSetup KeyRule(bool keyboardChooses) {
    UnitPanelSetup s;
    s.keyboardChooses = keyboardChooses;
    return s;
}

} // namespace

// A click chooses a unit once, again on a second click; the keys choose only where asked; the
// window's own selection never does.
TEST(UnitPanel, ClicksAndKeysChooseAUnitOnce) {
    struct Case {
        const char* name;
        bool keyboardChooses;
        bool ruleForClicks;
        QStringList afterClick, afterSecondClick, afterDown;
    };
    const Case cases[] = {
        {"click only", false, false, {"乙局"}, {"乙局", "乙局"}, {"乙局", "乙局"}},
        {"keys too", true, false, {"乙局"}, {"乙局", "乙局"}, {"乙局", "乙局", "丙局"}},
        {"keys and a rule for clicks", true, true, {"乙局"}, {"乙局"}, {"乙局", "丙局"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanelFixture f(KeyRule(c.keyboardChooses), c.ruleForClicks);
        f.panel->selectQuietly(f.node(0));
        EXPECT_TRUE(f.chosen.isEmpty());
        EXPECT_EQ(f.panel->tree()->currentItem(), f.node(0));
        f.click(1);
        EXPECT_EQ(f.chosen, c.afterClick);
        f.click(1);
        EXPECT_EQ(f.chosen, c.afterSecondClick);
        f.panel->tree()->setFocus();
        QTest::keyClick(f.panel->tree(), Qt::Key_Down);
        EXPECT_EQ(f.chosen, c.afterDown);
        // A rebuilt tree chooses on the first click.
        FillUnitTree(f.t.db(), f.panel->tree());
        f.chosen.clear();
        f.click(2);
        EXPECT_EQ(f.chosen, QStringList{QStringLiteral("丙局")});
    }
}

// The post list starts with none chosen and hands the chosen post trimmed; the search hands the
// name box's text trimmed, an empty one included (the window refuses it).
TEST(UnitPanel, PostListAndNameSearchHandTrimmedTexts) {
    UnitPanelSetup setup;
    setup.posts = {QString(), QStringLiteral(" 科员 "), QStringLiteral("县处级")};
    PanelFixture f(std::move(setup));
    QComboBox* posts = f.panel->posts();
    EXPECT_EQ(posts->currentIndex(), -1);
    EXPECT_EQ(posts->placeholderText(), QStringLiteral("选择职务"));
    EXPECT_EQ(posts->count(), 3);
    for (int i : {1, 0}) {
        posts->setCurrentIndex(i);
        emit posts->activated(i);
    }
    EXPECT_EQ(f.posts, QStringList({QStringLiteral("科员"), QString()}));
    f.panel->setPosts({QStringLiteral("乡科级")});
    EXPECT_EQ(posts->currentIndex(), -1);
    EXPECT_EQ(posts->count(), 1);

    f.panel->nameBox()->setText(QStringLiteral("  王伟 "));
    QTest::mouseClick(f.panel->searchButton(), Qt::LeftButton);
    f.panel->nameBox()->clear();
    QTest::mouseClick(f.panel->searchButton(), Qt::LeftButton);
    EXPECT_EQ(f.searches, QStringList({QStringLiteral("王伟"), QString()}));
    EXPECT_EQ(f.panel->searchButton()->text(), QStringLiteral(">>"));
    EXPECT_EQ(f.panel->searchButton()->toolTip(), QStringLiteral("按姓名查询"));
}

// Enter in the name box: a search (once), the next field, or nothing of the panel's.
TEST(UnitPanel, EnterInTheNameBoxAsTheWindowAsks) {
    using E = UnitPanelSetup::NameEnter;
    struct Case {
        const char* name;
        E enter;
        int searches;
        bool movesOn;
    };
    const Case cases[] = {{"searches", E::Searches, 1, false},
                          {"moves focus", E::MovesFocus, 0, true},
                          {"default", E::Default, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnitPanelSetup setup;
        setup.nameEnter = c.enter;
        PanelFixture f(std::move(setup));
        QLineEdit* box = f.panel->nameBox();
        box->setText(QStringLiteral("王伟"));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(f.searches.size(), c.searches);
        EXPECT_EQ(QApplication::focusWidget() != box, c.movesOn);
    }
}
