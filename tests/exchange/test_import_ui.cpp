// The staff-import page and the four-sheet import tool, offscreen. With KAVLOR_SHOTS set to a
// folder, the windows are also saved there as pictures (the page, an import in progress, the
// tool).

#include "FrmCydr.h"
#include "ImportFixtures.h"
#include "SheetImportPage.h"
#include "TickWatch.h"
#include "UiFixture.h"
#include "UnitTree.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace kav {
namespace {

using namespace kav::test;

// Grabs the widget as it is drawn at this moment and saves it as `<name>.png` in the folder that
// KAVLOR_SHOTS names. With the variable unset or empty it returns before grabbing, so ordinary
// runs pay nothing. The folder is joined with a plain slash and is not created here.
void Shoot(QWidget* w, const char* name) {
    const QByteArray dir = qgetenv("KAVLOR_SHOTS");
    if (dir.isEmpty()) return;
    w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name) +
                   QStringLiteral(".png"));
}

class ImportPageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A failed ASSERT in SetUp ends the test before its body runs, and the fixtures' log is
        // printed in its place.
        ASSERT_TRUE(ImportFixtures::ready()) << ImportFixtures::log();
        // The unit's stored name ends in a space. The page test below expects the box, and the
        // persons' 所属单位, to hold 第五小学 without that space.
        AddUnit(f.db(), "5", "第五小学 ");
    }
    // Counts every person in dab, whatever their unit. The tests start from none.
    int persons() { return f.db().scalar("select count(*) from dab").toInt(); }
    UiFixture f;
};

TEST_F(ImportPageTest, PageShowsTheHandedUnitAndImportsTheChosenSheet) {
    f.state.DialogValue = "5";
    SheetImportPage page(*f.ctx, nullptr);
    page.resize(520, 260);
    EXPECT_EQ(page.unitBox()->text(), "第五小学");
    EXPECT_TRUE(page.organOption()->isChecked());
    EXPECT_EQ(page.organOption()->text(), "机关单位数据");
    EXPECT_EQ(page.institutionOption()->text(), "事业单位数据");
    EXPECT_EQ(page.openButton()->text(), "打开表格");
    // The group boxes are collected in child order, so the expectation below also fixes their
    // order on the page.
    QStringList frames;
    for (const QGroupBox* g : page.findChildren<QGroupBox*>())
        frames << g->title();
    EXPECT_EQ(frames, (QStringList{"因表格差异请导入前选择", "新建单位编辑"}));
    EXPECT_TRUE(page.progressBar()->isHidden());
    EXPECT_TRUE(page.progressLabel()->isHidden());
    page.show();
    Shoot(&page, "import_page");

    // Counts the calls to the picker, so the test can show that one click opens it exactly once.
    int asked = 0;
    page.chooseFile = [&] {
        ++asked;
        return ImportFixtures::path("organ.xls");
    };
    QList<int> rows;
    // Starts true and is ANDed at every imported row, so a single row reported while the bar or
    // its label is hidden turns it false for good.
    bool barShown = true;
    QObject::connect(&page, &SheetImportPage::rowImported, [&](int row) {
        rows << row;
        barShown = barShown && page.progressBar()->isVisible() && page.progressLabel()->isVisible();
        // Only the organ run takes this picture, at its fifth sheet row, while the bar is showing.
        if (row == 5 && page.organOption()->isChecked()) Shoot(&page, "import_in_progress");
    });
    page.openButton()->click();
    EXPECT_EQ(asked, 1);
    // The sheet's data starts on its third row, so the five persons in organ.xls report rows 3 to
    // 7.
    EXPECT_EQ(rows, (QList<int>{3, 4, 5, 6, 7}));
    EXPECT_TRUE(barShown);
    EXPECT_TRUE(page.progressBar()->isHidden());
    EXPECT_EQ(persons(), 5);
    EXPECT_EQ(f.db().scalar("select count(*) from dab where 单位编号='5' and 所属单位='第五小学'").toInt(),
              5);
    EXPECT_TRUE(f.state.RefreshFlag);
    ASSERT_EQ(f.notifier.entries.size(), 1);
    EXPECT_TRUE(f.notifier.entries[0].text.startsWith("数据导入完毕，请检查！"));

    // The institution option reads the other layout.
    f.notifier.clear();
    // The second run adds the institution sheet's four persons to the five already imported, which
    // gives nine below.
    page.institutionOption()->click();
    page.chooseFile = [] { return ImportFixtures::path("institution.xls"); };
    page.openButton()->click();
    EXPECT_EQ(persons(), 9);
    EXPECT_TRUE(f.notifier.entries.value(0).text.startsWith("数据导入完毕，请刷新检查！"));
}

// The end message never stands over a progress bar that still shows the run.
TEST_F(ImportPageTest, TheProgressIsTakenDownBeforeTheEndMessage) {
    // Notes, at each message and detailed message, whether the bar or its label was still visible,
    // then passes the call on so that entries are still recorded.
    struct Probe : RecordingNotifier {
        std::function<bool()> barShown;
        QList<bool> shownAtMessage;
        void message(const QString& title, const QString& text, MsgIcon icon) override {
            shownAtMessage << barShown();
            RecordingNotifier::message(title, text, icon);
        }
        void detailedMessage(const QString& title, const QString& text, const QString& details,
                             MsgIcon icon) override {
            shownAtMessage << barShown();
            RecordingNotifier::detailedMessage(title, text, details, icon);
        }
    } probe;
    // The same context as the fixture's, except that messages go to the probe.
    UiContext ctx{f.db(), f.state, probe, *f.settings, f.clock, f.launcher, f.t.folder()};
    f.state.DialogValue = "5";
    SheetImportPage page(ctx, nullptr);
    page.show();
    // Set after the page exists, because the lambda reads the page by reference.
    probe.barShown = [&] { return page.progressBar()->isVisible() || page.progressLabel()->isVisible(); };
    page.chooseFile = [] { return ImportFixtures::path("organ.xls"); };
    page.openButton()->click();
    ASSERT_EQ(probe.entries.size(), 1);
    EXPECT_TRUE(probe.entries[0].text.startsWith("数据导入完毕"));
    // Exactly one message came, and the progress was already hidden when it did.
    EXPECT_EQ(probe.shownAtMessage, QList<bool>({false}));
}

TEST_F(ImportPageTest, NoUnitOrBlankBoxRefusesBeforeTheDialog) {
    struct Case {
        const char* what;
        QString handed, typed;
    };
    // The second case types a full-width space, which must count as a blank box just as an empty
    // one does.
    const Case cases[] = {{"no unit handed in, a name typed", "", "新单位"},
                          {"a unit whose box was emptied", "5", "　"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.notifier.clear();
        f.state.DialogValue = c.handed;
        SheetImportPage page(*f.ctx, nullptr);
        page.unitBox()->setText(c.typed);
        bool asked = false;
        page.chooseFile = [&] {
            asked = true;
            return ImportFixtures::path("organ.xls");
        };
        // Called directly, not through the button. The refusal must come before the picker is
        // asked.
        page.startImport();
        EXPECT_FALSE(asked);
        EXPECT_EQ(f.notifier.texts(), QStringList{"没有选择单位,请选择单位或者新建单位!"});
        EXPECT_EQ(persons(), 0);
    }
}

// What a long import showed: the event loop's ticks (the wait cursor at each) and the bar's
// values as they came.
struct LongRun {
    // Records every value the bar takes, in order, from construction onward.
    explicit LongRun(QProgressBar* bar) {
        QObject::connect(bar, &QProgressBar::valueChanged, [this](int v) { values << v; });
    }
    // Passes only if there were at least three ticks, no gap between ticks longer than 250 ms, the
    // wait cursor at every tick, and no override cursor left once the run returns.
    void expectDrawn(const TickWatch& watch) const {
        EXPECT_GE(watch.ticks(), 3) << "over " << watch.elapsedMs() << " ms";
        // Drawn every 50 ms; the bound leaves room for a busy machine.
        EXPECT_LE(watch.longestGapMs(), 250) << "over " << watch.elapsedMs() << " ms";
        EXPECT_EQ(watch.ticksWithoutWaitCursor(), 0);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait ends with the run";
    }
    QList<int> values;
};

TEST_F(ImportPageTest, ALargeSheetKeepsThePageDrawnUnderTheWaitCursor) {
    const int rows = 15000;
    const QString sheet = ImportFixtures::large("bench", rows);
    ASSERT_FALSE(sheet.isEmpty()) << ImportFixtures::log();
    f.state.DialogValue = "5";
    SheetImportPage page(*f.ctx, nullptr);
    page.show();
    page.chooseFile = [&] { return sheet; };
    LongRun run(page.progressBar());
    TickWatch watch;
    page.openButton()->click();
    watch.stop();
    ASSERT_EQ(persons(), rows) << f.notifier.texts().join('|').toStdString();
    run.expectDrawn(watch);
    // The bar went through the sheet's rows (the first data row is the third).
    ASSERT_FALSE(run.values.isEmpty());
    // The bar counts sheet rows and the data begins on row 3, so 15000 persons end at 15002.
    EXPECT_EQ(run.values.last(), rows + 2);
    EXPECT_GE(run.values.size(), 3);
}

// Three units: 1 and 3 at the top, and 2 (预算股) at level 二 under 县财政局.
class CydrTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(ImportFixtures::ready()) << ImportFixtures::log();
        AddUnit(f.db(), "1", "县财政局");
        AddUnit(f.db(), "2", "预算股", "二", "县财政局");
        AddUnit(f.db(), "3", "县教育局");
    }
    UiFixture f;
};

TEST_F(CydrTest, ChosenUnitReceivesTheWorkbook) {
    FrmCydr w(*f.ctx);
    EXPECT_EQ(w.windowTitle(), "数据导入专用工具");
    EXPECT_EQ(NodeCount(w.tree()), 3);
    EXPECT_EQ(w.unitBox()->text(), "");
    EXPECT_TRUE(w.unitBox()->isReadOnly());
    // No units window in this program: the button stays off.
    EXPECT_FALSE(w.unitsButton()->isEnabled());
    EXPECT_EQ(w.openButton()->toolTip(), "选择EXCEL表");

    bool asked = false;
    w.chooseFile = [&] {
        asked = true;
        return ImportFixtures::path("fourbook.xls");
    };
    // With no unit chosen, the import refuses before the picker is asked.
    w.startImport();
    EXPECT_FALSE(asked);
    EXPECT_EQ(f.notifier.texts(), QStringList{"请选择数据所属单位！"});

    f.notifier.clear();
    // Clicking the node writes the unit into the shared state as well as into the box.
    w.clickNode(FindNodeByUnitCode(w.tree(), "3"));
    EXPECT_EQ(w.unitBox()->text(), "县教育局");
    EXPECT_EQ(f.state.CurrentUnitCode, "3");
    EXPECT_EQ(f.state.SelectedNodeIndex, 3);
    w.show();
    int steps = 0;
    QObject::connect(&w, &FrmCydr::personImported, [&](int) { ++steps; });
    w.openButton()->click();
    EXPECT_TRUE(asked);
    // The four-sheet book holds four persons, and each one emits personImported once.
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(f.db().scalar("select count(*) from dab where 单位编号='3'").toInt(), 4);
    EXPECT_EQ(w.progressLabel()->text(), "数据导入完毕！请检查.....");
    // Unlike the staff page, the tool leaves its bar showing after the run.
    EXPECT_TRUE(w.progressBar()->isVisible());
    // Only the message's first line is checked.
    EXPECT_EQ(f.notifier.entries.last().text.section('\n', 0, 0), "导入完毕！");
    Shoot(&w, "frmcydr");

    f.state.RefreshFlag = false;
    // Rejecting the dialog sets RefreshFlag, so other windows read their lists again.
    w.reject();
    EXPECT_TRUE(f.state.RefreshFlag);
}

TEST_F(CydrTest, ALargeWorkbookKeepsTheToolDrawnUnderTheWaitCursor) {
    const int count = 300;
    const QString book = ImportFixtures::large("four", count);
    ASSERT_FALSE(book.isEmpty()) << ImportFixtures::log();
    FrmCydr w(*f.ctx);
    w.show();
    w.clickNode(FindNodeByUnitCode(w.tree(), "3"));
    w.chooseFile = [&] { return book; };
    LongRun run(w.progressBar());
    TickWatch watch;
    w.openButton()->click();
    watch.stop();
    ASSERT_EQ(f.db().scalar("select count(*) from dab where 单位编号='3'").toInt(), count)
        << f.notifier.texts().join('|').toStdString();
    // Each person gets more than one salary row, so gzbd must end with more rows than there are
    // persons.
    EXPECT_GT(f.db().scalar("select count(*) from gzbd").toInt(), count) << "every person computed";
    run.expectDrawn(watch);
    ASSERT_FALSE(run.values.isEmpty());
    // This bar counts persons, not sheet rows, so its last value equals the count.
    EXPECT_EQ(run.values.last(), count);
}

// The clerk switches to another program and back while the import runs, after another window
// asked for the lists to be read again: the tree is read once the import has let go of the
// database, never in the middle of one of its statements.
TEST_F(CydrTest, SwitchingAwayAndBackDuringAnImportReadsTheTreeOnceItIsOver) {
    const int count = 20;
    const QString book = ImportFixtures::large("four", count);
    ASSERT_FALSE(book.isEmpty()) << ImportFixtures::log();
    FrmCydr w(*f.ctx);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.clickNode(FindNodeByUnitCode(w.tree(), "3"));
    w.chooseFile = [&] { return book; };
    // The windows are drawn several times inside every person the import writes.
    MakeInsertsSlow(f.db(), "dab");
    QWidget otherProgram;
    otherProgram.show();
    int switches = 0;
    int treeSeenEmpty = 0;
    QTimer switcher;
    // Odd ticks activate the other window. Even ticks set RefreshFlag and bring the tool back, and
    // that activation is what asks for the tree to be read again.
    QObject::connect(&switcher, &QTimer::timeout, [&] {
        ++switches;
        // A reading of the tree that failed halfway leaves it empty.
        if (NodeCount(w.tree()) == 0) ++treeSeenEmpty;
        if (switches % 2) {
            otherProgram.activateWindow();
        } else {
            f.state.RefreshFlag = true;
            w.activateWindow();
        }
    });
    switcher.start(5);
    w.openButton()->click();
    switcher.stop();
    EXPECT_GT(switches, 4) << "the clerk switched while the import ran";
    EXPECT_EQ(treeSeenEmpty, 0);
    EXPECT_EQ(f.notifier.entries.size(), 1) << f.notifier.texts().join('|').toStdString();
    EXPECT_EQ(f.db().scalar("select count(*) from dab where 单位编号='3'").toInt(), count);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QApplication::processEvents();
    // The flag being cleared after the final activation shows that the deferred read did happen.
    EXPECT_FALSE(f.state.RefreshFlag) << "the tree was read again";
    EXPECT_EQ(w.unitBox()->text(), "县教育局");
    EXPECT_EQ(NodeCount(w.tree()), 3);
}

TEST_F(CydrTest, UnitsWindowChangesAreFollowed) {
    struct Case {
        const char* what;
        const char* sql;
        QString box;
        QString code;
    };
    const Case cases[] = {
        {"the chosen unit renamed", "update dwmc set 单位名称='县教体局' where 编号='3'", "县教体局", "3"},
        {"the chosen unit deleted", "delete from dwmc where 编号='3'", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The registered units window runs the case's statement and sets RefreshFlag, as a real
        // units window does after a change.
        f.ctx->windows.units = [&](QWidget*) {
            f.db().exec(QString::fromUtf8(c.sql));
            f.state.RefreshFlag = true;
        };
        FrmCydr w(*f.ctx);
        EXPECT_TRUE(w.unitsButton()->isEnabled());
        w.clickNode(FindNodeByUnitCode(w.tree(), "3"));
        w.unitsButton()->click();
        EXPECT_EQ(w.unitBox()->text(), c.box);
        EXPECT_EQ(w.chosenUnitCode(), c.code);
        // The tool consumed the flag while following the change.
        EXPECT_FALSE(f.state.RefreshFlag);
        // The tree's first node is the current unit again.
        EXPECT_EQ(f.state.CurrentUnitCode, "1");
        // Brings unit 3 back under its first name for the next case. The delete comes first so the
        // add cannot leave two rows with code 3.
        f.db().exec("delete from dwmc where 编号='3'");
        AddUnit(f.db(), "3", "县教育局");
    }
}

} // namespace
} // namespace kav
