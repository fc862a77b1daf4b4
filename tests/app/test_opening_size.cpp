// What a clerk reads in a window at the size it opens with, without scrolling or widening
// anything: sibling units whose names differ only at their ends read whole in every unit tree,
// every column of the transfer list stands in view, the pay sheet shows each caption and value
// on one line in its cell, and a chosen change reason reads whole in the statistics window.
// On the smallest screen every window opens within it, and stays within it as the clerk fills
// it. Measured on what the widgets draw. With KAVLOR_SHOTS_DIR set, each window is left there as
// a picture to be looked at.
#include "DrawnText.h"
#include "EveryPage.h"
#include "FormOutputs.h"
#include "FrmAbout.h"
#include "FrmChangePWD.h"
#include "FrmCydr.h"
#include "FrmDwxz.h"
#include "FrmEditRy.h"
#include "FrmGlist.h"
#include "FrmLoad.h"
#include "FrmLogin.h"
#include "FrmLt.h"
#include "FrmMain.h"
#include "FrmRsdl.h"
#include "FrmRyEdit.h"
#include "FrmRydd.h"
#include "FrmSj.h"
#include "FrmSjdc.h"
#include "FrmSystem.h"
#include "FrmTxsp.h"
#include "FrmTxtx.h"
#include "PensionPayModel.h"
#include "PrintList.h"
#include "RecordGrid.h"
#include "RetireeGrid.h"
#include "RetireeSource.h"
#include "StartUp.h"
#include "UiFixture.h"
#include "UnitTree.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <functional>

using namespace kav;
using namespace kav::test;

namespace {

const QString kProtection = QStringLiteral("省林业科学研究院森林保护研究所");
const QString kCultivation = QStringLiteral("省林业科学研究院森林培育研究所");
// Longer than any window gives its tree room for.
const QString kLaboratory =
    QStringLiteral("省林业科学研究院国家林业和草原局森林生态环境与自然保护重点实验室");

// A province's forestry branch as a clerk has it: a bureau, its academy and the academy's
// institutes, named in full; a person and a retiree in the first institute.
struct Forestry : UiFixture {
    Forestry() {
        AddUnit(db(), "1", QStringLiteral("省林业厅"), QStringLiteral("一"));
        AddUnit(db(), "2", QStringLiteral("省林业科学研究院"), QStringLiteral("二"),
                QStringLiteral("省林业厅"));
        const QStringList institutes = {kProtection, kCultivation,
                                        QStringLiteral("省林业科学研究院经济林研究所"),
                                        QStringLiteral("省林业科学研究院林产化学工业研究所"), kLaboratory};
        for (int i = 0; i < institutes.size(); ++i)
            AddUnit(db(), QString::number(3 + i), institutes[i], QStringLiteral("三"),
                    QStringLiteral("省林业科学研究院"));
        PersonBuilder(db(), "00001")
            .unit("3", kProtection)
            .name(QStringLiteral("欧阳明月"))
            .born("1980.12")
            .started("1998.07")
            .category("事业专技", "副高级")
            .staff({{"性别", "男"}})
            .salary("2010.01", "正常晋级", {{"职务类别", "事业专技"}, {"职务", "副高级"}, {"合计", "3000"}})
            .save();
        InsertRow(db(), "txb",
                  {{"序号", "90001"},
                   {"单位编号", "3"},
                   {"所属单位", kProtection},
                   {"姓名", QStringLiteral("欧阳明月")},
                   {"性别", QStringLiteral("女")},
                   {"出生年月", "1955.12"},
                   {"工作时间", "1975.07"},
                   {"职务类别", QStringLiteral("事业专技")},
                   {"职务", QStringLiteral("副高级")},
                   {"离退类别", QStringLiteral("退休")},
                   {"离退时间", "2015.12"}});
        state.CurrentUnitCode = "3";
        state.CurrentUnitName = kProtection;
        state.DialogValue2 = "90001";
    }
};

void Settle(QWidget* w) {
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
    w->update();
    QApplication::processEvents();
}

void KeepPicture(QWidget* w, const char* name) {
    const QString dir = qEnvironmentVariable("KAVLOR_SHOTS_DIR");
    if (!dir.isEmpty()) w->grab().save(QDir(dir).filePath(QString::fromUtf8(name) + QStringLiteral(".png")));
}

struct TreeWindow {
    const char* name;
    // Opens the window as the program does; gives it and its unit tree.
    std::function<std::pair<std::unique_ptr<QWidget>, QTreeWidget*>(Forestry&)> open;
};

void PrintTo(const TreeWindow& c, std::ostream* os) {
    *os << c.name;
}

// The two institutes' names, each drawn whole in its row inside the tree's edge; what is drawn
// otherwise, one line each.
QStringList SiblingsNotReadWhole(QTreeWidget* tree) {
    QStringList problems;
    const int right = tree->viewport()->width();
    const QList<DrawnText> drawn = DrawnTexts(tree->viewport());
    for (const QString& name : {kProtection, kCultivation}) {
        QTreeWidgetItem* node = FindNodeByText(tree, name);
        if (!node) {
            problems << QStringLiteral("no node \"%1\"").arg(name);
            continue;
        }
        const QRect row = tree->visualItemRect(node);
        QString joined;
        for (const DrawnText& t : TextsIn(drawn, QRect(0, row.top(), 100000, row.height()))) {
            joined += t.text;
            if (t.box.right() > right + 0.5)
                problems << QStringLiteral("\"%1\" runs past the tree's edge").arg(t.text);
        }
        if (joined != name) problems << QStringLiteral("\"%1\" drawn as \"%2\"").arg(name, joined);
    }
    return problems;
}

class UnitTreeAtOpeningSize : public ::testing::TestWithParam<TreeWindow> {};

// Each institute's name is drawn whole inside the tree as the window opens, the tree not
// scrolled sideways: the two institutes read apart. Where the lists beside the tree need the
// room for their columns, the tree takes all the room they leave.
TEST_P(UnitTreeAtOpeningSize, SiblingNamesReadWholeWhereTheListsBesideLeaveRoom) {
    Forestry f;
    auto [window, tree] = GetParam().open(f);
    ASSERT_TRUE(tree);
    Settle(window.get());
    KeepPicture(window.get(), GetParam().name);
    ASSERT_EQ(tree->horizontalScrollBar()->value(), 0);
    QWidget* pane = tree->parentWidget();
    QWidget* row = pane->parentWidget();
    if (row && pane->width() < pane->maximumWidth()) {
        const int othersLeast = row->layout()->minimumSize().width() - pane->minimumWidth();
        EXPECT_EQ(pane->width(), row->width() - othersLeast) << "the tree leaves room unused";
        return;
    }
    EXPECT_EQ(SiblingsNotReadWhole(tree), QStringList());
    // The window keeps most of its width for its lists: the longest name is reached by the
    // tree's scroll bar and told by its tooltip.
    EXPECT_LE(tree->width(), window->width() * kUnitTreeShare);
    QTreeWidgetItem* longest = FindNodeByText(tree, kLaboratory);
    ASSERT_TRUE(longest);
    EXPECT_GT(tree->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(longest->toolTip(0), kLaboratory);
}

template <class W> std::unique_ptr<QWidget> Own(W* w) {
    return std::unique_ptr<QWidget>(w);
}

const TreeWindow kTreeWindows[] = {
    {"MainWindow",
     [](Forestry& f) {
         auto* w = new FrmMain(*f.ctx);
         w->load();
         w->showMaximized();
         w->LoadUnitTree();
         return std::pair{Own(w), w->findChild<QTreeWidget*>(QStringLiteral("tvw1"))};
     }},
    {"StaffList",
     [](Forestry& f) {
         auto* w = new FrmEditRy(*f.ctx, {});
         w->show();
         return std::pair{Own(w), w->findChild<QTreeWidget*>(QStringLiteral("tvw1"))};
     }},
    {"Transfer",
     [](Forestry& f) {
         auto* w = new FrmRydd(*f.ctx, {});
         w->show();
         return std::pair{Own(w), w->tree()};
     }},
    {"Retirees",
     [](Forestry& f) {
         auto* w = new FrmLt(*f.ctx);
         w->show();
         return std::pair{Own(w), w->tree()};
     }},
    {"Statistics",
     [](Forestry& f) {
         auto* w = new FrmSjdc(*f.ctx);
         w->showMaximized();
         return std::pair{Own(w), w->tree()};
     }},
    {"RetirementReminder",
     [](Forestry& f) {
         auto* w = new FrmTxtx(*f.ctx);
         w->show();
         return std::pair{Own(w), w->tree()};
     }},
};

INSTANTIATE_TEST_SUITE_P(Windows, UnitTreeAtOpeningSize, ::testing::ValuesIn(kTreeWindows),
                         [](const auto& info) { return std::string(info.param.name); });

// The tests of this program run on the smallest screen a clerk's desk has, whatever folder TMPDIR
// names (a name in Chinese too): every window's fit is measured against that screen.
TEST(TestScreen, IsTheSmallestDesksScreen) {
    if (qgetenv("QT_QPA_PLATFORM").left(9) != "offscreen") GTEST_SKIP() << "not the headless platform";
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    EXPECT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1024, 768));
}

// The transfer list at the window's fixed size: every column, caption and values, stands in
// view without scrolling sideways.
TEST(TransferAtOpeningSize, EveryColumnInView) {
    Forestry f;
    FrmRydd w(*f.ctx, {});
    w.show();
    w.clickNode(FindNodeByUnitCode(w.tree(), "3"));
    Settle(&w);
    KeepPicture(&w, "TransferList");
    QTreeWidget* list = w.staffList();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    QHeaderView* header = list->header();
    const int right = list->viewport()->width();
    const QList<DrawnText> captions = DrawnTexts(header);
    const QList<DrawnText> cells = DrawnTexts(list->viewport());
    for (int c = 0; c < header->count(); ++c) {
        const QString caption = list->headerItem()->text(c);
        SCOPED_TRACE(caption.toStdString());
        const int left = header->sectionViewportPosition(c);
        EXPECT_LE(left + header->sectionSize(c), right) << "the column ends past the list's edge";
        QString drawn;
        for (const DrawnText& t :
             TextsIn(captions, QRect(left, 0, header->sectionSize(c), header->height()))) {
            drawn += t.text;
            EXPECT_LE(t.box.right(), right + 0.5);
        }
        EXPECT_EQ(drawn, caption);
        const QRect cell = list->visualItemRect(list->topLevelItem(0));
        QString value;
        for (const DrawnText& t :
             TextsIn(cells, QRect(left, cell.top(), header->sectionSize(c), cell.height()))) {
            value += t.text;
            EXPECT_LE(t.box.right(), right + 0.5);
        }
        EXPECT_EQ(value, list->topLevelItem(0)->text(c));
    }
}

// The pay sheet as it opens for a retiree of an institute: each caption and value on one line,
// whole, inside its cell (a span's cell for the captions over two rows and the panels' labels).
TEST(PaySheetAtOpeningSize, EveryTextOnOneLineInItsCell) {
    Forestry f;
    FrmTxsp w(*f.ctx);
    w.show();
    Settle(&w);
    KeepPicture(&w, "PaySheet");
    QTableView* view = w.sheetView();
    QAbstractItemModel* model = view->model();
    ASSERT_EQ(model->index(2, 7).data().toString(), kProtection);
    const QList<DrawnText> drawn = DrawnTexts(view->viewport());
    QStringList problems;
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 1; c < model->columnCount(); ++c) {
            const QString text = model->index(r, c).data().toString();
            if (text.isEmpty()) continue;
            const QRect cell = view->visualRect(model->index(r, c));
            const QList<DrawnText> lines = LinesOf(TextsIn(drawn, cell));
            QString joined;
            for (const DrawnText& t : lines) {
                joined += t.text;
                if (t.box.left() < cell.left() - 0.5 || t.box.right() > cell.right() + 1.5)
                    problems << QStringLiteral("\"%1\" drawn outside its cell").arg(text);
            }
            if (lines.size() != 1 || joined != text)
                problems << QStringLiteral("\"%1\" drawn as %2 line(s) \"%3\"")
                                .arg(text)
                                .arg(lines.size())
                                .arg(joined);
        }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

// Every change reason the clerk steps to with the arrow keys reads whole in the statistics
// window's box, beside its clear button.
TEST(StatisticsAtOpeningSize, EveryChosenReasonReadsWhole) {
    Forestry f;
    FrmSjdc w(*f.ctx);
    w.showMaximized();
    Settle(&w);
    QComboBox* box = w.reasonBox();
    QLineEdit* edit = box->lineEdit();
    ASSERT_TRUE(edit);
    box->setFocus();
    QStringList problems;
    for (int i = 0; i < box->count(); ++i) {
        QTest::keyClick(box, Qt::Key_Down);
        Settle(&w);
        const QString text = box->currentText();
        ASSERT_EQ(text, box->itemText(i));
        if (text == QStringLiteral("正常晋级")) KeepPicture(&w, "StatisticsReason");
        // The text ends before the clear button where it shows.
        int end = edit->width();
        for (const QToolButton* b : edit->findChildren<QToolButton*>())
            if (b->isVisible()) end = std::min(end, b->x());
        QString joined;
        for (const DrawnText& t : LinesOf(TextsIn(DrawnTexts(edit), edit->rect()))) {
            joined += t.text;
            if (t.box.left() < -0.5 || t.box.right() > end + 0.5)
                problems << QStringLiteral("\"%1\" drawn at %2..%3 in a box showing 0..%4")
                                .arg(text)
                                .arg(t.box.left())
                                .arg(t.box.right())
                                .arg(end);
        }
        if (joined != text) problems << QStringLiteral("\"%1\" drawn as \"%2\"").arg(text, joined);
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

} // namespace

// ---- every window on the smallest screen ----

namespace {

const QString kApproving = QStringLiteral("省人力资源和社会保障厅机关事业单位工作人员养老保险管理中心");
const QString kWideAmount = QStringLiteral("10235.499999999998");

// The forestry branch with the laboratory crowded: hundreds of persons in the unit of the
// longest name, the current one, each with a career and a pay history; a retiree whose stored
// pay sheet names a long approving office.
struct Crowded : Forestry {
    Crowded() {
        for (int i = 1; i <= 300; ++i) {
            const QString key = QStringLiteral("1%1").arg(i, 4, 10, QLatin1Char('0'));
            PersonBuilder b(db(), key);
            b.unit("7", kLaboratory)
                .name(i % 2 ? QStringLiteral("王伟") : QStringLiteral("欧阳明月"))
                .born("1970.12")
                .started("1990.07")
                .category("事业专技", "副高级")
                .staff({{"性别", "男"},
                        {"排序", i},
                        {"工资", "12280.50"},
                        {"津贴", "8268.50"},
                        {"合计", "20549"}});
            if (i == 1)
                b.education("1990.07", "研究生班")
                    .appraisal("2020", "基本称职")
                    .career("1990.07", "新参加工作", "事业专技", "副高级")
                    .career("2006.07", "拘役、缓刑", "事业专技", "副高级",
                            {{"岗位等级", "十级"}, {"特殊岗位", "农林水"}})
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
                             {"月增资", "8268.50"}});
            b.save();
        }
        db().exec(QStringLiteral("update txb set 单位编号='7', 所属单位=?"), {kLaboratory});
        // The cultivation institute's retirees, their amounts as an old file keeps them: sums
        // stored with a float's tail, wider than any amount typed.
        for (int i = 0; i < 3; ++i)
            InsertRow(db(), "txb",
                      {{"序号", QStringLiteral("9010%1").arg(i)},
                       {"单位编号", "4"},
                       {"所属单位", kCultivation},
                       {"姓名", QStringLiteral("司马长风")},
                       {"性别", QStringLiteral("男")},
                       {"出生年月", "1950.01"},
                       {"工作时间", "1968.09"},
                       {"职务类别", QStringLiteral("事业专技")},
                       {"职务", QStringLiteral("正高级")},
                       {"离退类别", QStringLiteral("退休")},
                       {"离退时间", "2010.01"},
                       {"离退前工资", kWideAmount},
                       {"工资", kWideAmount},
                       {"离退津贴", kWideAmount},
                       {"合计", kWideAmount}});
        PersonBuilder(db(), "90001")
            .salary("2015.12", "正常晋级",
                    {{"岗位工资", "12280.50"}, {"薪级工资", "8268.50"}, {"津贴补贴", "10235.50"}})
            .save();
        db().exec(QStringLiteral("delete from dab where 序号='90001'"));
        // The retiree's pay sheet, stored with the office that approved it.
        retirees::PensionPayModel sheet;
        sheet.open(db(), "90001", "2024");
        using M = retirees::PensionPayModel;
        sheet.setData(sheet.index(M::PersonRow, M::ApprovingCol), kApproving);
        if (sheet.save(db())) ADD_FAILURE() << "the pay sheet was not stored";
        // The print templates stand beside the program.
        const QDir from(QStringLiteral(KAVLOR_CEL_DIR));
        QDir(t.folder()).mkpath(QStringLiteral("cel"));
        for (const QString& name : from.entryList(QDir::Files))
            QFile::copy(from.filePath(name), QDir(t.folder()).filePath(QStringLiteral("cel/") + name));
        state.CurrentUnitCode = "7";
        state.CurrentUnitName = kLaboratory;
        state.DialogValue2 = "90001";
    }
};

// What the screen's owner adds above a window: the title bar, which the headless screen does
// not draw.
constexpr int kTitleBar = 30;

// A button, and where it stands cut: the part of it its window does not show.
QStringList ButtonsCut(QWidget* window) {
    QStringList cut;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(window)) continue;
        if (!qobject_cast<QPushButton*>(b) && !qobject_cast<QToolButton*>(b)) continue;
        // The arrows of a tab strip, a scroll bar's and a line edit's own buttons are no commands.
        if (qobject_cast<QTabBar*>(b->parentWidget()) || qobject_cast<QLineEdit*>(b->parentWidget()))
            continue;
        if (b->objectName() == QLatin1String("qt_toolbar_ext_button")) {
            cut << QStringLiteral("the toolbar hides commands behind »");
            continue;
        }
        // What the button's parents let through, each clipping it to its own rectangle.
        QRect shown = b->rect();
        QPoint offset;
        for (QWidget* w = b; w != window; w = w->parentWidget()) {
            offset += w->pos();
            shown = shown.intersected(w->parentWidget()->rect().translated(-offset));
        }
        if (shown != b->rect())
            cut << QStringLiteral("\"%1\" at %2,%3 %4x%5 shows %6x%7")
                       .arg(b->text().isEmpty() ? b->toolTip() : b->text())
                       .arg(offset.x())
                       .arg(offset.y())
                       .arg(b->width())
                       .arg(b->height())
                       .arg(shown.width())
                       .arg(shown.height());
    }
    return cut;
}

// The toolbar's commands: each one shown.
QStringList CommandsHidden(QWidget* window) {
    QStringList hidden;
    for (QToolBar* bar : window->findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            if (QWidget* w = bar->widgetForAction(a); w && a->isVisible() && !w->isVisibleTo(window))
                hidden << QStringLiteral("\"%1\" hidden in the toolbar").arg(a->text());
    return hidden;
}

// A list whose columns stand in view without a sideways scroll.
QStringList ColumnsOutOfView(QAbstractItemView* view) {
    QStringList out;
    const QHeaderView* header = ColumnHeaderOf(view);
    if (!header) return {QStringLiteral("a list without a header")};
    const int right = view->viewport()->width();
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c) || header->sectionSize(c) == 0) continue;
        const int end = header->sectionPosition(c) + header->sectionSize(c);
        if (end > right)
            out << QStringLiteral("column \"%1\" ends at %2 in a list %3 wide")
                       .arg(view->model()->headerData(c, Qt::Horizontal).toString())
                       .arg(end)
                       .arg(right);
    }
    return out;
}

// The window's frame within the screen's free area, and never cut by its edges.
QStringList OutsideScreen(QWidget* window) {
    const QRect screen = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    if (screen.contains(frame)) return {};
    return {QStringLiteral("the frame stands at %1,%2 %3x%4 on a screen of %5x%6")
                .arg(frame.x())
                .arg(frame.y())
                .arg(frame.width())
                .arg(frame.height())
                .arg(screen.width())
                .arg(screen.height())};
}

// The unit trees a window shows: trees whose nodes are the fixture's units.
QList<QTreeWidget*> UnitTreesOf(QWidget* window) {
    QList<QTreeWidget*> trees;
    for (QTreeWidget* tree : window->findChildren<QTreeWidget*>())
        if (tree->isVisibleTo(window) && tree->topLevelItemCount() > 0 &&
            NodeLevel(tree->topLevelItem(0)) == 1)
            trees << tree;
    return trees;
}

// A click on a node's name where the tree shows it, as the clerk chooses a unit.
void ClickNode(QTreeWidget* tree, QTreeWidgetItem* node) {
    tree->scrollToItem(node);
    const QRect shown = tree->visualItemRect(node).intersected(tree->viewport()->rect());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, shown.center());
}

// Text as a Chinese clerk's input method hands it to the widget with the focus.
void Commit(const QString& text) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    QInputMethodEvent typed;
    typed.setCommitString(text);
    QApplication::sendEvent(focus, &typed);
}

// Typed into each text box of the window's page shown (an editable drop-down box's among them,
// typed into through its box): a long name through the input method and a long run of digits
// on the keys.
void TypeInEveryBox(QWidget* window) {
    for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
        if (!box->isVisibleTo(window) || !box->isEnabled() || box->isReadOnly()) continue;
        QWidget* field = box->focusProxy() ? box->focusProxy() : box;
        field->setFocus(Qt::TabFocusReason);
        if (QApplication::focusWidget() != field) continue;
        Commit(kApproving);
        QTest::keyClicks(field, QStringLiteral("12345678901234567890"));
        Settle(window);
    }
}

// Chooses the unit of the node in the window's tree as a clerk does, by a click on its name.
void ChooseUnit(QWidget* window, const QString& name) {
    for (QTreeWidget* tree : UnitTreesOf(window)) {
        QTreeWidgetItem* node = FindNodeByText(tree, name);
        ASSERT_TRUE(node) << name.toStdString();
        ClickNode(tree, node);
        Settle(window);
    }
}

// Types a text into a cell of the pay sheet as a clerk does: a click on the cell opens its
// editor, the old text is selected whole, the input method hands the new one over and Enter
// stores it.
void TypeIntoSheet(QWidget* window, int row, int column, const QString& text) {
    QTableView* view = static_cast<FrmTxsp*>(window)->sheetView();
    const QRect cell = view->visualRect(view->model()->index(row, column));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    Settle(window);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(qobject_cast<QLineEdit*>(editor)) << "no editor opened in the cell";
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    Commit(text);
    QTest::keyClick(editor, Qt::Key_Return);
    Settle(window);
    EXPECT_EQ(view->model()->index(row, column).data().toString(), text);
}

struct ScreenCase {
    const char* name;
    // Opens the window as the program does and hands it over while it is open.
    std::function<void(Crowded&, const std::function<void(QWidget*)>&)> open;
    // The lists beside the window's unit tree, which keep their columns in view.
    std::function<QList<QAbstractItemView*>(QWidget*)> besideTree = {};
    // What a clerk does in the window besides choosing units and typing in its text boxes.
    std::function<void(QWidget*)> fill = {};
};

void PrintTo(const ScreenCase& c, std::ostream* os) {
    *os << c.name;
}

// Runs `open`, which opens a modal window and waits for it, and hands that window over.
// A window that draws a busy cursor while it is built lets events through before it waits.
void WhileModal(const std::function<void()>& open, const std::function<void(QWidget*)>& inspect) {
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible()) return;
        poll.stop();
        seen = true;
        inspect(w);
        w->close();
    });
    poll.start();
    open();
    poll.stop();
    EXPECT_TRUE(seen) << "no window opened";
}

class WindowOnSmallScreen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(WindowOnSmallScreen, OpensWithinItAndEveryButtonReachable) {
    Crowded f;
    HandSubsystemWindows(*f.ctx);
    bool inspected = false;
    GetParam().open(f, [&](QWidget* window) {
        inspected = true;
        Settle(window);
        KeepPicture(window, (std::string("Screen") + GetParam().name).c_str());
        const QRect screen = window->screen()->availableGeometry();
        const QRect frame = window->frameGeometry();
        const QSize decoration = frame.size() - window->size();
        // A maximised window is laid on the screen, its title bar included.
        const int title = window->isMaximized() ? 0 : kTitleBar;
        EXPECT_LE(frame.width(), screen.width()) << "opens " << frame.width() << " wide";
        EXPECT_LE(frame.height() + title, screen.height()) << "opens " << frame.height() << " high";
        EXPECT_EQ(OutsideScreen(window), QStringList());
        // The least the clerk can make it without cutting what it shows.
        const QSize least = window->minimumSize().expandedTo(window->minimumSizeHint()) + decoration;
        EXPECT_LE(least.width(), screen.width()) << "cannot be narrower than " << least.width();
        EXPECT_LE(least.height() + kTitleBar, screen.height()) << "cannot be lower than " << least.height();
        // Every page of its tabs.
        QStringList problems = ButtonsCut(window) + CommandsHidden(window);
        for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
            const int was = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i) {
                if (i == was) continue;
                tabs->setCurrentIndex(i);
                Settle(window);
                KeepPicture(window, (std::string("Screen") + GetParam().name + "-" +
                                     tabs->tabText(i).simplified().remove(QLatin1Char(' ')).toStdString())
                                        .c_str());
                problems << ButtonsCut(window);
                if (GetParam().besideTree)
                    for (QAbstractItemView* v : GetParam().besideTree(window))
                        if (v->isVisibleTo(window)) problems << ColumnsOutOfView(v);
            }
            tabs->setCurrentIndex(was);
            Settle(window);
        }
        if (GetParam().besideTree)
            for (QAbstractItemView* v : GetParam().besideTree(window))
                if (v->isVisibleTo(window)) problems << ColumnsOutOfView(v);
        problems.removeDuplicates();
        EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    });
    EXPECT_TRUE(inspected);
}

// The unit trees' panes at their designed widths, the least they take.
bool TreesAtDesignedWidth(QWidget* window) {
    for (QTreeWidget* tree : UnitTreesOf(window))
        if (QWidget* pane = tree->parentWidget(); pane->width() > pane->minimumWidth()) return false;
    return true;
}

// What the clerk can reach in the filled window: every button and every command of its toolbar,
// and every column of the lists beside its unit tree. A list too wide for the window even beside
// the tree at its designed width scrolls sideways; the tree then keeps that width.
QStringList Unreachable(QWidget* window, const ScreenCase& c) {
    QStringList problems = ButtonsCut(window) + CommandsHidden(window);
    if (c.besideTree)
        for (QAbstractItemView* v : c.besideTree(window))
            if (v->isVisibleTo(window) && !TreesAtDesignedWidth(window))
                for (const QString& cut : ColumnsOutOfView(v))
                    problems << cut + QStringLiteral(" beside a unit tree wider than designed");
    return problems;
}

// The window filled as a clerk fills it: each unit of each of its unit trees chosen by a click,
// on every page a long text typed into each text box, then what the case adds. After each step
// the window still stands within the screen with everything reachable. The fill presses no
// button: a window that opens over the one filled is noted and closed.
TEST_P(WindowOnSmallScreen, StaysWithinItAsTheClerkFillsIt) {
    Crowded f;
    HandSubsystemWindows(*f.ctx);
    bool filled = false;
    GetParam().open(f, [&](QWidget* window) {
        filled = true;
        Settle(window);
        QStringList problems;
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal != window) {
                problems << QStringLiteral("the fill opened \"%1\"").arg(modal->windowTitle());
                modal->close();
            }
        });
        watch.start();
        auto look = [&](const QString& step) {
            Settle(window);
            for (const QString& p : OutsideScreen(window) + Unreachable(window, GetParam()))
                problems << step + QStringLiteral(": ") + p;
        };
        // A window with lists beside a unit tree has its tree filled as the clerk finds it.
        if (GetParam().besideTree) EXPECT_FALSE(UnitTreesOf(window).isEmpty());
        for (QTreeWidget* tree : UnitTreesOf(window))
            for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                const QString unit = (*it)->text(0);
                ClickNode(tree, *it);
                look(QStringLiteral("after choosing ") + unit);
            }
        OnEveryPage(
            window, [window] { Settle(window); },
            [&](const QString& page) {
                TypeInEveryBox(window);
                look(page == kPagesShown ? QStringLiteral("after typing")
                                         : QStringLiteral("after typing on ") + page);
            });
        if (GetParam().fill) {
            GetParam().fill(window);
            look(QStringLiteral("after the window's own fill"));
        }
        watch.stop();
        KeepPicture(window, (std::string("Filled") + GetParam().name).c_str());
        problems.removeDuplicates();
        EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    });
    EXPECT_TRUE(filled);
}

// The retirees of the cultivation institute, whose amounts are wider than any the window has
// room for beside the unit tree at its designed width: the window keeps its size and stays on
// the screen, the list scrolls sideways and the tree gives back all it can. The two sibling
// institutes cannot read whole then (the list alone needs more than the screen); the clerk tells
// them by their tooltips or by scrolling the tree. Once a unit with a narrower list is chosen,
// the tree takes its room back and they read whole again.
TEST(RetireesBesideAWideList, TheListScrollsAndTheTreeTakesItsRoomBackAfterwards) {
    Crowded f;
    HandSubsystemWindows(*f.ctx);
    bool inspected = false;
    WhileModal([&] { f.ctx->windows.retirees(nullptr); },
               [&](QWidget* window) {
                   inspected = true;
                   auto* retirees = static_cast<FrmLt*>(window);
                   QTreeWidget* tree = retirees->tree();
                   QTableView* list = retirees->grid()->view();
                   Settle(window);
                   const QSize opened = window->size();
                   ChooseUnit(window, kCultivation);
                   KeepPicture(window, "RetireesWideList");
                   EXPECT_EQ(window->size(), opened);
                   EXPECT_EQ(OutsideScreen(window), QStringList());
                   EXPECT_EQ(ButtonsCut(window), QStringList());
                   EXPECT_EQ(list->model()->index(0, retirees::RetireeSource::Total).data().toString(),
                             kWideAmount);
                   EXPECT_NE(ColumnsOutOfView(list), QStringList()) << "the list is not too wide";
                   EXPECT_EQ(tree->parentWidget()->width(), tree->parentWidget()->minimumWidth());
                   ChooseUnit(window, kProtection);
                   KeepPicture(window, "RetireesNarrowList");
                   EXPECT_EQ(window->size(), opened);
                   EXPECT_EQ(ColumnsOutOfView(list), QStringList());
                   EXPECT_EQ(SiblingsNotReadWhole(tree), QStringList());
               });
    EXPECT_TRUE(inspected);
}

// Opens a window the way a window of its own opens it: shown and modal.
template <class W> void ShowAndInspect(W* w, const std::function<void(QWidget*)>& inspect) {
    std::unique_ptr<QWidget> owned(w);
    w->show();
    inspect(w);
}

QList<QAbstractItemView*> RecordGridViews(const QList<RecordGrid*>& grids) {
    QList<QAbstractItemView*> views;
    for (RecordGrid* g : grids)
        views << g->view();
    return views;
}

const ScreenCase kScreenCases[] = {
    {"Splash", [](Crowded&, const auto& inspect) { ShowAndInspect(new FrmLoad, inspect); }},
    {"Migration", [](Crowded& f, const auto& inspect) { ShowAndInspect(new FrmSj(*f.ctx), inspect); }},
    {"Login", [](Crowded& f, const auto& inspect) { ShowAndInspect(new FrmLogin(*f.ctx), inspect); }},
    {"MainWindow",
     [](Crowded& f, const auto& inspect) {
         auto* w = new FrmMain(*f.ctx);
         std::unique_ptr<QWidget> owned(w);
         w->load();
         // As the login hands it over: the screen's free area, then maximised.
         w->setGeometry(w->screen()->availableGeometry());
         w->showMaximized();
         w->LoadUnitTree();
         inspect(w);
     },
     [](QWidget* w) {
         auto* main = static_cast<FrmMain*>(w);
         QList<QAbstractItemView*> views;
         views << qobject_cast<RecordGrid*>(main->staffGrid())->view();
         for (int i = 0; i < main->recordTabs()->count(); ++i)
             if (auto* g = qobject_cast<RecordGrid*>(main->recordTabs()->widget(i))) views << g->view();
         return views;
     }},
    {"SettingsHub", [](Crowded& f, const auto& inspect) { ShowAndInspect(new FrmSystem(*f.ctx), inspect); }},
    {"Password", [](Crowded& f, const auto& inspect) { ShowAndInspect(new FrmChangePWD(*f.ctx), inspect); }},
    {"About", [](Crowded& f, const auto& inspect) { ShowAndInspect(new FrmAbout(*f.ctx), inspect); }},
    {"StaffList",
     [](Crowded& f, const auto& inspect) {
         WhileModal([&] { f.ctx->windows.staffEditor(nullptr); }, inspect);
     },
     [](QWidget* w) {
         auto* list = static_cast<FrmEditRy*>(w);
         return RecordGridViews({list->staffGrid()});
     }},
    {"PersonEditor",
     [](Crowded& f, const auto& inspect) {
         ShowAndInspect(new FrmRyEdit(*f.ctx, QStringLiteral("10001")), inspect);
     }},
    {"Placement",
     [](Crowded& f, const auto& inspect) {
         WhileModal([&] { f.ctx->windows.placement(nullptr); }, inspect);
     }},
    {"Units",
     [](Crowded& f, const auto& inspect) { WhileModal([&] { f.ctx->windows.units(nullptr); }, inspect); }},
    {"UnitChooser", [](Crowded& f, const auto& inspect) { ShowAndInspect(new FrmDwxz(*f.ctx), inspect); }},
    {"UnitOrder", [](Crowded& f, const auto& inspect) { ShowAndInspect(new FrmGlist(*f.ctx), inspect); }},
    {"Legend",
     [](Crowded& f, const auto& inspect) { WhileModal([&] { f.ctx->windows.legend(nullptr); }, inspect); }},
    {"StaffOrder",
     [](Crowded& f, const auto& inspect) {
         WhileModal([&] { f.ctx->windows.staffOrder(nullptr); }, inspect);
     }},
    {"Transfer",
     [](Crowded& f, const auto& inspect) { WhileModal([&] { f.ctx->windows.transfer(nullptr); }, inspect); }},
    {"Allowances",
     [](Crowded& f, const auto& inspect) {
         WhileModal([&] { f.ctx->windows.allowances(nullptr); }, inspect);
     }},
    {"RemoteAllowances",
     [](Crowded& f, const auto& inspect) {
         WhileModal([&] { f.ctx->windows.remoteAllowances(nullptr); }, inspect);
     }},
    {"Statistics",
     [](Crowded& f, const auto& inspect) {
         WhileModal([&] { f.ctx->windows.statistics(nullptr); }, inspect);
     }},
    {"Exchange",
     [](Crowded& f, const auto& inspect) { WhileModal([&] { f.ctx->windows.exchange(nullptr); }, inspect); }},
    {"SheetImport", [](Crowded& f, const auto& inspect) { ShowAndInspect(new FrmCydr(*f.ctx), inspect); }},
    {"Print",
     [](Crowded& f, const auto& inspect) {
         PrinterFormOutput output(f.notifier);
         f.ctx->forms = &output;
         WhileModal([&] { f.ctx->windows.print(nullptr); }, inspect);
     }},
    {"ReasonList", [](Crowded& f, const auto& inspect) { ShowAndInspect(new FrmRsdl(*f.ctx), inspect); }},
    {"PageList",
     [](Crowded& f, const auto& inspect) {
         ShowAndInspect(
             new PrintList(*f.ctx, PageKind::Institution, {QStringLiteral("正常晋级")}, "2024.01", "2024.03"),
             inspect);
     }},
    {"Retirees",
     [](Crowded& f, const auto& inspect) { WhileModal([&] { f.ctx->windows.retirees(nullptr); }, inspect); },
     [](QWidget* w) { return RecordGridViews({static_cast<FrmLt*>(w)->grid()}); },
     // The unit whose retirees' amounts are widest, listed last.
     [](QWidget* w) { ChooseUnit(w, kCultivation); }},
    {"RetirementReminder",
     [](Crowded& f, const auto& inspect) { ShowAndInspect(new FrmTxtx(*f.ctx), inspect); },
     [](QWidget* w) { return QList<QAbstractItemView*>{static_cast<FrmTxtx*>(w)->list()}; }},
    {"PaySheet",
     [](Crowded& f, const auto& inspect) { ShowAndInspect(new FrmTxsp(*f.ctx), inspect); },
     {},
     [](QWidget* w) {
         TypeIntoSheet(w, retirees::PensionPayModel::PersonRow, retirees::PensionPayModel::ApprovingCol,
                       kApproving + QStringLiteral("待遇审核处"));
     }},
    // A sheet not stored yet opens as narrow as its texts; the clerk names the approving office.
    {"NewPaySheet",
     [](Crowded& f, const auto& inspect) {
         f.state.DialogValue2 = "90100";
         ShowAndInspect(new FrmTxsp(*f.ctx), inspect);
     },
     {},
     [](QWidget* w) {
         TypeIntoSheet(w, retirees::PensionPayModel::PersonRow, retirees::PensionPayModel::ApprovingCol,
                       kApproving);
     }},
    {"Preview",
     [](Crowded& f, const auto& inspect) {
         PrinterFormOutput output(f.notifier);
         f.ctx->forms = &output;
         FrmTxsp sheet(*f.ctx);
         sheet.show();
         // The forms print what is stored.
         sheet.saveButton()->click();
         WhileModal([&] { sheet.approvalButton()->click(); }, inspect);
         EXPECT_TRUE(f.notifier.entries.isEmpty())
             << f.notifier.texts().join(QLatin1Char('\n')).toStdString();
     }},
};

INSTANTIATE_TEST_SUITE_P(Windows, WindowOnSmallScreen, ::testing::ValuesIn(kScreenCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
