// The start-up road: opening the program folder's database file, and the migration window
// that takes over an earlier installation's file, refusing what would not work.
#include "AnotherUser.h"
#include "BackupFolder.h"
#include "DatabaseBackup.h"
#include "DatabaseCopies.h"
#include "DatabaseLock.h"
#include "FileErrors.h"
#include "Files.h"
#include "FrmSj.h"
#include "FrmSjdr.h"
#include "NamePlaces.h"
#include "ProgramLock.h"
#include "Schema.h"
#include "SharedTempDir.h"
#include "SlowClerk.h"
#include "StartUp.h"
#include "UiFixture.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <iostream>

#include <sys/stat.h>
#include <unistd.h>

using namespace kav;
using namespace kav::test;

namespace {

// A database file of an earlier installation in a folder of its own.
QString MakeSourceFile(const QTemporaryDir& dir, const QString& key, const QStringList& skipTables = {},
                       const QString& name = "jbk.mdb") {
    const QString path = QDir(dir.path()).filePath(name);
    Db db;
    db.create(path, key);
    db.execScript(SchemaScript());
    for (const QString& t : skipTables)
        db.exec(QStringLiteral("drop table %1").arg(t));
    if (db.tableExists("dab"))
        InsertRow(db, "dab", {{"序号", "00042"}, {"姓名", "旧数据"}, {"单位编号", "1"}});
    db.close();
    return path;
}

QString WriteJunk(const QTemporaryDir& dir, const QString& name) {
    const QString path = QDir(dir.path()).filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray("Standard Jet DB\0\0\0 not a database of ours", 42).repeated(200));
    return path;
}

// A program started on `file` while the program holds it: kept out, told that another program
// uses the file.
void ExpectASecondProgramIsKeptOut(const QString& file) {
    Db second;
    try {
        second.openLocked(file, kTestKey);
        ADD_FAILURE() << "a second program opened " << file.toStdString()
                      << ", the file the program works in";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbError::Kind::InUse) << e.text().toStdString();
    }
}

} // namespace

TEST(OpenProgramDatabase, FollowsTheFileBesideTheProgram) {
    {
        SCOPED_TRACE("no file: the migration window follows");
        ProgramFolder p;
        EXPECT_EQ(OpenProgramDatabase(*p.ctx), StartStep::Migrate);
        EXPECT_FALSE(p.db.isOpen());
        EXPECT_TRUE(p.notifier.entries.isEmpty());
    }
    {
        SCOPED_TRACE("a good file opens and the login follows");
        ProgramFolder p;
        QTemporaryDir src;
        QFile::copy(MakeSourceFile(src, kTestKey), p.target());
        EXPECT_EQ(OpenProgramDatabase(*p.ctx), StartStep::Login);
        EXPECT_TRUE(p.db.isOpen());
        EXPECT_EQ(p.db.scalar("select 姓名 from dab where 序号 = '00042'").toString(), "旧数据");
        EXPECT_TRUE(p.notifier.entries.isEmpty());
    }
    struct Bad {
        const char* name;
        std::function<void(ProgramFolder&, QTemporaryDir&)> make;
    };
    const Bad bad[] = {
        {"another key", [](ProgramFolder& p,
                           QTemporaryDir& src) { QFile::copy(MakeSourceFile(src, "别的密码"), p.target()); }},
        {"not a database",
         [](ProgramFolder& p, QTemporaryDir&) {
             QTemporaryDir junk;
             QFile::copy(WriteJunk(junk, "x.mdb"), p.target());
         }},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        ProgramFolder p;
        QTemporaryDir src;
        b.make(p, src);
        EXPECT_EQ(OpenProgramDatabase(*p.ctx), StartStep::Stop);
        EXPECT_FALSE(p.db.isOpen());
        ASSERT_EQ(p.notifier.entries.size(), 1);
        EXPECT_FALSE(p.notifier.entries[0].text.isEmpty());
    }
}

TEST(CheckDatabaseFile, AcceptsOnlyOurFilesWithTheirTables) {
    QTemporaryDir src;
    EXPECT_EQ(CheckDatabaseFile(MakeSourceFile(src, kTestKey, {}, "good.mdb"), kTestKey), "");
    EXPECT_NE(CheckDatabaseFile(MakeSourceFile(src, "别的密码", {}, "key.mdb"), kTestKey), "");
    EXPECT_NE(CheckDatabaseFile(WriteJunk(src, "junk.mdb"), kTestKey), "");
    EXPECT_NE(CheckDatabaseFile(QDir(src.path()).filePath("none.mdb"), kTestKey), "");
    for (const char* name : {"dab", "dwmc", "jlb", "xlb", "khb", "gzbd", "czy"}) {
        const QString table = QString::fromUtf8(name);
        SCOPED_TRACE(name);
        const QString reason =
            CheckDatabaseFile(MakeSourceFile(src, kTestKey, {table}, table + ".mdb"), kTestKey);
        EXPECT_TRUE(reason.contains(table)) << reason.toStdString();
    }
}

TEST(Migration, StartButtonWaitsForAPath) {
    ProgramFolder p;
    FrmSj w(*p.ctx);
    EXPECT_EQ(w.windowTitle(), "数据库迁移");
    EXPECT_FALSE(w.startButton->isEnabled());
    EXPECT_TRUE(w.Text2->isReadOnly());
    EXPECT_FALSE(w.Label2->isVisible());
    w.setSourcePath("");
    EXPECT_TRUE(w.startButton->isEnabled());
}

TEST(Migration, CopiesAGoodFileIntoTheProgramFolder) {
    ProgramFolder p;
    QTemporaryDir src;
    const QString source = MakeSourceFile(src, kTestKey);
    FrmSj w(*p.ctx);
    w.setSourcePath("  " + source); // blanks before the path are forgiven
    ASSERT_TRUE(w.startMigration());
    ASSERT_EQ(p.notifier.entries.size(), 1);
    EXPECT_EQ(p.notifier.entries[0].text, "数据迁移完毕。。。");
    EXPECT_EQ(p.notifier.entries[0].title, "提示信息");
    EXPECT_FALSE(w.startButton->isEnabled());
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // The lock the migration took stays for the start that follows.
    EXPECT_EQ(p.contents(), (QStringList{"jbk.mdb", "jbk.mdb.lock"})) << "a temporary file was left behind";
    // The road starts again and now finds the file.
    EXPECT_EQ(OpenProgramDatabase(*p.ctx), StartStep::Login);
    EXPECT_EQ(p.db.scalar("select 姓名 from dab where 序号 = '00042'").toString(), "旧数据");
    // The old installation's file is still there.
    EXPECT_TRUE(QFile::exists(source));
    p.db.closeAndRelease();
    EXPECT_EQ(p.contents(), QStringList{"jbk.mdb"});
}

TEST(Migration, RefusalsLeaveTheProgramFolderAsItWas) {
    struct Case {
        const char* name;
        std::function<QString(QTemporaryDir&)> source;
        QString title;   // of the first box
        QString message; // empty: any text
        bool copyBox = false;
    };
    const Case cases[] = {
        {"name in capitals", [](QTemporaryDir& d) { return MakeSourceFile(d, kTestKey, {}, "JBK.MDB"); },
         "系统提示", "文件名或路径有误"},
        {"other file name", [](QTemporaryDir& d) { return MakeSourceFile(d, kTestKey, {}, "jbk.mdb.bak"); },
         "系统提示", "文件名或路径有误"},
        {"empty path", [](QTemporaryDir&) { return QString(); }, "系统提示", "文件名或路径有误"},
        {"missing file", [](QTemporaryDir& d) { return QDir(d.path()).filePath("old/jbk.mdb"); }, "提示信息",
         "没有数据库文件，不能迁移，请检查！"},
        {"relative path", [](QTemporaryDir&) { return QString("jbk.mdb"); }, "提示信息",
         "没有数据库文件，不能迁移，请检查！"},
        {"another key", [](QTemporaryDir& d) { return MakeSourceFile(d, "别的密码"); }, "提示信息", ""},
        {"not a database", [](QTemporaryDir& d) { return WriteJunk(d, "jbk.mdb"); }, "提示信息", ""},
        {"tables missing",
         [](QTemporaryDir& d) {
             return MakeSourceFile(d, kTestKey, {"gzbd", "jlb"});
         },
         "提示信息", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder p;
        QTemporaryDir src;
        FrmSj w(*p.ctx);
        w.setSourcePath(c.source(src));
        EXPECT_FALSE(w.startMigration());
        ASSERT_EQ(p.notifier.entries.size(), 1);
        EXPECT_EQ(p.notifier.entries[0].title, c.title);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(p.notifier.entries[0].text, c.message);
        }
        EXPECT_FALSE(p.notifier.texts().contains("数据迁移完毕。。。"));
        EXPECT_TRUE(p.contents().isEmpty()) << p.contents().join(",").toStdString();
        EXPECT_TRUE(w.startButton->isEnabled());
        EXPECT_NE(w.result(), QDialog::Accepted);
        EXPECT_EQ(OpenProgramDatabase(*p.ctx), StartStep::Migrate);
    }
}

TEST(Migration, FailedCopyIsNotReportedAsDone) {
    ProgramFolder p;
    QTemporaryDir src;
    const QString source = MakeSourceFile(src, kTestKey);
    // The copy cannot be written beside the place of the database file.
    ASSERT_TRUE(QDir(p.dir.path()).mkdir("jbk.mdb.copying"));
    FrmSj w(*p.ctx);
    w.setSourcePath(source);
    EXPECT_FALSE(w.startMigration());
    ASSERT_EQ(p.notifier.entries.size(), 1);
    EXPECT_EQ(p.notifier.entries[0].title, "Errors detected");
    EXPECT_FALSE(p.notifier.texts().contains("数据迁移完毕。。。"));
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_TRUE(w.startButton->isEnabled());
    EXPECT_EQ(p.contents(), QStringList{"jbk.mdb.copying"}) << "the lock goes with a migration that failed";
    EXPECT_EQ(OpenProgramDatabase(*p.ctx), StartStep::Migrate);
}

namespace {

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(OpenProgramDatabase, FileWithoutTablesIsRefusedAndLeftByteForByte) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
    };
    const Case cases[] = {
        {"empty file",
         [](const QString& p) {
             QFile f(p);
             f.open(QIODevice::WriteOnly);
         }},
        {"no tables of ours",
         [](const QString& p) {
             Db d;
             d.create(p, kTestKey);
             d.exec("create table notes (a text)");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder p;
        c.make(p.target());
        const QByteArray before = ReadAll(p.target());
        EXPECT_EQ(OpenProgramDatabase(*p.ctx), StartStep::Stop);
        EXPECT_FALSE(p.db.isOpen());
        ASSERT_EQ(p.notifier.entries.size(), 1);
        EXPECT_TRUE(p.notifier.entries[0].text.contains("不是本系统的数据库文件"))
            << p.notifier.entries[0].text.toStdString();
        EXPECT_EQ(ReadAll(p.target()), before);
        EXPECT_EQ(p.contents(), QStringList{"jbk.mdb"});
    }
}

TEST(OpenProgramDatabase, ASecondProgramOnTheSameFileIsToldAndStops) {
    ProgramFolder p;
    QTemporaryDir src;
    QFile::copy(MakeSourceFile(src, kTestKey), p.target());
    // The first program, as another process would hold it.
    QLockFile other(p.target() + ".lock");
    ASSERT_TRUE(other.tryLock(0));
    EXPECT_EQ(OpenProgramDatabase(*p.ctx), StartStep::Stop);
    EXPECT_FALSE(p.db.isOpen());
    ASSERT_EQ(p.notifier.entries.size(), 1);
    EXPECT_TRUE(p.notifier.entries[0].text.contains("另一个工资程序"))
        << p.notifier.entries[0].text.toStdString();
    other.unlock();

    p.notifier.clear();
    EXPECT_EQ(OpenProgramDatabase(*p.ctx), StartStep::Login);
    EXPECT_TRUE(p.notifier.entries.isEmpty());
    // Now this program holds it.
    Db second;
    EXPECT_THROW(second.openLocked(p.target(), kTestKey), DbError);
    p.db.closeAndRelease();
    EXPECT_EQ(p.contents(), QStringList{"jbk.mdb"});
}

// A lock file another computer's program left, which no program here holds: on a shared folder
// that computer's lock may not reach this one, so the clerk says whether a program there still
// uses the file.
TEST(OpenProgramDatabase, ALockFileOfAnotherComputerIsTakenOverOnlyWhenTheClerkSaysSo) {
    for (const bool noProgramThere : {false, true}) {
        SCOPED_TRACE(noProgramThere ? "no program there" : "a program there may use it");
        ProgramFolder p;
        QTemporaryDir src;
        QFile::copy(MakeSourceFile(src, kTestKey), p.target());
        const QByteArray left = "4242\nkavlor\n财务科的电脑\n";
        {
            QFile lock(p.target() + ".lock");
            ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
            lock.write(left);
        }
        p.notifier.answers = {noProgramThere};
        EXPECT_EQ(OpenProgramDatabase(*p.ctx), noProgramThere ? StartStep::Login : StartStep::Stop);
        EXPECT_EQ(p.db.isOpen(), noProgramThere);
        ASSERT_EQ(p.notifier.entries.size(), noProgramThere ? 1 : 2)
            << p.notifier.texts().join('|').toStdString();
        EXPECT_TRUE(p.notifier.entries[0].question);
        EXPECT_EQ(p.notifier.entries[0].title, "系统提示");
        EXPECT_TRUE(p.notifier.entries[0].text.contains("财务科的电脑"));
        EXPECT_TRUE(
            p.notifier.entries[0].text.endsWith("计算机 财务科的电脑 上已经没有工资程序在使用这个文件了吗？"))
            << p.notifier.entries[0].text.toStdString();
        QFile lock(p.target() + ".lock");
        ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
        const QByteArray now = lock.readAll();
        if (noProgramThere) {
            EXPECT_TRUE(now.startsWith(QByteArray::number(QCoreApplication::applicationPid()) + "\n"))
                << now.data();
        } else {
            EXPECT_EQ(now, left) << "the other computer's lock file was changed";
            EXPECT_TRUE(p.notifier.entries[1].text.contains("可能正由计算机 财务科的电脑 上的工资程序使用"))
                << p.notifier.entries[1].text.toStdString();
        }
    }
}

// jbk.mdb in the program folder as a link to the file kept elsewhere (a shared folder): the
// program works on that file itself. A second program started on the file itself is kept out, and
// a restore puts the new file where the link leads, the link staying as the clerk made it.
TEST(OpenProgramDatabase, ADatabaseReachedThroughALinkIsThatFile) {
    ProgramFolder p;
    QTemporaryDir shared;
    const QString real = QFileInfo(MakeSourceFile(shared, kTestKey)).canonicalFilePath();
    ASSERT_EQ(::symlink(QFile::encodeName(real).constData(), QFile::encodeName(p.target()).constData()), 0);
    EXPECT_EQ(p.ctx->databasePath(), real);
    ASSERT_EQ(OpenProgramDatabase(*p.ctx), StartStep::Login) << p.notifier.texts().join('|').toStdString();
    const auto keptOut = [](const QString& path) {
        Db second;
        try {
            second.openLocked(path, kTestKey);
        } catch (const DbError& e) {
            return e.kind() == DbError::Kind::InUse;
        }
        return false;
    };
    EXPECT_TRUE(keptOut(real));

    QTemporaryDir stick;
    const QString backup = MakeSourceFile(stick, kTestKey);
    {
        Db b;
        b.open(backup, kTestKey);
        b.exec("update dab set 姓名='备份里的人' where 序号='00042'");
        b.close();
    }
    ASSERT_EQ(exchange::RestoreDatabase({p.db, p.ctx->databasePath(), kTestKey}, backup,
                                        QDateTime(QDate(2024, 3, 15), QTime(9, 0)), p.notifier),
              exchange::ExchangeOutcome::Done)
        << p.notifier.texts().join('|').toStdString();
    EXPECT_EQ(p.db.scalar("select 姓名 from dab where 序号='00042'").toString(), "备份里的人");
    EXPECT_TRUE(QFileInfo(p.target()).isSymLink());
    EXPECT_EQ(QFileInfo(p.target()).canonicalFilePath(), real);
    {
        Db onTheFile;
        onTheFile.openReadOnly(real, kTestKey);
        EXPECT_EQ(onTheFile.scalar("select 姓名 from dab where 序号='00042'").toString(), "备份里的人");
    }
    EXPECT_EQ(QDir(shared.path()).entryList({"恢复前_*_jbk.mdb"}, QDir::Files).size(), 1)
        << "the earlier file is kept beside the file it was";
    EXPECT_TRUE(keptOut(real));
    EXPECT_TRUE(keptOut(p.target()));
    p.db.closeAndRelease();
    EXPECT_EQ(p.contents(), QStringList{"jbk.mdb"});
}

// What stands at jbk.mdb and is no file the program can open: a link to a file that is not there
// (the shared disk not connected, a link mended wrongly), links in a ring, a folder. The start says
// the real cause and stops; neither it nor a migration window opened before puts a file in its place
// or through it, so the clerk's next work never goes anywhere but the shared file.
TEST(OpenProgramDatabase, WhatStandsAtTheNameAndIsNoFileIsRefusedWithItsCauseAndNeverReplaced) {
    const auto symlink = [](const QString& to, const QString& at) {
        return ::symlink(QFile::encodeName(to).constData(), QFile::encodeName(at).constData()) == 0;
    };
    struct Case {
        const char* name;
        // Makes what stands at `at`, given a folder standing for the shared disk; false when it could not.
        std::function<bool(const QString& at, const QString& shared)> make;
        // What the refusal says besides the name: the words and the places it names.
        std::function<QStringList(const QString& at, const QString& shared)> says;
        bool missing = false; // said to be a file that is not there
    };
    const auto in = [](const QString& folder, const QString& name) {
        return QDir::toNativeSeparators(QDir(folder).filePath(name));
    };
    const QStringList missingWords = {"链接", "不存在", "连接那个磁盘"};
    const Case cases[] = {
        {"a file not in its folder",
         [&](const QString& at, const QString& shared) {
             return symlink(QDir(shared).filePath("a.mdb"), at);
         },
         [&](const QString&, const QString& shared) {
             return missingWords + QStringList{in(shared, "a.mdb")};
         },
         true},
        {"a folder not there (a disk not connected)",
         [&](const QString& at, const QString& shared) {
             return symlink(QDir(shared).filePath("未连接的磁盘/工资/a.mdb"), at);
         },
         [&](const QString&, const QString& shared) {
             return missingWords + QStringList{in(shared, "未连接的磁盘/工资/a.mdb")};
         },
         true},
        {"a relative link", [&](const QString& at, const QString&) { return symlink("../工资/a.mdb", at); },
         [&](const QString& at, const QString&) {
             return missingWords +
                    QStringList{QDir::toNativeSeparators(
                        QFileInfo(QFileInfo(at).absolutePath() + "/../工资/a.mdb").absoluteFilePath())};
         },
         true},
        {"a link to a link to nothing",
         [&](const QString& at, const QString& shared) {
             return symlink(QDir(shared).filePath("中间.mdb"), at) &&
                    symlink(QDir(shared).filePath("没有的.mdb"), QDir(shared).filePath("中间.mdb"));
         },
         [&](const QString&, const QString& shared) {
             return missingWords + QStringList{in(shared, "没有的.mdb")};
         },
         true},
        {"links in a ring",
         [&](const QString& at, const QString& shared) {
             return symlink(QDir(shared).filePath("甲.mdb"), at) &&
                    symlink(QDir(shared).filePath("乙.mdb"), QDir(shared).filePath("甲.mdb")) &&
                    symlink(QDir(shared).filePath("甲.mdb"), QDir(shared).filePath("乙.mdb"));
         },
         [&](const QString&, const QString& shared) {
             return QStringList{"环", in(shared, "甲.mdb") + " → " + in(shared, "乙.mdb"), "修好这个链接"};
         }},
        {"a link to itself", [&](const QString& at, const QString&) { return symlink(at, at); },
         [&](const QString&, const QString&) {
             return QStringList{"环", "修好这个链接"};
         }},
        {"a link to a folder",
         [&](const QString& at, const QString& shared) {
             return QDir(shared).mkdir("工资") && symlink(QDir(shared).filePath("工资"), at);
         },
         [&](const QString&, const QString& shared) {
             return QStringList{in(shared, "工资"), "不是文件"};
         }},
        {"a folder", [&](const QString& at, const QString&) { return QDir().mkdir(at); },
         [&](const QString&, const QString&) {
             return QStringList{"文件夹", "移走"};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder p;
        QTemporaryDir shared, src;
        ASSERT_TRUE(c.make(p.target(), shared.path()));
        const bool link = QFileInfo(p.target()).isSymLink();
        const QString linkText = link ? QFileInfo(p.target()).symLinkTarget() : QString();
        const QStringList sharedBefore =
            QDir(shared.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        const auto unchanged = [&] {
            EXPECT_EQ(QFileInfo(p.target()).isSymLink(), link) << "what stood there was replaced";
            if (link) EXPECT_EQ(QFileInfo(p.target()).symLinkTarget(), linkText);
            EXPECT_EQ(p.contents(), QStringList{"jbk.mdb"});
            EXPECT_EQ(QDir(shared.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                      sharedBefore)
                << "a file was made through the link";
        };
        const auto refusedAtTheStart = [&] {
            p.notifier.clear();
            EXPECT_EQ(OpenProgramDatabase(*p.ctx), StartStep::Stop);
            EXPECT_FALSE(p.db.isOpen());
            EXPECT_EQ(p.notifier.entries.size(), 1);
            if (p.notifier.entries.isEmpty()) return QString();
            EXPECT_EQ(p.notifier.entries[0].title, "系统提示");
            EXPECT_EQ(p.notifier.entries[0].icon, MsgIcon::Critical);
            const QString text = p.notifier.entries[0].text;
            const QStringList says = c.says(p.target(), shared.path())
                                     << QDir::toNativeSeparators(p.target());
            for (const QString& s : says)
                EXPECT_TRUE(text.contains(s)) << s.toStdString() << " not in " << text.toStdString();
            EXPECT_EQ(text.contains("不存在"), c.missing) << text.toStdString();
            EXPECT_FALSE(text.contains("迁移")) << text.toStdString();
            return text;
        };
        const QString refusal = refusedAtTheStart();
        unchanged();

        // The migration window, had it been opened before: it leaves what stands there and says
        // what it saw, as the start says it; the window closes and the program ends.
        p.notifier.clear();
        FrmSj w(*p.ctx);
        w.setSourcePath(MakeSourceFile(src, kTestKey));
        w.show();
        EXPECT_FALSE(w.startMigration());
        EXPECT_FALSE(w.isVisible()) << "the window stays open";
        EXPECT_EQ(w.result(), QDialog::Rejected);
        ASSERT_EQ(p.notifier.entries.size(), 1);
        EXPECT_EQ(p.notifier.entries[0].text, "迁移没有进行，所选的文件没有复制。\n\n" + refusal);
        EXPECT_EQ(p.notifier.entries[0].icon, MsgIcon::Critical);
        unchanged();
        EXPECT_EQ(refusedAtTheStart(), refusal);
        unchanged();
    }

    // Once the disk is there again, the link leads to the file and the program works on it.
    ProgramFolder p;
    QTemporaryDir shared, src;
    const QString real = QDir(shared.path()).filePath("a.mdb");
    ASSERT_TRUE(symlink(real, p.target()));
    ASSERT_EQ(OpenProgramDatabase(*p.ctx), StartStep::Stop);
    ASSERT_TRUE(QFile::copy(MakeSourceFile(src, kTestKey), real));
    p.notifier.clear();
    ASSERT_EQ(OpenProgramDatabase(*p.ctx), StartStep::Login) << p.notifier.texts().join('|').toStdString();
    EXPECT_EQ(p.db.scalar("select 姓名 from dab where 序号='00042'").toString(), "旧数据");
    p.db.closeAndRelease();
    EXPECT_TRUE(QFileInfo(p.target()).isSymLink());
}

// A jbk.mdb the system follows to a file is opened, whatever folders its links pass through: a
// link to a share reached through a linked folder, whose own jbk.mdb is a "this year" link
// relative to the share; a link up out of a linked folder. The program works on that file, and
// its lock, its restores and its kept files are beside it; the links stay.
TEST(OpenProgramDatabase, WhatTheSystemFollowsToAFileIsOpened) {
    struct Case {
        const char* what;
        // The links, by their place under the root and their text; the file they lead to.
        std::vector<std::pair<QString, QString>> links;
        QString file;
    };
    const Case cases[] = {
        {"a link through a linked share to its this-year link",
         {{"home/share", "@mnt/share"},
          {"mnt/share/jbk.mdb", "../2026/jbk.mdb"},
          {"program/jbk.mdb", "@home/share/jbk.mdb"}},
         "mnt/2026/jbk.mdb"},
        {"a link up out of a linked folder",
         {{"program/sub", "@elsewhere/folder"}, {"program/jbk.mdb", "sub/../a.mdb"}},
         "elsewhere/a.mdb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFolder p;
        QTemporaryDir tree, src;
        const QString root = QFileInfo(tree.path()).canonicalFilePath();
        for (const char* folder : {"mnt/share", "mnt/2026", "home", "elsewhere/folder"})
            ASSERT_TRUE(QDir(root).mkpath(folder));
        const QString file = root + "/" + c.file;
        ASSERT_TRUE(QFile::copy(MakeSourceFile(src, kTestKey), file));
        for (const auto& [at, text] : c.links) {
            const QString to = text.startsWith('@') ? root + "/" + text.mid(1) : text;
            // "program/" is the program folder.
            const QString place =
                at.startsWith("program/") ? QDir(p.dir.path()).filePath(at.mid(8)) : root + "/" + at;
            ASSERT_EQ(::symlink(QFile::encodeName(to).constData(), QFile::encodeName(place).constData()), 0);
        }
        const QString linkText = QFileInfo(p.target()).symLinkTarget();
        const QStringList programFolder = p.contents();
        ASSERT_EQ(OpenProgramDatabase(*p.ctx), StartStep::Login)
            << p.notifier.texts().join('|').toStdString();
        EXPECT_EQ(p.ctx->databasePath(), file);
        EXPECT_TRUE(QFileInfo::exists(file + ".lock"));
        p.db.exec("update dab set 姓名 = '今年的工作' where 序号 = '00042'");

        // A restore puts the backup where the links lead, and keeps the file beside it.
        const QString backup = MakeSourceFile(src, kTestKey, {}, "backup-jbk.mdb");
        QString kept;
        ASSERT_EQ(exchange::RestoreDatabase({p.db, p.ctx->databasePath(), kTestKey}, backup,
                                            QDateTime(QDate(2026, 12, 16), QTime(9, 0)), p.notifier, &kept),
                  exchange::ExchangeOutcome::Done)
            << p.notifier.texts().join('|').toStdString();
        EXPECT_EQ(QFileInfo(kept).absolutePath(), QFileInfo(file).absolutePath());
        p.db.closeAndRelease();
        EXPECT_EQ(QFileInfo(p.target()).symLinkTarget(), linkText) << "the link was changed";
        EXPECT_EQ(p.contents(), programFolder);
        Db d;
        d.openReadOnly(kept, kTestKey);
        EXPECT_EQ(d.scalar("select 姓名 from dab where 序号 = '00042'").toString(), "今年的工作");
    }
}

// The program works on the file it opened until it ends. The share's "this year" link moves on to
// next year's file while the program runs (the turn of the year): a backup still copies the file the
// clerk has worked in all morning, a restore, given up or not, keeps that file's lock and replaces
// that file, a merge still knows it for the program's own, and next year's file is never touched.
TEST(OpenProgramDatabase, TheProgramWorksOnTheFileItOpenedUntilItEnds) {
    enum class Act { Backup, RestoreGivenUp, Restore, MergeOfItsOwnFile };
    struct Case {
        const char* what;
        Act act;
    };
    const Case cases[] = {
        {"a backup", Act::Backup},
        {"a restore answered 取消", Act::RestoreGivenUp},
        {"a restore", Act::Restore},
        {"a merge of the file itself", Act::MergeOfItsOwnFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFolder p;
        BackupFolder stick;
        if (c.act == Act::Backup && !stick.backupsAllowed()) GTEST_SKIP() << stick.whyNot();
        QTemporaryDir tree, src;
        const QString root = QFileInfo(tree.path()).canonicalFilePath();
        for (const char* folder : {"share", "2026", "2027"})
            ASSERT_TRUE(QDir(root).mkpath(folder));
        const QString thisYear = root + "/2026/jbk.mdb", nextYear = root + "/2027/jbk.mdb";
        ASSERT_TRUE(QFile::copy(MakeSourceFile(src, kTestKey), thisYear));
        ASSERT_TRUE(QFile::copy(MakeSourceFile(src, kTestKey, {}, "next-jbk.mdb"), nextYear));
        const auto symlink = [](const QString& to, const QString& at) {
            return ::symlink(QFile::encodeName(to).constData(), QFile::encodeName(at).constData()) == 0;
        };
        ASSERT_TRUE(symlink("../2026/jbk.mdb", root + "/share/jbk.mdb"));
        ASSERT_TRUE(symlink(root + "/share/jbk.mdb", p.target()));
        ASSERT_EQ(OpenProgramDatabase(*p.ctx), StartStep::Login)
            << p.notifier.texts().join('|').toStdString();
        p.db.exec("update dab set 姓名 = '上午的工作' where 序号 = '00042'");
        const auto digest = [](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly)
                       ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                       : QByteArray();
        };
        const QByteArray nextYearBefore = digest(nextYear);
        // The share's link moves on to next year's file, put in place whole.
        ASSERT_TRUE(symlink("../2027/jbk.mdb", root + "/share/new"));
        ASSERT_EQ(::rename(QFile::encodeName(root + "/share/new").constData(),
                           QFile::encodeName(root + "/share/jbk.mdb").constData()),
                  0);

        FrmSjdr w(*p.ctx);
        const QString backup = MakeSourceFile(src, kTestKey, {}, "backup-jbk.mdb");
        switch (c.act) {
        case Act::Backup: {
            w.chooseBackupFile = [&] { return stick.filePath("备份jbk.mdb"); };
            w.browseBackup();
            w.startBackup();
            EXPECT_EQ(w.Label4->text(), "备份数据完毕。。。") << p.notifier.texts().join('|').toStdString();
            Db copy;
            copy.openReadOnly(stick.filePath("备份jbk.mdb"), kTestKey);
            EXPECT_EQ(copy.scalar("select 姓名 from dab where 序号 = '00042'").toString(), "上午的工作");
            break;
        }
        case Act::RestoreGivenUp:
        case Act::Restore:
            p.notifier.answers = {c.act == Act::Restore};
            w.chooseRestoreFile = [&] { return backup; };
            w.browseRestore();
            w.startRestore();
            EXPECT_EQ(w.Label2->isHidden(), c.act == Act::RestoreGivenUp)
                << p.notifier.texts().join('|').toStdString();
            EXPECT_EQ(p.db.scalar("select 姓名 from dab where 序号 = '00042'").toString(),
                      c.act == Act::Restore ? "旧数据" : "上午的工作");
            break;
        case Act::MergeOfItsOwnFile:
            w.chooseReportedFile = [&] { return thisYear; };
            w.mergeReported();
            EXPECT_EQ(p.notifier.texts(), QStringList{"所选文件就是正在使用的数据库文件，不能导入！"});
            break;
        }
        EXPECT_EQ(p.ctx->databasePath(), thisYear);
        // No other program starts on the file this one works in.
        ExpectASecondProgramIsKeptOut(thisYear);
        // The clerk's afternoon goes into this year's file too.
        p.db.exec("update dab set 姓名 = '下午的工作' where 序号 = '00042'");
        p.db.closeAndRelease();
        Db d;
        d.openReadOnly(thisYear, kTestKey);
        EXPECT_EQ(d.scalar("select 姓名 from dab where 序号 = '00042'").toString(), "下午的工作");
        EXPECT_EQ(digest(nextYear), nextYearBefore) << "next year's file was touched";
        EXPECT_EQ(QDir(root + "/2027").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{"jbk.mdb"});
    }
}

// What this login may not reach is refused as such, never taken for a missing file: a jbk.mdb
// linking into a folder this login may not enter, and a program folder it may not write. Run as a
// login that modes bind (root gives up root in the child).
TEST(OpenProgramDatabase, WhatThisLoginMayNotReachIsRefusedWithItsCause) {
    const auto chmod = [](const QString& path, mode_t mode) {
        return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
    };
    struct Case {
        const char* what;
        // Lays out the program folder and the shared folder; gives false when it could not.
        std::function<bool(ProgramFolder&, const QString& shared, QTemporaryDir& src)> make;
        // The start's step, and what the box says (and never says).
        StartStep step;
        QStringList says;
        // Then the migration window, with an earlier installation's file this login may read:
        // "accepted", "closed" (rejected, the program ends) or "stays" (open for another try).
        QString migrationEnds;
        QString migrationSays;
    };
    const QString noEntry = SystemErrorText(EACCES);
    const Case cases[] = {
        {"a link into a folder this login may not enter",
         [&](ProgramFolder& p, const QString& shared, QTemporaryDir& src) {
             const QString closed = QDir(shared).filePath("工资");
             return QDir(shared).mkdir("工资") &&
                    QFile::copy(MakeSourceFile(src, kTestKey), closed + "/a.mdb") &&
                    ::symlink(QFile::encodeName(closed + "/a.mdb").constData(),
                              QFile::encodeName(p.target()).constData()) == 0 &&
                    chmod(closed, 0) && chmod(p.dir.path(), 0777);
         },
         StartStep::Stop, QStringList{"是一个链接", "权限", noEntry, "没有改动这个链接"}, "closed",
         "迁移没有进行"},
        {"a program folder this login may not enter",
         [&](ProgramFolder& p, const QString&, QTemporaryDir& src) {
             return QFile::copy(MakeSourceFile(src, kTestKey), p.target()) && chmod(p.dir.path(), 0666);
         },
         StartStep::Stop, QStringList{"不能查看", "权限", noEntry}, "closed", "迁移没有进行"},
        {"a program folder this login may not write, with the database file in it",
         [&](ProgramFolder& p, const QString&, QTemporaryDir& src) {
             return QFile::copy(MakeSourceFile(src, kTestKey), p.target()) && chmod(p.target(), 0666) &&
                    chmod(p.dir.path(), 0555);
         },
         StartStep::Stop, QStringList{"不能写入", FileErrorReason(EACCES)}, "accepted", "迁移没有替换它"},
        {"a program folder this login may not write, without a database file",
         [&](ProgramFolder& p, const QString&, QTemporaryDir&) { return chmod(p.dir.path(), 0555); },
         StartStep::Migrate, QStringList{}, "stays", "不能写入"},
    };
    // Every folder in one that the other login reaches, so that only the modes below refuse.
    const SharedTempDir reached;
    if (!reached.isValid()) GTEST_SKIP() << reached.whyNot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFolder p(reached);
        QTemporaryDir shared(reached.folderTemplate()), src(reached.folderTemplate()),
            old(reached.folderTemplate());
        ASSERT_TRUE(chmod(shared.path(), 0755) && chmod(old.path(), 0755));
        const QString source = MakeSourceFile(old, kTestKey);
        ASSERT_TRUE(chmod(source, 0644));
        ASSERT_TRUE(c.make(p, shared.path(), src));
        const QStringList before = p.contents();
        const QString said = SaidByAnotherUser([&] {
            QStringList out;
            out << QString::number(int(OpenProgramDatabase(*p.ctx)));
            out << p.notifier.texts().join('|');
            p.notifier.clear();
            FrmSj w(*p.ctx);
            w.setSourcePath(source);
            w.show();
            out << (w.startMigration() ? "accepted" : w.isVisible() ? "stays" : "closed");
            out << p.notifier.texts().join('|');
            return out.join(QChar(0x1f));
        });
        chmod(p.dir.path(), 0755);
        chmod(QDir(shared.path()).filePath("工资"), 0755);
        const QStringList lines = said.split(QChar(0x1f));
        ASSERT_EQ(lines.size(), 4) << said.toStdString();
        EXPECT_EQ(lines[0], QString::number(int(c.step)));
        for (const QString& w : c.says)
            EXPECT_TRUE(lines[1].contains(w)) << w.toStdString() << " not in " << lines[1].toStdString();
        EXPECT_FALSE(lines[1].contains("不存在")) << lines[1].toStdString();
        EXPECT_FALSE(lines[1].contains("迁移")) << lines[1].toStdString();
        EXPECT_EQ(lines[2], c.migrationEnds);
        EXPECT_TRUE(lines[3].contains(c.migrationSays)) << lines[3].toStdString();
        EXPECT_FALSE(lines[3].contains("不存在")) << lines[3].toStdString();
        EXPECT_FALSE(lines[3].contains("数据迁移完毕")) << lines[3].toStdString();
        EXPECT_EQ(p.contents(), before) << "something was put in the program folder";
    }
}

// A lock file another login's program left (a login whose files are closed to others, killed; or
// a backup of that login's killed while it held this file's lock, in a folder with the sticky bit),
// which this login cannot use (it cannot read it, so cannot tell whether it is held; or it cannot
// write it nor remove it), whether or not it may remove it: the refusal names the lock file and the
// login it belongs to (one the system has no name for by its number, the administrator as such),
// says how it may have been left and who may remove it, each once, and never blames a folder this
// login may write. Run as a login that modes bind (root gives up root in the child).
TEST(OpenProgramDatabase, ALockFileAnotherLoginLeftIsNamedWithItsLogin) {
    if (::geteuid() != 0) GTEST_SKIP() << "only an administrator lays a file of another login";
    struct Case {
        const char* what;
        mode_t folderMode;
        mode_t lockMode;
        uid_t owner;
        StartStep step;
        QStringList says;        // in both refusals, the start's and a backup's
        QStringList neverSays{}; // in neither
    };
    const uid_t wwwData = 33; // a login every Debian system has
    const QStringList leftBy = {"属于用户 www-data", "没有正常结束", "管理员（root）"};
    const QString folderBlamed = "数据库文件所在的文件夹";
    const Case cases[] = {
        {"closed to others, in a folder every login writes",
         0777,
         0600,
         wwwData,
         StartStep::Stop,
         leftBy + QStringList{"不能读取它", "本用户也可以"},
         {folderBlamed, "不能删除它"}},
        {"closed to others, in a folder with the sticky bit",
         01777,
         0600,
         wwwData,
         StartStep::Stop,
         leftBy + QStringList{"不能读取它"},
         {folderBlamed, "本用户也可以"}},
        {"a killed backup's, readable, in a folder with the sticky bit",
         01777,
         0644,
         wwwData,
         StartStep::Stop,
         leftBy + QStringList{"不能写入它，也不能删除它"},
         {folderBlamed, "本用户也可以", "不能读取它"}},
        {"of a login the system has no name for",
         0777,
         0600,
         4242,
         StartStep::Stop,
         {"属于用户号为 4242 的用户，", "删除它：用户号为 4242 的用户、"},
         {folderBlamed, "（用户号"}},
        {"the administrator's, closed to others",
         0777,
         0600,
         0,
         StartStep::Stop,
         {"属于管理员（root），", "不能读取它",
          "删除它：管理员（root）、能写这个文件夹的用户（本用户也可以）。"},
         {folderBlamed, "用户 root"}},
        {"the administrator's, in his folder with the sticky bit",
         01777,
         0600,
         0,
         StartStep::Stop,
         {"属于管理员（root），", "删除它：管理员（root）。"},
         {folderBlamed, "用户 root", "本用户也可以"}},
        {"readable, in a folder every login writes: it makes way", 0777, 0644, wwwData, StartStep::Login, {}},
        {"closed to others, in a folder this login may not write",
         0555,
         0600,
         wwwData,
         StartStep::Stop,
         {folderBlamed, "不能写入"},
         {"属于用户"}},
    };
    const SharedTempDir shared;
    if (!shared.isValid()) GTEST_SKIP() << shared.whyNot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFolder p(shared);
        QTemporaryDir src;
        const QString file = p.target();
        const QString lockFile = file + ".lock";
        ASSERT_TRUE(QFile::copy(MakeSourceFile(src, kTestKey), file));
        QFile lock(lockFile);
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write("4242\nkavlor\n" + ProgramLock::ThisComputer().toUtf8() + "\n");
        lock.close();
        const auto own = [](const QString& path, mode_t mode, uid_t owner) {
            const QByteArray name = QFile::encodeName(path);
            return ::chown(name.constData(), owner, gid_t(-1)) == 0 && ::chmod(name.constData(), mode) == 0;
        };
        ASSERT_TRUE(own(file, 0666, 0) && own(lockFile, c.lockMode, c.owner) &&
                    own(p.dir.path(), c.folderMode, 0));
        const QString said = SaidByAnotherUser([&] {
            QStringList out;
            out << QString::number(int(OpenProgramDatabase(*p.ctx)));
            out << p.notifier.texts().join('|');
            p.db.closeAndRelease();
            ProgramLock target(ProgramLockFileOf(file));
            try {
                TakeDatabaseLock(target, file, nullptr, LockPurpose::Replace);
                out << "taken";
            } catch (const DbError& e) {
                out << e.clerkText();
            }
            return out.join(QChar(0x1f));
        });
        own(p.dir.path(), 0755, 0);
        const QStringList lines = said.split(QChar(0x1f));
        ASSERT_EQ(lines.size(), 3) << said.toStdString();
        EXPECT_EQ(lines[0], QString::number(int(c.step))) << lines[1].toStdString();
        if (c.step == StartStep::Login) {
            EXPECT_EQ(lines[2], "taken");
            continue;
        }
        EXPECT_TRUE(lines[1].startsWith("不能打开数据库文件 " + file)) << lines[1].toStdString();
        EXPECT_TRUE(lines[2].startsWith("不能替换 " + file)) << lines[2].toStdString();
        for (const QString& refusal : {lines[1], lines[2]}) {
            EXPECT_TRUE(refusal.contains(lockFile)) << refusal.toStdString();
            for (const QString& w : c.says)
                EXPECT_TRUE(refusal.contains(w)) << w.toStdString() << " not in " << refusal.toStdString();
            for (const QString& w : c.neverSays)
                EXPECT_FALSE(refusal.contains(w)) << w.toStdString() << " in " << refusal.toStdString();
            // Who may remove it names every login once.
            const QString mayRemove = refusal.section("删除它：", 1);
            EXPECT_LE(mayRemove.count("root"), 1) << refusal.toStdString();
        }
        // Nothing of the other login's was touched.
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(lockFile).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, c.owner);
    }
}

// A link the program cannot follow because the mount it leads onto does not answer (a network disk
// gone, a stopped FUSE mount) is said to be so, with the system's reason, never taken for a file
// that is not there.
TEST(OpenProgramDatabase, ALinkOntoAMountThatDoesNotAnswerIsSaidToBeSo) {
    ProgramFolder p;
    struct Case {
        int error;
        QString says;
    };
    const Case cases[] = {
        {ENOTCONN, "没有响应"},  {EIO, "没有响应"}, {ESTALE, "没有响应"},
        {EHOSTDOWN, "没有响应"}, {EACCES, "权限"},  {ENAMETOOLONG, "找到那个文件"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        DatabaseFileLook look;
        look.kind = DatabaseFileLook::Kind::LinkUnfollowed;
        look.leadsTo = "/mnt/共享盘/工资/a.mdb";
        look.error = c.error;
        const QString text = p.ctx->databaseFileRefusal(look);
        for (const QString& w : {QDir::toNativeSeparators(p.target()), QString("/mnt/共享盘/工资/a.mdb"),
                                 c.says, SystemErrorText(c.error), QString("没有改动这个链接")})
            EXPECT_TRUE(text.contains(w)) << w.toStdString() << " not in " << text.toStdString();
        EXPECT_FALSE(text.contains("不存在")) << text.toStdString();
    }
}

// Two program folders whose jbk.mdb link into one shared folder, to a.mdb and b.mdb: each restore
// keeps the previous file beside it under a name of that file, says where in its question, and
// only that file's oldest kept files go.
TEST(OpenProgramDatabase, ProgramFoldersLinkingIntoOneFolderKeepTheirEarlierFilesApart) {
    QTemporaryDir shared, stick;
    const QString folder = QFileInfo(shared.path()).canonicalFilePath();
    ProgramFolder a, b;
    for (auto [p, name] : {std::pair{&a, "a.mdb"}, std::pair{&b, "b.mdb"}}) {
        const QString real = QDir(folder).filePath(name);
        ASSERT_TRUE(QFile::rename(MakeSourceFile(stick, kTestKey), real));
        ASSERT_EQ(::symlink(QFile::encodeName(real).constData(), QFile::encodeName(p->target()).constData()),
                  0);
        ASSERT_EQ(OpenProgramDatabase(*p->ctx), StartStep::Login);
    }
    const QString backup = MakeSourceFile(stick, kTestKey);
    const auto restore = [&](ProgramFolder& p, const QDateTime& when) {
        p.notifier.clear();
        QString kept;
        EXPECT_EQ(exchange::RestoreDatabase({p.db, p.ctx->databasePath(), kTestKey}, backup, when, p.notifier,
                                            &kept),
                  exchange::ExchangeOutcome::Done)
            << p.notifier.texts().join('|').toStdString();
        EXPECT_EQ(QFileInfo(kept).absolutePath(), folder);
        EXPECT_TRUE(!p.notifier.entries.isEmpty() && p.notifier.entries[0].text.contains(kept))
            << "the question says where the file is kept";
        return kept;
    };
    const QDateTime t0(QDate(2026, 12, 1), QTime(9, 0));
    const QString bsOnly = restore(b, t0);
    EXPECT_EQ(QFileInfo(bsOnly).fileName(), "恢复前_20261201-090000_b.mdb_jbk.mdb");
    QStringList as;
    for (int i = 1; i <= exchange::kKeptBeforeRestore + 1; ++i)
        as.prepend(restore(a, t0.addSecs(i * 60)));
    EXPECT_TRUE(QFileInfo::exists(bsOnly)) << "b.mdb's only kept file was removed by a.mdb's restores";
    EXPECT_EQ(KeptFilesOf(b.ctx->databasePath()), QStringList{bsOnly});
    EXPECT_EQ(KeptFilesOf(a.ctx->databasePath()), as.mid(0, exchange::kKeptBeforeRestore));
    EXPECT_FALSE(QFileInfo::exists(as.last()));
    for (ProgramFolder* p : {&a, &b}) {
        p->db.closeAndRelease();
        EXPECT_EQ(p->contents(), QStringList{"jbk.mdb"});
    }
}

TEST(OpenProgramDatabase, TheFileAloneIsCompleteWheneverTheProgramWaits) {
    ProgramFolder p;
    QTemporaryDir src;
    QFile::copy(MakeSourceFile(src, kTestKey), p.target());
    ASSERT_EQ(OpenProgramDatabase(*p.ctx), StartStep::Login);
    const QMetaObject::Connection idle = InstallIdleCheckpoint(p.db);
    p.db.exec("update dab set 姓名 = '改过的' where 序号 = '00042'");
    QEventLoop wait;
    QTimer::singleShot(30, &wait, &QEventLoop::quit);
    wait.exec();
    QObject::disconnect(idle);
    // What a clerk copies by hand.
    const QString copy = QDir(src.path()).filePath("copy.mdb");
    ASSERT_TRUE(QFile::copy(p.target(), copy));
    Db d;
    d.openReadOnly(copy, kTestKey);
    EXPECT_EQ(d.scalar("select 姓名 from dab where 序号 = '00042'").toString(), "改过的");
}

namespace {

// The name of the person 00042 in a database file, read without taking it over.
QString NameIn(const QString& path) {
    Db d;
    d.openReadOnly(path, kTestKey);
    return d.scalar("select 姓名 from dab where 序号 = '00042'").toString();
}

} // namespace

// The program knows the file it opened by what the system says it is, not by its path: when the
// share's year folder is renamed while the program runs (and a link to next year's folder put in
// its place, or nothing), a backup, a restore, a merge or a reopen by that path is refused with
// its cause. The file the program works in keeps its lock, and no other file's lock is taken.
TEST(OpenProgramDatabase, APathThatReachesAnotherFileByNowIsRefusedAndTheLockStays) {
    enum class Move { FolderRenamedAndLinkedOn, FolderRenamed };
    enum class Act { Backup, Restore, Merge, Reopen };
    struct Case {
        std::string what;
        Move move;
        Act act;
    };
    std::vector<Case> cases;
    for (const auto& [moveName, move] :
         {std::pair{"the year folder renamed, a link to next year's in its place",
                    Move::FolderRenamedAndLinkedOn},
          std::pair{"the year folder renamed", Move::FolderRenamed}})
        for (const auto& [actName, act] :
             {std::pair{"a backup", Act::Backup}, std::pair{"a restore", Act::Restore},
              std::pair{"a merge", Act::Merge}, std::pair{"a reopen", Act::Reopen}})
            cases.push_back({std::string(moveName) + ": " + actName, move, act});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFolder p;
        BackupFolder stick;
        if (c.act == Act::Backup && !stick.backupsAllowed()) {
            std::cout << "  (" << c.what << ": " << stick.whyNot() << ")\n";
            continue;
        }
        QTemporaryDir tree, src;
        const QString root = QFileInfo(tree.path()).canonicalFilePath();
        for (const char* folder : {"2026", "2027"})
            ASSERT_TRUE(QDir(root).mkpath(folder));
        const QString thisYear = root + "/2026/jbk.mdb", nextYear = root + "/2027/jbk.mdb";
        const QString putAside = root + "/2026-old/jbk.mdb";
        ASSERT_TRUE(QFile::copy(MakeSourceFile(src, kTestKey), thisYear));
        ASSERT_TRUE(QFile::copy(MakeSourceFile(src, kTestKey, {}, "next-jbk.mdb"), nextYear));
        ASSERT_EQ(
            ::symlink(QFile::encodeName(thisYear).constData(), QFile::encodeName(p.target()).constData()), 0);
        ASSERT_EQ(OpenProgramDatabase(*p.ctx), StartStep::Login)
            << p.notifier.texts().join('|').toStdString();
        p.db.exec("update dab set 姓名 = '上午的工作' where 序号 = '00042'");
        const QByteArray nextYearBefore = ReadAll(nextYear);

        ASSERT_EQ(::rename(QFile::encodeName(root + "/2026").constData(),
                           QFile::encodeName(root + "/2026-old").constData()),
                  0);
        if (c.move == Move::FolderRenamedAndLinkedOn)
            ASSERT_EQ(::symlink("2027", QFile::encodeName(root + "/2026").constData()), 0);

        FrmSjdr w(*p.ctx);
        const QString reported = MakeSourceFile(src, kTestKey, {}, "backup-jbk.mdb");
        p.notifier.clear();
        p.notifier.answers = {true};
        QString opening;
        switch (c.act) {
        case Act::Backup:
            w.chooseBackupFile = [&] { return stick.filePath("备份jbk.mdb"); };
            w.browseBackup();
            w.startBackup();
            EXPECT_NE(w.Label4->text(), "备份数据完毕。。。");
            EXPECT_FALSE(QFileInfo::exists(stick.filePath("备份jbk.mdb"))) << "a backup was written";
            opening = "备份没有进行。";
            break;
        case Act::Restore:
            w.chooseRestoreFile = [&] { return reported; };
            w.browseRestore();
            w.startRestore();
            EXPECT_NE(w.Label2->text(), "恢复数据完毕。。。");
            opening = "恢复没有进行。";
            break;
        case Act::Merge:
            w.chooseReportedFile = [&] { return reported; };
            w.mergeReported();
            opening = "不能导入：";
            break;
        case Act::Reopen:
            // A backup or a restore that could not reopen left the connection closed: the window's
            // end opens it again by the program's path.
            p.db.close();
            w.reject();
            opening = "数据库文件不能打开：";
            break;
        }
        ASSERT_EQ(p.notifier.entries.size(), 1) << p.notifier.texts().join('|').toStdString();
        const QString said = p.notifier.entries[0].text;
        EXPECT_TRUE(said.startsWith(opening)) << said.toStdString();
        EXPECT_TRUE(said.contains(c.move == Move::FolderRenamed
                                      ? "本程序打开的数据库文件已经不在 " + thisYear + " 了"
                                      : thisYear + " 现在是另一个文件"))
            << said.toStdString();
        EXPECT_TRUE(said.contains("下次启动时，本程序打开的是那时 " + thisYear + " 处的文件"))
            << said.toStdString();
        EXPECT_EQ(p.db.isOpen(), c.act != Act::Reopen) << "the refusal closed the connection";

        // Next year's file is untouched and free; the file the program works in is still its own.
        EXPECT_EQ(ReadAll(nextYear), nextYearBefore) << "next year's file was touched";
        EXPECT_EQ(QDir(root + "/2027").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{"jbk.mdb"});
        {
            Db next;
            EXPECT_NO_THROW(next.openLocked(nextYear, kTestKey)) << "the program took next year's lock";
            next.closeAndRelease();
        }
        ExpectASecondProgramIsKeptOut(putAside);
        if (p.db.isOpen()) {
            p.db.exec("update dab set 姓名 = '下午的工作' where 序号 = '00042'");
            p.db.closeAndRelease();
            EXPECT_EQ(NameIn(putAside).toStdString(), "下午的工作");
        } else {
            p.db.closeAndRelease();
            EXPECT_EQ(NameIn(putAside).toStdString(), "上午的工作");
        }
    }
}

// Two programs started on a new installation (a double-click twice): two migration windows. Whatever
// stands at jbk.mdb by the time the second one's 开始迁移 is pressed is never replaced: a program
// working on it is named and keeps its work; a file or a link is left and the start goes its usual
// way with it.
TEST(Migration, NeverReplacesWhatStandsAtTheNameByTheTimeItIsPressed) {
    struct Scene {
        ProgramFolder& second; // the program whose window waits
        ProgramObjects& first; // the program started first on the same folder
        QString shared;        // a shared folder
        QString source;        // the earlier installation's file
    };
    const auto symlink = [](const QString& to, const QString& at) {
        return ::symlink(QFile::encodeName(to).constData(), QFile::encodeName(at).constData()) == 0;
    };
    // The first program's own migration and start, and its morning's work.
    const auto firstMigratesAndWorks = [](Scene& s) {
        FrmSj w(*s.first.ctx);
        w.setSourcePath(s.source);
        ASSERT_TRUE(w.startMigration()) << s.first.notifier.texts().join('|').toStdString();
        ASSERT_EQ(OpenProgramDatabase(*s.first.ctx), StartStep::Login);
        s.first.ctx->db.exec("update dab set 姓名 = '上午的工作' where 序号 = '00042'");
    };
    struct Case {
        const char* what;
        std::function<void(Scene&)> meanwhile;
        enum { Placed, Refused, Left } outcome;
        // What the start that follows does, and whose data it finds.
        StartStep start;
        QString startFinds = {};
    };
    const Case cases[] = {
        {"nothing happens", {}, Case::Placed, StartStep::Login, "旧数据"},
        {"the first program migrated and works on the file", firstMigratesAndWorks, Case::Left,
         StartStep::Stop},
        {"the first program is migrating right now",
         [](Scene& s) { s.first.ctx->db.holdLock(s.second.target(), nullptr); }, Case::Refused,
         StartStep::Migrate},
        {"the first program migrated, worked and has quit",
         [&](Scene& s) {
             firstMigratesAndWorks(s);
             s.first.ctx->db.closeAndRelease();
         },
         Case::Left, StartStep::Login, "上午的工作"},
        {"jbk.mdb became a link to a shared file another program works on",
         [&](Scene& s) {
             const QString shared = QDir(s.shared).filePath("a.mdb");
             ASSERT_TRUE(QFile::copy(s.source, shared));
             ASSERT_TRUE(symlink(shared, s.second.target()));
             s.first.ctx->db.openLocked(shared, kTestKey);
             s.first.ctx->db.exec("update dab set 姓名 = '共享的数据' where 序号 = '00042'");
         },
         Case::Left, StartStep::Stop},
        {"jbk.mdb became a link to a shared file nobody works on",
         [&](Scene& s) {
             const QString shared = QDir(s.shared).filePath("a.mdb");
             ASSERT_TRUE(QFile::copy(s.source, shared));
             {
                 Db d;
                 d.open(shared, kTestKey);
                 d.exec("update dab set 姓名 = '共享的数据' where 序号 = '00042'");
             }
             ASSERT_TRUE(symlink(shared, s.second.target()));
         },
         Case::Left, StartStep::Login, "共享的数据"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFolder second;
        Db firstDb;
        ProgramObjects first(firstDb, second.dir.path());
        QTemporaryDir shared, old;
        Scene scene{second, first, shared.path(), MakeSourceFile(old, kTestKey)};
        FrmSj w(*second.ctx);
        w.setSourcePath(scene.source);
        if (c.meanwhile) c.meanwhile(scene);
        if (HasFatalFailure()) return;
        const QString sharedFile = QDir(shared.path()).filePath("a.mdb");
        const QByteArray sharedBefore = ReadAll(sharedFile);
        const QString firstsFile = firstDb.isOpen() ? firstDb.path() : QString();

        const bool accepted = w.startMigration();
        EXPECT_EQ(accepted, c.outcome != Case::Refused);
        EXPECT_EQ(w.result() == QDialog::Accepted, accepted);
        ASSERT_EQ(second.notifier.entries.size(), 1) << second.notifier.texts().join('|').toStdString();
        const QString said = second.notifier.entries[0].text;
        switch (c.outcome) {
        case Case::Placed:
            EXPECT_EQ(said, "数据迁移完毕。。。");
            break;
        case Case::Refused:
            // Named as the start names the holder.
            EXPECT_TRUE(said.contains(QStringLiteral("正由另一个工资程序使用（本机，进程 %1）")
                                          .arg(QCoreApplication::applicationPid())))
                << said.toStdString();
            EXPECT_EQ(second.notifier.entries[0].icon, MsgIcon::Critical);
            EXPECT_TRUE(w.startButton->isEnabled());
            break;
        case Case::Left:
            EXPECT_TRUE(said.contains("迁移没有替换它")) << said.toStdString();
            break;
        }
        EXPECT_FALSE(c.outcome != Case::Placed && said.contains("数据迁移完毕"));
        if (!sharedBefore.isEmpty()) EXPECT_EQ(ReadAll(sharedFile), sharedBefore);

        // The start that follows (at once, or when the clerk tries again) goes its usual way.
        second.notifier.clear();
        const StartStep step = OpenProgramDatabase(*second.ctx);
        EXPECT_EQ(step, c.start) << second.notifier.texts().join('|').toStdString();
        if (step == StartStep::Login)
            EXPECT_EQ(second.db.scalar("select 姓名 from dab where 序号 = '00042'").toString(), c.startFinds);
        if (step == StartStep::Stop) {
            ASSERT_EQ(second.notifier.entries.size(), 1);
            EXPECT_TRUE(second.notifier.entries[0].text.contains("正由另一个工资程序使用"))
                << second.notifier.entries[0].text.toStdString();
        }
        second.db.closeAndRelease();

        // The first program's work, before and after, is in the very file the next start opens.
        if (firstDb.isOpen()) {
            EXPECT_EQ(firstDb.scalar("select 姓名 from dab where 序号 = '00042'").toString(),
                      firstsFile == sharedFile ? "共享的数据" : "上午的工作");
            firstDb.exec("update dab set 姓名 = '下午的工作' where 序号 = '00042'");
            firstDb.closeAndRelease();
            EXPECT_EQ(NameIn(firstsFile), "下午的工作") << "the first program worked in a file put aside";
            EXPECT_EQ(NameIn(second.ctx->databasePath()), "下午的工作");
        }
        firstDb.releaseLock();
    }
}

// A migration that puts nothing in place leaves nothing of its own behind: asked about a lock file
// another computer left, the clerk takes minutes, and meanwhile something is put at jbk.mdb. The
// migration leaves it, holds no lock and no file, and the start that follows takes the lock of the
// file it opens, beside that file: a colleague's program on a shared file keeps it, and a restore
// keeps the shared file's earlier data beside it.
TEST(Migration, WhatPutsNothingInPlaceLeavesNoLockBehind) {
    struct Case {
        const char* what;
        bool link;           // jbk.mdb becomes a link to the shared file, else a copy of it
        bool colleagueWorks; // a colleague's program works on the shared file by then
        StartStep start;
    };
    const Case cases[] = {
        {"jbk.mdb became a link to a shared file a colleague works on", true, true, StartStep::Stop},
        {"jbk.mdb became a link to a shared file nobody works on", true, false, StartStep::Login},
        {"a file was copied to jbk.mdb", false, false, StartStep::Login},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFolder p;
        QTemporaryDir share, old;
        const QString source = MakeSourceFile(old, kTestKey);
        const QString shared = QFileInfo(share.path()).canonicalFilePath() + "/x.mdb";
        ASSERT_TRUE(QFile::copy(source, shared));
        {
            Db d;
            d.open(shared, kTestKey);
            d.exec("update dab set 姓名 = '共享的数据' where 序号 = '00042'");
        }
        const QString lockFile = p.target() + ".lock";
        {
            QFile lock(lockFile);
            ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
            lock.write("4242\nkavlor\n财务科的电脑\n");
        }
        SlowClerk clerk;
        clerk.answers = {true};
        Db colleague;
        clerk.meanwhile = [&] {
            if (c.link)
                ASSERT_EQ(::symlink(QFile::encodeName(shared).constData(),
                                    QFile::encodeName(p.target()).constData()),
                          0);
            else
                ASSERT_TRUE(QFile::copy(shared, p.target()));
            if (c.colleagueWorks) colleague.openLocked(shared, kTestKey);
        };
        UiContext ctx{p.db, p.state, clerk, *p.settings, p.clock, p.launcher, p.dir.path()};
        FrmSj w(ctx);
        w.setSourcePath(source);
        EXPECT_TRUE(w.startMigration());
        ASSERT_EQ(clerk.entries.size(), 2) << clerk.texts().join('|').toStdString();
        EXPECT_TRUE(clerk.entries[0].text.contains("财务科的电脑")) << clerk.entries[0].text.toStdString();
        EXPECT_TRUE(clerk.entries[1].text.contains("迁移没有替换它")) << clerk.entries[1].text.toStdString();
        EXPECT_TRUE(p.db.programFile().isEmpty()) << p.db.programFile().toStdString();
        EXPECT_FALSE(QFileInfo::exists(lockFile)) << "the migration left its lock behind";

        clerk.clear();
        const StartStep step = OpenProgramDatabase(ctx);
        EXPECT_EQ(step, c.start) << clerk.texts().join('|').toStdString();
        if (step == StartStep::Stop) {
            ASSERT_EQ(clerk.entries.size(), 1);
            EXPECT_TRUE(clerk.entries[0].text.contains("正由另一个工资程序使用"))
                << clerk.entries[0].text.toStdString();
        }
        if (step == StartStep::Login) {
            const QString opened = c.link ? shared : p.target();
            EXPECT_EQ(ctx.databasePath().toStdString(), opened.toStdString());
            EXPECT_EQ(p.db.scalar("select 姓名 from dab where 序号 = '00042'").toString(), "共享的数据");
            // Held by its own lock: a colleague started on the file itself is kept out.
            ExpectASecondProgramIsKeptOut(opened);
            // A restore keeps the earlier data beside the file itself, under a name of its own.
            QString kept;
            const QString backup = MakeSourceFile(old, kTestKey, {}, "backup-jbk.mdb");
            ASSERT_EQ(exchange::RestoreDatabase({p.db, ctx.databasePath(), kTestKey}, backup,
                                                QDateTime(QDate(2026, 12, 16), QTime(9, 0)), clerk, &kept),
                      exchange::ExchangeOutcome::Done)
                << clerk.texts().join('|').toStdString();
            EXPECT_EQ(QFileInfo(kept).absolutePath().toStdString(),
                      QFileInfo(opened).absolutePath().toStdString());
            EXPECT_FALSE(QFileInfo(kept).isSymLink());
            EXPECT_EQ(NameIn(kept).toStdString(), "共享的数据") << "the earlier data were lost";
            EXPECT_EQ(QFileInfo(p.target()).isSymLink(), c.link);
            EXPECT_EQ(p.db.scalar("select 姓名 from dab where 序号 = '00042'").toString(), "旧数据");
        }
        p.db.closeAndRelease();
        if (c.colleagueWorks) {
            // The colleague's work stays in the shared file.
            colleague.exec("update dab set 姓名 = '同事的工作' where 序号 = '00042'");
            colleague.closeAndRelease();
            EXPECT_EQ(NameIn(shared), "同事的工作");
        }
    }
}

TEST(Migration, CommittedWorkStillInTheOldLogComesAlong) {
    ProgramFolder p;
    QTemporaryDir old;
    QTemporaryDir crashed;
    const QString source = MakeSourceFile(old, kTestKey);
    {
        // The earlier installation's program wrote, then ended without checkpointing: its
        // folder holds the file and the log as they were at that moment.
        Db running;
        running.open(source, kTestKey);
        running.exec("pragma wal_autocheckpoint=0");
        for (int i = 0; i < 161; ++i)
            InsertRow(running, "gzbd",
                      {{"序号", "00042"}, {"执行年月", "2006.07"}, {"合计", QString::number(i)}});
        for (const char* f : {"jbk.mdb", "jbk.mdb-wal", "jbk.mdb-shm"})
            ASSERT_TRUE(QFile::copy(QDir(old.path()).filePath(f), QDir(crashed.path()).filePath(f))) << f;
    }
    FrmSj w(*p.ctx);
    w.setSourcePath(QDir(crashed.path()).filePath("jbk.mdb"));
    ASSERT_TRUE(w.startMigration()) << p.notifier.texts().join("\n").toStdString();
    EXPECT_EQ(p.contents(), (QStringList{"jbk.mdb", "jbk.mdb.lock"}));
    ASSERT_EQ(OpenProgramDatabase(*p.ctx), StartStep::Login);
    EXPECT_EQ(p.db.scalar("select count(*) from gzbd").toInt(), 161);
}

TEST(Migration, ALeftoverLogBesideTheTargetIsNotReplayedIntoTheNewFile) {
    ProgramFolder p;
    {
        // A crashed file's log stays behind after the file itself was removed.
        QTemporaryDir other;
        const QString gone = MakeSourceFile(other, kTestKey);
        Db running;
        running.open(gone, kTestKey);
        running.exec("pragma wal_autocheckpoint=0");
        for (int i = 0; i < 200; ++i)
            InsertRow(running, "dab", {{"序号", QStringLiteral("1%1").arg(i, 4, 10, QLatin1Char('0'))}});
        ASSERT_TRUE(QFile::copy(gone + "-wal", p.target() + "-wal"));
        ASSERT_TRUE(QFile::copy(gone + "-shm", p.target() + "-shm"));
    }
    QTemporaryDir src;
    FrmSj w(*p.ctx);
    w.setSourcePath(MakeSourceFile(src, kTestKey));
    ASSERT_TRUE(w.startMigration()) << p.notifier.texts().join("\n").toStdString();
    EXPECT_EQ(p.contents(), (QStringList{"jbk.mdb", "jbk.mdb.lock"}));
    ASSERT_EQ(OpenProgramDatabase(*p.ctx), StartStep::Login);
    EXPECT_EQ(p.db.scalar("pragma integrity_check").toString(), "ok");
    EXPECT_EQ(p.db.scalar("select count(*) from dab").toInt(), 1);
    EXPECT_EQ(p.db.scalar("select 姓名 from dab where 序号 = '00042'").toString(), "旧数据");
}

TEST(Migration, ARefusalSaysItsCauseOnceAndInChinese) {
    ProgramFolder p;
    QTemporaryDir src;
    FrmSj w(*p.ctx);
    w.setSourcePath(MakeSourceFile(src, "别的密码"));
    EXPECT_FALSE(w.startMigration());
    ASSERT_EQ(p.notifier.entries.size(), 1);
    const QString text = p.notifier.entries[0].text;
    EXPECT_TRUE(text.startsWith("所选文件不能迁移")) << text.toStdString();
    EXPECT_EQ(text.count("密码错误或文件已损坏（也可能不是本系统的数据库文件）"), 1) << text.toStdString();
    EXPECT_EQ(text.count("不能迁移"), 1) << text.toStdString();
}
