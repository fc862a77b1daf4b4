// The file dialog as the clerk answers it: the name a file is written under, the question about a
// file already there, the database's own files, and the folder kept for next time.
#include "FileDialogAnswers.h"
#include "FileDialogs.h"
#include "UiFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace kav;
using namespace kav::test;

namespace {

QByteArray Digest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

const FileQuestion kPdf{FileKind::Pdf, QStringLiteral("另存为PDF"), QStringLiteral("PDF 文件 (*.pdf)"), true,
                        QStringLiteral("工资表.pdf")};
const FileQuestion kExport{FileKind::Export, QStringLiteral("导出数据"),
                           QStringLiteral("Excel 工作簿 (*.xlsx)"), true};

} // namespace

TEST(FileNameWithEnding, ANameWithoutTheEndingGetsIt) {
    struct Case {
        const char* name;
        const char* ending;
        const char* written;
    };
    const Case cases[] = {
        {"工资表", "pdf", "工资表.pdf"},
        {"工资表.pdf", "pdf", "工资表.pdf"},
        {"工资表.PDF", "pdf", "工资表.PDF"},
        {"工资表 2024.12", "pdf", "工资表 2024.12.pdf"},
        {"jbk.mdb", "pdf", "jbk.mdb.pdf"},
        {"/备份/jbk.mdb-wal", "pdf", "/备份/jbk.mdb-wal.pdf"},
        {"headcount", "xlsx", "headcount.xlsx"},
        {"旧表.xls", "xlsx", "旧表.xls.xlsx"},
        {"统计.XLSX", "xlsx", "统计.XLSX"},
        {"名单.pdf", "xlsx", "名单.pdf.xlsx"},
        {"jbk.mdb", "", "jbk.mdb"},
        {"", "pdf", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileNameWithEnding(QString::fromUtf8(c.name), QString::fromUtf8(c.ending)),
                  QString::fromUtf8(c.written))
            << c.name << " " << c.ending;
}

// The clerk types a name without its ending where a file of the name with the ending stands: the
// dialog asks about that file, the one that would be written, and only 是 replaces it.
TEST(FileDialogs, ASavedFileTakesItsEndingBeforeTheDialogAsksAboutIt) {
    struct Case {
        const char* what;
        FileQuestion question;
        const char* typed;
        QStringList existing;
        QList<bool> answers; // to the question about replacing a file
        const char* chosen;  // in the folder; empty when nothing is chosen
        bool asked;
    };
    const Case cases[] = {
        {"last month's PDF, replaced", kPdf, "工资表", {"工资表.pdf"}, {true}, "工资表.pdf", true},
        {"last month's PDF, kept", kPdf, "工资表", {"工资表.pdf"}, {false}, "", true},
        {"a file without ending beside it", kPdf, "工资表", {"工资表"}, {}, "工资表.pdf", false},
        {"a backup named jbk.mdb", kPdf, "jbk.mdb", {"jbk.mdb"}, {}, "jbk.mdb.pdf", false},
        {"another ending", kPdf, "工资表.2024", {"工资表.2024"}, {}, "工资表.2024.pdf", false},
        {"the ending typed", kPdf, "工资表.pdf", {"工资表.pdf"}, {true}, "工资表.pdf", true},
        {"a new name", kPdf, "新表", {}, {}, "新表.pdf", false},
        {"an export, replaced", kExport, "headcount", {"headcount.xlsx"}, {true}, "headcount.xlsx", true},
        {"an export, kept", kExport, "headcount", {"headcount.xlsx"}, {false}, "", true},
        {"an old workbook", kExport, "旧表.xls", {"旧表.xls"}, {}, "旧表.xls.xlsx", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiFixture f;
        QTemporaryDir dir;
        for (const QString& name : c.existing)
            Write(QDir(dir.path()).filePath(name), "old " + name.toUtf8());
        f.notifier.answers = c.answers;
        QString chosen;
        {
            FileDialogAnswers clerk(dir.path(), {QString::fromUtf8(c.typed)});
            chosen = AskForFile(nullptr, FilePlacesOf(*f.ctx), c.question);
            ASSERT_EQ(clerk.titles.size(), 1);
            EXPECT_EQ(clerk.stayedOpen, QList<bool>({QString::fromUtf8(c.chosen).isEmpty()}));
        }
        const QString expected =
            *c.chosen ? QDir(dir.path()).filePath(QString::fromUtf8(c.chosen)) : QString();
        EXPECT_EQ(chosen, expected);
        if (c.asked) {
            ASSERT_EQ(f.notifier.entries.size(), 1);
            EXPECT_TRUE(f.notifier.entries[0].question);
            EXPECT_EQ(f.notifier.entries[0].buttons, MsgButtons::YesNoDefaultNo);
            const QString written = QDir::toNativeSeparators(
                QDir(dir.path())
                    .filePath(QString::fromUtf8(c.chosen).isEmpty()
                                  ? QString::fromUtf8(c.typed) + "." + EndingOf(c.question.kind)
                                  : QString::fromUtf8(c.chosen)));
            EXPECT_EQ(f.notifier.entries[0].text,
                      QStringLiteral("文件 %1 已经存在，要替换它吗？").arg(written));
        } else {
            EXPECT_TRUE(f.notifier.entries.isEmpty()) << f.notifier.texts().join('|').toStdString();
        }
        // Nothing is written by the dialog itself.
        for (const QString& name : c.existing)
            EXPECT_EQ(Digest(QDir(dir.path()).filePath(name)),
                      QCryptographicHash::hash("old " + name.toUtf8(), QCryptographicHash::Sha256));
    }
}

// In the program folder the PDF's name never becomes the database's or that of a file beside it;
// a PDF named so that it would lead to the database (a link) is refused and asked again, its
// folder not kept.
TEST(FileDialogs, APdfIsNeverWrittenOverTheDatabaseOrItsCompanions) {
    UiFixture f;
    const QDir program(f.t.folder());
    f.db().exec("pragma wal_autocheckpoint=0");
    f.db().exec("insert into dwmc (编号, 单位名称) values ('9', '写进日志的单位')");
    ASSERT_TRUE(QFile::link(f.t.path(), program.filePath("链接.pdf")));
    const QString before = f.settings->lastFolder("pdf");
    {
        FileDialogAnswers clerk(program.path(), {QStringLiteral("链接")});
        EXPECT_EQ(AskForFile(nullptr, FilePlacesOf(*f.ctx), kPdf), QString());
        EXPECT_EQ(clerk.titles.size(), 2) << "asked again";
    }
    ASSERT_EQ(f.notifier.entries.size(), 1) << f.notifier.texts().join('|').toStdString();
    EXPECT_FALSE(f.notifier.entries[0].question) << "nothing is asked about replacing the database";
    EXPECT_TRUE(f.notifier.entries[0].text.contains("链接.pdf"));
    EXPECT_EQ(f.settings->lastFolder("pdf"), before);
    for (const char* typed : {"jbk.mdb", "jbk.mdb-wal", "jbk.mdb-shm", "jbk.mdb.lock"}) {
        SCOPED_TRACE(typed);
        f.notifier.clear();
        FileDialogAnswers clerk(program.path(), {QString::fromUtf8(typed)});
        EXPECT_EQ(AskForFile(nullptr, FilePlacesOf(*f.ctx), kPdf),
                  program.filePath(QString::fromUtf8(typed) + ".pdf"));
        EXPECT_TRUE(f.notifier.entries.isEmpty()) << f.notifier.texts().join('|').toStdString();
    }
    EXPECT_EQ(f.db().scalar("select 单位名称 from dwmc where 编号='9'").toString(), "写进日志的单位");
}

// A file to be written is asked about, checked and given as the place its name leads to, read the
// system's way once: a link is the file it leads to, and the question before replacing names that
// file; a path up out of a linked folder beside the database is the file beside the folder it leads
// to; a name the system follows to no file (a "/" after the database's name at the end of a link) is
// refused in the dialog with its cause, and read no other way.
TEST(FileDialogs, AFileToBeWrittenIsThePlaceItsNameLeadsTo) {
    const FileQuestion backup{FileKind::Exchange, QStringLiteral("备份数据"), QString(), true,
                              QStringLiteral("jbk.mdb")};
    struct Case {
        const char* what;
        FileQuestion question;
        const char* typed;
        QList<bool> answers;
        const char* chosen; // under the folder elsewhere; empty: none
        QString said;       // the start of what the dialog said; empty: nothing
    };
    UiFixture f;
    const QDir program(f.t.folder());
    QTemporaryDir dir;
    const QString elsewhere = QFileInfo(dir.path()).canonicalFilePath();
    ASSERT_TRUE(QDir(elsewhere).mkpath("folder"));
    Write(elsewhere + "/old.pdf", "last month");
    Write(elsewhere + "/colleague-jbk.mdb", "a colleague's file");
    const std::pair<QString, QString> links[] = {
        {"sub", elsewhere + "/folder"},
        {"report.pdf", "sub/../jbk.mdb"},
        {"slash.pdf", program.filePath("jbk.mdb/")},
        {"old.pdf", elsewhere + "/old.pdf"},
        {"colleague-jbk.mdb", elsewhere + "/colleague-jbk.mdb"},
    };
    for (const auto& [name, to] : links)
        ASSERT_EQ(::symlink(QFile::encodeName(to).constData(),
                            QFile::encodeName(program.filePath(name)).constData()),
                  0)
            << name.toStdString();
    const Case cases[] = {
        {"a PDF up out of a linked folder", kPdf, "report", {}, "jbk.mdb", {}},
        {"a PDF through a link with a '/' after the database's name",
         kPdf,
         "slash",
         {},
         "",
         QStringLiteral("%1 是一个链接，它指向的 %2/ 到不了")
             .arg(program.filePath("slash.pdf"), program.filePath("jbk.mdb"))},
        {"a PDF onto a link to last month's, replaced",
         kPdf,
         "old",
         {true},
         "old.pdf",
         QStringLiteral("%1 是一个链接，它指向的文件 %2 已经存在，要替换 %2 吗？")
             .arg(program.filePath("old.pdf"), elsewhere + "/old.pdf")},
        {"a PDF onto a link to last month's, kept",
         kPdf,
         "old",
         {false},
         "",
         QStringLiteral("%1 是一个链接，它指向的文件").arg(program.filePath("old.pdf"))},
        {"a backup onto a colleague's linked file",
         backup,
         "colleague-jbk.mdb",
         {true},
         "colleague-jbk.mdb",
         QStringLiteral("%1 是一个链接，它指向的文件 %2 已经存在")
             .arg(program.filePath("colleague-jbk.mdb"), elsewhere + "/colleague-jbk.mdb")},
    };
    const QByteArray live = Digest(f.t.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.notifier.clear();
        f.notifier.answers = c.answers;
        QString chosen;
        {
            FileDialogAnswers clerk(program.path(), {QString::fromUtf8(c.typed)});
            chosen = AskForFile(nullptr, FilePlacesOf(*f.ctx), c.question);
        }
        EXPECT_EQ(chosen, *c.chosen ? elsewhere + "/" + QString::fromUtf8(c.chosen) : QString());
        if (c.said.isEmpty()) {
            EXPECT_TRUE(f.notifier.entries.isEmpty()) << f.notifier.texts().join('|').toStdString();
        } else {
            ASSERT_EQ(f.notifier.entries.size(), 1) << f.notifier.texts().join('|').toStdString();
            EXPECT_TRUE(f.notifier.entries[0].text.startsWith(c.said))
                << f.notifier.entries[0].text.toStdString();
        }
        // The dialog writes nothing, and every link stays.
        for (const auto& [name, to] : links)
            EXPECT_TRUE(QFileInfo(program.filePath(name)).isSymLink()) << name.toStdString();
        EXPECT_EQ(Digest(f.t.path()), live);
        EXPECT_FALSE(QFileInfo::exists(elsewhere + "/jbk.mdb"));
    }
}
