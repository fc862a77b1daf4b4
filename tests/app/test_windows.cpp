// The composition root hands every subsystem window over, and each handed function opens the
// window its command names.
#include "FrmEditRy.h"
#include "FrmRyEdit.h"
#include "Sheet.h"
#include "StartUp.h"
#include "UiFixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>

using namespace kav;
using namespace kav::test;

namespace {

struct NoPrinter : FormOutput {
    bool hasPrinter() override { return false; }
    bool print(const Sheet&, QString*) override { return false; }
    void preview(const Sheet&) override {}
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
