// The composition root hands every subsystem window over, and each handed function opens the
// window its command names.
#include "Form.h"
#include "FrmEditRy.h"
#include "FrmMain.h"
#include "FrmRyEdit.h"
#include "StartUp.h"
#include "UiFixture.h"
#include "test_grid_support.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWidget>

using namespace kav;
using namespace kav::test;

namespace {

struct NoPrinter : FormOutput {
    bool hasPrinter() override { return false; }
    bool print(const Form&, QString*) override { return false; }
    void preview(const Form&) override {}
};

// The title of the modal window `open` shows; the window is closed again at once.
QString TitleOfWindowOpenedBy(const std::function<void(QWidget*)>& open) {
    QString title = QStringLiteral("(none)");
    QTimer::singleShot(0, [&title] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            title = modal->windowTitle();
            modal->close();
        }
    });
    open(nullptr);
    return title;
}

} // namespace

TEST(SubsystemWindows, EveryCommandGetsItsWindow) {
    UiFixture f;
    AddUnit(f.db(), "1", "财政局");
    NoPrinter output;
    f.ctx->forms = &output;
    HandSubsystemWindows(*f.ctx);
    UiContext::SubsystemWindows& w = f.ctx->windows;
    const struct {
        const char* command;
        std::function<void(QWidget*)>& open;
        QString title;
    } cases[] = {
        {"报表打印", w.print, "打印表格"},      {"统计导出", w.statistics, "统计报表"},
        {"离退管理", w.retirees, "离退休人员"}, {"人员维护", w.staffEditor, "人员编辑"},
        {"高套低套", w.placement, "高套低套"},  {"导入备份", w.exchange, "数据导入导出"},
        {"人员调动", w.transfer, "人员调动"},   {"人员排序", w.staffOrder, "人员显示位置排序"},
        {"图例说明", w.legend, "显示图例说明"}, {"单位", w.units, "单位编辑"},
        {"津贴", w.allowances, "津贴标准编辑"}, {"边远津贴", w.remoteAllowances, "边远津贴设置"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(bool(c.open));
        f.state.CurrentUnitCode = "1";
        f.state.CurrentUnitName = "财政局";
        EXPECT_EQ(TitleOfWindowOpenedBy(c.open), c.title);
    }
}

// The staff list window and the person editor close by their close button only: Esc in a box
// leaves the window open with what was typed, and Esc in an open drop-down list closes the list
// alone.
TEST(SubsystemWindows, EscClosesADropDownButNotTheEditingWindows) {
    UiFixture f;
    AddUnit(f.db(), "1", "财政局");
    f.state.CurrentUnitCode = "1";
    f.state.CurrentUnitName = "财政局";
    PersonBuilder(f.db(), "00001").name("张三").save();
    FrmEditRy staffList(*f.ctx, {});
    FrmRyEdit personEditor(*f.ctx, "00001");
    const struct {
        const char* window;
        QDialog* dialog;
        QLineEdit* box;
        QComboBox* list;
    } cases[] = {
        {"人员编辑 (staff list)", &staffList, staffList.nameBox(), staffList.dutyFilter()},
        {"人员编辑 (person)", &personEditor, personEditor.detailBox("姓名"),
         personEditor.formCombo("职务类别")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        c.dialog->show();
        QApplication::setActiveWindow(c.dialog);
        c.box->setFocus();
        c.box->setText(QStringLiteral("李四"));
        QTest::keyClick(c.box, Qt::Key_Escape);
        EXPECT_TRUE(c.dialog->isVisible());
        EXPECT_EQ(c.box->text(), "李四");

        c.list->showPopup();
        ASSERT_TRUE(c.list->view()->isVisible());
        QTest::keyClick(c.list->view(), Qt::Key_Escape);
        EXPECT_FALSE(c.list->view()->isVisible());
        EXPECT_TRUE(c.dialog->isVisible());
        c.dialog->hide();
    }
}

namespace {
// A display without a window manager: the main window never hears that it is active again.
struct NoActivation : QObject {
    bool eventFilter(QObject*, QEvent* e) override {
        return e->type() == QEvent::ActivationChange || e->type() == QEvent::WindowActivate;
    }
};
} // namespace

// The reported sequence: a person is deleted in 人员维护 and the window closed; the main window
// lists the unit without that person at once, keeps the person the clerk had chosen, and an
// education row typed next (after a click on that person, which may bring a late activation)
// is stored under that person and nobody else.
TEST(SubsystemWindows, TheMainWindowReloadsWhenTheStaffEditorClosesAndKeepsTheChosenPerson) {
    UiFixture f;
    AddUnit(f.db(), "1", "财政局");
    f.state.CurrentUnitCode = "1";
    f.state.CurrentUnitName = "财政局";
    const QStringList keys = {"00001", "00002", "00003", "00004", "00005"};
    for (int i = 0; i < keys.size(); ++i)
        PersonBuilder(f.db(), keys[i])
            .unit("1", "财政局")
            .name(QStringLiteral("职工%1").arg(i + 1))
            .staff({{"排序", i + 1}})
            .save();
    HandSubsystemWindows(*f.ctx);
    FrmMain main(*f.ctx);
    NoActivation quiet;
    main.installEventFilter(&quiet);
    main.load();
    main.resize(1400, 900);
    main.show();
    main.LoadUnitTree();
    auto* staff = qobject_cast<RecordGrid*>(main.staffGrid());
    auto* education = qobject_cast<RecordGrid*>(main.recordTabs()->widget(0));
    ASSERT_TRUE(staff && education);
    const int key = 2, name = 3;
    Click(*staff, 3, name);
    ASSERT_EQ(main.selectedPersonKey(), "00004");

    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<FrmEditRy*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->staffGrid()->moveTo(1, name));
        ASSERT_EQ(editor->currentPersonKey(), "00002");
        f.notifier.answers = {true};
        editor->deleteButton()->click();
        editor->close();
    });
    main.runCommand(FrmMain::CmdStaffEditor);
    EXPECT_EQ(GridTexts(*staff, key), QStringList({"00001", "00003", "00004", "00005"}));
    EXPECT_EQ(main.selectedPersonKey(), "00004");
    EXPECT_EQ(staff->text(staff->currentRow(), key), "00004");

    // The clerk clicks the person seen chosen; where a window manager runs, the click also
    // activates the window.
    main.removeEventFilter(&quiet);
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    Click(*staff, 2, name);
    main.activated();
    ASSERT_EQ(main.selectedPersonKey(), "00004");
    // Down on the empty list starts a new row.
    education->view()->setFocus(Qt::MouseFocusReason);
    education->moveTo(0, 1);
    Press(*education, Qt::Key_Down);
    Type(*education, 0, 1, "2001.07");
    ASSERT_TRUE(Choose(*education, 0, 2, "本科"));
    ASSERT_TRUE(education->savePending());
    EXPECT_EQ(Rows(f.db(), "select 序号, 毕业年月 from xlb"), QStringList({"00004|2001.07"}));
}
