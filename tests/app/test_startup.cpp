// The start-up road: opening the program folder's database file, and the migration window
// that takes over an earlier installation's file, refusing what would not work.
#include "DatabaseBackup.h"
#include "Files.h"
#include "FrmSj.h"
#include "Schema.h"
#include "StartUp.h"
#include "UiFixture.h"

#include <QCoreApplication>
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
    EXPECT_EQ(p.contents(), QStringList{"jbk.mdb"}) << "a temporary file was left behind";
    // The road starts again and now finds the file.
    EXPECT_EQ(OpenProgramDatabase(*p.ctx), StartStep::Login);
    EXPECT_EQ(p.db.scalar("select 姓名 from dab where 序号 = '00042'").toString(), "旧数据");
    // The old installation's file is still there.
    EXPECT_TRUE(QFile::exists(source));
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
    // Something that cannot be replaced by a file stands where the database belongs.
    ASSERT_TRUE(QDir(p.dir.path()).mkdir("jbk.mdb"));
    FrmSj w(*p.ctx);
    w.setSourcePath(source);
    EXPECT_FALSE(w.startMigration());
    ASSERT_EQ(p.notifier.entries.size(), 1);
    EXPECT_EQ(p.notifier.entries[0].title, "Errors detected");
    EXPECT_FALSE(p.notifier.texts().contains("数据迁移完毕。。。"));
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_TRUE(w.startButton->isEnabled());
    EXPECT_EQ(p.contents(), QStringList{"jbk.mdb"});
    EXPECT_TRUE(QFileInfo(p.target()).isDir());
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

// jbk.mdb as a link to a file that is not there (the shared disk not connected, a link mended
// wrongly): the start says why and stops; neither it nor the migration window puts a file in the
// link's place or through it, so the clerk's next work never goes anywhere but the shared file.
TEST(OpenProgramDatabase, ALinkToAMissingFileIsRefusedAndNeverReplaced) {
    const auto symlink = [](const QString& to, const QString& at) {
        return ::symlink(QFile::encodeName(to).constData(), QFile::encodeName(at).constData()) == 0;
    };
    struct Case {
        const char* name;
        // Makes the link at `at`, given a folder standing for the shared disk; gives where it leads.
        std::function<QString(const QString& at, const QString& shared)> make;
    };
    const Case cases[] = {
        {"a file not in its folder",
         [&](const QString& at, const QString& shared) {
             const QString to = QDir(shared).filePath("a.mdb");
             return symlink(to, at) ? to : QString();
         }},
        {"a folder not there (a disk not connected)",
         [&](const QString& at, const QString& shared) {
             const QString to = QDir(shared).filePath("未连接的磁盘/工资/a.mdb");
             return symlink(to, at) ? to : QString();
         }},
        {"a relative link",
         [&](const QString& at, const QString&) {
             return symlink("../工资/a.mdb", at) ? QFileInfo(at).absolutePath() + "/../工资/a.mdb"
                                                 : QString();
         }},
        {"a link to a link to nothing",
         [&](const QString& at, const QString& shared) {
             const QString middle = QDir(shared).filePath("中间.mdb");
             const QString to = QDir(shared).filePath("没有的.mdb");
             return symlink(middle, at) && symlink(to, middle) ? to : QString();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder p;
        QTemporaryDir shared, src;
        const QString missing = c.make(p.target(), shared.path());
        ASSERT_FALSE(missing.isEmpty());
        const QString linkText = QFileInfo(p.target()).symLinkTarget();
        const QStringList sharedBefore =
            QDir(shared.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        const auto unchanged = [&] {
            EXPECT_TRUE(QFileInfo(p.target()).isSymLink()) << "the link was replaced";
            EXPECT_EQ(QFileInfo(p.target()).symLinkTarget(), linkText);
            EXPECT_FALSE(QFileInfo::exists(missing)) << "a file was made through the link";
            EXPECT_EQ(p.contents(), QStringList{"jbk.mdb"});
            EXPECT_EQ(QDir(shared.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                      sharedBefore);
        };
        EXPECT_EQ(OpenProgramDatabase(*p.ctx), StartStep::Stop);
        EXPECT_FALSE(p.db.isOpen());
        ASSERT_EQ(p.notifier.entries.size(), 1);
        EXPECT_EQ(p.notifier.entries[0].title, "系统提示");
        EXPECT_EQ(p.notifier.entries[0].icon, MsgIcon::Critical);
        const QString text = p.notifier.entries[0].text;
        for (const QString& s : {p.target(), QDir::toNativeSeparators(QFileInfo(missing).absoluteFilePath()),
                                 QString("链接"), QString("不存在"), QString("连接那个磁盘")})
            EXPECT_TRUE(text.contains(s)) << s.toStdString() << " not in " << text.toStdString();
        EXPECT_FALSE(text.contains("迁移")) << text.toStdString();
        unchanged();

        // The migration window, had it been opened before the disk went away.
        p.notifier.clear();
        FrmSj w(*p.ctx);
        w.setSourcePath(MakeSourceFile(src, kTestKey));
        EXPECT_FALSE(w.startMigration());
        ASSERT_EQ(p.notifier.entries.size(), 1);
        EXPECT_EQ(p.notifier.entries[0].text, text);
        EXPECT_FALSE(p.notifier.texts().contains("数据迁移完毕。。。"));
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
    EXPECT_EQ(p.contents(), QStringList{"jbk.mdb"});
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
    EXPECT_EQ(p.contents(), QStringList{"jbk.mdb"});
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
