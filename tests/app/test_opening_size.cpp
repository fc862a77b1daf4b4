// What a clerk reads in a window at the size it opens with, without scrolling or widening
// anything: sibling units whose names differ only at their ends read whole in every unit tree,
// every column of the transfer list stands in view, the pay sheet shows each caption and value
// on one line in its cell, and a chosen change reason reads whole in the statistics window.
// Measured on what the widgets draw. With KAVLOR_SHOTS_DIR set, each window is left there as a
// picture to be looked at.
#include "DrawnText.h"
#include "FrmEditRy.h"
#include "FrmLt.h"
#include "FrmMain.h"
#include "FrmRydd.h"
#include "FrmSjdc.h"
#include "FrmTxsp.h"
#include "UiFixture.h"
#include "UnitTree.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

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

class UnitTreeAtOpeningSize : public ::testing::TestWithParam<TreeWindow> {};

// Each institute's name is drawn whole inside the tree as the window opens, the tree not
// scrolled sideways: the two institutes read apart.
TEST_P(UnitTreeAtOpeningSize, SiblingNamesReadWhole) {
    Forestry f;
    auto [window, tree] = GetParam().open(f);
    ASSERT_TRUE(tree);
    Settle(window.get());
    KeepPicture(window.get(), GetParam().name);
    ASSERT_EQ(tree->horizontalScrollBar()->value(), 0);
    const int right = tree->viewport()->width();
    for (const QString& name : {kProtection, kCultivation}) {
        SCOPED_TRACE(name.toStdString());
        QTreeWidgetItem* node = FindNodeByText(tree, name);
        ASSERT_TRUE(node);
        const QRect row = tree->visualItemRect(node);
        QString joined;
        for (const DrawnText& t :
             TextsIn(DrawnTexts(tree->viewport()), QRect(0, row.top(), 100000, row.height()))) {
            joined += t.text;
            EXPECT_LE(t.box.right(), right + 0.5)
                << "\"" << t.text.toStdString() << "\" runs past the tree's edge";
        }
        EXPECT_EQ(joined, name);
    }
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
};

INSTANTIATE_TEST_SUITE_P(Windows, UnitTreeAtOpeningSize, ::testing::ValuesIn(kTreeWindows),
                         [](const auto& info) { return std::string(info.param.name); });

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
