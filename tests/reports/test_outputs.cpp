// Painting, PDF files, the recording output and the preview window.
#include "FormOutputs.h"
#include "SheetPainter.h"
#include "SheetPreview.h"
#include "TemplateLint.h"
#include "TemplateLoader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kav;
using namespace kav::test;

namespace {

// A list with header rows, a pattern row, titles and many rows, so it runs over several pages.
Sheet LongList(int lines) {
    Sheet s = ParseTemplate(QStringLiteral("form 1\ngrid 4 4\nheader-rows 2\npattern-row 3\n"
                                           "title \"人员名册\" Arial 18 bold\n"
                                           "title \"填报单位：测试|| 变动原因：正常晋级\" Arial 10\n"
                                           "font 宋体 10\nwidth 1-3 150\nheight 3 26\n"
                                           "range 1 1 3 3 border=all align=center\n"
                                           "cell 1 1 text=\"工资表头\"\ncell 2 1 text=\"姓名\"\n"
                                           "cell 2 2 text=\"职务\"\ncell 2 3 text=\"合计\"\n"),
                            QStringLiteral("list.cel"));
    s.rowsPerPage = 10;
    s.setRowCount(3 + lines);
    for (int i = 0; i < lines; ++i) {
        s.setText(3 + i, 1, QStringLiteral("职工%1").arg(i + 1));
        s.setAlignment(3 + i, 1, 10);
    }
    return s;
}

} // namespace

TEST(Painter, ChineseFacesStandBehindEveryFont) {
    for (const char* family : {"Arial", "宋体", "黑体", ""}) {
        const QFont f = ResolveFont(CellFont{QString::fromUtf8(family), 12, true});
        EXPECT_TRUE(f.families().contains(QStringLiteral("Noto Sans CJK SC"))) << family;
        EXPECT_TRUE(f.bold());
    }
}

TEST(Painter, HeaderRowsAndTitlesRepeatOnEveryPrintedPage) {
    if (!HavePoppler()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    QString error;
    ASSERT_TRUE(WriteSheetPdf(LongList(25), pdf, &error)) << error.toStdString();
    const QStringList pages = PdfPageTexts(pdf);
    ASSERT_EQ(pages.size(), 3);
    for (const QString& page : pages) {
        EXPECT_TRUE(page.contains(QStringLiteral("人员名册"))) << page.toStdString();
        EXPECT_TRUE(page.contains(Plain(QStringLiteral("填报单位：测试")))) << page.toStdString();
        EXPECT_TRUE(page.contains(Plain(QStringLiteral("变动原因：正常晋级")))) << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("工资表头"))) << page.toStdString();
    }
    EXPECT_TRUE(pages[0].contains(QStringLiteral("职工10")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("职工11")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("职工25")));
}

TEST(Painter, UnwritablePdfLeavesNoFile) {
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("not-a-folder"));
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    for (const QString& path :
         {dir.filePath(QStringLiteral("missing/list.pdf")), blocker + QStringLiteral("/list.pdf")}) {
        QString error;
        EXPECT_FALSE(WriteSheetPdf(LongList(3), path, &error));
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

TEST(FormOutput, RecordingKeepsEachSheetAndWritesPdf) {
    QTemporaryDir dir;
    RecordingFormOutput out;
    out.pdfFolder = dir.path();
    FormOutput& seam = out;
    Sheet a = LongList(2);
    QString error;
    ASSERT_TRUE(seam.print(a, &error));
    a.setText(3, 1, QStringLiteral("changed after printing"));
    seam.preview(a);
    ASSERT_EQ(out.entries.size(), 2);
    EXPECT_EQ(out.printed().size(), 1);
    EXPECT_EQ(out.previewed().size(), 1);
    EXPECT_EQ(out.printed()[0].text(3, 1), QStringLiteral("职工1")) << "a copy, not the live sheet";
    EXPECT_EQ(out.previewed()[0].titles().size(), 2);
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("001.pdf"))).size() > 0);
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("002.pdf"))).size() > 0);
}

TEST(FormOutput, RecordingPrinterCanBeMissingOrFail) {
    RecordingFormOutput out;
    out.failAfterPages = 2;
    QString error;
    EXPECT_TRUE(out.print(LongList(1), &error));
    EXPECT_TRUE(out.print(LongList(1), &error));
    EXPECT_FALSE(out.print(LongList(1), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(out.printed().size(), 2);

    RecordingFormOutput none;
    none.printerInstalled = false;
    EXPECT_FALSE(none.hasPrinter());
    EXPECT_FALSE(none.print(LongList(1), &error));
    EXPECT_TRUE(none.entries.isEmpty());
}

TEST(Preview, ShowsEveryPageAtZoom100AndSavesPdf) {
    QTemporaryDir dir;
    RecordingNotifier notifier;
    SheetPreview preview(LongList(25), notifier);
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("打印预览"));
    EXPECT_DOUBLE_EQ(preview.zoom(), 1.0);
    EXPECT_EQ(preview.pageCount(), 3);

    const QString good = dir.filePath(QStringLiteral("saved.pdf"));
    EXPECT_TRUE(preview.saveAsPdf(good));
    EXPECT_GT(QFileInfo(good).size(), 0);
    EXPECT_TRUE(notifier.entries.isEmpty());

    const QString bad = dir.filePath(QStringLiteral("missing/saved.pdf"));
    EXPECT_FALSE(preview.saveAsPdf(bad));
    ASSERT_EQ(notifier.entries.size(), 1);
    EXPECT_EQ(notifier.entries[0].title, QStringLiteral("系统提示"));
    EXPECT_TRUE(notifier.entries[0].text.contains(bad));
}

TEST(Preview, PrintWithoutPrinterSaysSo) {
    if (!DefaultPrinterName().isEmpty()) GTEST_SKIP() << "a printer is installed; nothing is sent to it";
    RecordingNotifier notifier;
    SheetPreview preview(LongList(2), notifier);
    EXPECT_FALSE(preview.printToDefault());
    ASSERT_EQ(notifier.entries.size(), 1);
    EXPECT_EQ(notifier.entries[0].text, QStringLiteral("您的电脑中没有安装打印机,不能打印！"));
    PrinterFormOutput program(notifier);
    EXPECT_FALSE(program.hasPrinter());
}
