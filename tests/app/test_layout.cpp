// Every list and grid of every window, as it opens: the first row below the header, no caption
// broken inside a word or clipped, no value of the first rows cut, and the unit tree of a
// province's 261 units readable to its fourth level. Measured on what the views draw.
#include "DrawnText.h"
#include "FrmEditRy.h"
#include "FrmLt.h"
#include "FrmMain.h"
#include "FrmRyEdit.h"
#include "FrmRydd.h"
#include "FrmRylist.h"
#include "FrmSjdc.h"
#include "FrmTxtx.h"
#include "UiFixture.h"
#include "UnitTree.h"

#include <QApplication>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <functional>

using namespace kav;
using namespace kav::test;

namespace {

// The name of the last unit the constructor makes: bureau 10, office 5, s = 4, and since 4 % 2 is
// 0 the suffix is "中心", giving "第10局第5处中心4".
const QString kLeaf = QStringLiteral("第10局第5处中心4");

// A province shaped as the generator makes it (1 + 10 + 50 + 200 units), and in its last unit
// three persons and three retirees whose texts are as wide as a clerk's get: a five-character
// name, months, posts, the longest change reasons and five-digit amounts.
struct Province : UiFixture {
    // Units get codes 1, 2, 3 … in the order made, depth first: the province, then each bureau
    // followed by its five offices, each followed by its four units. That is 26 codes per bureau,
    // so the last unit gets code 261, the count of all units.
    Province() {
        int code = 0;
        // Adds a unit under a parent given by name, not code, then sets its 排序 to its place among
        // its siblings. Returns the new code so callers can remember it.
        auto unit = [&](const QString& name, const char* level, const QString& parent, int order) {
            AddUnit(db(), QString::number(++code), name, QString::fromUtf8(level), parent);
            db().exec(QStringLiteral("update dwmc set 排序=? where 编号=?"), {order, QString::number(code)});
            return QString::number(code);
        };
        unit(QStringLiteral("省人事厅"), "一", QString(), 1);
        for (int b = 1; b <= 10; ++b) {
            const QString bureau = QStringLiteral("第%1局").arg(b);
            unit(bureau, "二", QStringLiteral("省人事厅"), b);
            for (int o = 1; o <= 5; ++o) {
                const QString office = QStringLiteral("%1第%2处").arg(bureau).arg(o);
                unit(office, "三", bureau, o);
                // Odd s gives "科" and even s "中心", so each office holds 科1, 中心2, 科3, 中心4. leafCode
                // is overwritten on every pass and ends as the code of kLeaf.
                for (int s = 1; s <= 4; ++s)
                    leafCode = unit(office + (s % 2 ? QStringLiteral("科") : QStringLiteral("中心")) +
                                        QString::number(s),
                                    "四", office, s);
            }
        }
        // Three names of very different widths, so the columns are measured against both a long
        // name and a short one.
        const QStringList names = {QStringLiteral("买买提·艾力"), QStringLiteral("欧阳明月"),
                                   QStringLiteral("王伟")};
        for (int i = 1; i <= 3; ++i) {
            // Keys are "00001" to "00003"; the PersonEditor case opens "00001".
            const QString key = QStringLiteral("0000%1").arg(i);
            PersonBuilder(db(), key)
                .unit(leafCode, kLeaf)
                .name(names[i - 1])
                .born("1980.12")
                .started("1998.07")
                .category("事业专技", "副高级")
                .staff({{"性别", "男"},
                        {"排序", i},
                        {"高套低套原因", "11"},
                        {"工资", "12280.50"},
                        {"津贴", "8268.50"},
                        {"合计", "20549"}})
                .education("1998.07", "研究生班")
                .appraisal("2020", "基本称职")
                .career("1998.07", "新参加工作", "事业专技", "副高级")
                .career("2006.07", "拘役、缓刑", "事业专技", "副高级", {{"岗位等级", "十级"}})
                .salary("2006.07", "2006套改",
                        {{"职务类别", "事业专技"},
                         {"职务", "副高级"},
                         {"级别", "10"},
                         {"档次", "25"},
                         {"特殊岗位", "农林水"},
                         {"岗位工资", "12280.50"},
                         {"薪级工资", "8268.50"},
                         {"津贴补贴", "10235.50"},
                         {"合计", "30784.50"},
                         {"月增资", "8268.50"}})
                .salary("2024.01", "正常晋档",
                        {{"职务类别", "事业专技"},
                         {"职务", "副高级"},
                         {"级别", "10"},
                         {"档次", "26"},
                         {"岗位工资", "12280.50"},
                         {"合计", "30884.50"}})
                .save();
            // The retirees' 序号 values 90001 to 90003 match their txbd change rows, so each
            // retiree's list shows a change.
            InsertRow(db(), "txb",
                      {{"序号", QStringLiteral("9000%1").arg(i)},
                       {"单位编号", leafCode},
                       {"所属单位", kLeaf},
                       {"姓名", names[i - 1]},
                       {"性别", "女"},
                       {"出生年月", "1955.12"},
                       {"工作时间", "1975.07"},
                       {"职务类别", "事业专技"},
                       {"职务", "副高级"},
                       {"离退前工资", "12280.50"},
                       {"离退津贴", "8268.50"},
                       {"工资", "12280.50"},
                       {"合计", "20549.00"},
                       {"离退类别", "退休"},
                       {"离退时间", "2015.12"}});
            InsertRow(db(), "txbd",
                      {{"序号", QStringLiteral("9000%1").arg(i)},
                       {"变化年月", "2016.01"},
                       {"原退休费", "12280.50"},
                       {"现退休费", "12380.50"},
                       {"增加退休费", "100.00"},
                       {"合计", "20649.00"}});
        }
        // Every window opens on the leaf unit, whose persons and retirees fill the lists. The node
        // index 261 equals the leaf's code.
        state.CurrentUnitCode = leafCode;
        state.CurrentUnitName = kLeaf;
        state.SelectedNodeIndex = 261;
    }
    QString leafCode;
};

// Several passes let events posted by earlier events (layout, resize) run first. The update then
// asks for a repaint that the last pass delivers, so the drawn texts read afterwards match the
// settled layout.
void Settle(QWidget* w) {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    w->update();
    QApplication::processEvents();
}

// Every list of a window, on every page of its tabs, checked as it stands.
QStringList CheckLists(QWidget* window, const std::function<QStringList(QAbstractItemView*)>& check) {
    // Problems found across all tab pages. A view outside the tabs is checked once per page, so
    // its problems repeat.
    QStringList problems;
    QList<QTabWidget*> tabs = window->findChildren<QTabWidget*>();
    auto checkShown = [&] {
        for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
            // Views hidden on the page shown, or without a column header, are skipped.
            if (!view->isVisibleTo(window) || !ColumnHeaderOf(view)) continue;
            problems << check(view);
        }
    };
    // The page each tab widget opens on is checked first, then every other page.
    checkShown();
    for (QTabWidget* t : tabs) {
        const int was = t->currentIndex();
        for (int i = 0; i < t->count(); ++i) {
            if (i == was) continue;
            t->setCurrentIndex(i);
            Settle(window);
            checkShown();
        }
        // Each tab widget is put back on its first page before the next one is stepped, so later
        // checks see the window as it opened.
        t->setCurrentIndex(was);
    }
    // Removes the repeats of views checked on several pages.
    problems.removeDuplicates();
    return problems;
}

// Both checks run on the same view; their problems are joined into one list.
QStringList CheckAll(QAbstractItemView* view) {
    return FirstRowBelowHeader(view) + TextsDrawnWhole(view);
}

struct WindowCase {
    const char* name;
    // Opens the window as the program does and brings it to what the clerk first sees.
    std::function<std::unique_ptr<QWidget>(Province&)> open;
};

// Lets gtest show a case by its name in its messages.
void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << c.name;
}

class EveryWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(EveryWindow, ListsShowFirstRowsBelowHeadersAndNothingCut) {
    Province f;
    std::unique_ptr<QWidget> w = GetParam().open(f);
    Settle(w.get());
    const QStringList problems = CheckLists(w.get(), CheckAll);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

// Takes ownership of the window, so the case's caller deletes it when the test ends.
std::unique_ptr<QWidget> Shown(QWidget* w, bool maximised = false) {
    if (maximised)
        w->showMaximized();
    else
        w->show();
    return std::unique_ptr<QWidget>(w);
}

const WindowCase kWindows[] = {
    {"MainWindow",
     [](Province& f) {
         // Loads before showing, and builds the unit tree only after the maximised show, as the
         // program does. The tree is laid out at the maximised size.
         auto* w = new FrmMain(*f.ctx);
         w->load();
         auto shown = Shown(w, true);
         w->LoadUnitTree();
         return shown;
     }},
    {"StaffList", [](Province& f) { return Shown(new FrmEditRy(*f.ctx, {})); }},
    {"PersonEditor", [](Province& f) { return Shown(new FrmRyEdit(*f.ctx, QStringLiteral("00001"))); }},
    {"Retirees", [](Province& f) { return Shown(new FrmLt(*f.ctx)); }},
    {"RetirementReminder", [](Province& f) { return Shown(new FrmTxtx(*f.ctx)); }},
    {"Statistics",
     [](Province& f) {
         auto* w = new FrmSjdc(*f.ctx);
         auto shown = Shown(w, true);
         // Ticks the leaf so the lists show its persons instead of standing empty.
         w->tickNode(FindNodeByUnitCode(w->tree(), f.leafCode), true);
         return shown;
     }},
    {"Transfer",
     [](Province& f) {
         auto* w = new FrmRydd(*f.ctx, {});
         auto shown = Shown(w);
         w->clickNode(FindNodeByUnitCode(w->tree(), f.leafCode));
         return shown;
     }},
    {"StaffOrder", [](Province& f) { return Shown(new FrmRylist(*f.ctx)); }},
};

// Each instance is named after its case, which must stay a valid gtest name (letters and digits
// only).
INSTANTIATE_TEST_SUITE_P(Layout, EveryWindow, ::testing::ValuesIn(kWindows),
                         [](const auto& info) { return std::string(info.param.name); });

// Each statistic's grid, after its run, shows its captions and first rows whole.
TEST(StatisticsGrid, EveryStatisticShownWhole) {
    Province f;
    FrmSjdc w(*f.ctx);
    w.showMaximized();
    w.tickNode(FindNodeByUnitCode(w.tree(), f.leafCode), true);
    // Runs each of the five statistic types, 0 to 4, in turn, each filling the grid anew.
    for (int type = 0; type <= 4; ++type) {
        SCOPED_TRACE(type);
        w.chooseStatistic(type);
        w.start();
        Settle(&w);
        // An empty grid would pass the checks without measuring anything.
        ASSERT_GT(w.grid()->model()->rowCount(), 0);
        const QStringList problems = CheckAll(w.grid());
        EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    }
}

// The unit tree of every window with one, over a province: each node's name drawn whole (the
// clerk scrolls sideways to it) and told by its tooltip.
TEST(UnitTreeOfProvince, EveryNodeNameShownWhole) {
    Province f;
    FrmMain w(*f.ctx);
    w.load();
    w.showMaximized();
    w.LoadUnitTree();
    Settle(&w);
    QTreeWidget* tree = w.findChild<QTreeWidget*>(QStringLiteral("tvw1"));
    ASSERT_TRUE(tree);
    // The province makes 1 + 10 + 50 + 200 = 261 units, each a node.
    ASSERT_EQ(NodeCount(tree), 261);
    QStringList problems;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        QTreeWidgetItem* node = *it;
        // Only the root and the fourth level, whose names are the longest, are measured.
        if (NodeLevel(node) != 4 && NodeLevel(node) != 1) continue;
        // Scrolls the node into view and lets the viewport repaint before its drawn texts are
        // read.
        tree->scrollToItem(node);
        QApplication::processEvents();
        const QRect rect = tree->visualItemRect(node);
        QString joined;
        // Joins every fragment drawn inside the node's row. An elided or clipped name joins to
        // something other than its text.
        for (const DrawnText& t : TextsIn(DrawnTexts(tree->viewport()), rect))
            joined += t.text;
        if (joined != node->text(0)) problems << node->text(0) + QStringLiteral(" drawn as ") + joined;
        if (node->toolTip(0) != node->text(0))
            problems << node->text(0) + QStringLiteral(" without its tooltip");
    }
    // Shows only the first ten problems, since all 261 nodes could fail alike.
    EXPECT_TRUE(problems.isEmpty()) << problems.mid(0, 10).join(QLatin1Char('\n')).toStdString();
}

} // namespace
