// The pay sheet window driven headless: a new and a saved sheet, the save, the prints through the
// form output, and its opening from the retirees window.

#include "FormOutputs.h"
#include "FrmLt.h"
#include "FrmTxsp.h"
#include "RetireeGrid.h"
#include "UiFixture.h"
#include "test_grid_support.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kav;
using namespace kav::test;
using M = retirees::PensionPayModel;

namespace {

// Stores one retiree under the key. The txb row holds the person's details, and the gzbd row holds
// the pay amounts the sheet reads: the first test expects the 岗位工资 of 200 at sheet cell (4, 4).
// The category defaults to the civil-service one; passing 事业专技 makes the approval print use the
// institution form.
void AddRetiree(Db& db, const QString& key, const QString& name, const QString& category = "公务员") {
    InsertRow(db, "txb",
              {{"序号", key},
               {"单位编号", "1"},
               {"所属单位", "财政局"},
               {"姓名", name},
               {"性别", "男"},
               {"出生年月", "1950.01"},
               {"工作时间", "1970.09"},
               {"职务类别", category},
               {"职务", "科员"},
               {"离退时间", "2010.12"},
               {"工资", "100"}});
    InsertRow(db, "gzbd",
              {{"序号", key},
               {"执行年月", "2010.07"},
               {"岗位工资", "200"},
               {"薪级工资", "150"},
               {"津贴补贴", "600"},
               {"级别", "24"},
               {"档次", "3"}});
}

// Where the pictures of the window and the forms go when asked for; a temporary folder else.
QString KeepFolder(QTemporaryDir& fallback) {
    // When KAVLOR_PAYSHEET_SHOTS is empty or unset, the files go into the caller's temporary
    // folder and go away with it, so that QTemporaryDir must live until the files are checked.
    // When the variable is set, the folder is created if absent and the files are kept.
    const QString keep = qEnvironmentVariable("KAVLOR_PAYSHEET_SHOTS");
    if (keep.isEmpty()) return fallback.path();
    QDir().mkpath(keep);
    return keep;
}

// Members are built in declaration order and destroyed in reverse. So the window in w is destroyed
// before output, which the context points at for prints, and before f, which owns the database.
struct PensionPayWindow : ::testing::Test {
    UiFixture f;
    RecordingFormOutput output;
    std::unique_ptr<FrmTxsp> w;

    // The two templates are copied from KAVLOR_CEL_DIR into a cel folder under the fixture's
    // folder; one test removes txsh.cel there to see the print refused. Pointing ctx->forms at
    // output makes every print land in the recorder.
    void SetUp() override {
        QDir(f.t.folder()).mkpath("cel");
        for (const char* name : {"txtz.cel", "txsh.cel"})
            QFile::copy(QString(KAVLOR_CEL_DIR) + "/" + name, f.t.folder() + "/cel/" + QString(name));
        f.ctx->forms = &output;
        AddUnit(f.db(), "1", "财政局");
        AddRetiree(f.db(), "00001", "张三");
    }
    void open(const QString& key = "00001") {
        // The sheet takes its retiree's key from state.DialogValue2, so the key is set before the
        // window is built. processEvents lets the work queued by show run before the test looks.
        f.state.DialogValue2 = key;
        w = std::make_unique<FrmTxsp>(*f.ctx);
        w->show();
        QApplication::processEvents();
    }
    // Types into a cell through its editor, as a clerk does.
    QLineEdit* typeInto(int row, int column, const QString& keys) {
        // Opens the cell's editor only when none is open there yet, so a later call on the same
        // cell reuses the open editor. It returns nullptr when the editor is not a line edit, such
        // as the percentage box, and callers catch that with ASSERT_TRUE. selectAll makes the keys
        // replace the cell's text instead of adding to it. The editor is left open, which the save
        // test relies on.
        QTableView* v = w->sheetView();
        v->setFocus();
        v->setCurrentIndex(v->model()->index(row, column));
        if (!v->indexWidget(v->currentIndex())) v->edit(v->currentIndex());
        auto* editor = qobject_cast<QLineEdit*>(v->indexWidget(v->currentIndex()));
        if (!editor) return nullptr;
        editor->selectAll();
        QTest::keyClicks(editor, keys);
        return editor;
    }
    void choosePercentage(const QString& percentage) {
        QTableView* v = w->sheetView();
        // The percentage cell edits through a combo box whose items are checked against
        // M::Percentages() before choosing. activated is emitted by hand because
        // QComboBox::setCurrentIndex does not emit it; only a user's choice does.
        v->setCurrentIndex(v->model()->index(M::PercentRow, M::RightAmount));
        if (!v->indexWidget(v->currentIndex())) v->edit(v->currentIndex());
        auto* box = qobject_cast<QComboBox*>(v->indexWidget(v->currentIndex()));
        ASSERT_TRUE(box);
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        EXPECT_EQ(items, M::Percentages());
        box->setCurrentIndex(box->findText(percentage));
        emit box->activated(box->currentIndex());
        QApplication::processEvents();
    }
};

TEST_F(PensionPayWindow, ANewSheetIsFilledAndLaidOut) {
    open();
    EXPECT_EQ(w->windowTitle(), "离退休人员工资编辑及打印");
    EXPECT_EQ(w->tabs()->tabText(0), "通知单及审批表");
    EXPECT_EQ(w->tabs()->tabText(1), "离退休工资变动表");
    // With no txtz row stored, the number box proposes 0001. The year box and the save and notice
    // buttons stay enabled until a save.
    EXPECT_EQ(w->yearBox()->text(), "2024");
    EXPECT_EQ(w->numberBox()->text(), "0001");
    EXPECT_TRUE(w->yearBox()->isEnabled());
    EXPECT_TRUE(w->saveButton()->isEnabled());
    EXPECT_TRUE(w->noticeButton()->isEnabled());
    QTableView* v = w->sheetView();
    // The sheet is 19 rows by 9 columns with the first column hidden. Spans are checked at a few
    // cells: row 0 column 4 spans two rows, and row 10 has two three-column spans.
    EXPECT_EQ(v->model()->rowCount(), 19);
    EXPECT_EQ(v->model()->columnCount(), 9);
    EXPECT_TRUE(v->isColumnHidden(0));
    EXPECT_EQ(v->rowSpan(0, 4), 2);
    EXPECT_EQ(v->columnSpan(10, 1), 3);
    EXPECT_EQ(v->columnSpan(10, 5), 3);
    EXPECT_EQ(w->sheet()->text(M::PersonRow, M::NameCol), "张三");
    EXPECT_EQ(w->sheet()->text(4, 4), "200");
}

TEST_F(PensionPayWindow, TypingChoosingSavingAndPrinting) {
    open();
    choosePercentage("80");
    // 280.00 matches 80 percent of 350, which is the 200 plus 150 that AddRetiree stores.
    EXPECT_EQ(w->sheet()->text(5, 8), "280.00");
    ASSERT_TRUE(typeInto(6, 8, "30"));
    ASSERT_TRUE(typeInto(7, 8, "15.5"));
    // A "$" is refused in the stored cells, letters in an amount.
    ASSERT_TRUE(typeInto(12, 1, "ab$c"));
    ASSERT_TRUE(typeInto(12, 4, "2x5"));
    w->sheetView()->setFocus();
    w->save(); // the open editor's text is taken first
    // The save dropped the "$" from the text cell (ab$c to abc) and the letter from the amount
    // cell (2x5 to 25).
    EXPECT_EQ(w->sheet()->text(12, 1), "abc");
    EXPECT_EQ(w->sheet()->text(12, 4), "25");
    // 325.50 matches 280.00 plus the typed 30 and 15.5. txb then holds 280.00, their sum 45.50,
    // and 325.50.
    EXPECT_EQ(w->sheet()->text(18, 8), "325.50");
    EXPECT_TRUE(f.notifier.entries.isEmpty()) << f.notifier.texts().join(",").toStdString();
    EXPECT_EQ(Rows(f.db(), "select 工资,离退津贴,合计 from txb"), QStringList({"280.00|45.50|325.50"}));
    // A save locks the year and number boxes and disables the save button until the next edit.
    EXPECT_FALSE(w->saveButton()->isEnabled());
    EXPECT_FALSE(w->yearBox()->isEnabled());
    EXPECT_FALSE(w->numberBox()->isEnabled());

    // tmp must outlive the size checks below, because without the environment variable the PDFs
    // are written inside it.
    QTemporaryDir tmp;
    output.pdfFolder = KeepFolder(tmp);
    w->noticeButton()->click();
    w->approvalButton()->click();
    // Each click yields one preview, in click order: the notice first, then the approval form.
    ASSERT_EQ(output.previewed().size(), 2);
    EXPECT_EQ(output.previewed()[0].text(2, 6), "2024 字第 0001 号");
    EXPECT_EQ(output.previewed()[0].text(17, 1), "abc");
    EXPECT_EQ(output.previewed()[1].text(7, 6), "45.50");
    EXPECT_EQ(output.previewed()[1].text(16, 6), "2024年03月15日");
    // QFileInfo reports size 0 for a file that was never written, so the 1000-byte floor catches
    // both absent and empty PDFs.
    for (const RecordingFormOutput::Entry& e : output.entries)
        EXPECT_GT(QFileInfo(e.pdf).size(), 1000) << e.pdf.toStdString();
    if (!qEnvironmentVariableIsEmpty("KAVLOR_PAYSHEET_SHOTS"))
        w->grab().save(QDir(output.pdfFolder).filePath("saved-sheet.png"));

    // An edit after the save: the prints wait for the next save.
    ASSERT_TRUE(typeInto(8, 8, "20"));
    w->sheetView()->setFocus();
    // After the unsaved edit the print is refused and nothing is recorded: entries stays at the
    // two earlier prints, and the save button is enabled again.
    w->noticeButton()->click();
    EXPECT_EQ(f.notifier.texts(), QStringList({"请先保存再打印！"}));
    EXPECT_TRUE(w->saveButton()->isEnabled());
    EXPECT_EQ(output.entries.size(), 2);
    w->saveButton()->click();
    // Saving the same sheet again keeps a single txtz row, and the total rises by the typed 20,
    // from 325.50 to 345.50.
    EXPECT_EQ(Rows(f.db(), "select count(*) from txtz"), QStringList({"1"}));
    EXPECT_EQ(Rows(f.db(), "select 合计 from txb"), QStringList({"345.50"}));
}

TEST_F(PensionPayWindow, AnInstitutionsRetireeGetsTheInstitutionForm) {
    AddRetiree(f.db(), "00002", "李四", "事业专技");
    open("00002");
    choosePercentage("90");
    w->saveButton()->click();
    QTemporaryDir tmp;
    // This print's PDF goes to its own institution subfolder, created here so it exists before the
    // print.
    output.pdfFolder = KeepFolder(tmp) + "/institution";
    QDir().mkpath(output.pdfFolder);
    w->approvalButton()->click();
    ASSERT_EQ(output.previewed().size(), 1);
    const Form& s = output.previewed()[0];
    // The institution form carries its title in (1, 1), the category in (3, 6), a label in (5, 5)
    // with an empty cell beside it, and the chosen 90 percent in (4, 8).
    EXPECT_EQ(s.text(1, 1), "事业单位工作人员离退休费审核表");
    EXPECT_EQ(s.text(3, 6), "事业专技");
    EXPECT_EQ(s.text(5, 5), "薪级");
    EXPECT_EQ(s.text(5, 6), "");
    EXPECT_EQ(s.text(4, 8), "90");
    EXPECT_GT(QFileInfo(output.entries[0].pdf).size(), 1000);
}

TEST_F(PensionPayWindow, PrintsWaitForASaveInThisOpening) {
    open();
    // A print before any save is refused. w.reset() destroys the first window so the second
    // opening starts on the stored sheet.
    w->approvalButton()->click();
    EXPECT_EQ(f.notifier.texts(), QStringList({"请先保存再打印！"}));
    w->saveButton()->click();
    w.reset();
    // A stored sheet opens with its number fixed and is saved again before it prints.
    f.notifier.clear();
    open();
    // Reopened on a stored sheet, the year box is locked but save is enabled. A print waits for a
    // save made in this opening, and after that save one print is recorded.
    EXPECT_FALSE(w->yearBox()->isEnabled());
    EXPECT_TRUE(w->saveButton()->isEnabled());
    w->noticeButton()->click();
    EXPECT_EQ(f.notifier.texts(), QStringList({"请先保存再打印！"}));
    EXPECT_TRUE(output.entries.isEmpty());
    w->saveButton()->click();
    w->noticeButton()->click();
    EXPECT_EQ(output.entries.size(), 1);
}

TEST_F(PensionPayWindow, RefusalsAndAMissingTemplate) {
    // A sheet stored for 2024 as 0005 under another key makes the proposal 0006, one past the
    // highest.
    InsertRow(f.db(), "txtz", {{"年份", "2024"}, {"编号", "0005"}, {"序号", "00009"}});
    open();
    EXPECT_EQ(w->numberBox()->text(), "0006");
    w->numberBox()->clear();
    QTest::keyClicks(w->numberBox(), "0005");
    // The taken 0005 is refused with a warning, and the boxes stay open for another number.
    w->saveButton()->click();
    EXPECT_EQ(f.notifier.texts().last(), "离退休人员的编号重复,请检查！");
    EXPECT_TRUE(w->saveButton()->isEnabled());
    EXPECT_TRUE(w->numberBox()->isEnabled());
    // Letters never reach the number.
    w->numberBox()->clear();
    QTest::keyClicks(w->numberBox(), "0a7");
    EXPECT_EQ(w->numberBox()->text(), "07");
    // The number is stored as typed, 07, with no padding to four digits.
    w->saveButton()->click();
    EXPECT_EQ(Rows(f.db(), "select 编号 from txtz where 序号='00001'"), QStringList({"07"}));

    // With txsh.cel removed after a good save, the approval print names that template in its
    // message and records nothing.
    QFile::remove(f.t.folder() + "/cel/txsh.cel");
    w->approvalButton()->click();
    EXPECT_TRUE(f.notifier.texts().last().contains("txsh.cel")) << f.notifier.texts().last().toStdString();
    EXPECT_TRUE(output.entries.isEmpty());
}

TEST_F(PensionPayWindow, ClosingWithEditsNotSavedAsksFirst) {
    open();
    // Enter in a box of the window saves nothing.
    w->yearBox()->setFocus();
    // Return in the year box does not reach a save through a default button: txtz stays empty.
    QTest::keyClick(w->yearBox(), Qt::Key_Return);
    EXPECT_EQ(Rows(f.db(), "select count(*) from txtz"), QStringList({"0"}));
    ASSERT_TRUE(typeInto(9, 8, "12"));
    // The notifier's answers are used one per question. false keeps the window open with the typed
    // 12 intact.
    f.notifier.answers = {false};
    w->reject();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->sheet()->text(9, 8), "12");
    f.notifier.answers = {true};
    // Answering true closes the window without storing the sheet, so txtz is still empty.
    w->reject();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(Rows(f.db(), "select count(*) from txtz"), QStringList({"0"}));
}

// ---- opened from the retirees window ----

struct PensionPayFromRetirees : ::testing::Test {
    UiFixture f;
    std::unique_ptr<FrmLt> w;
    // Two retirees are added to unit 1, which is also the state's current unit, so the retirees
    // window opens listing both.
    void SetUp() override {
        AddUnit(f.db(), "1", "财政局");
        f.state.CurrentUnitCode = "1";
        f.state.CurrentUnitName = "财政局";
        AddRetiree(f.db(), "00001", "张三");
        AddRetiree(f.db(), "00002", "李四");
        w = std::make_unique<FrmLt>(*f.ctx);
        w->show();
        QApplication::processEvents();
    }
};

TEST_F(PensionPayFromRetirees, ThePendingRowIsStoredBeforeAndTheListReadAfter) {
    // Column numbers of the retirees grid, counted from 1.
    enum { Name = 3, Pay = 11, Total = 13 };
    RetireeGrid* g = w->grid();
    EXPECT_TRUE(w->printButton()->isEnabled());
    g->view()->setFocus();
    g->moveTo(1, Name);
    Type(*g, 1, Name, "李四改");
    QString opened;
    // The opener runs during the click in place of the sheet. It reads the key the window handed
    // over in DialogValue2 and writes 工资 and 合计 into txb as a saved sheet would.
    w->setPensionPayOpener([&](QWidget*) {
        opened = f.state.DialogValue2;
        // The edit was stored before the sheet opened; the sheet writes the pension.
        EXPECT_EQ(Rows(f.db(), "select 姓名 from txb where 序号='00002'"), QStringList({"李四改"}));
        f.db().exec("update txb set 工资='280.00', 合计='325.5' where 序号='00002'");
    });
    w->printButton()->click();
    // The opener saw 00002 because row 1, the row being edited, was the selected one when the
    // button was clicked.
    EXPECT_EQ(opened, "00002");
    // The list shows what the sheet stored, and the same retiree stays selected.
    EXPECT_EQ(g->text(1, Pay), "280.00");
    EXPECT_EQ(g->selectedKey(), "00002");
    // A later edit of that row keeps the pension.
    Type(*g, 1, Name, "李四");
    // Leaving row 1 for row 0 is what stores the renamed row. The expected txb row shows the name
    // back while the 280.00 and 325.5 written by the opener are kept.
    g->moveTo(0, Name);
    EXPECT_EQ(Rows(f.db(), "select 姓名,工资,合计 from txb where 序号='00002'"),
              QStringList({"李四|280.00|325.5"}));
}

TEST_F(PensionPayFromRetirees, NobodySelectedOpensNothing) {
    // A search with no match leaves nobody selected, so the print button gives a warning and never
    // calls the opener.
    bool opened = false;
    w->setPensionPayOpener([&](QWidget*) { opened = true; });
    w->nameText()->setText("无此人");
    w->searchButton()->click();
    w->printButton()->click();
    EXPECT_FALSE(opened);
    EXPECT_EQ(f.notifier.texts(), QStringList({"请选择要编辑的退休人员！"}));
}

TEST_F(PensionPayFromRetirees, TheRealSheetOpensForTheSelectedRetiree) {
    QTemporaryDir tmp;
    const bool keep = !qEnvironmentVariableIsEmpty("KAVLOR_PAYSHEET_SHOTS");
    const QString folder = KeepFolder(tmp);
    QString name;
    // The opener is called synchronously, so the sheet built on the stack here lives only for the
    // call, and name is filled before click returns. The window had opened on its first listed
    // retiree, 张三.
    w->setPensionPayOpener([&](QWidget* parent) {
        FrmTxsp sheet(*f.ctx, parent);
        sheet.show();
        QApplication::processEvents();
        name = sheet.sheet()->text(M::PersonRow, M::NameCol);
        if (keep) sheet.grab().save(QDir(folder).filePath("new-sheet.png"));
    });
    w->printButton()->click();
    EXPECT_EQ(name, "张三");
}

} // namespace
