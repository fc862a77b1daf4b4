// The main window: its commands and their order, the pop-up menu, the side panel, the closing
// question, and the two person commands that change data (delete, convert to retiree).
#include "BoxNotifier.h"
#include "CareerGrid.h"
#include "FrmAbout.h"
#include "FrmChangePWD.h"
#include "FrmMain.h"
#include "FrmSystem.h"
#include "Generator.h"
#include "RecordGrid.h"
#include "RetireeConversion.h"
#include "Schema.h"
#include "StaffGrid.h"
#include "StaffRecords.h"
#include "TickWatch.h"
#include "UiFixture.h"
#include "UnitRecords.h"
#include "UnitTree.h"
#include "test_grid_support.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>

using namespace kav;
using namespace kav::test;

namespace {

// Two units; 张三 with a record of each kind and 李四 with a degree, both in unit 1.
void AddTwoPersons(Db& db) {
    AddUnit(db, "1", "财政局");
    AddUnit(db, "2", "教育局");
    PersonBuilder(db, "00001")
        .unit("1", "财政局")
        .name("张三")
        .started("1990.07")
        .category("公务员", "科员")
        .staff({{"工资", "1200"}})
        .education("1990.07", "本科")
        .appraisal("2020", "称职")
        .career("1990.07", "新参加工作", "公务员", "科员")
        .salary("2006.07", "2006套改", {{"合计", "1200"}})
        .save();
    PersonBuilder(db, "00002").unit("1", "财政局").name("李四").education("1995.07", "专科").save();
}

class MainWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        AddTwoPersons(f.db());
        w = std::make_unique<FrmMain>(*f.ctx);
        w->load();
        w->LoadUnitTree();
    }
    int Count(const QString& table, const QString& key) {
        return f.db()
            .scalar(QStringLiteral("select count(*) from %1 where 序号 = ?").arg(table), {key})
            .toInt();
    }
    int Rows(const QString& table) {
        return f.db().scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt();
    }

    UiFixture f;
    std::unique_ptr<FrmMain> w;
};

// The first start after an older version reads every person table; the windows keep being drawn.
TEST(MainWindowLoad, TheFullUpgradeKeepsTheWindowsDrawn) {
    UiFixture f;
    // An older installation's long keys, each with records, for the upgrade to repair.
    f.db().exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 10000) "
                "insert into dab (序号, 单位编号, 姓名) select printf('1%05d', i), '1', '某人' from n");
    f.db().exec("insert into jlb (序号, 变化年月) select 序号, '2001.01' from dab");
    f.db().exec("insert into gzbd (序号, 执行年月) select 序号, '2001.01' from dab");
    MarkFullUpgradeNeeded(f.db());
    // Building the window's widgets is not the upgrade: only the load is watched.
    FrmMain main(*f.ctx);
    TickWatch watch;
    main.load();
    watch.stop();
    EXPECT_EQ(f.db().scalar("select count(*) from jlb where length(序号) = 5").toInt(), 10000);
    EXPECT_FALSE(FullUpgradeNeeded(f.db()));
    EXPECT_GE(watch.ticks(), 3) << "over " << watch.elapsedMs() << " ms";
    // Drawn every 50 ms; the bound leaves room for a busy machine.
    EXPECT_LE(watch.longestGapMs(), 250);
}

// Runs the check on the next modal window that opens, then closes it.
void OnNextModal(std::function<void(QWidget*)> check) {
    QTimer::singleShot(0, [check] {
        QWidget* modal = QApplication::activeModalWidget();
        check(modal);
        if (modal) modal->close();
    });
}

} // namespace

TEST_F(MainWindow, CaptionToolbarOrderTooltipsAndAvailability) {
    EXPECT_EQ(w->windowTitle(), "行政事业单位Kavlor");
    struct Cmd {
        int n;
        QString tooltip;
        bool enabled;
    };
    // Left to right as the toolbar shows them.
    const Cmd expected[] = {
        {0, "计算截止到当月的工资", true}, {10, "对人员显示排序", false},
        {1, "增加修改人员", false},        {2, "导入套改数据及备份恢复", false},
        {3, "导出数据到EXCEL", false},     {4, "打印各类报表", false},
        {5, "各单位之间人员调动", false},  {6, "离、退休人员管理", false},
        {7, "设置单位性质及津贴", true},   {8, "查看系统帮助", true},
        {9, "退出工资系统", true},         {11, "网上升级工资软件", true},
    };
    auto* bar = w->findChild<QToolBar*>();
    ASSERT_NE(bar, nullptr);
    QList<QAction*> shown;
    for (QAction* a : bar->actions())
        if (!a->text().isEmpty()) shown << a;
    ASSERT_EQ(shown.size(), 12);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(expected[i].n);
        EXPECT_EQ(shown[i], w->commandAction(expected[i].n));
        EXPECT_EQ(shown[i]->toolTip(), expected[i].tooltip);
        EXPECT_EQ(shown[i]->isEnabled(), expected[i].enabled);
        EXPECT_FALSE(shown[i]->icon().isNull());
    }
    // 11 stands apart at the right end: something stretches between 9 and 11.
    auto* b9 = bar->widgetForAction(w->commandAction(9));
    auto* b11 = bar->widgetForAction(w->commandAction(11));
    ASSERT_TRUE(b9 && b11);
    w->resize(1200, 800);
    w->show();
    EXPECT_GT(b11->x() - (b9->x() + b9->width()), 100);
    w->hide();
}

TEST_F(MainWindow, DisabledCommandsDoNothing) {
    for (int n : {1, 2, 3, 4, 5, 6, 10})
        w->runCommand(n);
    EXPECT_TRUE(f.notifier.entries.isEmpty());
    EXPECT_TRUE(f.launcher.urls.isEmpty());
    EXPECT_TRUE(f.launcher.programs.isEmpty());
}

// Where the printed forms are linked in, picture 4 opens the print dialog above the window.
TEST_F(MainWindow, PrintCommandOpensThePrintDialogWhenThereIsOne) {
    struct NoOutput : FormOutput {
        bool hasPrinter() override { return false; }
        bool print(const Form&, QString*) override { return false; }
        void preview(const Form&) override {}
    } output;
    QList<QWidget*> parents;
    f.ctx->forms = &output;
    f.ctx->windows.print = [&](QWidget* parent) { parents << parent; };
    auto main = std::make_unique<FrmMain>(*f.ctx);
    main->load();
    EXPECT_TRUE(main->commandAction(FrmMain::CmdPrint)->isEnabled());
    main->runCommand(FrmMain::CmdPrint);
    EXPECT_EQ(parents, QList<QWidget*>({main.get()}));
}

// Where the retired-staff windows are linked in, picture 6 opens the retirees window; the staff
// are read again when it closes, since it may have moved the listed person into the retirees.
TEST_F(MainWindow, RetireesCommandOpensTheRetireesWindowAndReloadsAfterwards) {
    QList<QWidget*> parents;
    f.ctx->windows.retirees = [&](QWidget* parent) {
        parents << parent;
        ConvertStaffToRetiree(f.db(), f.clock, "00001");
    };
    auto main = std::make_unique<FrmMain>(*f.ctx);
    main->load();
    main->LoadUnitTree();
    auto* staff = qobject_cast<StaffGrid*>(main->staffGrid());
    ASSERT_NE(staff, nullptr);
    auto keys = [&] {
        QStringList k;
        for (int r = 0; r < staff->rowCount(); ++r)
            k << staff->text(r, 2);
        return k;
    };
    ASSERT_TRUE(keys().contains("00001"));
    EXPECT_TRUE(main->commandAction(FrmMain::CmdRetirees)->isEnabled());
    main->runCommand(FrmMain::CmdRetirees);
    EXPECT_EQ(parents, QList<QWidget*>({main.get()}));
    EXPECT_FALSE(keys().contains("00001"));
    EXPECT_TRUE(keys().contains("00002"));
}

TEST_F(MainWindow, PopupItemsSeparatorsAndShortcuts) {
    struct Item {
        QString caption;
        QKeySequence keys;
        bool enabled;
    };
    const Item expected[] = {
        {"单独计算", QKeySequence("Ctrl+S"), true},
        {"重新核算", QKeySequence(), true},
        {"计算全部", QKeySequence("Ctrl+A"), true},
        {"", {}, false},
        {"新增", QKeySequence("Ctrl+I"), false},
        {"修改", QKeySequence("Ctrl+U"), false},
        {"删除", QKeySequence("Ctrl+D"), true},
        {"", {}, false},
        {"人员排序", QKeySequence(), false},
        {"转离退", QKeySequence("Ctrl+T"), true},
        {"", {}, false},
        {"图例说明", QKeySequence(), false},
    };
    const QList<QAction*> got = w->popupMenu()->actions();
    ASSERT_EQ(got.size(), int(std::size(expected)));
    for (int i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        if (expected[i].caption.isEmpty()) {
            EXPECT_TRUE(got[i]->isSeparator());
            continue;
        }
        EXPECT_EQ(got[i]->text(), expected[i].caption);
        EXPECT_EQ(got[i]->shortcut(), expected[i].keys);
        EXPECT_EQ(got[i]->isEnabled(), expected[i].enabled);
        // Shortcuts work without the menu open.
        EXPECT_TRUE(w->actions().contains(got[i]));
    }
}

TEST_F(MainWindow, SidePanelTabsStatusAndProgressPanel) {
    const QStringList duties = {"",         "办事员",   "科员",     "副乡科级", "乡科级",   "副县处级",
                                "县处级",   "副厅局级", "厅局级",   "初级工",   "中级工",   "高级工",
                                "技师",     "高级技师", "员级",     "助理级",   "中级",     "副高级",
                                "正高级",   "普工",     "三级警员", "二级警员", "一级警员", "四级警长",
                                "三级警长", "二级警长", "一级警长"};
    QStringList got;
    for (int i = 0; i < w->dutyFilter()->count(); ++i)
        got << w->dutyFilter()->itemText(i);
    EXPECT_EQ(got, duties);
    EXPECT_EQ(w->dutyFilter()->currentIndex(), -1);
    EXPECT_EQ(w->dutyFilter()->placeholderText(), "选择职务");
    EXPECT_EQ(w->nameSearchButton()->text(), ">>");
    EXPECT_EQ(w->nameSearchButton()->toolTip(), "按姓名查询");

    QTabWidget* tabs = w->recordTabs();
    ASSERT_EQ(tabs->count(), 3);
    const QString captions[] = {" 学   历 ", "年度考核", " 简   历 "};
    const QString tips[] = {"可输入多学历,不输则以最低学历初中以下参与计算", "默认为称职或合格",
                            "没有变化年月的简历视为无效"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tabs->tabText(i), captions[i]);
        EXPECT_EQ(tabs->tabToolTip(i), tips[i]);
    }

    EXPECT_EQ(w->statusPanel(1)->text(), "行政事业单位Kavlor");
    EXPECT_EQ(w->statusPanel(2)->text(), "NUM");
    EXPECT_EQ(w->statusPanel(3)->text(), "CAPS");
    f.state.OperatorName = "王会计";
    w->showOperator();
    EXPECT_EQ(w->statusPanel(4)->text(), "操作员： 王会计");

    EXPECT_FALSE(w->progressPanel()->isVisible());
    EXPECT_EQ(w->progressLabel()->text(), "正在处理数据，请稍候......");
    w->resize(1200, 800);
    w->show();
    w->showProgress("正在计算“张三”的工资，请稍等....", false);
    EXPECT_TRUE(w->progressPanel()->isVisible());
    EXPECT_FALSE(w->progressBar()->isVisible());
    const QWidget* host = w->progressPanel()->parentWidget();
    EXPECT_EQ(w->progressPanel()->geometry().bottom() + 1, host->height() / 2);
    EXPECT_NEAR(w->progressPanel()->geometry().center().x(), host->width() / 2, 1);
    w->hideProgress();
    EXPECT_FALSE(w->progressPanel()->isVisible());
    EXPECT_EQ(w->progressLabel()->text(), "正在处理数据，请稍候......");
    w->showProgress("x", true);
    EXPECT_TRUE(w->progressBar()->isVisible());
    w->hideProgress();
    f.notifier.answers = {true};
    w->close();
}

TEST_F(MainWindow, StaffGridTakesMoreWidthThanTheTabsAsDesigned) {
    w->resize(1400, 860);
    w->show();
    QApplication::processEvents();
    const double ratio = double(w->staffGrid()->width()) / w->recordTabs()->width();
    EXPECT_NEAR(ratio, 5205.0 / 4080.0, 0.08);
    // The salary history runs across the whole width below.
    EXPECT_GE(w->salaryGrid()->width(), w->staffGrid()->width() + w->recordTabs()->width());
    EXPECT_GT(w->salaryGrid()->y(), w->staffGrid()->y() + w->staffGrid()->height() - 1);
    f.notifier.answers = {true};
    w->close();
}

TEST_F(MainWindow, ClosingAsksFirst) {
    w->show();
    f.notifier.answers = {false};
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(f.notifier.entries.size(), 1);
    EXPECT_EQ(f.notifier.entries[0].title, "Kavlor");
    EXPECT_EQ(f.notifier.entries[0].text, "您确认退出<<Kavlor>>吗?");
    EXPECT_TRUE(f.notifier.entries[0].question);
    EXPECT_EQ(f.notifier.entries[0].buttons, MsgButtons::OkCancel);
    EXPECT_EQ(f.notifier.entries[0].icon, MsgIcon::Question);
    EXPECT_EQ(Rows("dab"), 2);

    // The exit command asks the same question.
    f.notifier.answers = {true};
    w->runCommand(FrmMain::CmdExit);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(f.notifier.entries.size(), 2);
}

TEST_F(MainWindow, DeletePersonRemovesAllRecordsOfThatPersonOnly) {
    w->selectPerson("00001", "张三");
    f.notifier.answers = {true};
    w->deleteSelectedPerson();
    ASSERT_EQ(f.notifier.entries.size(), 1);
    EXPECT_EQ(f.notifier.entries[0].title, "操作确认");
    EXPECT_EQ(f.notifier.entries[0].text, "您确认删除“张三”吗?");
    for (const char* table : {"dab", "jlb", "xlb", "khb", "gzbd"})
        EXPECT_EQ(Count(table, "00001"), 0) << table;
    EXPECT_EQ(Count("dab", "00002"), 1);
    EXPECT_EQ(Count("xlb", "00002"), 1);
    // The staff list is loaded again: the remaining person is selected.
    EXPECT_EQ(w->selectedPersonKey(), "00002");
}

TEST_F(MainWindow, DeletePersonRefusalsChangeNothing) {
    struct Case {
        const char* name;
        QString key;
        bool answer;
        QString message;
    };
    const Case cases[] = {
        {"nobody selected", "", true, "请选择要删除的记录！"},
        {"cancelled", "00001", false, "您确认删除“张三”吗?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.notifier.clear();
        f.notifier.answers = {c.answer};
        w->selectPerson(c.key, "张三");
        w->deleteSelectedPerson();
        ASSERT_EQ(f.notifier.entries.size(), 1);
        EXPECT_EQ(f.notifier.entries[0].text, c.message);
        EXPECT_EQ(Rows("dab"), 2);
        EXPECT_EQ(Count("gzbd", "00001"), 1);
    }
}

TEST_F(MainWindow, DeletePersonFailingHalfWayLeavesEveryRecord) {
    // The last of the five deletes fails: the earlier ones must be undone.
    f.db().exec(
        "create trigger no_gzbd_delete before delete on gzbd begin select raise(abort, '不许删除'); end");
    w->selectPerson("00001", "张三");
    f.notifier.answers = {true};
    w->deleteSelectedPerson();
    for (const char* table : {"dab", "jlb", "xlb", "khb", "gzbd"})
        EXPECT_EQ(Count(table, "00001"), 1) << table;
    ASSERT_EQ(f.notifier.entries.size(), 2);
    EXPECT_TRUE(f.notifier.entries[1].text.contains("不许删除"));
}

TEST_F(MainWindow, ConvertToRetireeMovesThePersonWhateverUnitIsSelected) {
    w->selectPerson("00001", "张三");
    // Another unit is current (after a name search, say): the person still leaves dab.
    w->nodeClicked(FindNodeByUnitCode(w->unitTree(), "2"));
    w->selectPerson("00001", "张三");
    f.notifier.answers = {true};
    w->convertSelectedToRetiree();
    ASSERT_EQ(f.notifier.entries.size(), 1);
    EXPECT_EQ(f.notifier.entries[0].title, "操作确认");
    EXPECT_EQ(f.notifier.entries[0].text, "您确认将“张三”转入离退休人员中吗？");
    EXPECT_EQ(Count("dab", "00001"), 0);
    EXPECT_EQ(Count("txb", "00001"), 1);
    // The records stay with the key.
    for (const char* table : {"jlb", "xlb", "khb", "gzbd"})
        EXPECT_EQ(Count(table, "00001"), 1) << table;
    EXPECT_EQ(f.db().scalar("select 离退时间 from txb where 序号 = '00001'").toString(), "2024.03");
}

TEST_F(MainWindow, ConvertToRetireeRefusals) {
    struct Case {
        const char* name;
        QString key, person;
        QList<bool> answers;
        int boxes;
    };
    const Case cases[] = {
        {"nobody selected", "", "", {true}, 0},
        {"header clicked", "00001", "姓名", {true}, 0},
        {"cancelled", "00001", "张三", {false}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.notifier.clear();
        f.notifier.answers = c.answers;
        w->selectPerson(c.key, c.person);
        w->convertSelectedToRetiree();
        EXPECT_EQ(f.notifier.entries.size(), c.boxes);
        EXPECT_EQ(Count("dab", "00001"), 1);
        EXPECT_EQ(Rows("txb"), 0);
    }
}

TEST_F(MainWindow, ConvertToRetireeFailingLeavesThePersonServing) {
    f.db().exec(
        "create trigger no_dab_delete before delete on dab begin select raise(abort, '不许删除'); end");
    w->selectPerson("00001", "张三");
    f.notifier.answers = {true};
    w->convertSelectedToRetiree();
    EXPECT_EQ(Count("dab", "00001"), 1);
    EXPECT_EQ(Rows("txb"), 0) << "the person is both serving and retired";
}

TEST_F(MainWindow, HelpOpensOurPageBesideTheProgram) {
    w->runCommand(FrmMain::CmdHelp);
    ASSERT_EQ(f.notifier.entries.size(), 1);
    EXPECT_EQ(f.notifier.entries[0].title, "系统提示");
    EXPECT_TRUE(f.launcher.urls.isEmpty());

    f.notifier.clear();
    QDir(f.t.folder()).mkpath("help");
    QFile page(QDir(f.t.folder()).filePath("help/index.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html></html>");
    page.close();
    w->runCommand(FrmMain::CmdHelp);
    EXPECT_TRUE(f.notifier.entries.isEmpty());
    ASSERT_EQ(f.launcher.urls.size(), 1);
    EXPECT_EQ(f.launcher.urls[0], QUrl::fromLocalFile(QDir(f.t.folder()).filePath("help/index.html")));

    // Nothing on the desktop shows the page: the clerk is told so, and where the page is.
    f.launcher.result = false;
    w->runCommand(FrmMain::CmdHelp);
    EXPECT_EQ(f.launcher.urls.size(), 2);
    ASSERT_EQ(f.notifier.entries.size(), 1);
    EXPECT_EQ(f.notifier.entries[0].title, "系统提示");
    EXPECT_TRUE(f.notifier.entries[0].text.startsWith("帮助页面不能打开"))
        << f.notifier.entries[0].text.toStdString();
    EXPECT_TRUE(f.notifier.entries[0].text.contains(QDir(f.t.folder()).filePath("help/index.html")));
}

TEST_F(MainWindow, ActivationReloadsOnlyWhenAskedAndForgetsDialogValues) {
    f.state.DialogTag = "dwxz";
    f.state.DialogValue = "7";
    f.db().exec("update dwmc set 单位名称 = '财政局（新）' where 编号 = '1'");
    w->activated();
    EXPECT_EQ(f.state.DialogTag, "");
    EXPECT_EQ(f.state.DialogValue, "");
    EXPECT_EQ(w->unitTree()->topLevelItem(0)->text(0), "财政局") << "reloaded without RefreshFlag";
    f.state.RefreshFlag = true;
    w->activated();
    EXPECT_FALSE(f.state.RefreshFlag);
    EXPECT_EQ(w->unitTree()->topLevelItem(0)->text(0), "财政局（新）");
    // Retirees' over-long keys are cut on every activation.
    InsertRow(f.db(), "txb", {{"序号", "000077"}, {"姓名", "退休者"}});
    w->activated();
    EXPECT_EQ(f.db().scalar("select 序号 from txb where 姓名 = '退休者'").toString(), "00077");
}

TEST_F(MainWindow, NameSearchHighlightsThePersonsUnitButKeepsTheCurrentOne) {
    PersonBuilder(f.db(), "00003").unit("2", "教育局").name("王小明").save();
    w->nameBox()->setText("  小明 ");
    w->nameSearchButton()->click();
    EXPECT_TRUE(w->nameSearchActive());
    EXPECT_EQ(w->selectedPersonKey(), "00003");
    EXPECT_EQ(NodeUnitCode(w->unitTree()->currentItem()), "2");
    EXPECT_EQ(f.state.CurrentUnitCode, "1");
    EXPECT_EQ(f.state.CurrentUnitName, "财政局");
    // A node click ends the search.
    w->nodeClicked(FindNodeByUnitCode(w->unitTree(), "1"));
    EXPECT_FALSE(w->nameSearchActive());
    // An empty box starts nothing.
    w->nameBox()->setText("   ");
    w->nameSearchButton()->click();
    EXPECT_FALSE(w->nameSearchActive());
}

TEST_F(MainWindow, SettingsHubOpensThePasswordWindowOnly) {
    FrmSystem hub(*f.ctx, w.get());
    EXPECT_EQ(hub.windowTitle(), "系统设置");
    for (int i : {0, 1, 2})
        EXPECT_FALSE(hub.picture(i)->isEnabled()) << i;
    // Picture 3 does nothing: no window opens.
    bool opened = false;
    hub.pictureClicked(3);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Picture 4: the password change window, and back to the hub.
    QString seen;
    OnNextModal([&](QWidget* modal) {
        opened = modal != nullptr;
        if (modal) seen = modal->windowTitle();
        EXPECT_NE(qobject_cast<FrmChangePWD*>(modal), nullptr);
    });
    hub.show();
    hub.picture(4)->click();
    EXPECT_TRUE(opened);
    EXPECT_EQ(seen, "更改口令");
    EXPECT_TRUE(hub.isVisible());
    hub.close();
}

TEST_F(MainWindow, ToolbarOpensTheSettingsHubModally) {
    QString seen;
    OnNextModal([&](QWidget* modal) {
        if (modal) seen = modal->windowTitle();
    });
    w->runCommand(FrmMain::CmdSettings);
    EXPECT_EQ(seen, "系统设置");
}

TEST(UpgradeWindow, StartsTheUpgradeProgramOnlyWhenItIsThere) {
    UiFixture f;
    FrmAbout w(*f.ctx);
    EXPECT_EQ(w.windowTitle(), "升级说明与操作技巧");
    EXPECT_EQ(w.Command1->text(), "开始升级");
    EXPECT_FALSE(w.startUpgrade());
    ASSERT_EQ(f.notifier.entries.size(), 1);
    EXPECT_EQ(f.notifier.entries[0].title, "提示信息");
    EXPECT_EQ(f.notifier.entries[0].text, "升级文件未找到！不能正常升级！");
    EXPECT_TRUE(f.launcher.programs.isEmpty());

    QFile program(w.upgradeProgram());
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\n");
    program.close();
    f.notifier.clear();
    EXPECT_TRUE(w.startUpgrade());
    EXPECT_TRUE(f.notifier.entries.isEmpty());
    ASSERT_EQ(f.launcher.programs.size(), 1);
    EXPECT_EQ(f.launcher.programs[0], QDir(f.t.folder()).filePath("update"));
    EXPECT_TRUE(f.launcher.argumentLists[0].isEmpty());
    EXPECT_EQ(f.launcher.folders[0], f.t.folder());
    // A start that fails shows nothing.
    f.launcher.result = false;
    EXPECT_FALSE(w.startUpgrade());
    EXPECT_TRUE(f.notifier.entries.isEmpty());
}

TEST(UpgradeWindow, ShowsANoteWhenThePageCannotBeShown) {
    struct Case {
        const char* name;
        QList<QPair<QString, QString>> settings;
        QString expected;
    };
    const Case cases[] = {
        {"no address", {}, "没有设置升级页面的地址"},
        {"page missing",
         {{"upgrade/pageUrl", "file:///nonexistent/kavlor/upgrade.html"}},
         "升级页面无法打开"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiFixture f(c.settings);
        FrmAbout w(*f.ctx);
        QEventLoop loop;
        QObject::connect(&w, &FrmAbout::pageFinished, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        EXPECT_TRUE(w.Web1->toPlainText().contains(c.expected)) << w.Web1->toPlainText().toStdString();
    }
}

TEST(UpgradeWindow, ShowsThePageFromItsAddress) {
    UiFixture f;
    const QString page = QDir(f.t.folder()).filePath("upgrade.html");
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html><body><h1>新版本说明</h1><p>第二版</p></body></html>");
    file.close();
    WriteSettings(f.t.folder(), {{"upgrade/pageUrl", QUrl::fromLocalFile(page).toString()}});
    FrmAbout w(*f.ctx);
    QEventLoop loop;
    QObject::connect(&w, &FrmAbout::pageFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(w.Web1->toPlainText().contains("新版本说明")) << w.Web1->toPlainText().toStdString();
}

TEST_F(MainWindow, RightClickOnAPersonChoosesItAndOpensTheMenu) {
    w->resize(1200, 800);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QAbstractItemView* view = qobject_cast<QAbstractItemView*>(w->staffGrid());
    if (!view) view = w->staffGrid()->findChild<QTableView*>();
    ASSERT_NE(view, nullptr);
    auto rowPoint = [&](int row) { return view->visualRect(view->model()->index(row, 3)).center(); };
    // The second person's row: chosen by the click, and the menu opens.
    int row = -1;
    for (int r = 0; r < view->model()->rowCount(); ++r)
        if (view->model()->index(r, 2).data().toString() == "00002") row = r;
    ASSERT_GE(row, 0);
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, rowPoint(row));
    EXPECT_EQ(w->selectedPersonKey(), "00002");
    EXPECT_EQ(w->selectedPersonName(), "李四");
    EXPECT_TRUE(w->popupMenu()->isVisible());
    w->popupMenu()->hide();

    // A left click chooses without a menu.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowPoint(0));
    EXPECT_FALSE(w->popupMenu()->isVisible());

    // The empty row of a unit without staff: nothing chosen, no menu.
    w->nodeClicked(FindNodeByUnitCode(w->unitTree(), "2"));
    w->selectPerson("", "");
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, rowPoint(0));
    EXPECT_EQ(w->selectedPersonKey(), "");
    EXPECT_FALSE(w->popupMenu()->isVisible());
    f.notifier.answers = {true};
    w->close();
}

TEST_F(MainWindow, RecordGridsFollowTheChosenPerson) {
    auto* education = qobject_cast<RecordGrid*>(w->recordTabs()->widget(0));
    auto* salary = qobject_cast<RecordGrid*>(w->salaryGrid());
    ASSERT_TRUE(education && salary);
    ASSERT_EQ(w->selectedPersonKey(), "00001");
    EXPECT_EQ(education->text(0, 1), "1990.07");
    EXPECT_EQ(salary->text(0, 1), "2006套改");

    auto* staff = qobject_cast<RecordGrid*>(w->staffGrid());
    ASSERT_NE(staff, nullptr);
    ASSERT_TRUE(staff->moveTo(1, 3));
    EXPECT_EQ(w->selectedPersonKey(), "00002");
    EXPECT_EQ(w->selectedPersonName(), "李四");
    EXPECT_EQ(education->text(0, 1), "1995.07");
    EXPECT_TRUE(salary->isKeyEmpty(0)) << "the salary rows of the person before are still shown";
}

TEST_F(MainWindow, ARefusedRowKeepsItsUnitListedAndChosen) {
    // A person of unit 2 whose stored key is too short: leaving the edited row is refused.
    PersonBuilder(f.db(), "0009").unit("2", "教育局").name("坏键").save();
    QTreeWidgetItem* unit1 = FindNodeByUnitCode(w->unitTree(), "1");
    QTreeWidgetItem* unit2 = FindNodeByUnitCode(w->unitTree(), "2");
    ASSERT_TRUE(unit1 && unit2);
    w->nodeClicked(unit2);
    auto* staff = qobject_cast<StaffGrid*>(w->staffGrid());
    ASSERT_NE(staff, nullptr);
    const int key = 2, birth = 5; // the staff grid's key and birth-month columns
    ASSERT_EQ(staff->text(0, key), "0009");
    Type(*staff, 0, birth, "1980.01");
    f.notifier.clear();
    f.notifier.answers = {false}; // the edit is kept for mending
    w->nodeClicked(unit1);
    EXPECT_EQ(f.notifier.texts(), QStringList({"人员代码必须输入5位字符，请重新输入！",
                                               "“人员”中修改的记录未能保存。\n是否放弃修改？"}));
    EXPECT_EQ(f.state.CurrentUnitCode, "2");
    EXPECT_EQ(w->unitTree()->currentItem(), unit2);
    EXPECT_EQ(staff->text(0, key), "0009");
    EXPECT_EQ(staff->mark(0), RowMark::Edited);
}

// The clerk answers every box with Enter: the refusal, then the question whether to give the
// typing up. The question's default is 否, so two Enters keep what was typed.
TEST_F(MainWindow, TwoEntersKeepTheTypingOfARefusedRow) {
    PersonBuilder(f.db(), "0009").unit("2", "教育局").name("坏键").save();
    BoxNotifier boxes;
    UiContext ctx{f.db(), f.state, boxes, *f.settings, f.clock, f.launcher, f.t.folder()};
    FrmMain main(ctx);
    main.load();
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    main.LoadUnitTree();
    main.nodeClicked(FindNodeByUnitCode(main.unitTree(), "2"));
    auto* staff = qobject_cast<StaffGrid*>(main.staffGrid());
    ASSERT_TRUE(staff);
    const int birth = 5;
    Type(*staff, 0, birth, "1980.01");
    QStringList seen;
    QTimer enter;
    QObject::connect(&enter, &QTimer::timeout, [&seen] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen << box->text();
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    enter.start(20);
    main.nodeClicked(FindNodeByUnitCode(main.unitTree(), "1"));
    enter.stop();
    EXPECT_EQ(seen, QStringList({"人员代码必须输入5位字符，请重新输入！",
                                 "“人员”中修改的记录未能保存。\n是否放弃修改？"}));
    EXPECT_EQ(f.state.CurrentUnitCode, "2");
    EXPECT_EQ(staff->text(0, birth), "1980.01");
    EXPECT_EQ(staff->mark(0), RowMark::Edited);
}

namespace {

const QString kCategoryMissing = QStringLiteral("职务类别不能为空，请重新输入！");
const QString kGiveUpCareer = QStringLiteral("“简历”中修改的记录未能保存。\n是否放弃修改？");

CareerGrid* CareerOf(FrmMain& w) {
    return qobject_cast<CareerGrid*>(w.recordTabs()->widget(2));
}

} // namespace

TEST_F(MainWindow, ThePersonChangesOnlyWhenTheRecordGridsCanFollow) {
    auto* staff = qobject_cast<StaffGrid*>(w->staffGrid());
    CareerGrid* career = CareerOf(*w);
    ASSERT_TRUE(staff && career);
    ASSERT_EQ(career->personKey(), "00001");
    // A career event whose category was emptied cannot be stored.
    career->editText(0, 3, "");
    f.notifier.clear();
    f.notifier.answers = {false};
    EXPECT_FALSE(staff->moveTo(1, 3));
    EXPECT_EQ(f.notifier.texts(), QStringList({kCategoryMissing, kGiveUpCareer}));
    EXPECT_EQ(staff->currentRow(), 0);
    EXPECT_EQ(w->selectedPersonKey(), "00001");
    EXPECT_EQ(career->personKey(), "00001");
    EXPECT_EQ(career->mark(0), RowMark::Edited);
    EXPECT_EQ(w->recordTabs()->currentWidget(), career);

    // Giving the edit up lets every grid move on together; nothing of it is stored.
    QApplication::processEvents();
    f.notifier.answers = {true};
    EXPECT_TRUE(staff->moveTo(1, 3));
    EXPECT_EQ(w->selectedPersonKey(), "00002");
    EXPECT_EQ(career->personKey(), "00002");
    EXPECT_EQ(f.db().scalar("select 职务类别 from jlb where 序号='00001'").toString(), "公务员");
}

TEST_F(MainWindow, ACommandThatNeedsTheGridsSaysWhyARowWaitsAndMayGiveItUp) {
    PersonBuilder(f.db(), "00003").unit("2", "教育局").name("张五").save();
    auto* staff = qobject_cast<StaffGrid*>(w->staffGrid());
    CareerGrid* career = CareerOf(*w);
    ASSERT_TRUE(staff && career);
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const QList<Case> cases = {
        {"tree click", [&] { w->nodeClicked(FindNodeByUnitCode(w->unitTree(), "2")); }},
        {"duty filter", [&] { w->FilterStaffByPost("科员"); }},
        {"name search", [&] { w->FindStaffByName("张五"); }},
        {"计算全部", [&] { w->computeUnit(); }},
        {"单独计算", [&] { w->computeSelectedPerson(); }},
        {"重新核算", [&] { w->replaySelectedPerson(); }},
        {"删除", [&] { w->deleteSelectedPerson(); }},
        {"转离退", [&] { w->convertSelectedToRetiree(); }},
    };
    const int salaryRows = Rows("gzbd");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        career->editText(0, 3, "");
        QApplication::processEvents();
        f.notifier.clear();
        f.notifier.answers = {false};
        c.run();
        EXPECT_EQ(f.notifier.texts(), QStringList({kCategoryMissing, kGiveUpCareer}));
        EXPECT_EQ(f.state.CurrentUnitCode, "1");
        EXPECT_EQ(w->selectedPersonKey(), "00001");
        EXPECT_EQ(career->personKey(), "00001");
        EXPECT_EQ(career->mark(0), RowMark::Edited);
        EXPECT_EQ(staff->rowCount(), 2);
        EXPECT_EQ(Rows("gzbd"), salaryRows);
        EXPECT_EQ(Count("dab", "00001"), 1);
        career->discardPending();
    }

    // Given up, the command runs.
    career->editText(0, 3, "");
    QApplication::processEvents();
    f.notifier.clear();
    f.notifier.answers = {true};
    w->nodeClicked(FindNodeByUnitCode(w->unitTree(), "2"));
    EXPECT_EQ(f.notifier.texts(), QStringList({kCategoryMissing, kGiveUpCareer}));
    EXPECT_EQ(f.state.CurrentUnitCode, "2");
    EXPECT_EQ(w->selectedPersonKey(), "00003");
    EXPECT_EQ(career->personKey(), "00003");
    EXPECT_EQ(f.db().scalar("select 职务类别 from jlb where 序号='00001'").toString(), "公务员");
}

// A post chosen in the duty filter while a record waits that cannot be stored: after 否 the staff
// list stays as it was, and the filter shows the post that list is filtered by; after 是 the
// chosen post lists and stays shown.
TEST_F(MainWindow, TheDutyFilterShowsThePostInForceAfterARefusedChoice) {
    w->show();
    auto* staff = qobject_cast<StaffGrid*>(w->staffGrid());
    CareerGrid* career = CareerOf(*w);
    QComboBox* duty = w->dutyFilter();
    ASSERT_TRUE(staff && career && duty);
    // As a click on an item of the open list chooses it.
    const auto choose = [&](const QString& post) {
        const int i = duty->findText(post);
        ASSERT_GE(i, 0);
        duty->setCurrentIndex(i);
        emit duty->activated(i);
        QApplication::processEvents();
    };
    choose("科员");
    ASSERT_EQ(GridTexts(*staff, 3), QStringList({"张三"}));
    career->editText(0, 3, "");
    f.notifier.clear();
    f.notifier.answers = {false};
    choose("办事员");
    EXPECT_EQ(f.notifier.texts(), QStringList({kCategoryMissing, kGiveUpCareer}));
    EXPECT_EQ(GridTexts(*staff, 3), QStringList({"张三"}));
    EXPECT_EQ(duty->currentText(), "科员");

    f.notifier.answers = {true};
    choose("办事员");
    EXPECT_EQ(duty->currentText(), "办事员");
    EXPECT_FALSE(GridTexts(*staff, 3).contains("张三"));
}

namespace {

// One notch of the wheel over the middle of a widget; negative steps turn it towards the clerk.
void Wheel(QWidget* target, int steps) {
    const QPoint at = target->rect().center();
    QWheelEvent e(QPointF(at), QPointF(target->mapToGlobal(at)), QPoint(), QPoint(0, 120 * steps),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
    QApplication::processEvents();
}

} // namespace

// The wheel over a drop-down cell whose list is not shown open changes nothing, so nothing is
// stored when the row is left; with the list shown open the wheel scrolls the list.
TEST_F(MainWindow, TheWheelChangesADropDownCellOnlyThroughItsOpenList) {
    f.db().exec("update dab set 性别='男' where 序号='00001'");
    w->resize(1200, 800);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->LoadUnitTree();
    auto* staff = qobject_cast<StaffGrid*>(w->staffGrid());
    CareerGrid* career = CareerOf(*w);
    ASSERT_TRUE(staff && career);
    w->recordTabs()->setCurrentWidget(career);
    struct Case {
        const char* name;
        RecordGrid* grid;
        int column;
        QString sql;
        QString value;
    };
    const Case cases[] = {
        {"career 变化原因", career, 2, "select 变化原因 from jlb where 序号='00001'", "新参加工作"},
        {"staff 性别", staff, 4, "select 性别 from dab where 序号='00001'", "男"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.notifier.clear();
        ASSERT_EQ(c.grid->text(0, c.column), c.value);
        c.grid->view()->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(c.grid->moveTo(0, c.column));
        QTest::keyClick(c.grid->view(), Qt::Key_F2);
        auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget());
        ASSERT_NE(combo, nullptr);
        for (int steps : {-1, -1, 1, -1}) {
            Wheel(combo, steps);
            EXPECT_EQ(combo->currentText(), c.value);
        }
        // Leaving the row stores nothing: the cell was never changed.
        w->nameBox()->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        EXPECT_EQ(c.grid->text(0, c.column), c.value);
        EXPECT_EQ(c.grid->mark(0), RowMark::Loaded);
        EXPECT_EQ(f.db().scalar(c.sql).toString(), c.value);
        EXPECT_TRUE(f.notifier.entries.isEmpty()) << f.notifier.texts().join('|').toStdString();
    }

    // Shown open, a list longer than it shows scrolls under the wheel, and nothing is chosen by
    // that.
    career->view()->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(career->moveTo(0, 2));
    QTest::keyClick(career->view(), Qt::Key_F2);
    auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget());
    ASSERT_NE(combo, nullptr);
    // A list longer than it shows (the style would show these eleven items whole).
    combo->setStyleSheet("QComboBox { combobox-popup: 0; }");
    combo->setMaxVisibleItems(4);
    combo->showPopup();
    QApplication::processEvents();
    ASSERT_TRUE(combo->view()->isVisible());
    QScrollBar* bar = combo->view()->verticalScrollBar();
    const int top = bar->value();
    Wheel(combo->view()->viewport(), -1);
    EXPECT_GT(bar->value(), top);
    EXPECT_EQ(combo->currentText(), "新参加工作");
    combo->hidePopup();
}

// A click on another unit while a row waits: after 否 the tree's highlight returns to the unit
// the grids still show.
TEST_F(MainWindow, AfterNoTheTreeHighlightsTheUnitTheGridsShow) {
    w->resize(1200, 800);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->LoadUnitTree();
    QTreeWidget* tree = w->unitTree();
    tree->expandAll();
    QTreeWidgetItem* unit1 = FindNodeByUnitCode(tree, "1");
    QTreeWidgetItem* unit2 = FindNodeByUnitCode(tree, "2");
    ASSERT_TRUE(unit1 && unit2);
    ASSERT_EQ(tree->currentItem(), unit1);
    CareerGrid* career = CareerOf(*w);
    struct Case {
        const char* name;
        std::function<void()> choose;
    };
    const Case cases[] = {
        {"click",
         [&] {
             QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(unit2).center());
         }},
        {"keys",
         [&] {
             tree->setFocus(Qt::MouseFocusReason);
             QTest::keyClick(tree, tree->indexOfTopLevelItem(unit2) > tree->indexOfTopLevelItem(unit1)
                                       ? Qt::Key_Down
                                       : Qt::Key_Up);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        career->editText(0, 3, "");
        QApplication::processEvents();
        f.notifier.clear();
        f.notifier.answers = {false};
        c.choose();
        QApplication::processEvents();
        EXPECT_EQ(f.notifier.texts(), QStringList({kCategoryMissing, kGiveUpCareer}))
            << f.notifier.texts().join('|').toStdString();
        EXPECT_EQ(f.state.CurrentUnitCode, "1");
        EXPECT_EQ(tree->currentItem(), unit1);
        EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*>({unit1}));
        career->discardPending();
    }
}

// 系统设置 stores what waits in the grids before the hub opens, as every command that opens a
// window does: a row that cannot be stored is given up or keeps the hub shut. What the hub's unit
// window deleted is gone from the lists when the hub closes.
TEST_F(MainWindow, SettingsStoreWhatWaitsFirstAndTheListsFollowTheHub) {
    CareerGrid* career = CareerOf(*w);
    auto* staff = qobject_cast<StaffGrid*>(w->staffGrid());
    ASSERT_TRUE(career && staff);
    QStringList storedWhenOpened;
    f.ctx->windows.units = [&](QWidget*) {
        storedWhenOpened << f.db().scalar("select 职务 from jlb where 序号='00001'").toString();
        // The unit window deletes unit 1 with its staff, as its 删除 does.
        Transaction t(f.db());
        records::UnitRecords(f.db()).deleteUnit("1");
        records::StaffRecords(f.db()).deleteServingStaffOf("1");
        t.commit();
        f.state.RefreshFlag = true;
        f.state.CurrentUnitCode.clear();
    };
    int hubs = 0;
    const auto settings = [&](bool deleteUnit) {
        OnNextModal([&hubs, deleteUnit](QWidget* modal) {
            if (auto* hub = qobject_cast<FrmSystem*>(modal)) {
                ++hubs;
                if (deleteUnit) hub->pictureClicked(0);
            }
        });
        w->runCommand(FrmMain::CmdSettings);
        QApplication::processEvents();
    };

    // A row that cannot be stored: 否 keeps the typing and the hub shut.
    career->editText(0, 3, "");
    QApplication::processEvents();
    f.notifier.clear();
    f.notifier.answers = {false};
    settings(false);
    EXPECT_EQ(hubs, 0);
    EXPECT_EQ(f.notifier.texts(), QStringList({kCategoryMissing, kGiveUpCareer}));
    EXPECT_EQ(career->mark(0), RowMark::Edited);

    // 是 gives it up, and the hub opens.
    f.notifier.clear();
    f.notifier.answers = {true};
    settings(false);
    EXPECT_EQ(hubs, 1);
    EXPECT_EQ(career->mark(0), RowMark::Loaded);
    EXPECT_EQ(career->text(0, 3), "公务员");

    // A row that can be stored is stored before the hub opens.
    career->editText(0, 4, "办事员");
    QApplication::processEvents();
    f.notifier.clear();
    settings(true);
    EXPECT_EQ(hubs, 2);
    EXPECT_EQ(storedWhenOpened, QStringList({"办事员"}));
    EXPECT_TRUE(f.notifier.entries.isEmpty()) << f.notifier.texts().join('|').toStdString();

    // The deleted unit and its staff are listed no more, and nothing of them waits.
    EXPECT_EQ(FindNodeByUnitCode(w->unitTree(), "1"), nullptr);
    EXPECT_EQ(f.state.CurrentUnitCode, "2");
    EXPECT_EQ(NodeUnitCode(w->unitTree()->currentItem()), "2");
    ASSERT_EQ(staff->rowCount(), 1);
    EXPECT_TRUE(staff->isKeyEmpty(0));
    EXPECT_EQ(w->selectedPersonKey(), "");
    EXPECT_EQ(career->personKey(), "");
    EXPECT_EQ(Count("jlb", "00001"), 0);
}

// The person of the grids was deleted meanwhile (with a unit, or by another window): what waits
// for that person is refused aloud and stays for the clerk to give up; nothing is stored, and no
// row shows as stored. So is the edit of a record deleted meanwhile.
TEST(MainWindowDeletedMeanwhile, ARowOfAPersonOrRecordDeletedMeanwhileIsRefusedAndNothingIsStored) {
    const QString personGone = QStringLiteral("该人员已被删除，未能保存！");
    const QString recordGone = QStringLiteral("该记录已被删除，未能保存！");
    struct Case {
        const char* name;
        int tab;                              // the record grid's tab; -1 for the staff grid
        std::function<int(RecordGrid&)> edit; // returns the row edited
        const char* deleted;                  // what another window deleted meanwhile
        const char* stored;                   // what the tables hold afterwards
        QString expected;
        QString refusal;
        QString where;
        RowMark mark;
    };
    const auto editCell = [](int column, const QString& text) {
        return [column, text](RecordGrid& g) {
            g.editText(0, column, text);
            return 0;
        };
    };
    const char* personDeleted = "delete from dab where 序号='00001'";
    const Case cases[] = {
        {"staff 出生年月", -1, editCell(5, "1971.05"), personDeleted,
         "select count(*) from dab where 序号='00001'", "0", personGone, "人员", RowMark::Edited},
        {"education 学历", 0, editCell(2, "硕士"), personDeleted,
         "select group_concat(学历) from xlb where 序号='00001'", "本科", personGone, "学历",
         RowMark::Edited},
        {"appraisal 考核结果", 1, editCell(2, "优秀"), personDeleted,
         "select group_concat(考核结果) from khb where 序号='00001'", "称职", personGone, "年度考核",
         RowMark::Edited},
        {"new career event", 2,
         [](RecordGrid& g) {
             g.view()->setFocus(Qt::MouseFocusReason);
             g.moveTo(g.rowCount() - 1, 1);
             QTest::keyClick(g.view(), Qt::Key_Down);
             const int row = g.currentRow();
             g.editText(row, 1, "2010.01");
             g.editText(row, 3, "公务员");
             return row;
         },
         personDeleted, "select count(*) from jlb where 序号='00001'", "1", personGone, "简历", RowMark::New},
        {"appraisal deleted meanwhile", 1, editCell(2, "优秀"), "delete from khb where 序号='00001'",
         "select count(*) from khb where 序号='00001'", "0", recordGone, "年度考核", RowMark::Edited},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiFixture f;
        AddTwoPersons(f.db());
        FrmMain w(*f.ctx);
        w.load();
        w.resize(1200, 800);
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        w.LoadUnitTree();
        ASSERT_EQ(w.selectedPersonKey(), "00001");
        auto* grid = qobject_cast<RecordGrid*>(c.tab < 0 ? w.staffGrid() : w.recordTabs()->widget(c.tab));
        ASSERT_NE(grid, nullptr);
        if (c.tab >= 0) w.recordTabs()->setCurrentIndex(c.tab);
        const int row = c.edit(*grid);
        ASSERT_GE(row, 0);
        ASSERT_EQ(grid->mark(row), c.mark);
        f.db().exec(c.deleted);
        f.notifier.clear();
        // The clerk leaves the grid.
        grid->view()->setFocus(Qt::MouseFocusReason);
        w.nameBox()->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        EXPECT_EQ(f.notifier.texts(), QStringList({c.refusal}));
        EXPECT_EQ(grid->mark(row), c.mark);
        EXPECT_EQ(grid->pendingRow(), row);
        EXPECT_EQ(f.db().scalar(c.stored).toString(), c.expected);
        // The next command asks whether to give the row up; 是 gives it up.
        f.notifier.clear();
        f.notifier.answers = {true};
        w.nodeClicked(FindNodeByUnitCode(w.unitTree(), "2"));
        EXPECT_EQ(f.notifier.texts(),
                  QStringList({c.refusal,
                               QStringLiteral("“%1”中修改的记录未能保存。\n是否放弃修改？").arg(c.where)}));
        EXPECT_FALSE(grid->hasPendingEdit());
        EXPECT_EQ(f.state.CurrentUnitCode, "2");
        EXPECT_EQ(f.db().scalar(c.stored).toString(), c.expected);
    }
}

TEST_F(MainWindow, PopupDeleteOfANewPersonRowThatWasNeverSavedDropsIt) {
    w->resize(1200, 800);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    auto* staff = qobject_cast<StaffGrid*>(w->staffGrid());
    ASSERT_NE(staff, nullptr);
    staff->view()->setFocus();
    ASSERT_TRUE(staff->moveTo(1, 3));
    QTest::keyClick(staff->view(), Qt::Key_Down);
    ASSERT_EQ(staff->rowCount(), 3);
    const QString key = staff->text(2, 2);
    ASSERT_FALSE(key.isEmpty());
    staff->editText(2, 3, "王五");
    ASSERT_EQ(w->selectedPersonKey(), key);
    f.notifier.clear();
    f.notifier.answers = {true};
    w->deleteSelectedPerson();
    EXPECT_EQ(Count("dab", key), 0);
    EXPECT_EQ(staff->rowCount(), 2);
    EXPECT_EQ(Rows("dab"), 2);
    f.notifier.answers = {true};
    w->close();
}

// The first person of a unit is typed into the unit's empty row; once stored, that person is the
// one whose records the clerk adds next.
TEST_F(MainWindow, TheFirstPersonTypedIntoAnEmptyUnitTakesRecordsAtOnce) {
    w->resize(1200, 800);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->nodeClicked(FindNodeByUnitCode(w->unitTree(), "2"));
    auto* staff = qobject_cast<StaffGrid*>(w->staffGrid());
    auto* education = qobject_cast<RecordGrid*>(w->recordTabs()->widget(0));
    ASSERT_TRUE(staff && education);
    ASSERT_EQ(staff->rowCount(), 1);
    ASSERT_EQ(w->selectedPersonKey(), "");
    staff->view()->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(staff->view(), Qt::Key_Down);
    const QString key = staff->text(0, 2);
    ASSERT_FALSE(key.isEmpty());
    SendText(*staff, QStringLiteral("王五"));
    // The clerk goes on to the 学历 grid: leaving the staff grid stores the person.
    f.notifier.clear();
    education->view()->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(Count("dab", key), 1);
    EXPECT_EQ(w->selectedPersonKey(), key);
    EXPECT_EQ(w->selectedPersonName(), "王五");
    QTest::keyClick(education->view(), Qt::Key_Down);
    EXPECT_TRUE(f.notifier.entries.isEmpty()) << f.notifier.texts().join('|').toStdString();
    ASSERT_EQ(education->mark(0), RowMark::New);
    education->editText(0, 1, "2001.07");
    education->editText(0, 2, "本科");
    w->nameBox()->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_TRUE(f.notifier.entries.isEmpty()) << f.notifier.texts().join('|').toStdString();
    EXPECT_EQ(f.db().scalar("select 学历 from xlb where 序号=?", {key}).toString(), "本科");
    f.notifier.answers = {true};
    w->close();
}

TEST_F(MainWindow, ALockedDatabaseIsReportedAndTheWindowStaysUsable) {
    // A person whose place in the order is still missing: listing the unit has to write.
    PersonBuilder(f.db(), "00003").unit("2", "教育局").name("王五").save();
    f.db().exec("update dab set 排序=null where 序号='00003'");
    Db other;
    other.open(f.t.path(), kTestKey);
    Transaction lock(other);
    other.exec("update dwmc set 层次=层次");
    f.db().exec("pragma busy_timeout=50");

    f.notifier.clear();
    EXPECT_NO_THROW(w->nodeClicked(FindNodeByUnitCode(w->unitTree(), "2")));
    ASSERT_FALSE(f.notifier.entries.isEmpty());
    EXPECT_TRUE(f.notifier.entries[0].text.contains("locked"));
    EXPECT_EQ(w->selectedPersonKey(), "");
    EXPECT_EQ(CareerOf(*w)->personKey(), "");

    // Unit 1 needs no writing: it is listed while the lock is held.
    f.notifier.clear();
    EXPECT_NO_THROW(w->nodeClicked(FindNodeByUnitCode(w->unitTree(), "1")));
    EXPECT_TRUE(f.notifier.texts().isEmpty());
    EXPECT_EQ(w->selectedPersonKey(), "00001");
    EXPECT_EQ(CareerOf(*w)->personKey(), "00001");

    // Once the lock is gone, unit 2 is listed.
    lock.commit();
    w->nodeClicked(FindNodeByUnitCode(w->unitTree(), "2"));
    EXPECT_EQ(w->selectedPersonKey(), "00003");
}

// The windows of the other subsystems are handed over by the program: each enables its commands
// and opens only once the grids have stored what waits, so nothing edited here is written after
// what the window changed.
TEST_F(MainWindow, HandedWindowsOpenFromTheirCommandsAfterThePendingEditsAreStored) {
    struct Case {
        const char* name;
        std::function<void(QWidget*)> UiContext::SubsystemWindows::*window;
        std::function<void(FrmMain&)> command;
    };
    const auto toolbar = [](int n) { return [n](FrmMain& m) { m.runCommand(n); }; };
    const auto popup = [](const char* caption) {
        return [caption](FrmMain& m) {
            for (QAction* a : m.popupMenu()->actions())
                if (a->text() == QString::fromUtf8(caption)) a->trigger();
        };
    };
    const Case cases[] = {
        {"人员维护", &UiContext::SubsystemWindows::staffEditor, toolbar(FrmMain::CmdStaffEditor)},
        {"新增", &UiContext::SubsystemWindows::staffEditor, popup("新增")},
        {"修改", &UiContext::SubsystemWindows::staffEditor, popup("修改")},
        {"导入备份", &UiContext::SubsystemWindows::exchange, toolbar(FrmMain::CmdImportExport)},
        {"人员调动", &UiContext::SubsystemWindows::transfer, toolbar(FrmMain::CmdTransfer)},
        {"人员排序", &UiContext::SubsystemWindows::staffOrder, toolbar(FrmMain::CmdStaffOrder)},
        {"pop-up 人员排序", &UiContext::SubsystemWindows::staffOrder, popup("人员排序")},
        {"图例说明", &UiContext::SubsystemWindows::legend, popup("图例说明")},
    };
    const int birth = 5; // the staff grid's birth-month column
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiFixture g;
        AddUnit(g.db(), "1", "财政局");
        PersonBuilder(g.db(), "00001").unit("1", "财政局").name("张三").save();
        QStringList seen;
        QString handedIn;
        g.ctx->windows.*c.window = [&](QWidget* parent) {
            seen << g.db().scalar("select 出生年月 from dab where 序号 = '00001'").toString();
            handedIn = g.state.DialogValue;
            EXPECT_NE(parent, nullptr);
        };
        auto main = std::make_unique<FrmMain>(*g.ctx);
        main->load();
        main->LoadUnitTree();
        auto* staff = qobject_cast<StaffGrid*>(main->staffGrid());
        ASSERT_NE(staff, nullptr);
        staff->editText(0, birth, "1980.01");
        c.command(*main);
        EXPECT_EQ(seen, QStringList({"1980.01"}));
        if (c.window == &UiContext::SubsystemWindows::exchange) {
            EXPECT_EQ(handedIn, "1");
        }

        // A row the grid refuses to store keeps the window shut.
        seen.clear();
        staff->editText(0, 2, "12");
        g.notifier.answers = {false, false};
        c.command(*main);
        EXPECT_TRUE(seen.isEmpty());
    }
}

TEST_F(MainWindow, TheHubOpensTheWindowsItIsHanded) {
    QStringList opened;
    f.ctx->windows.units = [&](QWidget*) { opened << "units"; };
    f.ctx->windows.remoteAllowances = [&](QWidget*) { opened << "remote"; };
    FrmSystem hub(*f.ctx, w.get());
    EXPECT_TRUE(hub.picture(0)->isEnabled());
    EXPECT_FALSE(hub.picture(1)->isEnabled());
    EXPECT_TRUE(hub.picture(2)->isEnabled());
    for (int i : {0, 1, 2})
        hub.pictureClicked(i);
    EXPECT_EQ(opened, QStringList({"units", "remote"}));
}

namespace {

// The 高套低套 button of the staff list opens the placement dialog the program hands over; the
// code it hands back shows in the row once the main window is active again.
TEST_F(MainWindow, ThePlacementButtonOpensTheDialogTheProgramHandsOver) {
    QList<QWidget*> parents;
    QString handedIn;
    f.ctx->windows.placement = [&](QWidget* parent) {
        parents << parent;
        handedIn = f.state.DialogValue;
        f.state.DialogValue = "100008";
    };
    f.db().exec("update dab set 高套低套原因='010000' where 序号='00001'");
    auto main = std::make_unique<FrmMain>(*f.ctx);
    main->load();
    main->resize(1400, 900);
    main->show();
    main->LoadUnitTree();
    auto* staff = qobject_cast<StaffGrid*>(main->staffGrid());
    ASSERT_NE(staff, nullptr);
    ASSERT_EQ(staff->text(0, 2), "00001");
    const QRect cell = staff->view()->visualRect(staff->model()->index(0, 6));
    QTest::mouseClick(staff->view()->viewport(), Qt::LeftButton, {},
                      QPoint(cell.right() - 6, cell.center().y()));
    EXPECT_EQ(parents, QList<QWidget*>({main.get()}));
    EXPECT_EQ(handedIn, "010000");
    main->activated();
    EXPECT_EQ(staff->text(0, 6), "100008");
    EXPECT_EQ(staff->mark(0), RowMark::Edited);
}

} // namespace

// A unit run over a generated unit with salary histories: the bar counts the persons and the
// windows keep being drawn while it runs; its one box comes at the end.
TEST(MainWindowUnitRun, TheBarMovesAndTheWindowsAreDrawnWhileTheUnitRuns) {
    UiFixture f;
    const bench::ProvinceShape shape{.persons = 300, .today = f.clock.today(), .firstUnitPersons = 300};
    const bench::ProvinceSummary summary = bench::FillProvince(f.db(), shape);
    bench::AddPayHistories(f.db(), shape.seed);
    FrmMain w(*f.ctx);
    w.load();
    w.LoadUnitTree();
    w.show();
    f.state.CurrentUnitCode = summary.bigUnitCode;
    auto* bar = w.findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    QList<int> values;
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int v) { values << v; });
    TickWatch watch;
    w.computeUnit();
    watch.stop();
    EXPECT_EQ(bar->maximum(), 300);
    ASSERT_FALSE(values.isEmpty());
    EXPECT_EQ(values.last(), 300);
    EXPECT_GE(watch.ticks(), 3) << "over " << watch.elapsedMs() << " ms";
    // Drawn every 50 ms; the bound leaves room for a busy machine.
    EXPECT_LE(watch.longestGapMs(), 250) << "over " << watch.elapsedMs() << " ms";
    EXPECT_EQ(f.notifier.entries.size(), 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
