// The print dialog, the list of individual reports and the category window, headless, with the
// recording form output.
#include "FormOutputs.h"
#include "FormPageView.h"
#include "FrmPrint.h"
#include "FrmRsdl.h"
#include "PrintChoices.h"
#include "PrintList.h"
#include "StandInPrinters.h"
#include "TemplateLint.h"
#include "TickWatch.h"
#include "UiFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace kav;
using namespace kav::test;

namespace {

// A unit of the given pay system with the templates beside the program.
struct PrintWindows : ::testing::Test {
    UiFixture f;
    RecordingFormOutput output;

    void SetUp() override {
        QDir(f.t.folder()).mkpath("cel");
        for (const char* name : {"jgdb.cel", "sydb.cel", "jgmxb.cel", "symxb.cel", "jgsh.cel", "sysh.cel",
                                 "jgygb.cel", "syygb.cel"})
            QFile::copy(QString(KAVLOR_CEL_DIR) + "/" + name, f.t.folder() + "/cel/" + QString(name));
        f.ctx->forms = &output;
        useUnit("1", "财政局", "机关工资");
    }
    void useUnit(const QString& code, const QString& name, const QString& pay) {
        AddUnit(f.db(), code, name, "一", "", pay);
        f.state.CurrentUnitCode = code;
        f.state.CurrentUnitName = name;
    }
    PersonBuilder person(const QString& key, int order) {
        PersonBuilder p(f.db(), key);
        p.unit(f.state.CurrentUnitCode, f.state.CurrentUnitName).name("人" + key).staff({{"排序", order}});
        return p;
    }
    // The dialog with its months set as a clerk leaves the boxes, and the counts queried.
    std::unique_ptr<FrmPrint> dialog(const QString& from = "2024.01", const QString& to = "2024.03") {
        auto d = std::make_unique<FrmPrint>(*f.ctx);
        d->fromBox()->setText(from);
        d->leaveFromBox();
        d->toBox()->setText(to);
        d->leaveToBox();
        d->QueryReasonCounts();
        return d;
    }
    static int box(const QString& reason) {
        const QStringList reasons = {"新参加工作", "学徒第二年", "转正定级", "职务变动", "聘用岗位",
                                     "津贴补贴",   "正常晋档",   "正常晋级", "2006套改", "拘役、缓刑",
                                     "劳动教养",   "降级降职",   "撤职",     "留用察看", "奖励",
                                     "转定级",     "岗位变动",   "浮转固"};
        return int(reasons.indexOf(reason));
    }
    static QStringList totals(const QList<Form>& pages) {
        QStringList out;
        for (const Form& s : pages)
            out << s.text(14, 6);
        return out;
    }
    static QStringList rows(QTreeWidget* list) {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* it = list->topLevelItem(i);
            out << QStringList({it->text(0), it->text(1), it->text(2), it->text(3)}).join(' ');
        }
        return out;
    }
};

} // namespace

TEST_F(PrintWindows, OpeningFillsCategoriesAndWarnsOfAMissingPaySystem) {
    person("00001", 1).save();
    person("00002", 2).staff({{"套改年限", ""}}).save();
    {
        FrmPrint d(*f.ctx);
        EXPECT_EQ(d.windowTitle(), "打印表格");
        EXPECT_TRUE(f.notifier.entries.isEmpty());
        EXPECT_EQ(d.paySystem(), "机关工资");
        EXPECT_EQ(d.reportClass(), "2");
        EXPECT_TRUE(d.categoryOption(1)->isChecked());
        EXPECT_EQ(d.kindBox()->currentText(), "个人呈报表");
        EXPECT_TRUE(d.perPageLabel()->isHidden());
        EXPECT_TRUE(d.perPageBox()->isHidden());
        EXPECT_FALSE(d.directBox()->isChecked());
        EXPECT_EQ(d.fromMonth(), "");
        for (int i = 0; i < 18; ++i)
            EXPECT_EQ(d.countLabel(i)->text(), "");
    }
    EXPECT_EQ(f.db().scalar("select 套改年限 from dab where 序号 = '00001'").toString(), "2");
    EXPECT_EQ(f.db().scalar("select 套改年限 from dab where 序号 = '00002'").toString(), "");

    useUnit("2", "无性质单位", "");
    FrmPrint d(*f.ctx);
    ASSERT_EQ(f.notifier.entries.size(), 1);
    EXPECT_EQ(f.notifier.entries[0].title, "提示信息");
    EXPECT_EQ(f.notifier.entries[0].text, "请您设置单位的工资性质！机关工资与事业工资打印表格有差异！");
    EXPECT_EQ(f.notifier.entries[0].icon, MsgIcon::Warning);
}

TEST_F(PrintWindows, MonthBoxesCountsAndTheTickRule) {
    person("00001", 1)
        .salary("2024.01", "正常晋级", {})
        .salary("2024.02", "津贴补贴", {})
        .salary("2024.03", "津贴补贴", {})
        .save();
    person("00002", 2).staff({{"套改年限", "1"}}).salary("2024.01", "正常晋档", {}).save();

    FrmPrint d(*f.ctx);
    // Before any 查询 nothing can be ticked.
    d.reasonBox(box("正常晋级"))->setChecked(true);
    EXPECT_FALSE(d.reasonBox(box("正常晋级"))->isChecked());
    // Boxes never entered count from 2006.07 up to this month, as if they had been left empty.
    d.QueryReasonCounts();
    EXPECT_EQ(d.fromBox()->text(), "2006.07");
    EXPECT_EQ(d.toBox()->text(), "2024.03");
    EXPECT_EQ(d.countLabel(box("正常晋级"))->text(), "1");
    EXPECT_EQ(d.countLabel(box("津贴补贴"))->text(), "2");

    d.fromBox()->setText("2005.12");
    d.leaveFromBox();
    d.toBox()->setText("");
    d.leaveToBox();
    EXPECT_EQ(d.fromBox()->text(), "2006.07");
    EXPECT_EQ(d.toBox()->text(), "2024.03");
    EXPECT_EQ(d.fromMonth(), "2006.07");
    EXPECT_EQ(d.toMonth(), "2024.03");
    d.QueryReasonCounts();
    EXPECT_EQ(d.countLabel(box("正常晋级"))->text(), "1");
    EXPECT_EQ(d.countLabel(box("津贴补贴"))->text(), "2");
    EXPECT_EQ(d.countLabel(box("正常晋档"))->text(), "0") << "reported to another office";

    d.selectAllButton()->click();
    QStringList ticked;
    for (int i = 0; i < 18; ++i)
        if (d.reasonBox(i)->isChecked()) ticked << d.reasonBox(i)->text();
    EXPECT_EQ(ticked, QStringList({"津贴补贴", "正常晋级"}));

    // The other category: the ticks stay though the count is now 0.
    d.categoryOption(0)->click();
    EXPECT_EQ(d.reportClass(), "1");
    d.QueryReasonCounts();
    EXPECT_EQ(d.countLabel(box("正常晋档"))->text(), "1");
    EXPECT_EQ(d.countLabel(box("津贴补贴"))->text(), "0");
    EXPECT_TRUE(d.reasonBox(box("津贴补贴"))->isChecked());
    d.clearButton()->click();
    for (int i = 0; i < 18; ++i)
        EXPECT_FALSE(d.reasonBox(i)->isChecked());
}

TEST_F(PrintWindows, KindListAndPerPage) {
    FrmPrint d(*f.ctx);
    // Every kind has its form, so every kind can be picked.
    auto* kinds = qobject_cast<QStandardItemModel*>(d.kindBox()->model());
    ASSERT_NE(kinds, nullptr);
    ASSERT_EQ(kinds->rowCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(kinds->item(i)->isEnabled()) << kinds->item(i)->text().toStdString();
    d.kindBox()->setCurrentIndex(1);
    emit d.kindBox()->activated(1);
    EXPECT_FALSE(d.perPageLabel()->isHidden());
    EXPECT_EQ(d.perPageBox()->currentText(), "10");
    emit d.kindBox()->activated(0);
    EXPECT_TRUE(d.perPageBox()->isHidden());
}

TEST_F(PrintWindows, PrintRefusals) {
    person("00001", 1).salary("2024.01", "正常晋级", {{"合计", "1"}}).save();
    auto d = dialog();
    d->directBox()->setChecked(true);

    d->print();
    ASSERT_EQ(f.notifier.entries.size(), 1);
    EXPECT_EQ(f.notifier.entries[0].title, "提示信息 ");
    EXPECT_EQ(f.notifier.entries[0].text, "请选择打印的记录！");
    EXPECT_EQ(f.notifier.entries[0].icon, MsgIcon::Warning);

    d->reasonBox(box("正常晋级"))->setChecked(true);
    output.printerInstalled = false;
    f.notifier.clear();
    d->print();
    EXPECT_EQ(f.notifier.texts(), QStringList({"您的电脑中没有安装打印机,不能打印！"}));
    EXPECT_TRUE(output.entries.isEmpty());

    // A typed kind that names no built form prints nothing while nothing was printed before.
    output.printerInstalled = true;
    f.notifier.clear();
    for (const char* typed : {"工资表", "工资台账"}) {
        auto fresh = dialog();
        fresh->reasonBox(box("正常晋级"))->setChecked(true);
        fresh->directBox()->setChecked(true);
        fresh->kindBox()->setEditText(typed);
        fresh->print();
        EXPECT_TRUE(output.entries.isEmpty()) << typed;
        EXPECT_EQ(fresh->reportKey(), "");
    }
    EXPECT_TRUE(f.notifier.entries.isEmpty());
}

TEST_F(PrintWindows, DirectPrintByPaySystemAndAFailingPrinter) {
    person("00001", 1)
        .salary("2024.01", "正常晋级", {{"合计", "1"}})
        .salary("2024.02", "正常晋级", {{"合计", "2"}})
        .save();
    auto d = dialog();
    d->reasonBox(box("正常晋级"))->setChecked(true);
    d->directBox()->setChecked(true);
    d->print();
    EXPECT_EQ(d->reportKey(), "jgdb");
    EXPECT_EQ(totals(output.printed()), QStringList({"1", "2"}));
    EXPECT_EQ(output.printed()[0].text(4, 2), "财政局") << "organ layout";
    EXPECT_TRUE(f.notifier.entries.isEmpty());

    // The typed kind with blanks still names the form; a later unknown text prints it again.
    output.entries.clear();
    output.failAfterPages = 1;
    d->kindBox()->setEditText("工资表");
    d->print();
    EXPECT_EQ(totals(output.printed()), QStringList({"1"}));
    ASSERT_EQ(f.notifier.entries.size(), 1);
    EXPECT_TRUE(f.notifier.entries[0].text.contains("已打印 1 页"))
        << f.notifier.entries[0].text.toStdString();
}

TEST_F(PrintWindows, InstitutionUnitPrintsInstitutionPages) {
    useUnit("3", "医院", "事业工资");
    person("00001", 1).salary("2024.01", "正常晋级", {{"合计", "1"}}).save();
    auto d = dialog();
    d->reasonBox(box("正常晋级"))->setChecked(true);
    d->directBox()->setChecked(true);
    d->print();
    EXPECT_EQ(d->reportKey(), "sydb");
    ASSERT_EQ(output.printed().size(), 1);
    EXPECT_EQ(output.printed()[0].text(3, 2), "医院");
}

TEST_F(PrintWindows, ABrokenTemplateIsNamedBeforeAnythingPrints) {
    person("00001", 1).salary("2024.01", "正常晋级", {{"合计", "1"}}).save();
    QFile file(f.t.folder() + "/cel/jgdb.cel");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("form 1\ngrid 3 3\nmerge 1 1 2 2\nmerge 2 2 2 2\n");
    file.close();
    auto d = dialog();
    d->reasonBox(box("正常晋级"))->setChecked(true);
    d->directBox()->setChecked(true);
    d->print();
    EXPECT_TRUE(output.entries.isEmpty());
    ASSERT_EQ(f.notifier.entries.size(), 1);
    EXPECT_EQ(f.notifier.entries[0].title, "系统提示");
    EXPECT_TRUE(f.notifier.entries[0].text.contains("jgdb.cel")) << f.notifier.entries[0].text.toStdString();
}

TEST_F(PrintWindows, ThePreviewGoesThroughTheListOfRecords) {
    person("00001", 2)
        .salary("2024.01", "正常晋级", {{"合计", "10"}})
        .salary("2024.02", "正常晋档", {{"合计", "20"}})
        .save();
    person("00002", 1).salary("2024.02", "正常晋档", {{"合计", "30"}}).save();
    auto d = dialog();
    d->selectAllButton()->click();
    bool opened = false;
    d->runModal = [&](QDialog& window) {
        auto* list = qobject_cast<PrintList*>(&window);
        ASSERT_NE(list, nullptr);
        opened = true;
        EXPECT_EQ(list->windowTitle(), "多选打印显示窗口");
        // Reason by reason in box order (正常晋档 before 正常晋级), staff order within one.
        EXPECT_EQ(rows(list->list()),
                  QStringList({"00002 人00002 正常晋档 2024.02", "00001 人00001 正常晋档 2024.02",
                               "00001 人00001 正常晋级 2024.01"}));
        EXPECT_TRUE(list->list()->isEnabled());
        EXPECT_EQ(list->pageView()->sheet().text(14, 6), "10") << "the first record of the last reason";
        list->showItem(list->list()->topLevelItem(1));
        EXPECT_EQ(list->pageView()->sheet().text(14, 6), "20");
    };
    d->print();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(output.entries.isEmpty());
}

TEST_F(PrintWindows, ListWithOneReasonWithoutRecords) {
    person("00001", 1).salary("2024.01", "正常晋级", {{"合计", "10"}}).save();
    PrintList list(*f.ctx, PageKind::Organ, {"正常晋级", "津贴补贴"}, "2024.01", "2024.03");
    EXPECT_EQ(list.list()->topLevelItemCount(), 1);
    EXPECT_TRUE(list.list()->isEnabled());
    EXPECT_EQ(list.pageView()->sheet().text(14, 6), "10");
}

TEST_F(PrintWindows, ListWithoutRecordsIsDisabledAndPrintsNothing) {
    PrintList list(*f.ctx, PageKind::Organ, {"正常晋级"}, "2024.01", "2024.03");
    EXPECT_EQ(list.list()->topLevelItemCount(), 0);
    EXPECT_FALSE(list.list()->isEnabled());
    EXPECT_FALSE(list.pageView()->hasPage());
    list.selectAllBox()->setChecked(true);
    list.printButton()->click();
    EXPECT_TRUE(output.entries.isEmpty());
}

TEST_F(PrintWindows, ListPrintsEveryTickedPageInOrderEachItsOwnRow) {
    // Two rows of one person, reason and month: two different pages.
    person("00001", 1)
        .salary("2024.01", "正常晋级", {{"合计", "10"}})
        .salary("2024.01", "正常晋级", {{"合计", "11"}})
        .save();
    person("00002", 2).salary("2024.02", "正常晋级", {{"合计", "12"}}).save();
    PrintList list(*f.ctx, PageKind::Institution, {"正常晋级"}, "2024.01", "2024.03");
    ASSERT_EQ(list.list()->topLevelItemCount(), 3);
    list.selectAllBox()->setChecked(true);
    list.printButton()->click();
    EXPECT_EQ(totals(output.printed()), QStringList({"10", "11", "12"}));
    EXPECT_EQ(output.printed()[0].text(3, 2), "财政局") << "institution layout as asked";

    // Unticking all and ticking one prints that one.
    output.entries.clear();
    list.selectAllBox()->setChecked(false);
    list.list()->topLevelItem(1)->setCheckState(0, Qt::Checked);
    // A record deleted meanwhile prints nothing, not the page before it again.
    list.list()->topLevelItem(2)->setCheckState(0, Qt::Checked);
    f.db().exec("delete from gzbd where 序号 = '00002'");
    list.printButton()->click();
    EXPECT_EQ(totals(output.printed()), QStringList({"11"}));
}

TEST_F(PrintWindows, ListStopsWhenThePrinterFails) {
    person("00001", 1)
        .salary("2024.01", "正常晋级", {{"合计", "10"}})
        .salary("2024.02", "正常晋级", {{"合计", "11"}})
        .save();
    PrintList list(*f.ctx, PageKind::Organ, {"正常晋级"}, "2024.01", "2024.03");
    output.failAfterPages = 1;
    list.selectAllBox()->setChecked(true);
    list.printButton()->click();
    EXPECT_EQ(output.printed().size(), 1);
    ASSERT_EQ(f.notifier.entries.size(), 1);
    EXPECT_TRUE(f.notifier.entries[0].text.contains("已打印 1 页"));
}

TEST_F(PrintWindows, CategoryWindow) {
    person("00001", 1).category("公务员", "科员").save();
    person("00002", 2).staff({{"套改年限", ""}}).save();
    person("00003", 3).staff({{"套改年限", "1"}}).save();
    FrmRsdl w(*f.ctx);
    EXPECT_EQ(w.windowTitle(), "人员分类设置");
    EXPECT_EQ(rows(w.list()),
              QStringList({"00001 人00001 科员 人事局", "00002 人00002  未设置", "00003 人00003  组织部"}));
    EXPECT_EQ(f.db().scalar("select 套改年限 from dab where 序号 = '00001'").toString(), "2");
    EXPECT_TRUE(w.option(1)->isChecked());

    w.list()->topLevelItem(0)->setCheckState(0, Qt::Checked);
    w.invertButton()->click();
    EXPECT_EQ(w.list()->topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(w.list()->topLevelItem(1)->checkState(0), Qt::Checked);
    w.invertButton()->click();
    EXPECT_EQ(w.list()->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(w.list()->topLevelItem(1)->checkState(0), Qt::Unchecked);

    w.list()->topLevelItem(1)->setCheckState(0, Qt::Checked);
    w.option(2)->setChecked(true);
    w.saveButton()->click();
    EXPECT_EQ(f.notifier.texts(), QStringList({"设置完毕!"}));
    EXPECT_EQ(f.db().scalar("select count(*) from dab where 套改年限 = '3'").toInt(), 2);
    EXPECT_EQ(rows(w.list()), QStringList({"00001 人00001 科员 人事代理", "00002 人00002  人事代理",
                                           "00003 人00003  组织部"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(w.list()->topLevelItem(i)->checkState(0), Qt::Unchecked);

    // A save that fails half-way changes nothing and says so.
    f.notifier.clear();
    f.db().exec("create trigger refuse before update of 套改年限 on dab when new.序号 = '00003' "
                "begin select raise(abort, 'refused'); end");
    w.invertButton()->click();
    w.option(0)->setChecked(true);
    w.saveButton()->click();
    EXPECT_EQ(f.db().scalar("select count(*) from dab where 套改年限 = '1'").toInt(), 1);
    ASSERT_EQ(f.notifier.entries.size(), 1);
    EXPECT_EQ(f.notifier.entries[0].icon, MsgIcon::Critical);
}

TEST_F(PrintWindows, CategoryWindowOfAnEmptyUnit) {
    FrmRsdl w(*f.ctx);
    EXPECT_FALSE(w.list()->isEnabled());
    w.saveButton()->click();
    EXPECT_EQ(f.notifier.texts(), QStringList({"设置完毕!"}));
}

TEST_F(PrintWindows, CategoriesButtonOpensTheCategoryWindow) {
    FrmPrint d(*f.ctx);
    QString opened;
    d.runModal = [&](QDialog& w) { opened = w.windowTitle(); };
    d.categoriesButton()->click();
    EXPECT_EQ(opened, "人员分类设置");
}

TEST_F(PrintWindows, UnitDetailListOneSheetPerReasonWithRecords) {
    person("00001", 1)
        .salary("2024.01", "正常晋级", {{"合计", "1"}})
        .salary("2024.02", "正常晋档", {{"合计", "2"}})
        .save();
    person("00002", 2).salary("2024.02", "正常晋级", {{"合计", "3"}}).save();
    auto d = dialog();
    for (const char* reason : {"新参加工作", "正常晋档", "正常晋级"})
        d->reasonBox(box(reason))->setChecked(true);
    d->kindBox()->setCurrentIndex(1);
    emit d->kindBox()->activated(1);
    d->perPageBox()->setCurrentText("20");
    d->print();
    EXPECT_EQ(d->reportKey(), "jgmx");
    // Previews, one per reason with records, in box order.
    ASSERT_EQ(output.entries.size(), 2);
    EXPECT_FALSE(output.entries[0].printed);
    EXPECT_EQ(output.entries[0].sheet.titles()[1].text, "填报单位：财政局| |变动原因：正常晋档");
    EXPECT_EQ(output.entries[1].sheet.text(6, 2), "人00002");
    EXPECT_EQ(output.entries[1].sheet.text(7, 2), "2人");
    EXPECT_EQ(output.entries[1].sheet.rowsPerPage, 20);
    EXPECT_TRUE(f.notifier.entries.isEmpty());

    // Printed directly, a failing printer stops the run with a message.
    output.entries.clear();
    output.failAfterPages = 1;
    d->directBox()->setChecked(true);
    d->print();
    EXPECT_EQ(output.printed().size(), 1);
    ASSERT_EQ(f.notifier.entries.size(), 1);
    EXPECT_TRUE(f.notifier.entries[0].text.contains("已打印 1 页"));

    // A broken template is named and nothing prints.
    output.entries.clear();
    output.failAfterPages = -1;
    f.notifier.clear();
    QFile file(f.t.folder() + "/cel/jgmxb.cel");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("form 1\ngrid 3 3\nmerge 1 1 2 2\nmerge 2 2 2 2\n");
    file.close();
    d->print();
    EXPECT_TRUE(output.entries.isEmpty());
    ASSERT_EQ(f.notifier.entries.size(), 1);
    EXPECT_TRUE(f.notifier.entries[0].text.contains("jgmxb.cel"));
}

TEST_F(PrintWindows, ReviewSheetsAndHistoryTables) {
    person("00001", 2)
        .salary("2023.05", "奖励", {{"合计", "1"}})
        .salary("2024.01", "正常晋级", {{"合计", "2"}, {"月增资", "1"}})
        .save();
    person("00002", 1).save();
    auto d = dialog();
    d->reasonBox(box("正常晋档"))->setChecked(true);
    d->reasonBox(box("正常晋级"))->setChecked(true);
    d->kindBox()->setCurrentIndex(2);
    d->print();
    EXPECT_EQ(d->reportKey(), "jgsh");
    ASSERT_EQ(output.previewed().size(), 1);
    EXPECT_EQ(output.previewed()[0].text(2, 11), "正常晋级");
    EXPECT_EQ(output.previewed()[0].text(10, 16), f.clock.today().toString("yyyy年MM月dd日"));

    // The history ignores the reasons and months: every person, by order, with every row.
    output.entries.clear();
    d->reasonBox(box("正常晋级"))->setChecked(false);
    d->kindBox()->setCurrentIndex(3);
    d->directBox()->setChecked(true);
    d->print();
    EXPECT_EQ(d->reportKey(), "jgyg");
    const QList<Form> pages = output.printed();
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[0].text(5, 8), "人00002");
    EXPECT_EQ(pages[0].text(8, 1), "");
    EXPECT_EQ(pages[1].text(8, 1), "奖励");
    EXPECT_EQ(pages[1].text(9, 1), "正常晋级");
    EXPECT_TRUE(f.notifier.entries.isEmpty());
}

// A PDF file counts as an installed printer: with no paper printer every direct print of every
// form asks once for a PDF file, named after the unit and the form, and writes all its pages
// there; with a paper printer the pages go to it as before and no file is asked for.
TEST_F(PrintWindows, DirectPrintOfEveryFormGoesToPaperOrToOnePdf) {
    if (!HavePoppler()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    person("00001", 1)
        .salary("2024.01", "正常晋级", {{"合计", "1"}})
        .salary("2024.02", "正常晋级", {{"合计", "2"}})
        .save();
    person("00002", 2).salary("2024.02", "正常晋级", {{"合计", "3"}}).save();
    QTemporaryDir dir;
    // Pages of each kind: a page a record, one list, one review sheet, a history a person.
    const int pages[] = {3, 1, 1, 2};
    for (int kind = 0; kind < 4; ++kind)
        for (const QStringList& installed : {QStringList(), QStringList{"HP LaserJet"}}) {
            const QString name = ReportKindTexts().at(kind);
            SCOPED_TRACE(name.toStdString() + " / " + installed.join(',').toStdString());
            StandInPrinters printers;
            printers.installed = installed;
            printers.answer = dir.filePath(name + installed.join(',') + ".pdf");
            PrinterFormOutput program(f.notifier, printers);
            f.ctx->forms = &program;
            auto d = dialog();
            d->reasonBox(box("正常晋级"))->setChecked(true);
            d->directBox()->setChecked(true);
            d->kindBox()->setCurrentIndex(kind);
            emit d->kindBox()->activated(kind);
            d->print();
            if (installed.isEmpty()) {
                EXPECT_EQ(printers.asked, QStringList{"财政局" + name});
                EXPECT_EQ(PdfPageTexts(printers.answer).size(), pages[kind]);
                EXPECT_TRUE(printers.onPaper.isEmpty());
            } else {
                EXPECT_TRUE(printers.asked.isEmpty());
                EXPECT_EQ(printers.onPaper.size(), pages[kind]);
                EXPECT_FALSE(QFileInfo::exists(printers.answer));
            }
            EXPECT_TRUE(f.notifier.entries.isEmpty()) << f.notifier.texts().join('\n').toStdString();
        }

    // A clerk who gives no file name prints nothing and is told nothing.
    StandInPrinters printers;
    PrinterFormOutput program(f.notifier, printers);
    f.ctx->forms = &program;
    auto d = dialog();
    d->reasonBox(box("正常晋级"))->setChecked(true);
    d->directBox()->setChecked(true);
    d->print();
    EXPECT_EQ(printers.asked.size(), 1);
    EXPECT_TRUE(f.notifier.entries.isEmpty());
}

// The list of individual reports prints its ticked pages into one PDF file when no paper
// printer is installed, and to paper when one is.
TEST_F(PrintWindows, ListPrintsTickedPagesToPaperOrToOnePdf) {
    if (!HavePoppler()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    person("00001", 1)
        .salary("2024.01", "正常晋级", {{"合计", "10"}})
        .salary("2024.02", "正常晋级", {{"合计", "11"}})
        .save();
    person("00002", 2).salary("2024.02", "正常晋级", {{"合计", "12"}}).save();
    QTemporaryDir dir;
    for (const QStringList& installed : {QStringList(), QStringList{"HP LaserJet"}}) {
        SCOPED_TRACE(installed.join(',').toStdString());
        StandInPrinters printers;
        printers.installed = installed;
        printers.answer = dir.filePath(installed.join(',') + "list.pdf");
        PrinterFormOutput program(f.notifier, printers);
        f.ctx->forms = &program;
        PrintList list(*f.ctx, PageKind::Organ, {"正常晋级"}, "2024.01", "2024.03");
        // Nothing ticked: nothing printed, no file asked for.
        list.printButton()->click();
        EXPECT_TRUE(printers.asked.isEmpty());
        list.list()->topLevelItem(0)->setCheckState(0, Qt::Checked);
        list.list()->topLevelItem(2)->setCheckState(0, Qt::Checked);
        list.printButton()->click();
        if (installed.isEmpty()) {
            EXPECT_EQ(printers.asked, QStringList{"财政局个人呈报表"});
            const QStringList texts = PdfPageTexts(printers.answer);
            ASSERT_EQ(texts.size(), 2);
            EXPECT_TRUE(texts[1].contains("人00002"));
        } else {
            EXPECT_TRUE(printers.asked.isEmpty());
            EXPECT_EQ(totals(printers.onPaper), QStringList({"10", "12"}));
        }
        EXPECT_TRUE(f.notifier.entries.isEmpty());
    }
}

// The page view shows the whole page at the window's size, whatever size the window has: on the
// window as drawn, the white paper right of the list keeps the paper's proportions, stands
// whole inside the window and takes its height or its width.
TEST_F(PrintWindows, ListShowsTheWholePageAtTheWindowsSize) {
    person("00001", 1).salary("2024.01", "正常晋级", {{"合计", "10"}}).save();
    PrintList list(*f.ctx, PageKind::Organ, {"正常晋级"}, "2024.01", "2024.03");
    ASSERT_TRUE(list.pageView()->hasPage());
    list.setWindowState(Qt::WindowNoState);
    for (const QSize size : {QSize(1200, 700), QSize(900, 1000), QSize(1600, 1000)}) {
        SCOPED_TRACE(QString("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        list.resize(size);
        list.show();
        QApplication::processEvents();
        const QImage shot = list.grab().toImage();
        const int from = list.list()->geometry().right() + 1;
        QRect paper;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = from; x < shot.width(); ++x)
                if (shot.pixel(x, y) == qRgb(255, 255, 255)) paper |= QRect(x, y, 1, 1);
        ASSERT_FALSE(paper.isEmpty());
        const QRect room(from, 0, shot.width() - from, shot.height());
        EXPECT_TRUE(room.adjusted(1, 1, -1, -1).contains(paper)) << "the paper is not cut by the window";
        EXPECT_NEAR(double(paper.width()) / paper.height(), 210.0 / 297.0, 0.01);
        // A narrow border around the paper, and the layout's spacing beside the list.
        EXPECT_TRUE(paper.height() >= room.height() - 32 || paper.width() >= room.width() - 32)
            << paper.width() << "x" << paper.height() << " in " << room.width() << "x" << room.height();
    }
}

namespace {

// What a timer of the event loop saw while a print ran: each tick notes whether the wait cursor
// showed and where the print's progress bar stood. The first tick that sees the bar also clicks
// the command that started the print, as an impatient clerk would.
struct PrintWatch {
    struct Seen {
        bool waiting = false, barShown = false;
        int value = 0, maximum = 0;
    };
    QProgressBar* bar = nullptr;
    QAbstractButton* again = nullptr;
    TickWatch watch;
    std::vector<Seen> seen;
    bool clicked = false;
    QTimer observer;

    PrintWatch(QProgressBar* b, QAbstractButton* button) : bar(b), again(button) {
        observer.setInterval(10);
        QObject::connect(&observer, &QTimer::timeout, [this] {
            const QCursor* cursor = QApplication::overrideCursor();
            seen.push_back({cursor && cursor->shape() == Qt::WaitCursor, bar->isVisible(), bar->value(),
                            bar->maximum()});
            if (!clicked && bar->isVisible()) {
                clicked = true;
                QTest::mouseClick(again, Qt::LeftButton);
            }
        });
        observer.start();
    }
    // Ticks that fell inside the print: the wait cursor on and the bar shown.
    int ticksInside() const {
        return int(
            std::count_if(seen.begin(), seen.end(), [](const Seen& s) { return s.waiting && s.barShown; }));
    }
    bool barMovedInside() const {
        return std::any_of(seen.begin(), seen.end(), [](const Seen& s) {
            return s.waiting && s.barShown && s.value > 0 && s.value < s.maximum;
        });
    }
};

} // namespace

// Printing the pages of a big unit is a long wait: the windows keep being drawn (a timer of the
// event loop ticks inside it), the wait cursor shows, the progress bar moves, and a second
// click on the command meanwhile starts nothing.
TEST_F(PrintWindows, LongPrintsKeepTheWindowsDrawnAndTakeNoSecondCommand) {
    if (!HavePoppler()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    constexpr int kPersons = 120;
    {
        Transaction t(f.db());
        for (int i = 1; i <= kPersons; ++i)
            person(QString("%1").arg(i, 5, 10, QChar('0')), i)
                .salary("2024.01", "正常晋级", {{"合计", QString::number(3000 + i)}})
                .save();
        t.commit();
    }
    QTemporaryDir dir;
    // The forms of a page a record or a person; a long single sheet (the unit detail list) is
    // painted under the same wait, page by page (see the form output's tests).
    const struct {
        int kind;
        int pages;
    } forms[] = {{0, kPersons}, {3, kPersons}};
    for (const auto& form : forms) {
        const QString name = ReportKindTexts().at(form.kind);
        SCOPED_TRACE(name.toStdString());
        StandInPrinters printers;
        printers.answer = dir.filePath(name + ".pdf");
        PrinterFormOutput program(f.notifier, printers);
        f.ctx->forms = &program;
        auto d = dialog();
        d->reasonBox(box("正常晋级"))->setChecked(true);
        d->directBox()->setChecked(true);
        d->kindBox()->setCurrentIndex(form.kind);
        emit d->kindBox()->activated(form.kind);
        d->show();
        EXPECT_TRUE(d->progressBar()->isHidden());
        {
            PrintWatch w(d->progressBar(), d->printButton());
            d->printButton()->click();
            w.watch.stop();
            EXPECT_GE(w.ticksInside(), 2) << w.ticksInside();
            EXPECT_TRUE(w.barMovedInside());
            EXPECT_TRUE(w.clicked);
        }
        EXPECT_EQ(printers.asked.size(), 1) << "the click during the print started nothing";
        EXPECT_EQ(PdfPageTexts(printers.answer).size(), form.pages);
        EXPECT_TRUE(d->progressBar()->isHidden());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(f.notifier.entries.isEmpty()) << f.notifier.texts().join('\n').toStdString();
    }

    // The list of records: every page ticked and printed.
    StandInPrinters printers;
    printers.answer = dir.filePath("list.pdf");
    PrinterFormOutput program(f.notifier, printers);
    f.ctx->forms = &program;
    PrintList list(*f.ctx, PageKind::Organ, {"正常晋级"}, "2024.01", "2024.03");
    list.setWindowState(Qt::WindowNoState);
    list.show();
    list.selectAllBox()->setChecked(true);
    {
        PrintWatch w(list.progressBar(), list.printButton());
        list.printButton()->click();
        w.watch.stop();
        EXPECT_GE(w.ticksInside(), 2);
        EXPECT_TRUE(w.barMovedInside());
    }
    EXPECT_EQ(printers.asked.size(), 1);
    EXPECT_EQ(PdfPageTexts(printers.answer).size(), kPersons);
    EXPECT_TRUE(list.progressBar()->isHidden());
}
