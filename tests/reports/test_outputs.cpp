// Painting, PDF files, the recording output and the preview window.
#include "AnotherUser.h"
#include "FileDialogAnswers.h"
#include "FormOutputs.h"
#include "FormPainter.h"
#include "FormPreview.h"
#include "LockFile.h"
#include "Settings.h"
#include "SharedTempDir.h"
#include "StandInPrinters.h"
#include "TemplateLint.h"
#include "TemplateLoader.h"
#include "TestDb.h"
#include "TickWatch.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using namespace kav;
using namespace kav::test;

namespace {

// A list with header rows, a pattern row, titles and many rows, so it runs over several pages.
Form LongList(int lines) {
    Form s = ParseTemplate(QStringLiteral("form 1\ngrid 4 4\nheader-rows 2\npattern-row 3\n"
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
    ASSERT_TRUE(WriteFormPdf(LongList(25), pdf, &error)) << error.toStdString();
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
        EXPECT_FALSE(WriteFormPdf(LongList(3), path, &error));
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

// Putting a long file in place (its text maps mended, written, synced) goes on beside the
// caller, who is called back meanwhile; the file is the same as one put in place at once.
TEST(Painter, PuttingAFileInPlaceCallsTheCallerBack) {
    if (!HavePoppler()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QTemporaryDir dir;
    const Form list = LongList(300); // 30 pages
    QStringList texts[2];
    int calls = 0;
    for (int waiting = 0; waiting < 2; ++waiting) {
        const QString path = dir.filePath(QStringLiteral("list%1.pdf").arg(waiting));
        PdfDocument pdf(path);
        QString error;
        ASSERT_TRUE(pdf.add(list, &error)) << error.toStdString();
        const PageDone callBack = [&calls] { ++calls; };
        ASSERT_TRUE(pdf.finish(&error, waiting ? callBack : PageDone{})) << error.toStdString();
        texts[waiting] = PdfPageTexts(path);
    }
    EXPECT_GE(calls, 1);
    ASSERT_EQ(texts[1].size(), 30);
    EXPECT_EQ(texts[1], texts[0]);
    EXPECT_TRUE(texts[1].last().contains(QStringLiteral("职工300")));
}

TEST(FormOutput, RecordingKeepsEachSheetAndWritesPdf) {
    QTemporaryDir dir;
    RecordingFormOutput out;
    out.pdfFolder = dir.path();
    FormOutput& seam = out;
    Form a = LongList(2);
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
    FormPreview preview(LongList(25), notifier);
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

namespace {

QByteArray Contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The system's printers without a paper printer: every print goes into a PDF file.
struct PdfOnlyPrinters : SystemPrinters {
    QString paperPrinter() override { return QString(); }
};

} // namespace

// A name typed without ".pdf" in the dialogs of 另存为PDF and of a print into a PDF file: the
// file written is the name with the ending, and a file of that name already there is asked about
// before anything is written; a backup named jbk.mdb is never written over.
TEST(Preview, APdfTypedWithoutItsEndingIsAskedAboutUnderTheNameWritten) {
    QTemporaryDir program, dir;
    Settings settings(program.path());
    RecordingNotifier notifier;
    PdfOnlyPrinters printers;
    printers.setFilePlaces({&settings, program.path(), &notifier});
    const QString old = dir.filePath(QStringLiteral("工资表.pdf"));
    const QString backup = dir.filePath(QStringLiteral("jbk.mdb"));
    for (const QString& path : {old, backup}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("last month");
    }
    const QString asked = QStringLiteral("文件 %1 已经存在，要替换它吗？").arg(QDir::toNativeSeparators(old));
    FormPreview preview(LongList(2), notifier, nullptr, printers);
    QPushButton* save = nullptr;
    for (QPushButton* b : preview.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("另存为PDF")) save = b;
    ASSERT_NE(save, nullptr);

    const struct {
        const char* what;
        std::function<void()> run;
    } commands[] = {
        {"另存为PDF", [&] { save->click(); }},
        {"打印", [&] { preview.printPages(); }},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.what);
        for (const bool replace : {false, true}) {
            notifier.clear();
            notifier.answers = {replace};
            {
                FileDialogAnswers clerk(dir.path(), {QStringLiteral("工资表")});
                command.run();
                ASSERT_EQ(clerk.proposed.size(), 1);
                EXPECT_EQ(clerk.stayedOpen, QList<bool>({!replace}));
            }
            ASSERT_EQ(notifier.entries.size(), 1) << notifier.texts().join('|').toStdString();
            EXPECT_EQ(notifier.entries[0].text, asked);
            EXPECT_EQ(Contents(old).startsWith("%PDF"), replace);
            EXPECT_FALSE(QFileInfo::exists(old + QStringLiteral(".pdf")));
            EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("工资表"))));
            if (!replace) EXPECT_EQ(Contents(old), "last month");
        }
        QFile::remove(old);
        ASSERT_TRUE(QFile::copy(backup, old));
        // The backup's name typed: the PDF goes beside it, under its own ending, without a question.
        notifier.clear();
        {
            FileDialogAnswers clerk(dir.path(), {QStringLiteral("jbk.mdb")});
            command.run();
        }
        EXPECT_TRUE(notifier.entries.isEmpty()) << notifier.texts().join('|').toStdString();
        EXPECT_EQ(Contents(backup), "last month");
        EXPECT_TRUE(Contents(dir.filePath(QStringLiteral("jbk.mdb.pdf"))).startsWith("%PDF"));
        QFile::remove(dir.filePath(QStringLiteral("jbk.mdb.pdf")));
    }
}

// 打印 in the preview: to the paper printer when there is one, else into the PDF file the clerk
// names; a clerk who gives no name prints nothing and hears nothing.
TEST(Preview, PrintGoesToPaperOrToTheNamedPdf) {
    if (!HavePoppler()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("名册.pdf"));
    const struct {
        QStringList installed;
        QString answer;
        bool printed;
        int paperSheets;
        int asked;
        int pdfPages;
    } cases[] = {
        {{}, pdf, true, 0, 1, 3},
        {{}, QString(), false, 0, 1, 0},
        {{QStringLiteral("HP LaserJet"), QStringLiteral("Canon")}, pdf, true, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.installed.join(',').toStdString() + " / " + c.answer.toStdString());
        QFile::remove(pdf);
        StandInPrinters printers;
        printers.installed = c.installed;
        printers.answer = c.answer;
        RecordingNotifier notifier;
        FormPreview preview(LongList(25), notifier, nullptr, printers);
        EXPECT_TRUE(preview.printButton()->isEnabled());
        EXPECT_EQ(preview.printPages(), c.printed);
        EXPECT_EQ(printers.onPaper.size(), c.paperSheets);
        EXPECT_EQ(printers.paperNames,
                  c.paperSheets ? QStringList{QStringLiteral("HP LaserJet")} : QStringList());
        EXPECT_EQ(printers.asked.size(), c.asked);
        if (c.asked) {
            EXPECT_EQ(printers.asked[0], QStringLiteral("人员名册"));
        }
        EXPECT_EQ(QFileInfo::exists(pdf) ? PdfPageTexts(pdf).size() : 0, c.pdfPages);
        EXPECT_TRUE(notifier.entries.isEmpty());
    }
}

// The program's output has a printer whatever is installed: a PDF file counts as one. The sheets
// of one print go into one file, each on its own paper.
TEST(FormOutput, ProgramPrintsIntoOnePdfWithoutPaperPrinter) {
    if (!HavePoppler()) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    QTemporaryDir dir;
    StandInPrinters printers;
    printers.answer = dir.filePath(QStringLiteral("财政局单位明细表.pdf"));
    RecordingNotifier notifier;
    PrinterFormOutput program(notifier, printers);
    EXPECT_TRUE(program.hasPrinter());

    Form wide = LongList(2);
    wide.page.orientation = Orientation::Landscape;
    QString error;
    ASSERT_TRUE(program.beginPrint(QStringLiteral("财政局单位明细表")));
    EXPECT_TRUE(program.print(LongList(25), &error)) << error.toStdString();
    EXPECT_TRUE(program.print(wide, &error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(printers.answer)) << "written whole at the end";
    EXPECT_TRUE(program.endPrint(&error)) << error.toStdString();
    EXPECT_EQ(printers.asked, QStringList{QStringLiteral("财政局单位明细表")});

    const QString pdf = printers.answer;
    const QStringList pages = PdfPageTexts(pdf);
    ASSERT_EQ(pages.size(), 4);
    EXPECT_TRUE(pages[3].contains(QStringLiteral("职工2")));
    const QString info = RunTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                             QStringLiteral("-l"), QStringLiteral("4"), pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page +1 size: +595(\\.\\d+)? x 84[12]"))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page +4 size: +84[12](\\.\\d+)? x 595"))))
        << info.toStdString();

    // A sheet printed outside a print is a print of its own.
    printers.answer = dir.filePath(QStringLiteral("单张.pdf"));
    EXPECT_TRUE(program.print(LongList(2), &error));
    EXPECT_EQ(PdfPageTexts(printers.answer).size(), 1);

    // The clerk gives up: nothing printed, nothing written.
    printers.answer.clear();
    EXPECT_FALSE(program.beginPrint(QStringLiteral("x")));
    EXPECT_FALSE(program.print(LongList(2), &error));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);

    // With a paper printer the sheets go to it, one job each, and no file is asked for.
    printers.installed = {QStringLiteral("HP LaserJet")};
    printers.asked.clear();
    ASSERT_TRUE(program.beginPrint(QStringLiteral("财政局单位明细表")));
    EXPECT_TRUE(program.print(LongList(2), &error));
    EXPECT_TRUE(program.print(wide, &error));
    EXPECT_TRUE(program.endPrint(&error));
    EXPECT_EQ(printers.onPaper.size(), 2);
    EXPECT_TRUE(printers.asked.isEmpty());
    EXPECT_TRUE(notifier.entries.isEmpty());
}

// A saved PDF is called what the form is called on paper: its print title, else its heading,
// never its template's file name. The file proposed to the clerk carries the same name.
TEST(FormOutput, APdfIsTitledAndNamedAfterTheForm) {
    if (!HavePoppler()) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    const struct {
        const char* name;
        Form sheet;
        QString title;
    } cases[] = {
        {"print titles", LongList(2), QStringLiteral("人员名册")},
        {"individual report", LoadTemplate(QStringLiteral(KAVLOR_CEL_DIR "/jgdb.cel")),
         QStringLiteral("机关工作人员工资变动审批表")},
        {"review sheet", LoadTemplate(QStringLiteral(KAVLOR_CEL_DIR "/sysh.cel")),
         QStringLiteral("事业单位工作人员工资变动方案审核表")},
        {"retirement notice", LoadTemplate(QStringLiteral(KAVLOR_CEL_DIR "/txtz.cel")),
         QStringLiteral("离退休通知单")},
        {"no heading",
         ParseTemplate(QStringLiteral("form 1\ngrid 3 3\ncell 1 1 text=\"序号\"\n"),
                       QStringLiteral("/somewhere/名册.cel")),
         QStringLiteral("名册")},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandInPrinters printers;
        printers.answer = dir.filePath(QStringLiteral("%1.pdf").arg(++n));
        RecordingNotifier notifier;
        PrinterFormOutput program(notifier, printers);
        QString error;
        ASSERT_TRUE(program.print(c.sheet, &error)) << error.toStdString();
        EXPECT_EQ(printers.asked.join('|').toStdString(), c.title.toStdString());
        const QString info = RunTool(QStringLiteral("pdfinfo"), {printers.answer});
        const QRegularExpressionMatch title =
            QRegularExpression(QStringLiteral("^Title: +(.*)$"), QRegularExpression::MultilineOption)
                .match(info);
        EXPECT_EQ(title.captured(1).trimmed().toStdString(), c.title.toStdString()) << info.toStdString();
    }
}

// A sheet of hundreds of pages takes a while to paint: while it goes into the PDF file, into
// the preview or onto paper, the windows keep being drawn (a timer of the event loop ticks) and
// the wait cursor shows. The preview only records its pages, some five times faster than a PDF
// file is written: it is given a sheet long enough to be a wait of its own.
TEST(FormOutput, ALongSheetKeepsTheWindowsDrawnWhileItIsPainted) {
    QTemporaryDir dir;
    const Form longList = LongList(3000);    // 300 pages
    const Form longerList = LongList(20000); // 2,000 pages
    RecordingNotifier notifier;
    const std::function<void(StandInPrinters&)> outputs[] = {
        [&](StandInPrinters& printers) {
            printers.answer = dir.filePath(QStringLiteral("long.pdf"));
            PrinterFormOutput program(notifier, printers);
            QString error;
            EXPECT_TRUE(program.print(longList, &error)) << error.toStdString();
        },
        [&](StandInPrinters& printers) {
            FormPreview preview(longerList, notifier, nullptr, printers);
            EXPECT_EQ(preview.pageCount(), 2000);
        },
        [&](StandInPrinters& printers) {
            FormPreview preview(longList, notifier, nullptr, printers);
            EXPECT_TRUE(preview.saveAsPdf(dir.filePath(QStringLiteral("saved.pdf"))));
        },
    };
    int which = 0;
    for (const auto& output : outputs) {
        SCOPED_TRACE(which++);
        StandInPrinters printers;
        TickWatch watch;
        output(printers);
        watch.stop();
        EXPECT_GE(watch.ticks(), 3) << "over " << watch.elapsedMs() << " ms";
        EXPECT_LE(watch.longestGapMs(), 250) << "over " << watch.elapsedMs() << " ms";
        EXPECT_EQ(watch.ticksWithoutWaitCursor(), 0);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_TRUE(notifier.entries.isEmpty());
}

// A PDF is written where its name leads as the system follows it, never by another reading of a
// link's text: a link up out of a linked folder beside the database is the file beside the folder
// it leads to, and the database stays as it was; a link the system follows to no file (a "/" after
// the database's name) writes nothing anywhere.
TEST(Painter, APdfIsWrittenWhereItsNameLeads) {
    TempDb live;
    live->close();
    const QByteArray database = Contents(live.path());
    const QDir program(live.folder());
    QTemporaryDir dir;
    const QString elsewhere = QFileInfo(dir.path()).canonicalFilePath();
    ASSERT_TRUE(QDir(elsewhere).mkpath(QStringLiteral("folder")));
    const std::pair<QString, QString> links[] = {
        {QStringLiteral("sub"), elsewhere + QStringLiteral("/folder")},
        {QStringLiteral("report.pdf"), QStringLiteral("sub/../jbk.mdb")},
        {QStringLiteral("slash.pdf"), program.filePath(QStringLiteral("jbk.mdb/"))},
    };
    for (const auto& [name, to] : links)
        ASSERT_EQ(::symlink(QFile::encodeName(to).constData(),
                            QFile::encodeName(program.filePath(name)).constData()),
                  0);
    const struct {
        QString name;
        QString writtenAt; // empty: nowhere
    } cases[] = {
        {QStringLiteral("report.pdf"), elsewhere + QStringLiteral("/jbk.mdb")},
        {QStringLiteral("slash.pdf"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QString error;
        EXPECT_EQ(WriteFormPdf(LongList(2), program.filePath(c.name), &error), !c.writtenAt.isEmpty())
            << error.toStdString();
        if (c.writtenAt.isEmpty())
            EXPECT_TRUE(error.contains(QStringLiteral("到不了"))) << error.toStdString();
        else
            EXPECT_TRUE(Contents(c.writtenAt).startsWith("%PDF"));
        EXPECT_EQ(Contents(live.path()), database) << "the database was written over";
        EXPECT_TRUE(QFileInfo(program.filePath(c.name)).isSymLink());
        QStringList left = QDir(program).entryList(QDir::Files | QDir::Hidden | QDir::System);
        left.sort();
        EXPECT_EQ(left, QStringList({QStringLiteral("jbk.mdb"), QStringLiteral("report.pdf"),
                                     QStringLiteral("slash.pdf")}))
            << "nothing is left beside the links";
    }
}

// A PDF is put in place as a file of its own, not as a database file: it never replaces a file this
// login may not write (a read-only archived report, a colleague's PDF in a shared folder), though
// the folder would let it rename over it; the files beside it named like a database's logs are left
// as they are; and a second save of the same file while one runs is refused in the clerk's words,
// naming no file the clerk never chose.
TEST(Painter, APdfReplacesOnlyAFileThisLoginMayWriteAndNothingBesideIt) {
    enum class Stands { LogsBeside, AnotherSave, ReadOnly, AnotherLoginsPdf };
    struct Case {
        const char* what;
        Stands stands;
        QString says; // empty: written
    };
    const Case cases[] = {
        {"files named like a database's logs beside it", Stands::LogsBeside, QString()},
        {"another save of the same file running", Stands::AnotherSave,
         QStringLiteral("这个文件正在由另一次保存写入")},
        {"a read-only archived report", Stands::ReadOnly,
         QStringLiteral("它是只读的，本用户没有写入它的权限")},
        {"a colleague's PDF in a shared folder", Stands::AnotherLoginsPdf,
         QStringLiteral("它属于用户 www-data，本用户没有写入它的权限")},
    };
    const bool administrator = ::geteuid() == 0;
    const QByteArray before = "%PDF-1.4 an archived report\n";
    const QByteArray notALog = "not a log of the report";
    const QStringList suffixes = {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An administrator writes any file: the save is then another login's (nobody's), in a
        // folder both reach.
        const bool asAnother =
            administrator && (c.stands == Stands::ReadOnly || c.stands == Stands::AnotherLoginsPdf);
        if (c.stands == Stands::AnotherLoginsPdf && !administrator) {
            std::cout << "  (" << c.what << ": only an administrator lays a file of another login)\n";
            continue;
        }
        std::unique_ptr<SharedTempDir> shared;
        std::unique_ptr<QTemporaryDir> dir;
        if (asAnother) {
            shared = std::make_unique<SharedTempDir>();
            if (!shared->isValid()) {
                std::cout << "  (" << c.what << ": " << shared->whyNot() << ")\n";
                continue;
            }
            dir = std::make_unique<QTemporaryDir>(shared->folderTemplate());
            ASSERT_EQ(::chmod(QFile::encodeName(dir->path()).constData(), 0777), 0);
        } else {
            dir = std::make_unique<QTemporaryDir>();
        }
        const QString pdf = dir->filePath(QStringLiteral("报表.pdf"));
        const QByteArray name = QFile::encodeName(pdf);
        {
            QFile f(pdf);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(before);
        }
        for (const QString& suffix : suffixes) {
            if (c.stands != Stands::LogsBeside) break;
            QFile f(pdf + suffix);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(notALog);
        }
        if (c.stands == Stands::ReadOnly) {
            // The saving login's own file, made read-only.
            if (asAnother) ASSERT_EQ(::chown(name.constData(), 65534, 65534), 0);
            ASSERT_EQ(::chmod(name.constData(), 0444), 0);
        }
        if (c.stands == Stands::AnotherLoginsPdf) {
            ASSERT_EQ(::chown(name.constData(), 33, 33), 0);
            ASSERT_EQ(::chmod(name.constData(), 0644), 0);
        }
        LockFile anotherSave(pdf + QStringLiteral(".copying"));
        if (c.stands == Stands::AnotherSave) ASSERT_EQ(anotherSave.take(), LockFile::Outcome::Taken);
        const auto save = [&] {
            QString error;
            return WriteFormPdf(LongList(2), pdf, &error) ? QStringLiteral("written") : error;
        };
        const QString said = asAnother ? SaidByAnotherUser(save) : save();
        if (c.says.isEmpty()) {
            EXPECT_EQ(said.toStdString(), "written");
            EXPECT_TRUE(Contents(pdf).startsWith("%PDF") && Contents(pdf) != before);
        } else {
            EXPECT_TRUE(said.startsWith(QStringLiteral("无法写入文件 %1：").arg(pdf))) << said.toStdString();
            EXPECT_TRUE(said.contains(c.says)) << said.toStdString();
            EXPECT_FALSE(said.contains(QStringLiteral(".copying"))) << said.toStdString();
            EXPECT_EQ(Contents(pdf), before) << "the file was replaced";
        }
        anotherSave.release();
        QStringList left = QDir(dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        left.sort();
        QStringList expected = {QStringLiteral("报表.pdf")};
        if (c.stands == Stands::AnotherSave) expected << QStringLiteral("报表.pdf.copying");
        for (const QString& suffix : suffixes) {
            if (c.stands != Stands::LogsBeside) break;
            expected << QStringLiteral("报表.pdf") + suffix;
            EXPECT_EQ(Contents(pdf + suffix), notALog) << suffix.toStdString() << " was touched";
        }
        expected.sort();
        EXPECT_EQ(left, expected);
    }
}
