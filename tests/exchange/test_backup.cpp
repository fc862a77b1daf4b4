// Backup to an exchange file and restore from one: what is refused leaves the database file
// byte-identical with its connection open, a failing copy keeps the older file, and a restored
// file is checked, kept apart from the previous one and brought up to date.
#include "AccessAcl.h"
#include "AnotherUser.h"
#include "BackupFolder.h"
#include "DatabaseBackup.h"
#include "DatabaseCopies.h"
#include "Files.h"
#include "NamePlaces.h"
#include "ProgramLock.h"
#include "Schema.h"
#include "SharedTempDir.h"
#include "SlowClerk.h"
#include "TestDb.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kav;
using namespace kav::exchange;
using namespace kav::test;

namespace {

QByteArray digest(const QString& path, qint64 from = 0) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    f.seek(from);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Writes a digest line beside a file, as sha256sum (or an older backup) leaves it.
void PutDigestBeside(const QString& file, const QByteArray& hex) {
    QFile f(file + ".sha256");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(hex + "  " + QFileInfo(file).fileName().toUtf8() + "\n");
}

// A database file of this system with one person, in a folder of its own or at `path`.
QString MakeDatabaseFile(const QString& path, const QString& key, const QString& personName,
                         const std::function<void(Db&)>& alter = {}) {
    Db db;
    db.create(path, key);
    db.execScript(SchemaScript());
    db.execScript(IndexScript());
    AddUnit(db, "1", "测试局");
    PersonBuilder(db, "00001").unit("1", "测试局").name(personName).save();
    if (alter) alter(db);
    db.close();
    return path;
}

// Drops a column the way the database engine of this build allows: the table is rebuilt
// without it (an older installation's file lacks such columns).
void DropColumn(Db& db, const QString& table, const QString& column) {
    QStringList keep;
    for (const Row& r : db.query(QString("pragma table_info(%1)").arg(table)))
        if (r.text("name") != column) keep << r.text("name");
    db.exec(QString("create table old_%1 as select %2 from %1").arg(table, keep.join(',')));
    db.exec(QString("drop table %1").arg(table));
    db.exec(QString("alter table old_%1 rename to %1").arg(table));
}

QString PersonName(Db& db) {
    return db.scalar("select 姓名 from dab where 序号='00001'").toString();
}

// The same of a closed database file, read without writing anything to it.
QString PersonNameInFile(const QString& path) {
    Db db;
    db.openReadOnly(path, kTestKey);
    return PersonName(db);
}

QString WriteJunk(const QString& path) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray("Standard Jet DB\0 not a database of ours", 40).repeated(300));
    return path;
}

// The program folder with its database file open as the program holds it.
struct Program {
    Program() { addPerson(); }
    // Its folders inside `shared`, for a test that acts as another login.
    explicit Program(const SharedTempDir& shared) : live(shared), other(shared) { addPerson(); }
    void addPerson() {
        PersonBuilder(live.db(), "00001").unit("1", "测试局").name("现在的人").save();
        AddUnit(live.db(), "1", "测试局");
    }
    LiveDatabase link() { return {live.db(), live.path(), kTestKey}; }
    // The live file as it is on disk with everything committed.
    QByteArray liveDigest() {
        live->close();
        const QByteArray d = digest(live.path());
        live->openLocked(live.path(), kTestKey);
        return d;
    }
    QString elsewhere(const QString& name) const { return QDir(other.path()).filePath(name); }

    TempDb live;
    // Where the backups go, and the files restored come from.
    BackupFolder other;
    RecordingNotifier notifier;
};

// Programs started on `name` whenever a backup's copy stands beside `file` to be put in place (the
// connection closed): how many were tried, and how many took the file (none should: the backup
// holds its lock). Watched through the live connection's busy handler, which the caller clears.
struct StartsWhilePlacing {
    void watch(Db& live, const QString& file, const QString& name) {
        live.setBusyHandler([this, &live, file, name] {
            if (live.isOpen() || !QFileInfo::exists(file + ".copying")) return;
            ++tried;
            ProgramLock second(ProgramLockFileOf(name));
            if (second.take() != ProgramLock::Outcome::Held) ++tookIt;
        });
    }
    int tried = 0;
    int tookIt = 0;
};

// Called after each rename of this process that went through, with the name renamed onto, until
// it gives true: what another program does at that moment.
std::function<bool(const QString& onto)> afterRename;

} // namespace

// The system's rename, with room for another program's steps after it (see above).
extern "C" int rename(const char* from, const char* to) noexcept {
    using Rename = int (*)(const char*, const char*);
    static const Rename system = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
    const int done = system(from, to);
    const int error = errno;
    if (done == 0 && afterRename && afterRename(QFile::decodeName(to))) afterRename = {};
    errno = error;
    return done;
}

TEST(Backup, CopiesTheFileInRollbackJournalModeAndChecksIt) {
    Program p;
    if (!p.other.backupsAllowed()) GTEST_SKIP() << p.other.whyNot();
    // A committed change still in the log must reach the copy.
    p.live->exec("update dab set 姓名='改过的人' where 序号='00001'");
    const qint64 pageSize = p.live->scalar("pragma page_size").toLongLong();
    // The live file with everything committed, past its first page (the only page the change of
    // journal mode rewrites).
    auto liveBody = [&] {
        p.liveDigest();
        return digest(p.live.path(), pageSize);
    };
    {
        SCOPED_TRACE("a new target");
        const QString target = p.elsewhere("jbk.mdb");
        ASSERT_EQ(BackupDatabase(p.link(), "  " + target + " ", p.notifier), ExchangeOutcome::Done);
        EXPECT_TRUE(p.notifier.entries.isEmpty()) << p.notifier.texts().join('|').toStdString();
        EXPECT_TRUE(p.live->isOpen());
        EXPECT_EQ(QFileInfo(target).size(), QFileInfo(p.live.path()).size());
        EXPECT_EQ(digest(target, pageSize), liveBody());
        Db copy;
        copy.openReadOnly(target, kTestKey);
        EXPECT_EQ(PersonName(copy), "改过的人");
        EXPECT_EQ(copy.journalMode(), "delete") << "an exchange file must open where no -shm can be made";
        EXPECT_EQ(p.live->journalMode(), "wal");
        // The exchange file alone: nothing is written beside it.
        EXPECT_EQ(QDir(p.other.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"jbk.mdb"});
    }
    {
        SCOPED_TRACE("over an older backup with a log of its own beside it");
        const QString target = MakeDatabaseFile(p.elsewhere("old-jbk.mdb"), kTestKey, "旧备份的人");
        QFile wal(target + "-wal");
        ASSERT_TRUE(wal.open(QIODevice::WriteOnly));
        wal.write(QByteArray(4096, 'x'));
        wal.close();
        ASSERT_EQ(BackupDatabase(p.link(), target, p.notifier), ExchangeOutcome::Done);
        EXPECT_FALSE(QFileInfo::exists(target + "-wal"));
        EXPECT_FALSE(QFileInfo::exists(target + ".copying"));
        EXPECT_EQ(digest(target, pageSize), liveBody());
        Db copy;
        copy.openReadOnly(target, kTestKey);
        EXPECT_EQ(PersonName(copy), "改过的人");
        EXPECT_EQ(copy.journalMode(), "delete");
    }
}

TEST(Backup, RefusesBeforeClosingAndNeverTouchesTheLiveFile) {
    Program p;
    if (!p.other.backupsAllowed()) GTEST_SKIP() << p.other.whyNot();
    // The live file's own names are refused as such only where a backup may go at all.
    if (const QString refusal = BackupDriveRefusal(p.live.folder()); !refusal.isEmpty())
        GTEST_SKIP() << "the live file lies where no backup may go (TMPDIR " << p.live.folder().toStdString()
                     << "): " << refusal.toStdString();
    const QString folder = p.live.folder();
    const QString linkToFile = p.elsewhere("link-jbk.mdb");
    ASSERT_EQ(
        ::symlink(QFile::encodeName(p.live.path()).constData(), QFile::encodeName(linkToFile).constData()),
        0);
    const QString linkToFolder = p.elsewhere("program");
    ASSERT_EQ(::symlink(QFile::encodeName(folder).constData(), QFile::encodeName(linkToFolder).constData()),
              0);
    // The program holds its file as it started on it; the second name is made while it runs.
    p.liveDigest();
    const QString hardLink = p.elsewhere("hard-jbk.mdb");
    ASSERT_EQ(::link(QFile::encodeName(p.live.path()).constData(), QFile::encodeName(hardLink).constData()),
              0);
    QDir(p.other.path()).mkdir("afolder");

    struct Case {
        const char* what;
        QString path;
        QString title;
        QString text;
    };
    const QString notice = "提示信息";
    const QString liveRefusal = "不能备份到正在使用的数据库文件，请选择其他位置或文件名！";
    const std::vector<Case> cases = {
        {"the bare suggested name", " jbk.mdb ", "信息提示", "请选择保存文件的位置！"},
        {"blank", "   ", notice, "请选择要备份文件的位置！"},
        {"a relative path", "backup/jbk.mdb", "信息提示", "请选择保存文件的位置！"},
        {"the live file", p.live.path(), notice, liveRefusal},
        {"the live file by another spelling", folder + "/./../" + QFileInfo(folder).fileName() + "/jbk.mdb",
         notice, liveRefusal},
        {"a link to the live file", linkToFile, notice, liveRefusal},
        {"through a linked folder", linkToFolder + "/jbk.mdb", notice, liveRefusal},
        {"the lock file", folder + "/jbk.mdb.lock", notice, liveRefusal},
        {"the lock file through a linked folder", linkToFolder + "/jbk.mdb.lock", notice, liveRefusal},
        {"a hard link of the live file", hardLink, notice, liveRefusal},
        {"the live file's log", p.live.path() + "-wal", notice, liveRefusal},
        {"a folder", p.elsewhere("afolder"), notice, "保存路径是一个文件夹，请输入备份文件的名称！"},
        {"a missing folder", p.elsewhere("nofolder/jbk.mdb"), notice, "保存路径不存在，请重新选择！"},
    };
    const QByteArray before = p.liveDigest();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        p.notifier.clear();
        EXPECT_EQ(BackupDatabase(p.link(), c.path, p.notifier), ExchangeOutcome::Refused);
        ASSERT_EQ(p.notifier.entries.size(), 1);
        EXPECT_EQ(p.notifier.entries[0].title, c.title);
        EXPECT_EQ(p.notifier.entries[0].text, c.text);
        EXPECT_EQ(p.notifier.entries[0].icon, MsgIcon::Warning);
        EXPECT_TRUE(p.live->isOpen()) << "a refusal must leave the connection open";
        EXPECT_EQ(p.liveDigest(), before);
        EXPECT_EQ(PersonName(p.live.db()), "现在的人");
    }
    EXPECT_TRUE(QFileInfo(linkToFile).isSymLink());
    // The program's lock still keeps a second program out.
    ProgramLock second(p.live.path() + ".lock");
    EXPECT_EQ(second.take(), ProgramLock::Outcome::Held);
}

TEST(Backup, ReportsDoneOnlyForTheCopyItChecked) {
    Program p;
    if (!p.other.backupsAllowed()) GTEST_SKIP() << p.other.whyNot();
    p.liveDigest();
    const QString target = p.elsewhere("jbk.mdb");
    const QString other = WriteJunk(p.elsewhere("other"));
    // Something else takes the backup's name once the checked copy stands there (a sync tool,
    // another program saving a file of that name).
    bool replaced = false;
    p.live->setBusyHandler([&] {
        if (!replaced && QFileInfo::exists(target))
            replaced =
                ::rename(QFile::encodeName(other).constData(), QFile::encodeName(target).constData()) == 0;
    });
    const ExchangeOutcome outcome = BackupDatabase(p.link(), target, p.notifier);
    p.live->setBusyHandler({});
    ASSERT_TRUE(replaced);
    EXPECT_EQ(outcome, ExchangeOutcome::Failed);
    ASSERT_EQ(p.notifier.entries.size(), 1);
    EXPECT_TRUE(p.notifier.entries[0].text.startsWith("备份没有完成"))
        << p.notifier.entries[0].text.toStdString();
    EXPECT_TRUE(p.notifier.entries[0].text.contains(target)) << p.notifier.entries[0].text.toStdString();
    EXPECT_TRUE(p.live->isOpen());
    EXPECT_EQ(PersonName(p.live.db()), "现在的人");
}

// A second program started while a backup or a restore has the connection closed around its copy
// finds the file held.
TEST(BackupAndRestore, TheProgramHoldsItsFileWhileTheConnectionIsClosed) {
    for (const bool restore : {false, true}) {
        SCOPED_TRACE(restore ? "restore" : "backup");
        Program p;
        if (!p.other.backupsAllowed()) GTEST_SKIP() << p.other.whyNot();
        p.liveDigest(); // opened as the program opens it
        const QString other = restore ? MakeDatabaseFile(p.elsewhere("jbk.mdb"), kTestKey, "备份里的人")
                                      : p.elsewhere("jbk.mdb");
        int triedWhileClosed = 0, tookIt = 0;
        p.live->setBusyHandler([&] {
            if (p.live->isOpen()) return;
            ++triedWhileClosed;
            ProgramLock second(p.live.path() + ".lock");
            if (second.take() != ProgramLock::Outcome::Held) ++tookIt;
        });
        const ExchangeOutcome outcome =
            restore ? RestoreDatabase(p.link(), other, QDateTime::currentDateTime(), p.notifier)
                    : BackupDatabase(p.link(), other, p.notifier);
        p.live->setBusyHandler({});
        EXPECT_EQ(outcome, ExchangeOutcome::Done) << p.notifier.texts().join('|').toStdString();
        EXPECT_GT(triedWhileClosed, 0) << "the connection was never seen closed";
        EXPECT_EQ(tookIt, 0) << "a second program took the file while the connection was closed";
        EXPECT_TRUE(p.live->isOpen());
        EXPECT_EQ(PersonName(p.live.db()), restore ? "备份里的人" : "现在的人");
    }
}

// A backup whose target is another program's database file (a program folder's jbk.mdb on a shared
// folder, the file dialog's "替换" answered yes): the file is replaced only while this program holds
// its lock, taken as a start takes it. A program working on it is named and keeps its file and its
// later work; a lock file of another computer is asked about; a program started on the target while
// the backup puts it in place finds it held.
TEST(Backup, ReplacesAnotherDatabaseFileOnlyWhileItHoldsItsLock) {
    struct Scene {
        Program& p;
        QString shared; // a shared folder
        Db other;       // another program
    };
    const auto symlink = [](const QString& to, const QString& at) {
        return ::symlink(QFile::encodeName(to).constData(), QFile::encodeName(at).constData()) == 0;
    };
    const auto writeLockFile = [](const QString& path, const QByteArray& text) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    };
    const QString here = QStringLiteral("本机，进程 %1").arg(QCoreApplication::applicationPid());
    struct Case {
        const char* what;
        // Lays out the shared folder and gives the path typed as the backup's target.
        std::function<QString(Scene&)> make;
        QList<bool> answers;
        bool done;
        QString says = {}; // in the refusal
    };
    const Case cases[] = {
        {"another program's database file",
         [](Scene& s) {
             const QString file = MakeDatabaseFile(s.shared + "/jbk.mdb", kTestKey, "另一个程序的人");
             s.other.openLocked(file, kTestKey);
             return file;
         },
         {},
         false,
         "是另一个工资程序（" + here + "）正在使用的数据库文件，不能替换它"},
        {"a link to another program's database file",
         [&](Scene& s) {
             const QString file = MakeDatabaseFile(s.shared + "/a.mdb", kTestKey, "另一个程序的人");
             s.other.openLocked(file, kTestKey);
             return symlink(file, s.shared + "/jbk.mdb") ? s.shared + "/jbk.mdb" : QString();
         },
         {},
         false,
         here},
        {"the file another program reaches through its program folder's link",
         [&](Scene& s) {
             const QString file = MakeDatabaseFile(s.shared + "/a.mdb", kTestKey, "另一个程序的人");
             QDir(s.shared).mkdir("program");
             if (!symlink(file, s.shared + "/program/jbk.mdb")) return QString();
             s.other.openLocked(s.shared + "/program/jbk.mdb", kTestKey);
             return file;
         },
         {},
         false,
         here},
        {"a file another computer's program may use",
         [&](Scene& s) {
             const QString file = MakeDatabaseFile(s.shared + "/jbk.mdb", kTestKey, "另一个程序的人");
             return writeLockFile(file + ".lock", "4242\nkavlor\n财务科的电脑\n") ? file : QString();
         },
         {false},
         false,
         "可能正由计算机 财务科的电脑 上的工资程序使用，本程序没有替换它"},
        {"a file another computer's program no longer uses",
         [&](Scene& s) {
             const QString file = MakeDatabaseFile(s.shared + "/jbk.mdb", kTestKey, "另一个程序的人");
             return writeLockFile(file + ".lock", "4242\nkavlor\n财务科的电脑\n") ? file : QString();
         },
         {true},
         true},
        {"a file a program gone left its lock file beside",
         [&](Scene& s) {
             const QString file = MakeDatabaseFile(s.shared + "/jbk.mdb", kTestKey, "另一个程序的人");
             return writeLockFile(file + ".lock",
                                  "999999999\nkavlor\n" + ProgramLock::ThisComputer().toUtf8() + "\n")
                        ? file
                        : QString();
         },
         {},
         true},
        {"an older backup",
         [](Scene& s) { return MakeDatabaseFile(s.shared + "/jbk.mdb", kTestKey, "旧备份的人"); },
         {},
         true},
        {"a new name", [](Scene& s) { return s.shared + "/jbk.mdb"; }, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Program p;
        p.liveDigest(); // opened as the program opens it
        Scene s{p, QFileInfo(p.other.path()).canonicalFilePath(), {}};
        if (!p.other.backupsAllowed()) GTEST_SKIP() << p.other.whyNot();
        const QString target = c.make(s);
        ASSERT_FALSE(target.isEmpty());
        const QString file = QFileInfo::exists(target) ? QFileInfo(target).canonicalFilePath() : target;
        // The other program's file alone holds what it did; it holds the file still.
        const QString otherPath = s.other.path();
        s.other.close();
        const QByteArray before = digest(file);
        const QStringList sharedBefore =
            QDir(s.shared).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        p.notifier.answers = c.answers;
        StartsWhilePlacing starts;
        starts.watch(p.live.db(), target, target);
        const ExchangeOutcome outcome = BackupDatabase(p.link(), target, p.notifier);
        p.live->setBusyHandler({});
        EXPECT_TRUE(p.live->isOpen());
        EXPECT_EQ(std::count_if(p.notifier.entries.begin(), p.notifier.entries.end(),
                                [](const RecordingNotifier::Entry& e) { return e.question; }),
                  c.answers.size());
        if (c.done) {
            EXPECT_EQ(outcome, ExchangeOutcome::Done) << p.notifier.texts().join('|').toStdString();
            Db copy;
            copy.openReadOnly(file, kTestKey);
            EXPECT_EQ(PersonName(copy), "现在的人");
            EXPECT_GT(starts.tried, 0) << "the copy was never seen placed";
            EXPECT_EQ(starts.tookIt, 0) << "a program started on the target while the backup replaced it";
            EXPECT_FALSE(QFileInfo::exists(ProgramLockFileOf(file))) << "the backup's lock file stays";
            continue;
        }
        EXPECT_EQ(outcome, ExchangeOutcome::Refused);
        ASSERT_FALSE(p.notifier.entries.isEmpty());
        const QString said = p.notifier.entries.last().text;
        EXPECT_TRUE(said.startsWith("不能备份到这个文件。")) << said.toStdString();
        EXPECT_TRUE(said.contains(c.says)) << said.toStdString();
        EXPECT_FALSE(said.contains("删除")) << said.toStdString();
        EXPECT_EQ(digest(file), before) << "the other program's file was changed";
        EXPECT_EQ(
            QDir(s.shared).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
            sharedBefore);
        // The other program goes on in its file, and its work stays there.
        if (!otherPath.isEmpty()) {
            s.other.openLocked(otherPath, kTestKey);
            s.other.exec("update dab set 姓名='后来的工作' where 序号='00001'");
            s.other.closeAndRelease();
            Db after;
            after.openReadOnly(file, kTestKey);
            EXPECT_EQ(PersonName(after), "后来的工作");
        }
    }
}

// A backup's target that is a link (a colleague's program folder whose jbk.mdb leads to the shared
// file, chosen in the file dialog and 替换 answered yes) is the file it leads to: that file is
// replaced, while this program holds its lock, and the link stays, so the colleague's program goes
// on working in the shared file.
TEST(Backup, OntoALinkReplacesTheFileItLeadsToAndTheLinkStays) {
    struct Case {
        const char* what;
        QString linkText; // the link at colleague/jbk.mdb: "@" an absolute place under the share
        QString leadsTo;  // the file replaced or made, under the share
    };
    const Case cases[] = {
        {"a link to the shared file", "@a.mdb", "a.mdb"},
        {"a relative link", "../a.mdb", "a.mdb"},
        {"a link to the share's this-year link", "@current.mdb", "a.mdb"},
        {"a link up out of a linked folder", "sub/../a.mdb", "a.mdb"},
        {"a link to a file not made yet", "@new.mdb", "new.mdb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Program p;
        const QString share = QFileInfo(p.other.path()).canonicalFilePath();
        if (!p.other.backupsAllowed()) GTEST_SKIP() << p.other.whyNot();
        ASSERT_TRUE(QDir(share).mkpath("colleague") && QDir(share).mkpath("folder"));
        MakeDatabaseFile(share + "/a.mdb", kTestKey, "共享文件的人");
        const auto symlink = [&](const QString& text, const QString& at) {
            const QString to = text.startsWith('@') ? share + "/" + text.mid(1) : text;
            return ::symlink(QFile::encodeName(to).constData(),
                             QFile::encodeName(share + "/" + at).constData()) == 0;
        };
        ASSERT_TRUE(symlink("@a.mdb", "current.mdb") && symlink("@folder", "colleague/sub") &&
                    symlink(c.linkText, "colleague/jbk.mdb"));
        const QString link = share + "/colleague/jbk.mdb";
        const QString text = QFileInfo(link).symLinkTarget();
        const QString file = share + "/" + c.leadsTo;
        // While the copy is put in place, a program started on the link finds the file held.
        StartsWhilePlacing starts;
        starts.watch(p.live.db(), file, link);
        const ExchangeOutcome outcome = BackupDatabase(p.link(), link, p.notifier);
        p.live->setBusyHandler({});
        ASSERT_EQ(outcome, ExchangeOutcome::Done) << p.notifier.texts().join('|').toStdString();
        EXPECT_GT(starts.tried, 0) << "the copy was never seen placed";
        EXPECT_EQ(starts.tookIt, 0) << "a program started on the link while the backup replaced its file";
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link was replaced by a file";
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), text);
        EXPECT_EQ(
            QDir(share + "/colleague").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList({"jbk.mdb", "sub"}))
            << "something was left beside the link";
        EXPECT_FALSE(QFileInfo::exists(file + ".lock")) << "the backup's lock file stays";
        EXPECT_EQ(PersonNameInFile(file), "现在的人");
        // The colleague's program starts on its link and works in the shared file.
        Db colleague;
        colleague.openLocked(link, kTestKey);
        colleague.exec("update dab set 姓名='同事后来的工作' where 序号='00001'");
        colleague.closeAndRelease();
        EXPECT_EQ(PersonNameInFile(file), "同事后来的工作");
    }
}

// A backup's target is read once, the way the system follows it, and the place it leads to is what
// is checked, locked and written. A name the system follows to no file (a "/" typed after a file's
// name at the end of a link, a link into a folder not there) is refused with its cause and read no
// other way; a path up out of a linked folder is the file beside the folder it leads to.
TEST(Backup, WhatIsCheckedAndLockedIsWhatIsWritten) {
    struct Case {
        const char* what;
        // The target, given the share (where the colleagues' programs work) and the live file.
        std::function<QString(const QString& share, const QString& live)> target;
        ExchangeOutcome outcome;
        QString said;    // part of the refusal
        QString written; // the file the backup is, under the share; empty: none
    };
    // The link made at `at`, or the empty text when it could not be made.
    const auto link = [](const QString& to, const QString& at) {
        return ::symlink(QFile::encodeName(to).constData(), QFile::encodeName(at).constData()) == 0
                   ? at
                   : QString();
    };
    const Case cases[] = {
        {"a link onto a colleague's held file, with a '/' after its name",
         [&](const QString& share, const QString&) {
             return link(share + "/colleague/jbk.mdb/", share + "/备份.mdb");
         },
         ExchangeOutcome::Refused,
         "到不了（路径中的一个文件被当作了文件夹",
         {}},
        {"the same link onto the live file",
         [&](const QString& share, const QString& live) { return link(live + "/", share + "/备份.mdb"); },
         ExchangeOutcome::Refused,
         "到不了（路径中的一个文件被当作了文件夹",
         {}},
        {"a link into a folder not there",
         [&](const QString& share, const QString&) {
             return link(share + "/unplugged/jbk.mdb", share + "/备份.mdb");
         },
         ExchangeOutcome::Refused,
         "到不了（文件或文件夹不存在）",
         {}},
        {"up out of a linked folder beside a colleague's held file",
         [](const QString& share, const QString&) { return share + "/colleague/sub/../jbk.mdb"; },
         ExchangeOutcome::Done,
         {},
         "elsewhere/jbk.mdb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Program p;
        if (!p.other.backupsAllowed()) GTEST_SKIP() << p.other.whyNot();
        p.liveDigest(); // opened as the program opens it
        const QString share = QFileInfo(p.other.path()).canonicalFilePath();
        ASSERT_TRUE(QDir(share).mkpath("colleague") && QDir(share).mkpath("elsewhere/folder"));
        ASSERT_FALSE(link(share + "/elsewhere/folder", share + "/colleague/sub").isEmpty());
        // An older backup where the path up out of the linked folder leads.
        MakeDatabaseFile(share + "/elsewhere/jbk.mdb", kTestKey, "旧备份的人");
        // The colleague's program works on its file: it holds the lock, and its log is beside it.
        const QString colleagues = MakeDatabaseFile(share + "/colleague/jbk.mdb", kTestKey, "同事的人");
        Db colleague;
        colleague.openLocked(colleagues, kTestKey);
        colleague.exec("pragma wal_autocheckpoint=0");
        colleague.exec("update dab set 姓名='同事正在做的' where 序号='00001'");
        const QStringList companions = {"", "-wal", "-shm", ".lock"};
        const auto digests = [&] {
            QList<QByteArray> all{p.liveDigest()};
            for (const QString& c : companions)
                all << digest(colleagues + c);
            return all;
        };
        const QList<QByteArray> before = digests();
        const QString target = c.target(share, p.live.path());
        ASSERT_FALSE(target.isEmpty());
        const ExchangeOutcome outcome = BackupDatabase(p.link(), target, p.notifier);
        EXPECT_EQ(outcome, c.outcome) << p.notifier.texts().join('|').toStdString();
        if (c.outcome == ExchangeOutcome::Refused) {
            ASSERT_EQ(p.notifier.entries.size(), 1);
            EXPECT_TRUE(p.notifier.entries[0].text.contains(c.said))
                << p.notifier.entries[0].text.toStdString();
            EXPECT_TRUE(QFileInfo(target).isSymLink());
        }
        EXPECT_EQ(digests(), before) << "the live file or the colleague's files were touched";
        for (const QString& c : companions)
            EXPECT_TRUE(QFileInfo::exists(colleagues + c)) << c.toStdString();
        EXPECT_EQ(PersonNameInFile(share + "/elsewhere/jbk.mdb"),
                  c.written.isEmpty() ? "旧备份的人" : "现在的人");
        // The colleague's work still goes into its file.
        colleague.exec("update dab set 姓名='同事后来的工作' where 序号='00001'");
        colleague.closeAndRelease();
        EXPECT_EQ(PersonNameInFile(colleagues), "同事后来的工作");
    }
}

TEST(Backup, AFailingCopyKeepsTheOlderBackup) {
    Program p;
    if (!p.other.backupsAllowed()) GTEST_SKIP() << p.other.whyNot();
    // Enough rows that the file outgrows the limit below.
    {
        Transaction t(p.live.db());
        for (int i = 2; i < 400; ++i)
            PersonBuilder(p.live.db(), QString::number(i).rightJustified(5, '0'))
                .name(QString("人员%1").arg(i).repeated(20))
                .save();
        t.commit();
    }
    const QString target = MakeDatabaseFile(p.elsewhere("jbk.mdb"), kTestKey, "旧备份的人");
    const QByteArray older = digest(target);
    p.liveDigest(); // everything committed is in the file, so closing has nothing left to write
    const qint64 liveSize = QFileInfo(p.live.path()).size();
    const qint64 limit = QFileInfo(target).size() + 4096;
    ASSERT_GT(liveSize, limit + 65536);

    auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = rlim_t(limit);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const ExchangeOutcome outcome = BackupDatabase(p.link(), target, p.notifier);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(outcome, ExchangeOutcome::Failed);
    ASSERT_EQ(p.notifier.entries.size(), 1);
    EXPECT_TRUE(p.notifier.entries[0].text.startsWith("备份没有完成，原有的文件没有改变。"))
        << p.notifier.entries[0].text.toStdString();
    EXPECT_EQ(digest(target), older);
    EXPECT_FALSE(QFileInfo::exists(target + ".copying"));
    EXPECT_TRUE(p.live->isOpen());
    EXPECT_EQ(PersonName(p.live.db()), "现在的人");
}

TEST(Restore, PutsACheckedFileInPlaceAndKeepsThePreviousOne) {
    struct Case {
        const char* what;
        QString name;
        std::function<void(Db&)> alter;
        // What lies beside the file, which has no say in the restore.
        std::function<void(const QString& file)> beside = {};
    };
    const std::vector<Case> cases = {
        {"a backup of this version", "jbk.mdb", {}},
        {"a longer name ending in jbk.mdb", "oldjbk.mdb", {}},
        {"an older installation's file", "jbk.mdb",
         [](Db& db) {
             DropColumn(db, "dab", "银行账号");
             DropColumn(db, "dab", "身份证号");
         }},
        {"with the digest of its backup beside it",
         "jbk.mdb",
         {},
         [](const QString& file) { PutDigestBeside(file, digest(file).toHex()); }},
        {"with a digest of other bytes beside it",
         "jbk.mdb",
         {},
         [](const QString& file) { PutDigestBeside(file, QByteArray(64, 'a')); }},
        {"with something else beside it",
         "jbk.mdb",
         {},
         [](const QString& file) { PutDigestBeside(file, "不是摘要"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Program p;
        const QByteArray previous = p.liveDigest();
        const QString source = MakeDatabaseFile(p.elsewhere(c.name), kTestKey, "备份里的人", c.alter);
        if (c.beside) c.beside(source);
        const QByteArray sourceBefore = digest(source);
        QString kept;
        const QDateTime now(QDate(2024, 3, 15), QTime(10, 15, 30));
        ASSERT_EQ(RestoreDatabase(p.link(), source, now, p.notifier, &kept), ExchangeOutcome::Done)
            << p.notifier.texts().join('|').toStdString();
        ASSERT_EQ(p.notifier.entries.size(), 1);
        EXPECT_TRUE(p.notifier.entries[0].question);
        EXPECT_EQ(p.notifier.entries[0].title, "操作确认");
        EXPECT_TRUE(p.notifier.entries[0].text.contains("另存为\n" + kept + "\n"))
            << "the question says where the file is kept: " << p.notifier.entries[0].text.toStdString();
        EXPECT_TRUE(p.live->isOpen());
        EXPECT_EQ(PersonName(p.live.db()), "备份里的人");
        EXPECT_TRUE(p.live->columnExists("dab", "身份证号"));
        EXPECT_EQ(QFileInfo(kept).fileName(), "恢复前_20240315-101530_jbk.mdb");
        EXPECT_EQ(QFileInfo(kept).absolutePath(), QFileInfo(p.live.path()).absolutePath());
        EXPECT_EQ(digest(kept), previous);
        EXPECT_EQ(digest(source), sourceBefore) << "the chosen file is only read";
        EXPECT_FALSE(QFileInfo::exists(QDir(p.live.folder()).filePath(c.name)) && c.name != "jbk.mdb")
            << "the file lands as the database file, never beside it";
    }
}

// The earlier file a restore keeps is a second name of the database file itself, beside it,
// whichever name the program reaches it by: never a second name of a link standing at that name.
TEST(Restore, KeepsTheDatabaseFileItselfWhicheverNameReachesIt) {
    enum class Name { Own, Link, InALinkedFolder };
    struct Case {
        const char* what;
        Name name;
    };
    const Case cases[] = {
        {"its own name", Name::Own},
        {"a link to it", Name::Link},
        {"its name in a linked folder", Name::InALinkedFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Program p;
        p.live->closeAndRelease();
        QTemporaryDir links;
        const QString link = QDir(links.path()).filePath("jbk.mdb");
        const QString linkedFolder = QDir(links.path()).filePath("程序");
        const auto symlink = [](const QString& to, const QString& at) {
            return ::symlink(QFile::encodeName(to).constData(), QFile::encodeName(at).constData()) == 0;
        };
        QString name = p.live.path();
        if (c.name == Name::Link) {
            ASSERT_TRUE(symlink(p.live.path(), link));
            name = link;
        }
        if (c.name == Name::InALinkedFolder) {
            ASSERT_TRUE(symlink(p.live.folder(), linkedFolder));
            name = QDir(linkedFolder).filePath("jbk.mdb");
        }
        p.live->openLocked(name, kTestKey);
        struct stat before {};
        ASSERT_EQ(::stat(QFile::encodeName(p.live.path()).constData(), &before), 0);
        const QString source = MakeDatabaseFile(p.elsewhere("jbk.mdb"), kTestKey, "备份里的人");
        QString kept;
        ASSERT_EQ(RestoreDatabase({p.live.db(), name, kTestKey}, source,
                                  QDateTime(QDate(2026, 12, 16), QTime(9, 0)), p.notifier, &kept),
                  ExchangeOutcome::Done)
            << p.notifier.texts().join('|').toStdString();
        EXPECT_EQ(QFileInfo(kept).canonicalPath(), QFileInfo(p.live.folder()).canonicalFilePath());
        struct stat keptFile {};
        ASSERT_EQ(::lstat(QFile::encodeName(kept).constData(), &keptFile), 0);
        EXPECT_TRUE(S_ISREG(keptFile.st_mode)) << "the kept file is no file of its own";
        EXPECT_EQ(keptFile.st_ino, before.st_ino) << "the kept file is not the earlier database file";
        EXPECT_EQ(PersonNameInFile(kept), "现在的人");
        EXPECT_EQ(PersonName(p.live.db()), "备份里的人");
        EXPECT_EQ(QDir(links.path())
                      .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                  c.name == Name::Link              ? QStringList{"jbk.mdb"}
                  : c.name == Name::InALinkedFolder ? QStringList{"程序"}
                                                    : QStringList{})
            << "something was put beside the link";
        EXPECT_EQ(QFileInfo(link).isSymLink(), c.name == Name::Link);
    }
}

// The database file is replaced only while this program holds its lock: when its lock file was
// deleted and another program took the file, before the restore or while the clerk was asked, the
// restore stops, names that program, and changes nothing of its file; a lock file deleted that
// nobody took is taken again.
TEST(Restore, ReplacesTheDatabaseFileOnlyWhileItHoldsItsLock) {
    const QString here = QStringLiteral("本机，进程 %1").arg(QCoreApplication::applicationPid());
    struct Case {
        const char* what;
        bool beforeTheQuestion; // else while the clerk is asked
        bool anotherTakesIt;
    };
    const Case cases[] = {
        {"the lock file deleted and another program started, before the restore", true, true},
        {"the lock file deleted and another program started, while the clerk was asked", false, true},
        {"the lock file deleted, before the restore", true, false},
        {"the lock file deleted, while the clerk was asked", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Program p;
        const QByteArray previous = p.liveDigest();
        const QString lockFile = p.live.path() + ".lock";
        const QString source = MakeDatabaseFile(p.elsewhere("jbk.mdb"), kTestKey, "备份里的人");
        Db other;
        const auto meanwhile = [&] {
            ASSERT_TRUE(QFile::remove(lockFile));
            if (c.anotherTakesIt) other.openLocked(p.live.path(), kTestKey);
        };
        SlowClerk clerk;
        clerk.answers = {true};
        if (c.beforeTheQuestion)
            meanwhile();
        else
            clerk.meanwhile = meanwhile;
        const ExchangeOutcome outcome =
            RestoreDatabase(p.link(), source, QDateTime(QDate(2024, 3, 15), QTime(9, 0)), clerk);
        const QStringList kept = KeptFilesOf(p.live.path());
        if (!c.anotherTakesIt) {
            EXPECT_EQ(outcome, ExchangeOutcome::Done) << clerk.texts().join('|').toStdString();
            EXPECT_EQ(PersonName(p.live.db()), "备份里的人");
            EXPECT_EQ(kept.size(), 1);
            Db second;
            EXPECT_THROW(second.openLocked(p.live.path(), kTestKey), DbError)
                << "the lock was not taken again";
            continue;
        }
        EXPECT_EQ(outcome, c.beforeTheQuestion ? ExchangeOutcome::Refused : ExchangeOutcome::Failed);
        ASSERT_FALSE(clerk.entries.isEmpty());
        const QString said = clerk.entries.last().text;
        EXPECT_TRUE(said.startsWith(c.beforeTheQuestion ? "恢复没有进行。"
                                                        : "恢复没有完成，现在的数据库文件没有改变。"))
            << said.toStdString();
        EXPECT_TRUE(said.contains("正由另一个工资程序使用（" + here + "）")) << said.toStdString();
        EXPECT_TRUE(kept.isEmpty()) << kept.join(',').toStdString();
        // The other program's file is the file as it was, and its work goes on in it.
        EXPECT_EQ(digest(p.live.path()), previous);
        EXPECT_TRUE(QDir(p.live.folder()).entryList({"*.copying*"}, QDir::Files | QDir::Hidden).isEmpty());
        other.exec("update dab set 姓名='另一个程序的工作' where 序号='00001'");
        other.closeAndRelease();
        EXPECT_EQ(PersonName(p.live.db()), "另一个程序的工作");
    }
}

TEST(Restore, RefusesWhatCannotServeAndChangesNothing) {
    Program p;
    const QString info = "系统提示";
    struct Case {
        const char* what;
        QString path;
        QString title;
        QString textStart;
        bool answer = true;
    };
    const QString wrongKey = MakeDatabaseFile(p.elsewhere("key-jbk.mdb"), "别的密码", "别人");
    const QString junk = WriteJunk(p.elsewhere("junk-jbk.mdb"));
    const QString noTable = MakeDatabaseFile(p.elsewhere("notable-jbk.mdb"), kTestKey, "某人",
                                             [](Db& db) { db.exec("drop table gzbd"); });
    const QString good = MakeDatabaseFile(p.elsewhere("good-jbk.mdb"), kTestKey, "某人");
    // A good backup with a few kilobytes damaged inside: it opens, its catalogue reads, and only
    // reading every page finds the damage.
    const QString damaged = MakeDatabaseFile(p.elsewhere("damaged-jbk.mdb"), kTestKey, "某人", [](Db& db) {
        Transaction t(db);
        for (int i = 2; i < 300; ++i)
            PersonBuilder(db, QString::number(i).rightJustified(5, '0')).appraisal("2005", "称职").save();
        t.commit();
    });
    // The same file damaged after its backup had left its digest beside it.
    const QString damagedSince = p.elsewhere("since-jbk.mdb");
    QFile::copy(damaged, damagedSince);
    PutDigestBeside(damagedSince, digest(damagedSince).toHex());
    DamageInside(damagedSince, 3 * 1024);
    DamageInside(damaged, 3 * 1024);
    // The damaged file with the digest of its damaged bytes beside it, as anyone makes one with
    // sha256sum: what stands beside a file says nothing about whether it is sound.
    const QString vouchedFor = p.elsewhere("vouched-jbk.mdb");
    QFile::copy(damaged, vouchedFor);
    PutDigestBeside(vouchedFor, digest(vouchedFor).toHex());
    const QString withLog = MakeDatabaseFile(p.elsewhere("log-jbk.mdb"), kTestKey, "某人");
    QFile wal(withLog + "-wal");
    wal.open(QIODevice::WriteOnly);
    wal.write(QByteArray(4096, 'x'));
    wal.close();
    // Links named as backups: the log looked at is the one beside the file they lead to.
    const QString linkToLogged = p.elsewhere("link-jbk.mdb"), linkWithSlash = p.elsewhere("slash-jbk.mdb");
    ::symlink(QFile::encodeName(withLog).constData(), QFile::encodeName(linkToLogged).constData());
    ::symlink(QFile::encodeName(good + "/").constData(), QFile::encodeName(linkWithSlash).constData());
    QFile::copy(good, p.elsewhere("CAPITALJBK.MDB"));
    const QString empty = p.elsewhere("empty-jbk.mdb");
    QFile(empty).open(QIODevice::WriteOnly);

    const std::vector<Case> cases = {
        {"a name not ending in jbk.mdb", p.elsewhere("backup.mdb"), info, "文件名或路径有误"},
        {"the name in capitals", p.elsewhere("CAPITALJBK.MDB"), info, "文件名或路径有误"},
        {"a missing file", p.elsewhere("none-jbk.mdb"), "提示信息", "没有备份的文件，不能恢复，请检查！"},
        {"the live file", p.live.path(), "提示信息", "所选文件就是正在使用的数据库文件"},
        {"another key", wrongKey, "提示信息", "所选文件不能用来恢复数据。"},
        {"junk", junk, "提示信息", "所选文件不能用来恢复数据。"},
        {"a missing table", noTable, "提示信息", "所选文件不能用来恢复数据。"},
        {"damaged inside", damaged, "提示信息", "所选文件不能用来恢复数据。文件 " + damaged + " 已损坏"},
        {"damaged since its backup", damagedSince, "提示信息",
         "所选文件不能用来恢复数据。文件 " + damagedSince + " 已损坏"},
        {"damaged, its own digest beside it", vouchedFor, "提示信息",
         "所选文件不能用来恢复数据。文件 " + vouchedFor + " 已损坏"},
        {"a log beside it", withLog, "提示信息", "所选文件旁边有尚未写入文件的日志"},
        {"a link to a file with a log beside it", linkToLogged, "提示信息",
         "所选文件旁边有尚未写入文件的日志（" + withLog + "-wal）"},
        {"a link the system follows to no file", linkWithSlash, "提示信息",
         "没有备份的文件，不能恢复，请检查！"},
        {"an empty file", empty, "提示信息",
         "所选文件不能用来恢复数据。不能打开数据库文件 " + empty + "：文件是空的"},
        {"the clerk cancels", good, "操作确认", "恢复数据将用所选文件", false},
    };
    const QByteArray before = p.liveDigest();
    // Once as a bare call, once with a window's handler on the connection: the file check then
    // runs on another thread, and must refuse the same files while the handler is only ever
    // called on this one.
    for (const bool drawn : {false, true}) {
        std::vector<std::thread::id> handlerThreads;
        if (drawn) p.live->setBusyHandler([&] { handlerThreads.push_back(std::this_thread::get_id()); });
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (drawn ? " (drawn)" : ""));
            p.notifier.clear();
            p.notifier.answers = {c.answer};
            EXPECT_EQ(RestoreDatabase(p.link(), c.path, QDateTime::currentDateTime(), p.notifier),
                      ExchangeOutcome::Refused);
            ASSERT_EQ(p.notifier.entries.size(), 1);
            EXPECT_EQ(p.notifier.entries[0].title, c.title);
            EXPECT_TRUE(p.notifier.entries[0].text.startsWith(c.textStart))
                << p.notifier.entries[0].text.toStdString();
            EXPECT_TRUE(p.live->isOpen());
            EXPECT_EQ(p.liveDigest(), before);
            EXPECT_TRUE(QDir(p.live.folder()).entryList({"恢复前*"}).isEmpty());
            // The copy made while the file was checked is gone with the refusal.
            EXPECT_TRUE(
                QDir(p.live.folder()).entryList({"*.copying*"}, QDir::Files | QDir::Hidden).isEmpty());
        }
        p.live->setBusyHandler({});
        for (const std::thread::id& id : handlerThreads)
            EXPECT_EQ(id, std::this_thread::get_id());
    }
}

TEST(Restore, PutsInPlaceOnlyTheBytesItChecked) {
    Program p;
    const QByteArray before = p.liveDigest();
    // A backup written over while the restore reads it (a second clerk saving it again, a sync
    // tool): the restore reads it damaged, and the file reads sound again afterwards.
    const QString source = MakeDatabaseFile(p.elsewhere("jbk.mdb"), kTestKey, "备份里的人", [](Db& db) {
        Transaction t(db);
        for (int i = 2; i < 300; ++i)
            PersonBuilder(db, QString::number(i).rightJustified(5, '0')).appraisal("2005", "称职").save();
        t.commit();
    });
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray sound = file.readAll();
    file.close();
    DamageInside(source, 3 * 1024);
    const qint64 size = QFileInfo(source).size();
    ASSERT_EQ(size, sound.size());
    const QString copying = p.live.path() + ".copying";
    bool rewritten = false;
    p.live->setBusyHandler([&] {
        // Once the restore has read the file whole.
        if (rewritten || QFileInfo(copying).size() != size) return;
        QFile again(source);
        rewritten = again.open(QIODevice::ReadWrite) && again.write(sound) == size;
    });
    const ExchangeOutcome outcome =
        RestoreDatabase(p.link(), source, QDateTime::currentDateTime(), p.notifier);
    p.live->setBusyHandler({});
    ASSERT_TRUE(rewritten);
    EXPECT_EQ(CheckDatabaseFile(source, kTestKey), QString()) << "the file reads sound now";
    EXPECT_EQ(outcome, ExchangeOutcome::Refused);
    ASSERT_EQ(p.notifier.entries.size(), 1) << p.notifier.texts().join('|').toStdString();
    EXPECT_TRUE(p.notifier.entries[0].text.startsWith("所选文件不能用来恢复数据。文件 " + source + " 已损坏"))
        << p.notifier.entries[0].text.toStdString();
    EXPECT_TRUE(p.live->isOpen());
    EXPECT_EQ(p.liveDigest(), before);
    EXPECT_EQ(PersonName(p.live.db()), "现在的人");
    EXPECT_TRUE(
        QDir(p.live.folder()).entryList({"*.copying*", "恢复前*"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST(Restore, AFailedReopenPutsThePreviousFileBack) {
    Program p;
    const QByteArray previous = p.liveDigest();
    // A sound file whose bringing up to date fails once it is in place: a table stands where the
    // program makes one of its indexes.
    const QString source = MakeDatabaseFile(p.elsewhere("jbk.mdb"), kTestKey, "备份里的人", [](Db& db) {
        db.exec("drop index idx_gzbd_key_month");
        db.exec("create table idx_gzbd_key_month (x)");
    });

    EXPECT_EQ(RestoreDatabase(p.link(), source, QDateTime::currentDateTime(), p.notifier),
              ExchangeOutcome::Failed);
    ASSERT_EQ(p.notifier.entries.size(), 2);
    EXPECT_TRUE(p.notifier.entries[1].text.startsWith("恢复的数据库文件不能使用，已放回原来的数据库文件。"))
        << p.notifier.entries[1].text.toStdString();
    ASSERT_TRUE(p.live->isOpen());
    EXPECT_EQ(PersonName(p.live.db()), "现在的人");
    p.live->close();
    EXPECT_EQ(digest(p.live.path()), previous);
}

namespace {

// Runs `read` in a process that may not write into the exchange file's folder (the write-protected
// stick or CD): a user's process where the folder's mode forbids it, and for root, who ignores
// modes, a process that gives up root first. What the reader found; -1 when it could not tell.
int ReadAsAnotherUser(const std::function<int()>& read) {
    bool told = false;
    const int found = SaidByAnotherUser([&] { return QString::number(read()); }).toInt(&told);
    return told ? found : -1;
}

} // namespace

// When the reopen after a restore fails, the earlier file goes back only while this program holds
// the lock. A restored file another program opened meanwhile (its lock file deleted by hand or by a
// clean-up tool, and a program started in that moment) is left to it: the box names that program
// and where the earlier file is kept, and that program's work stays in the restored file. A lock
// refused for another reason (a folder put at its name) leaves the restored file too, and the box
// says why the restored file could not be used and why the lock was refused, never that another
// program took the file.
TEST(Restore, PutsTheEarlierFileBackOnlyWhileItHoldsTheLock) {
    const QString here = QStringLiteral("本机，进程 %1").arg(QCoreApplication::applicationPid());
    // When a folder is put at the lock file's name: once the restored file is in place, or while
    // the reopen opens it (the lock taken already).
    enum class Folder { Never, OnceInPlace, WhileReopening };
    struct Case {
        const char* what;
        bool upgradeFails;  // the restored file cannot be brought up to date
        bool lockFileGone;  // the lock file deleted once the restored file is in place
        bool anotherStarts; // and another program started on the file then
        ExchangeOutcome outcome;
        QString says;
        Folder folder = Folder::Never;
    };
    const QString lockRefused = "那里是一个文件夹";
    const QString upgradeFailed = "idx_gzbd_key_month";
    const Case cases[] = {
        {"the restored file cannot be brought up to date", true, false, false, ExchangeOutcome::Failed,
         "恢复的数据库文件不能使用，已放回原来的数据库文件。"},
        {"another program started on the restored file", false, true, true, ExchangeOutcome::Failed,
         "没有把原来的数据库文件放回去"},
        {"another program started on the restored file that cannot be brought up to date", true, true, true,
         ExchangeOutcome::Failed, "没有把原来的数据库文件放回去"},
        {"the lock file deleted, nobody started", false, true, false, ExchangeOutcome::Done, ""},
        {"a folder put at the lock file's name once the restored file is in place", false, false, false,
         ExchangeOutcome::Failed, lockRefused, Folder::OnceInPlace},
        {"a folder put at the lock file's name while the reopen brings the file up to date", true, false,
         false, ExchangeOutcome::Failed, lockRefused, Folder::WhileReopening},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Program p;
        const QByteArray previous = p.liveDigest();
        const QString source = MakeDatabaseFile(p.elsewhere("jbk.mdb"), kTestKey, "备份里的人", [&](Db& db) {
            if (!c.upgradeFails) return;
            // A table stands where the program makes one of its indexes.
            db.exec("drop index idx_gzbd_key_month");
            db.exec("create table idx_gzbd_key_month (x)");
        });
        Db other;
        const QString lockFile = p.live.path() + ".lock";
        const auto putAFolderThere = [&] { return QFile::remove(lockFile) && QDir().mkdir(lockFile); };
        bool folderPut = false;
        afterRename = [&](const QString& onto) {
            if (onto != p.live.path()) return false;
            if (c.lockFileGone) QFile::remove(lockFile);
            if (c.anotherStarts) other.openLocked(p.live.path(), kTestKey);
            if (c.folder == Folder::OnceInPlace) folderPut = putAFolderThere();
            // The reopen opens the file on another thread, the handler called meanwhile.
            if (c.folder == Folder::WhileReopening)
                p.live->setBusyHandler([&] {
                    if (!folderPut) folderPut = putAFolderThere();
                });
            return true;
        };
        QString kept;
        const ExchangeOutcome outcome =
            RestoreDatabase(p.link(), source, QDateTime(QDate(2026, 12, 16), QTime(9, 0)), p.notifier, &kept);
        afterRename = {};
        p.live->setBusyHandler({});
        EXPECT_EQ(folderPut, c.folder != Folder::Never);
        EXPECT_EQ(outcome, c.outcome) << p.notifier.texts().join('|').toStdString();
        ASSERT_FALSE(kept.isEmpty());
        EXPECT_EQ(digest(kept), previous) << "the earlier file is not kept";
        if (c.outcome == ExchangeOutcome::Done) {
            EXPECT_EQ(PersonName(p.live.db()), "备份里的人");
            Db second;
            EXPECT_THROW(second.openLocked(p.live.path(), kTestKey), DbError)
                << "the lock was not taken again";
            continue;
        }
        const QString said = p.notifier.entries.last().text;
        EXPECT_TRUE(said.contains(c.says)) << said.toStdString();
        if (c.folder != Folder::Never) {
            // Not put back without the lock; the box says why, and where the earlier file is.
            EXPECT_FALSE(said.contains("另一个工资程序")) << said.toStdString();
            EXPECT_TRUE(said.contains(kept)) << said.toStdString();
            EXPECT_TRUE(!c.upgradeFails || said.contains(upgradeFailed)) << said.toStdString();
            EXPECT_FALSE(p.live->isOpen());
            Db after;
            after.openReadOnly(p.live.path(), kTestKey);
            EXPECT_EQ(PersonName(after), "备份里的人");
            continue;
        }
        if (!c.anotherStarts) {
            // Put back under the lock: the earlier file, and no second program gets in.
            ASSERT_TRUE(p.live->isOpen());
            EXPECT_EQ(PersonName(p.live.db()), "现在的人");
            Db second;
            EXPECT_THROW(second.openLocked(p.live.path(), kTestKey), DbError) << "the lock was let go";
            continue;
        }
        EXPECT_TRUE(said.contains("正由另一个工资程序使用（" + here + "）")) << said.toStdString();
        EXPECT_TRUE(said.contains(kept)) << said.toStdString();
        EXPECT_FALSE(said.contains("恢复的数据库文件不能使用")) << said.toStdString();
        EXPECT_FALSE(p.live->isOpen());
        // The other program's file is the restored one, and its work stays there.
        ASSERT_TRUE(other.isOpen());
        EXPECT_EQ(PersonName(other), "备份里的人");
        other.exec("update dab set 姓名='另一个程序的工作' where 序号='00001'");
        other.closeAndRelease();
        Db after;
        after.openReadOnly(p.live.path(), kTestKey);
        EXPECT_EQ(PersonName(after), "另一个程序的工作");
    }
}

TEST(Restore, ReadsExchangeFilesFromAWriteProtectedFolder) {
    Program p;
    if (!p.other.backupsAllowed()) GTEST_SKIP() << p.other.whyNot();
    // The stick, in a folder of its own that every login may enter.
    const SharedTempDir shared;
    if (!shared.isValid()) GTEST_SKIP() << shared.whyNot();
    QTemporaryDir sticks(shared.folderTemplate());
    QDir other(sticks.path());
    ASSERT_TRUE(other.mkdir("stick"));
    const QString stick = other.filePath("stick");
    p.live->exec("update dab set 姓名='备份里的人' where 序号='00001'");
    // A backup as it is made now, copied onto the stick, and one an older version made: a byte
    // copy of the file in write-ahead-log mode.
    ASSERT_EQ(BackupDatabase(p.link(), p.elsewhere("jbk.mdb"), p.notifier), ExchangeOutcome::Done);
    ASSERT_TRUE(QFile::copy(p.elsewhere("jbk.mdb"), stick + "/jbk.mdb"));
    p.liveDigest();
    ASSERT_TRUE(QFile::copy(p.live.path(), stick + "/waljbk.mdb"));
    for (const QString& name : {QStringLiteral("jbk.mdb"), QStringLiteral("waljbk.mdb")})
        ::chmod(QFile::encodeName(stick + "/" + name).constData(), 0444);
    ::chmod(QFile::encodeName(stick).constData(), 0555);
    ::chmod(QFile::encodeName(other.path()).constData(), 0755);
    struct Restore {
        ~Restore() { ::chmod(QFile::encodeName(path).constData(), 0755); }
        QString path;
    } restoreMode{stick};

    for (const QString& name : {QStringLiteral("jbk.mdb"), QStringLiteral("waljbk.mdb")}) {
        SCOPED_TRACE(name.toStdString());
        const QString file = stick + "/" + name;
        const int found = ReadAsAnotherUser([&] {
            // Nothing can be made beside the file: the reader depends on needing nothing there.
            if (QFile f(stick + "/probe"); f.open(QIODevice::WriteOnly)) return 10;
            if (!CheckDatabaseFile(file, kTestKey).isEmpty()) return 1;
            Db db;
            try {
                db.openReadOnly(file, kTestKey);
                if (PersonName(db) != "备份里的人") return 2;
            } catch (const DbError&) {
                return 3;
            }
            return 0;
        });
        EXPECT_EQ(found, 0);
        // Nothing was made beside the files.
        EXPECT_EQ(QDir(stick).entryList(QDir::Files | QDir::Hidden), QStringList({"jbk.mdb", "waljbk.mdb"}));

        p.live->exec("update dab set 姓名='现在的人' where 序号='00001'");
        p.notifier.clear();
        ASSERT_EQ(RestoreDatabase(p.link(), file, QDateTime::currentDateTime(), p.notifier),
                  ExchangeOutcome::Done)
            << p.notifier.texts().join('|').toStdString();
        EXPECT_EQ(PersonName(p.live.db()), "备份里的人");
        EXPECT_EQ(p.live->journalMode(), "wal");
        EXPECT_TRUE(QFileInfo(p.live.path()).permission(QFile::WriteOwner));
    }
}

// Another login backs up into a shared folder for backups, whatever TMPDIR is (a RAM disk, a folder
// that login may not enter): a disk a backup may be written to, which that login reaches.
TEST(Backup, AnotherLoginBacksUpIntoASharedBackupFolder) {
    const SharedTempDir shared = SharedBackupDir();
    if (!shared.isValid()) GTEST_SKIP() << shared.whyNot();
    const QString said = SaidByAnotherUser([&] {
        Program p(shared);
        if (!p.other.backupsAllowed()) return QString::fromStdString(p.other.whyNot());
        if (BackupDatabase(p.link(), p.elsewhere("jbk.mdb"), p.notifier) != ExchangeOutcome::Done)
            return p.notifier.texts().join('|');
        Db copy;
        copy.openReadOnly(p.elsewhere("jbk.mdb"), kTestKey);
        return PersonName(copy);
    });
    EXPECT_EQ(said, "现在的人");
}

TEST(Restore, AFileTheClerkMayNotReadIsSaidToBeUnreadable) {
    const SharedTempDir shared;
    if (!shared.isValid()) GTEST_SKIP() << shared.whyNot();
    const QString said = SaidByAnotherUser([&] {
        Program p(shared);
        const QString source = MakeDatabaseFile(p.elsewhere("jbk.mdb"), kTestKey, "备份里的人");
        ::chmod(QFile::encodeName(source).constData(), 0200);
        const ExchangeOutcome outcome =
            RestoreDatabase(p.link(), source, QDateTime::currentDateTime(), p.notifier);
        QStringList said = p.notifier.texts();
        if (outcome == ExchangeOutcome::Done) said << "done";
        if (PersonName(p.live.db()) != "现在的人") said << "the database file changed";
        // The one check of a file, as the merge and the migration ask it.
        said << CheckDatabaseFile(source, kTestKey);
        return said.join('|');
    });
    const QStringList parts = said.split('|');
    ASSERT_EQ(parts.size(), 2) << said.toStdString();
    for (const QString& text : parts) {
        EXPECT_TRUE(text.contains("没有读取")) << text.toStdString();
        EXPECT_FALSE(text.contains("占用")) << text.toStdString();
    }
    EXPECT_TRUE(parts[0].startsWith("恢复没有完成，现在的数据库文件没有改变。")) << parts[0].toStdString();
}

// Several database files in one folder (program folders whose jbk.mdb link into one shared
// folder): each restore keeps the previous file under a name of its own database file, and only
// that database's oldest kept files go; the others', and a kept file of no database, stay.
TEST(Restore, KeepsOnlyTheNewestEarlierFilesOfItsOwnDatabase) {
    QTemporaryDir shared, stick;
    const QString source = MakeDatabaseFile(QDir(stick.path()).filePath("jbk.mdb"), kTestKey, "备份里的人");
    const QDateTime t0(QDate(2024, 1, 1), QTime(8, 0));
    struct Database {
        QString name;
        QString keptEnding; // what a kept file's name ends in after the time
    };
    // A name that is another's kept ending with its own ending, and one that already ends in
    // jbk.mdb: no kept file reads as another's.
    const std::vector<Database> databases = {{"jbk.mdb", "_jbk.mdb"},
                                             {"a.mdb", "_a.mdb_jbk.mdb"},
                                             {"a.mdb_jbk.mdb", "_a.mdb_jbk.mdb_jbk.mdb"},
                                             {"b.mdb", "_b.mdb_jbk.mdb"},
                                             {"oldjbk.mdb", "_oldjbk.mdb_jbk.mdb"}};
    const QString folder = QFileInfo(shared.path()).canonicalFilePath();
    const QString unknown = QDir(folder).filePath("恢复前_20200101-000000_c.mdb_jbk.mdb");
    QFile::copy(source, unknown);
    // Each database is restored once, then a.mdb again and again, three times within one second.
    std::vector<std::pair<int, QDateTime>> restores;
    for (int i = 0; i < int(databases.size()); ++i)
        restores.push_back({i, t0});
    for (const int minute : {1, 1, 1, 2, 3, 4, 5})
        restores.push_back({1, t0.addSecs(minute * 60)});
    // Each database's kept files, newest first, with the name each holds.
    std::map<int, QStringList> keptBy;
    std::map<QString, QString> heldIn;
    for (const Database& d : databases)
        MakeDatabaseFile(QDir(folder).filePath(d.name), kTestKey, "在用的" + d.name);
    for (const auto& [index, when] : restores) {
        const Database& d = databases[index];
        SCOPED_TRACE((d.name + " at " + when.toString()).toStdString());
        Db db;
        const QString path = QDir(folder).filePath(d.name);
        db.openLocked(path, kTestKey);
        const QString before = QStringLiteral("%1 的第 %2 次").arg(d.name).arg(heldIn.size());
        db.exec("update dab set 姓名=? where 序号='00001'", {before});
        RecordingNotifier notifier;
        QString kept;
        ASSERT_EQ(RestoreDatabase({db, path, kTestKey}, source, when, notifier, &kept), ExchangeOutcome::Done)
            << notifier.texts().join('|').toStdString();
        EXPECT_TRUE(QFileInfo(kept).fileName().endsWith(d.keptEnding)) << kept.toStdString();
        EXPECT_EQ(QFileInfo(kept).absolutePath(), folder);
        keptBy[index].prepend(kept);
        heldIn[kept] = before;
        db.closeAndRelease();
    }
    for (int i = 0; i < int(databases.size()); ++i) {
        const Database& d = databases[i];
        SCOPED_TRACE(d.name.toStdString());
        const QStringList expected = keptBy[i].mid(0, kKeptBeforeRestore);
        EXPECT_EQ(KeptFilesOf(QDir(folder).filePath(d.name)), expected) << "newest first, the newest five";
        for (const QString& k : expected) {
            Db kept;
            kept.openReadOnly(k, kTestKey);
            EXPECT_EQ(PersonName(kept), heldIn[k]) << k.toStdString();
        }
        for (const QString& gone : keptBy[i].mid(kKeptBeforeRestore))
            EXPECT_FALSE(QFileInfo::exists(gone)) << gone.toStdString();
    }
    EXPECT_EQ(QFileInfo(keptBy[1][0]).fileName(), "恢复前_20240101-080500_a.mdb_jbk.mdb");
    EXPECT_EQ(QFileInfo(keptBy[1][4]).fileName(), "恢复前_20240101-080100-3_a.mdb_jbk.mdb")
        << "the third of one second is newer than the first two";
    EXPECT_TRUE(QFileInfo::exists(unknown)) << "a kept file of no database here is not any one's to remove";
}

// The file a restore has just kept is never removed, whatever times the other kept files' names
// give (restores made while the computer's clock was ahead): it is one of the five kept, and the
// oldest by name of the others go.
TEST(Restore, NeverRemovesTheFileItHasJustKept) {
    struct Case {
        const char* what;
        QStringList times; // of the kept files there before
        QStringList gone;  // of those, the ones the restore removes
    };
    const Case cases[] = {
        {"five kept while the clock was ahead",
         {"20990101-120000", "20990102-120000", "20990103-120000", "20990104-120000", "20990105-120000"},
         {"20990101-120000"}},
        {"some ahead, some behind",
         {"20990101-120000", "20990102-120000", "20200101-080000", "20200102-080000", "20200103-080000",
          "20200104-080000"},
         {"20200101-080000", "20200102-080000"}},
        {"fewer than five", {"20990101-120000", "20200101-080000", "20200102-080000"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Program p;
        p.liveDigest();
        const QString source = MakeDatabaseFile(p.elsewhere("jbk.mdb"), kTestKey, "备份里的人");
        for (const QString& t : c.times)
            ASSERT_TRUE(QFile::copy(source, QDir(p.live.folder()).filePath("恢复前_" + t + "_jbk.mdb")));
        QString kept;
        ASSERT_EQ(RestoreDatabase(p.link(), source, QDateTime(QDate(2026, 12, 16), QTime(9, 30)), p.notifier,
                                  &kept),
                  ExchangeOutcome::Done)
            << p.notifier.texts().join('|').toStdString();
        ASSERT_TRUE(p.notifier.entries[0].text.contains(kept)) << "the question named the kept file";
        ASSERT_TRUE(QFileInfo::exists(kept)) << "the file just kept was removed";
        Db keptDb;
        keptDb.openReadOnly(kept, kTestKey);
        EXPECT_EQ(PersonName(keptDb), "现在的人");
        QStringList expected = {kept};
        for (const QString& t : c.times)
            if (!c.gone.contains(t)) expected << QDir(p.live.folder()).filePath("恢复前_" + t + "_jbk.mdb");
        QStringList now = KeptFilesOf(p.live.path());
        now.sort();
        expected.sort();
        EXPECT_EQ(now, expected);
        EXPECT_LE(now.size(), kKeptBeforeRestore);
    }
}

// The database file a restore puts in place is written by whoever could write the file it replaced:
// on a shared folder another login works on after one login's restore.
TEST(Restore, ThePlacedFileKeepsThePermissionsOfTheFileItReplaces) {
    // The colleague: nobody, whom a test run as root becomes in SaidByAnotherUser.
    const uid_t colleague = 65534;
    const bool administrator = ::geteuid() == 0;
    struct Case {
        const char* what;
        mode_t mode;
        std::optional<gid_t> group;  // given to the live file; only root may give any group
        bool sharedByAcl = false;    // the colleague given read and write by the file's ACL
        bool colleaguesFile = false; // the file belongs to the colleague; an administrator restores
    };
    const Case cases[] = {
        {"a file every login writes", 0666, {}},
        {"a file of its group", 0660, administrator ? std::optional<gid_t>(65534) : std::nullopt},
        {"a file shared with the colleague by its ACL", 0640, {}, true},
        {"the colleague's file, its owner alone writing", 0600, {}, false, true},
    };
    const SharedTempDir shared;
    if (!shared.isValid()) GTEST_SKIP() << shared.whyNot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.mode == 0660 && !c.group) continue;
        if (c.colleaguesFile && !administrator) continue; // only an administrator lays such a file
        Program p(shared);
        p.live->close();
        // A shared folder, and a backup from a write-protected stick.
        ASSERT_EQ(::chmod(QFile::encodeName(p.live.folder()).constData(), 0777), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(p.live.path()).constData(), c.mode), 0);
        if (c.group) ASSERT_EQ(::chown(QFile::encodeName(p.live.path()).constData(), uid_t(-1), *c.group), 0);
        if (c.colleaguesFile)
            ASSERT_EQ(::chown(QFile::encodeName(p.live.path()).constData(), colleague, uid_t(-1)), 0);
        if (c.sharedByAcl) {
            const int given = GiveLoginReadWrite(p.live.path(), colleague);
            if (given == ENOTSUP) {
                std::cout << "  (" << c.what << ": this disk keeps no ACL)\n";
                continue;
            }
            ASSERT_EQ(given, 0) << std::strerror(given);
        }
        struct stat before {};
        ASSERT_EQ(::stat(QFile::encodeName(p.live.path()).constData(), &before), 0);
        const QByteArray aclBefore = AccessAclOf(p.live.path());
        p.live->openLocked(p.live.path(), kTestKey);
        const QString source = MakeDatabaseFile(p.elsewhere("jbk.mdb"), kTestKey, "备份里的人");
        ASSERT_EQ(::chmod(QFile::encodeName(source).constData(), 0444), 0);
        ASSERT_EQ(RestoreDatabase(p.link(), source, QDateTime::currentDateTime(), p.notifier),
                  ExchangeOutcome::Done)
            << p.notifier.texts().join('|').toStdString();
        p.live->closeAndRelease();
        struct stat after {};
        ASSERT_EQ(::stat(QFile::encodeName(p.live.path()).constData(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(AccessAclOf(p.live.path()), aclBefore);
        // Another login starts on the shared folder and works.
        const QString said = SaidByAnotherUser([&] {
            try {
                Db db;
                db.openLocked(p.live.path(), kTestKey);
                db.exec("update dab set 姓名='另一个用户的工作' where 序号='00001'");
                db.closeAndRelease();
            } catch (const DbError& e) {
                return e.clerkText();
            }
            return QStringLiteral("worked");
        });
        EXPECT_EQ(said, "worked");
    }
}

// A colleague's restore, a login that may not give the file's owner (named in the file's ACL, or a
// member of its group), makes the database file the colleague's: its former owner still opens it and
// works, as before the restore.
TEST(Restore, TheFormerOwnerStillWritesTheFileAColleagueRestored) {
    if (::geteuid() != 0) GTEST_SKIP() << "only an administrator lays a file of another login";
    const uid_t owner = 33;        // www-data, a login every Debian system has
    const uid_t colleague = 65534; // nobody
    const gid_t sharing = 65534;   // the colleague's group
    struct Case {
        const char* what;
        bool byAcl; // else through the file's group
    };
    const Case cases[] = {{"shared with the colleague by its ACL", true},
                          {"shared through its group, the colleague a member", false}};
    const SharedTempDir shared;
    if (!shared.isValid()) GTEST_SKIP() << shared.whyNot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Program p(shared);
        p.live->closeAndRelease();
        const QByteArray name = QFile::encodeName(p.live.path());
        ASSERT_EQ(::chmod(QFile::encodeName(p.live.folder()).constData(), 0777), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(p.other.path()).constData(), 0755), 0);
        ASSERT_EQ(::chown(name.constData(), owner, c.byAcl ? gid_t(-1) : sharing), 0);
        ASSERT_EQ(::chmod(name.constData(), c.byAcl ? 0600 : 0660), 0);
        // The former owner keeps its access through an ACL entry of its own, where the disk keeps one.
        const QString shared = c.byAcl ? p.live.path() : p.elsewhere("probe");
        {
            QFile f(shared);
            ASSERT_TRUE(f.open(QIODevice::Append));
        }
        const int given = GiveLoginReadWrite(shared, colleague);
        if (given == ENOTSUP) {
            std::cout << "  (" << c.what << ": this disk keeps no ACL)\n";
            continue;
        }
        ASSERT_EQ(given, 0) << std::strerror(given);
        const QString source = MakeDatabaseFile(p.elsewhere("jbk.mdb"), kTestKey, "备份里的人");
        ASSERT_EQ(::chmod(QFile::encodeName(source).constData(), 0444), 0);
        const QString restored = SaidByLogin(colleague, sharing, [&] {
            Db db;
            RecordingNotifier notifier;
            try {
                db.openLocked(p.live.path(), kTestKey);
            } catch (const DbError& e) {
                return e.clerkText();
            }
            const ExchangeOutcome outcome = RestoreDatabase({db, p.live.path(), kTestKey}, source,
                                                            QDateTime::currentDateTime(), notifier);
            db.closeAndRelease();
            return outcome == ExchangeOutcome::Done ? QStringLiteral("restored") : notifier.texts().join('|');
        });
        ASSERT_EQ(restored.toStdString(), "restored");
        struct stat after {};
        ASSERT_EQ(::stat(name.constData(), &after), 0);
        EXPECT_EQ(after.st_uid, colleague) << "the colleague gave the owner";
        const QString said = SaidByLogin(owner, owner, [&] {
            try {
                Db db;
                db.openLocked(p.live.path(), kTestKey);
                if (PersonName(db) != "备份里的人") return QStringLiteral("not the restored file");
                db.exec("update dab set 姓名='原来的所有者的工作' where 序号='00001'");
                db.closeAndRelease();
            } catch (const DbError& e) {
                return e.clerkText();
            }
            return QStringLiteral("worked");
        });
        EXPECT_EQ(said.toStdString(), "worked");
    }
}

TEST(Restore, AKeptFileIsRestoredLikeAnyBackup) {
    Program p;
    const QString source = MakeDatabaseFile(p.elsewhere("jbk.mdb"), kTestKey, "备份里的人");
    QString kept;
    ASSERT_EQ(RestoreDatabase(p.link(), source, QDateTime(QDate(2024, 1, 1), QTime(8, 0)), p.notifier, &kept),
              ExchangeOutcome::Done);
    p.notifier.clear();
    ASSERT_EQ(RestoreDatabase(p.link(), kept, QDateTime(QDate(2024, 1, 1), QTime(9, 0)), p.notifier),
              ExchangeOutcome::Done)
        << p.notifier.texts().join('|').toStdString();
    EXPECT_EQ(PersonName(p.live.db()), "现在的人");
}
