#include "AccessAcl.h"
#include "AnotherUser.h"
#include "DatabaseCopies.h"
#include "Db.h"
#include "Files.h"
#include "NamePlaces.h"
#include "Schema.h"
#include "SharedTempDir.h"
#include "SlowClerk.h"
#include "TestDb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kav;
using namespace kav::test;

TEST(Db, NullAndEmptyTextStayApart) {
    TempDb t;
    t->exec("insert into dwmc (编号, 单位名称, 上级单位) values (?, ?, ?)", {"1", QString(""), Null()});
    const RecordSet rs = t->query("select * from dwmc");
    ASSERT_EQ(rs.size(), 1);
    EXPECT_FALSE(rs.first().isNull("单位名称"));
    EXPECT_EQ(rs.first().text("单位名称"), "");
    EXPECT_TRUE(rs.first().isNull("上级单位"));
    EXPECT_EQ(t->scalar("select count(*) from dwmc where 上级单位 is null").toInt(), 1);
    EXPECT_EQ(t->scalar("select count(*) from dwmc where 单位名称 = ''").toInt(), 1);
}

TEST(Db, ReadingAMissingColumnByNameThrows) {
    TempDb t;
    t->exec("insert into dwmc (编号) values ('1')");
    const RecordSet rs = t->query("select 编号 from dwmc");
    EXPECT_THROW(rs.first().value("单位名称"), DbError);
}

TEST(Db, ValFunctionReadsLeadingNumber) {
    TempDb t;
    struct Case {
        QVariant in;
        double out;
    } cases[] = {{QString("12.50"), 12.5}, {QString(""), 0},           {Null(), 0},
                 {QString(" 1 2"), 12},    {QString("850.00元"), 850}, {QString("abc"), 0},
                 {QString("-3.5"), -3.5}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(t->scalar("select val(?)", {c.in}).toDouble(), c.out)
            << c.in.toString().toStdString();
}

TEST(Db, OrdersByNumericTotalWithinAMonth) {
    TempDb t;
    for (const char* total : {"1200.00", "980", "", "1300.5"})
        t->exec("insert into gzbd (序号, 执行年月, 合计) values ('00001', '2006.07', ?)", {QString(total)});
    const RecordSet rs = t->query("select 合计 from gzbd order by 执行年月, val(合计)");
    QStringList order;
    for (const Row& r : rs)
        order << r.text("合计");
    EXPECT_EQ(order, (QStringList{"", "980", "1200.00", "1300.5"}));
}

TEST(Db, ErrorsCarryTheirKind) {
    TempDb t;
    try {
        t->query("select * from nosuchtable");
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbError::Kind::MissingTable);
    }
    try {
        t->query("select nosuchcolumn from dab");
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbError::Kind::MissingColumn);
    }
    try {
        t->exec(Statement{});
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbError::Kind::Empty);
    }
    try {
        t->exec("insert into dab (序号) values (?)", {});
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbError::Kind::Other);
    }
}

TEST(DbError, EveryCauseIsSaidInChineseBeforeTheDatabasesOwnText) {
    struct Case {
        const char* name;
        std::function<void(TempDb&)> fail; // raises the error on a fresh database
        DbError::Cause cause;
        const char* words;
    };
    const Case cases[] = {
        {"a full disk during a run",
         [](TempDb& t) {
             // No page beyond those the file has: the next page written is refused as on a full disk.
             t->exec(
                 QStringLiteral("pragma max_page_count=%1").arg(t->scalar("pragma page_count").toLongLong()));
             Transaction tx(t.db());
             for (int i = 0; i < 2000; ++i)
                 t->exec("insert into dwmc (编号, 单位名称) values (?, ?)",
                         {QString::number(i), QString(400, 'x')});
             tx.commit();
         },
         DbError::Cause::DiskFull, "磁盘已满"},
        {"a file opened only to be read",
         [](TempDb& t) {
             const QString path = t.path();
             t->close();
             t->openReadOnly(path, kTestKey);
             t->exec("insert into dwmc (编号) values ('1')");
         },
         DbError::Cause::ReadOnly, "只读"},
        {"a statement the database does not know", [](TempDb& t) { t->query("select * from nosuchtable"); },
         DbError::Cause::Other, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDb t(false);
        std::optional<DbError> caught;
        try {
            c.fail(t);
        } catch (const DbError& e) {
            caught = e;
        }
        ASSERT_TRUE(caught);
        EXPECT_EQ(caught->cause(), c.cause);
        const QString shown = caught->clerkText();
        EXPECT_TRUE(shown.startsWith("数据库出错")) << shown.toStdString();
        if (c.words) {
            EXPECT_TRUE(caught->clerkSentence().contains(c.words)) << shown.toStdString();
        }
        // The technical text follows the sentence as its detail, never before it.
        EXPECT_GT(shown.indexOf(caught->text()), shown.indexOf(caught->clerkSentence()))
            << shown.toStdString();
        EXPECT_FALSE(caught->clerkSentence().contains(caught->text()));
    }
}

TEST(DbError, CausesByResultCode) {
    // Causes that a test cannot bring about on a sound disk, by SQLite's codes.
    struct Case {
        int code;
        DbError::Cause cause;
        const char* words;
    } cases[] = {
        {SQLITE_IOERR_WRITE, DbError::Cause::DiskIo, "读写磁盘时出错"},
        {SQLITE_IOERR_FSYNC, DbError::Cause::DiskIo, "读写磁盘时出错"},
        {SQLITE_FULL, DbError::Cause::DiskFull, "磁盘已满"},
        {SQLITE_BUSY_SNAPSHOT, DbError::Cause::Busy, "另一个程序"},
        {SQLITE_LOCKED, DbError::Cause::Busy, "另一个程序"},
        {SQLITE_READONLY_DBMOVED, DbError::Cause::ReadOnly, "只读"},
        {SQLITE_CORRUPT, DbError::Cause::Damaged, "损坏"},
        {SQLITE_NOTADB, DbError::Cause::NotOurs, "不是本系统的数据库文件"},
        {SQLITE_CANTOPEN, DbError::Cause::CannotOpen, "打不开"},
        {SQLITE_NOMEM, DbError::Cause::NoMemory, "内存不足"},
        {SQLITE_CONSTRAINT_UNIQUE, DbError::Cause::Other, "数据库出错"},
    };
    for (const Case& c : cases) {
        const DbError e(DbError::Kind::Other, "the database's own text", c.code & 0xff, c.code);
        EXPECT_EQ(e.cause(), c.cause) << c.code;
        EXPECT_TRUE(e.clerkText().startsWith("数据库出错")) << c.code;
        EXPECT_TRUE(e.clerkSentence().contains(c.words)) << c.code << " " << e.clerkText().toStdString();
        EXPECT_TRUE(e.clerkText().endsWith("（详细信息：the database's own text）")) << c.code;
    }
    // The program's own refusals are sentences for the clerk already.
    const DbError own(DbError::Kind::Other, "人员代码已用完");
    EXPECT_EQ(own.clerkText(), "人员代码已用完");
}

#ifdef __GLIBC__
// A big list read again and again (a unit of thousands) reuses the memory its last reading
// freed: the heap is not handed back to the system and mapped afresh each time.
TEST(Db, ABigReadLeavesItsMemoryToTheNextRead) {
    TempDb t;
    const QString sql =
        QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 20000) "
                       "select printf('%05d', i) as 序号, '职工' || i as 姓名, '1980.01' as 出生年月, "
                       "'1234.50' as 工资 from n");
    struct mallinfo2 during {};
    {
        const RecordSet rs = t->query(sql);
        ASSERT_EQ(rs.size(), 20000);
        during = mallinfo2();
    }
    const struct mallinfo2 after = mallinfo2();
    // The rows lay in the heap, not in a mapping of their own, and the heap kept them.
    EXPECT_LT(during.hblkhd, size_t(512 * 1024));
    EXPECT_GE(after.arena, during.arena);
}
#endif

TEST(Db, TotalChangesMovesWithEveryWriteAndEveryOpen) {
    TempDb t(false);
    const qint64 start = t->totalChanges();
    t->query("select * from dwmc");
    EXPECT_EQ(t->totalChanges(), start);
    t->exec("insert into dwmc (编号) values ('1')");
    const qint64 written = t->totalChanges();
    EXPECT_GT(written, start);
    t->exec("update dwmc set 单位名称='x' where 编号='nobody'");
    EXPECT_EQ(t->totalChanges(), written);
    // Reopened, the file may have been replaced meanwhile: the count never comes back.
    const QString path = t.path();
    t->close();
    t->open(path, kTestKey);
    EXPECT_GT(t->totalChanges(), written);
}

TEST(Db, TransactionRollsBackUnlessCommitted) {
    TempDb t;
    {
        Transaction tx(t.db());
        t->exec("insert into dwmc (编号) values ('1')");
    }
    EXPECT_EQ(t->scalar("select count(*) from dwmc").toInt(), 0);
    {
        Transaction tx(t.db());
        t->exec("insert into dwmc (编号) values ('1')");
        tx.commit();
    }
    EXPECT_EQ(t->scalar("select count(*) from dwmc").toInt(), 1);
}

TEST(Db, ErrorsKeepTheDatabaseCodesPastTheRollback) {
    TempDb t(false);
    t->exec("create unique index once on dwmc(编号)");
    t->exec("insert into dwmc (编号) values ('1')");
    struct Case {
        const char* name;
        std::function<void()> run;
        int code, extended;
    } cases[] = {
        {"a failing step", [&] { t->exec("insert into dwmc (编号) values ('1')"); }, SQLITE_CONSTRAINT,
         SQLITE_CONSTRAINT_UNIQUE},
        {"a failing prepare", [&] { t->query("select * from nosuchtable"); }, SQLITE_ERROR, SQLITE_ERROR},
        {"a failing script", [&] { t->execScript("insert into dwmc (编号) values ('1');"); },
         SQLITE_CONSTRAINT, SQLITE_CONSTRAINT_UNIQUE},
        {"not SQLite's own error", [&] { t->exec(Statement{}); }, 0, 0},
    };
    for (const Case& c : cases) {
        std::optional<DbError> caught;
        try {
            Transaction tx(t.db());
            c.run();
            tx.commit();
        } catch (const DbError& e) {
            caught = e;
        }
        // The guard has rolled back, which resets the connection's own codes; the error's stay.
        ASSERT_TRUE(caught) << c.name;
        EXPECT_EQ(caught->resultCode(), c.code) << c.name;
        EXPECT_EQ(caught->extendedCode(), c.extended) << c.name;
        EXPECT_EQ(sqlite3_extended_errcode(t.db().handle()), SQLITE_OK) << c.name;
    }
}

TEST(Db, ASecondCommitIsRefusedAndTheFirstStands) {
    TempDb t(false);
    Transaction tx(t.db());
    t->exec("insert into dwmc (编号) values ('1')");
    tx.commit();
    EXPECT_THROW(tx.commit(), DbError);
    EXPECT_EQ(t.db().transactionDepth(), 0);
    EXPECT_EQ(t->scalar("select count(*) from dwmc").toInt(), 1);
}

TEST(Db, NestedTransactionRollsBackOnlyItsOwnWork) {
    TempDb t;
    {
        Transaction outer(t.db());
        t->exec("insert into dwmc (编号) values ('1')");
        try {
            Transaction inner(t.db());
            t->exec("insert into dwmc (编号) values ('2')");
            t->exec("insert into nosuch values (1)");
            inner.commit();
        } catch (const DbError&) {
        }
        EXPECT_EQ(t->transactionDepth(), 1);
        outer.commit();
    }
    EXPECT_EQ(t->transactionDepth(), 0);
    const RecordSet rs = t->query("select 编号 from dwmc");
    ASSERT_EQ(rs.size(), 1);
    EXPECT_EQ(rs.first().text("编号"), "1");
}

TEST(Db, WrongKeyOrForeignFileFailsAndLeavesTheFileUntouched) {
    TempDb t;
    t->exec("insert into dwmc (编号) values ('1')");
    t->close();
    QFile f(t.path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    Db other;
    try {
        other.open(t.path(), "wrong key");
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbError::Kind::WrongKeyOrForeign);
    }
    EXPECT_FALSE(other.isOpen());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    f.close();

    // A text file and a missing file.
    QTemporaryDir dir;
    const QString foreign = QDir(dir.path()).filePath("foreign.mdb");
    QFile ff(foreign);
    ASSERT_TRUE(ff.open(QIODevice::WriteOnly));
    ff.write("Standard Jet DB, not ours at all, just text that is long enough to be a header.......");
    ff.close();
    EXPECT_THROW(other.open(foreign, kTestKey), DbError);
    EXPECT_THROW(other.open(QDir(dir.path()).filePath("missing.mdb"), kTestKey), DbError);
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath("missing.mdb")));

    // The right key still opens it, with its row.
    t->open(t.path(), kTestKey);
    EXPECT_EQ(t->scalar("select count(*) from dwmc").toInt(), 1);
}

TEST(Db, AFileThatDoesNotOpenWithTheKeyIsSaidToBeOfAnotherKeyOrDamaged) {
    // Each page carries its own checksum under the key: damage inside the first page reads as
    // a wrong key, and the two cannot be told apart. The clerk is told both.
    struct Case {
        const char* what;
        QString key;
        std::function<void(TempDb&)> spoil;
    };
    const Case cases[] = {
        {"another key", "别的密码", [](TempDb&) {}},
        {"damage inside its first page", kTestKey,
         [](TempDb& t) {
             t->close();
             QFile f(t.path());
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.seek(200);
             f.write(QByteArray(300, '\x5a'));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDb t;
        c.spoil(t);
        if (t->isOpen()) t->close();
        for (const QString& text : {CheckDatabaseFile(t.path(), c.key), [&] {
                                        try {
                                            Db db;
                                            db.open(t.path(), c.key);
                                        } catch (const DbError& e) {
                                            return e.clerkText();
                                        }
                                        return QString();
                                    }()}) {
            EXPECT_TRUE(text.contains("密码错误")) << text.toStdString();
            EXPECT_TRUE(text.contains("文件已损坏")) << text.toStdString();
        }
    }
}

TEST(Db, CloseAndReopenKeepsCommittedRows) {
    TempDb t;
    t->exec("insert into dwmc (编号) values ('7')");
    const QString path = t.path();
    t->close();
    EXPECT_FALSE(t->isOpen());
    EXPECT_THROW(t->query("select 1"), DbError);
    t->open(path, kTestKey);
    EXPECT_EQ(t->scalar("select 编号 from dwmc").toString(), "7");
}

TEST(Db, CachedStatementsRebindEachRun) {
    TempDb t;
    for (int i = 0; i < 3; ++i)
        t->exec("insert into dwmc (编号) values (?)", {QString::number(i)});
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(t->query("select 编号 from dwmc where 编号=?", {QString::number(i)}).size(), 1);
}

TEST(Db, BoundTextsAreStoredAsTheirUtf8) {
    // Every bound text is stored as QString::toUtf8 gives it: broken surrogates as the
    // replacement character wherever they stand, characters beyond the basic plane whole; a null
    // and an empty text both as the empty text. Several texts a statement, long and short, and a
    // statement run again within a walk over another one's rows, which keeps its own texts.
    TempDb t;
    const QString longText = QString("工资").repeated(2000);
    const std::vector<QString> texts = {
        "",
        QString(),
        "00012",
        " 科员 ",
        "正常晋档\t",
        QString::fromUcs4(U"\U00020BB7"),
        longText,
        QString(QChar(0xD800)),
        QString("末") + QChar(0xD83D),
        QString(QChar(0xDC00)) + "头",
        QString::fromUtf8("a\0b", 3),
    };
    for (const QString& text : texts)
        t->exec("insert into dwmc (编号, 单位名称, 上级单位) values (?, ?, ?)", {text, "单位" + text, 7});
    std::vector<QByteArray> stored;
    t->each("select cast(编号 as blob) as b, 单位名称 as n from dwmc order by rowid", {}, [&](const Row& r) {
        stored.push_back(r.value("b").toByteArray());
        // A statement of its own inside the walk binds texts while the walk's are in use.
        EXPECT_EQ(t->scalar("select count(*) from dwmc where 单位名称 = ?", {r.text("n")}).toInt(),
                  1 + (r.text("n") == "单位" ? 1 : 0));
    });
    ASSERT_EQ(stored.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(stored[i], texts[i].toUtf8());
        EXPECT_EQ(t->scalar("select count(*) from dwmc where 编号 = ? and 单位名称 = ?",
                            {texts[i], "单位" + texts[i]})
                      .toInt(),
                  texts[i].isEmpty() ? 2 : 1);
    }
}

TEST(Db, ReadOnlyOpenWritesNothing) {
    TempDb t;
    t->exec("insert into dwmc (编号) values ('1')");
    const QString path = t.path();
    t->close();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    Db ro;
    ro.openReadOnly(path, kTestKey);
    EXPECT_EQ(ro.scalar("select count(*) from dwmc").toInt(), 1);
    EXPECT_THROW(ro.exec("insert into dwmc (编号) values ('2')"), DbError);
    ro.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_THROW(ro.openReadOnly(path, "wrong"), DbError);
}

TEST(Db, ColumnsOfAKeptStatementFollowASchemaChange) {
    TempDb t;
    t->exec("create table x (a text)");
    t->exec("insert into x (a) values ('1')");
    EXPECT_EQ(t->query("select * from x").columns(), QStringList{"a"});
    t->exec("alter table x add b text");
    const RecordSet rs = t->query("select * from x");
    EXPECT_EQ(rs.columns(), (QStringList{"a", "b"}));
    EXPECT_TRUE(rs.first().isNull("b"));
}

namespace {

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The files SQLite would replay into a database at its next open.
QStringList Companions(const QString& path) {
    QStringList present;
    for (const char* c : {"-wal", "-shm", "-journal"})
        if (QFileInfo::exists(path + c)) present << QString::fromLatin1(c);
    return present;
}

// A database whose rows stay in its write-ahead log: the state of a program that has not
// checkpointed, or of one that crashed.
void KeepInLog(Db& db) {
    db.exec("pragma wal_autocheckpoint=0");
}

} // namespace

TEST(Db, FileWithoutTheCoreTablesIsRefusedBeforeAnythingIsWritten) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        QString missing; // what the message names: a missing table, or that the file is empty
    };
    const Case cases[] = {
        {"empty file",
         [](const QString& p) {
             QFile f(p);
             f.open(QIODevice::WriteOnly);
         },
         "文件是空的"},
        {"a database of other tables",
         [](const QString& p) {
             Db d;
             d.create(p, kTestKey);
             d.exec("create table notes (a text)");
         },
         "dab"},
        {"operators missing",
         [](const QString& p) {
             Db d;
             d.create(p, kTestKey);
             d.execScript(SchemaScript());
             d.exec("drop table czy");
         },
         "czy"},
        {"a salary-standard table missing",
         [](const QString& p) {
             Db d;
             d.create(p, kTestKey);
             d.execScript(SchemaScript());
             d.exec("drop table syjgqd");
         },
         "syjgqd"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QDir(dir.path()).filePath(QStringLiteral("f%1.mdb").arg(++n));
        c.make(path);
        const QByteArray before = ReadAll(path);
        for (bool locked : {false, true}) {
            Db db;
            try {
                locked ? db.openLocked(path, kTestKey) : db.open(path, kTestKey);
                FAIL() << "opened";
            } catch (const DbError& e) {
                EXPECT_EQ(e.kind(), DbError::Kind::WrongKeyOrForeign);
                EXPECT_TRUE(e.text().startsWith("不能打开数据库文件")) << e.text().toStdString();
                EXPECT_TRUE(e.text().contains("不是本系统的数据库文件")) << e.text().toStdString();
                EXPECT_TRUE(e.text().contains(c.missing)) << e.text().toStdString();
            }
            EXPECT_FALSE(db.isOpen());
        }
        EXPECT_EQ(ReadAll(path), before);
        EXPECT_EQ(Companions(path), QStringList());
        EXPECT_FALSE(QFileInfo::exists(path + ".lock"));
    }
}

TEST(Db, OpenFailingForAnotherCauseSaysThatCause) {
    TempDb t;
    const QString path = t.path();
    t->close();
    // Something that cannot be the log file stands where it belongs.
    ASSERT_TRUE(QDir().mkdir(path + "-wal"));
    Db db;
    try {
        db.open(path, kTestKey);
        FAIL() << "opened";
    } catch (const DbError& e) {
        EXPECT_NE(e.kind(), DbError::Kind::WrongKeyOrForeign);
        EXPECT_FALSE(e.text().contains("密码错误")) << e.text().toStdString();
        EXPECT_TRUE(e.text().startsWith("不能打开数据库文件")) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains("日志文件")) << e.text().toStdString();
    }
    EXPECT_FALSE(db.isOpen());
}

TEST(Db, IdleCheckpointPutsEveryWriteIntoTheFileItself) {
    TempDb t;
    KeepInLog(t.db());
    t->checkpointIfChanged();
    QTemporaryDir copies;
    int n = 0;
    // What a clerk gets who copies jbk.mdb alone.
    auto copyAlone = [&] {
        const QString copy = QDir(copies.path()).filePath(QStringLiteral("c%1.mdb").arg(++n));
        EXPECT_TRUE(QFile::copy(t.path(), copy));
        return copy;
    };
    auto units = [&](const QString& file) {
        Db d;
        d.openReadOnly(file, kTestKey);
        return d.scalar("select count(*) from dwmc").toInt();
    };
    EXPECT_FALSE(t->checkpointIfChanged()) << "nothing was written";

    t->exec("insert into dwmc (编号) values ('1')");
    EXPECT_EQ(units(copyAlone()), 0) << "the write was in the file already; the check proves nothing";
    EXPECT_TRUE(t->checkpointIfChanged());
    EXPECT_EQ(units(copyAlone()), 1);
    EXPECT_FALSE(t->checkpointIfChanged());

    {
        // Not while a transaction is open; at the first idle moment after it.
        Transaction tx(t.db());
        t->exec("insert into dwmc (编号) values ('2')");
        EXPECT_FALSE(t->checkpointIfChanged());
        tx.commit();
    }
    EXPECT_TRUE(t->checkpointIfChanged());
    EXPECT_EQ(units(copyAlone()), 2);

    // A change of the schema alone counts too.
    t->exec("create table extra (a text)");
    EXPECT_TRUE(t->checkpointIfChanged());
    Db d;
    d.openReadOnly(copyAlone(), kTestKey);
    EXPECT_TRUE(d.tableExists("extra"));
}

TEST(Db, OneProgramAtATimeHoldsTheFile) {
    TempDb t;
    const QString path = t.path();
    t->close();
    Db first;
    first.openLocked(path, kTestKey);
    EXPECT_TRUE(QFileInfo::exists(path + ".lock"));
    Db second;
    try {
        second.openLocked(path, kTestKey);
        FAIL() << "a second program opened the file";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbError::Kind::InUse);
        EXPECT_TRUE(e.text().contains("另一个工资程序")) << e.text().toStdString();
    }
    EXPECT_FALSE(second.isOpen());
    EXPECT_TRUE(first.isOpen()) << "the refusal disturbed the holder";
    first.closeAndRelease();
    EXPECT_FALSE(QFileInfo::exists(path + ".lock"));
    second.openLocked(path, kTestKey);
    EXPECT_TRUE(second.isOpen());
}

// A lock file as another program leaves it: its text, and, while `held`, the system's lock on it
// as a running program keeps it.
class OtherProgramsLock {
  public:
    OtherProgramsLock(const QString& path, const QByteArray& text, bool held) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write(text);
        f.close();
        if (!held) return;
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (m_fd >= 0) ::flock(m_fd, LOCK_EX | LOCK_NB);
    }
    ~OtherProgramsLock() {
        if (m_fd >= 0) ::close(m_fd);
    }
    OtherProgramsLock(const OtherProgramsLock&) = delete;
    OtherProgramsLock& operator=(const OtherProgramsLock&) = delete;

  private:
    int m_fd = -1;
};

TEST(Db, ALockFileNoRunningProgramHoldsIsTakenOver) {
    const QByteArray here = QSysInfo::machineHostName().toUtf8();
    const QByteArray elsewhere = "4242\nkavlor\n财务科的电脑\n";
    struct Case {
        const char* name;
        QByteArray text;
        bool opens = true;
        // Another computer's program may use the file, its lock not reaching this one: the clerk
        // is asked, and this is the answer; without an answer nobody is asked.
        std::optional<bool> answer = {};
    };
    const Case cases[] = {
        {"empty", ""},
        {"unreadable", QByteArray("\xff\xfe\x00\x01garbage", 12)},
        {"a process gone", "999999999\nkavlor\n" + here + "\n"},
        {"a process on no computer", "4242\n"},
        {"another computer, where no program uses the file", elsewhere, true, true},
        {"another computer, where a program may use the file", elsewhere, false, false},
        {"another computer, and nobody to ask", elsewhere, false},
    };
    TempDb t;
    const QString path = t.path();
    const QString lockFile = path + ".lock";
    t->close();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        { OtherProgramsLock left(lockFile, c.text, false); }
        const bool othersComputer = c.text == elsewhere;
        RecordingNotifier clerk;
        if (c.answer) clerk.answers = {*c.answer};
        Db db;
        try {
            db.openLocked(path, kTestKey, c.answer || !othersComputer ? &clerk : nullptr);
            EXPECT_TRUE(c.opens) << "opened";
        } catch (const DbError& e) {
            EXPECT_FALSE(c.opens) << e.text().toStdString();
            EXPECT_EQ(e.kind(), DbError::Kind::InUse);
            EXPECT_TRUE(e.text().contains("财务科的电脑")) << e.text().toStdString();
        }
        EXPECT_EQ(db.isOpen(), c.opens);
        ASSERT_EQ(clerk.entries.size(), c.answer ? 1 : 0);
        if (c.answer) {
            EXPECT_TRUE(clerk.entries[0].question);
            EXPECT_EQ(clerk.entries[0].buttons, MsgButtons::YesNoDefaultNo);
            for (const QString& s : {QString("财务科的电脑"), lockFile, path})
                EXPECT_TRUE(clerk.entries[0].text.contains(s)) << s.toStdString();
        }
        if (!c.opens) {
            EXPECT_EQ(ReadAll(lockFile), c.text) << "the other computer's lock file was changed";
            continue;
        }
        EXPECT_EQ(ReadAll(lockFile).split('\n').value(0),
                  QByteArray::number(QCoreApplication::applicationPid()));
        // Now held, it keeps a second program out.
        Db second;
        EXPECT_THROW(second.openLocked(path, kTestKey), DbError);
        db.closeAndRelease();
        EXPECT_FALSE(QFileInfo::exists(lockFile));
    }
}

// Closes the database and makes its folder a shared folder: another login may make and remove
// files in it, and write the database file.
bool CloseAndShare(TempDb& t) {
    t->close();
    return ::chmod(QFile::encodeName(t.folder()).constData(), 0777) == 0 &&
           ::chmod(QFile::encodeName(t.path()).constData(), 0666) == 0;
}

// A lock file another login left in a shared folder, which this login may not write (made 0644
// under the usual umask), or a pipe at its name: what it says is asked about before it makes way
// for a file of this program's own, as for any other, and nothing there makes the start wait.
TEST(Db, ALockFileThisLoginMayNotWriteIsAskedAboutBeforeItMakesWay) {
    const QByteArray here = QSysInfo::machineHostName().toUtf8();
    const QByteArray elsewhere = "4242\nkavlor\n财务科的电脑\n";
    const auto file = [](const QByteArray& text) {
        return [text](const QString& lockFile) {
            QFile f(lockFile);
            if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) return false;
            f.close();
            return ::chmod(QFile::encodeName(lockFile).constData(), 0444) == 0;
        };
    };
    const auto pipe = [](mode_t mode) {
        return [mode](const QString& lockFile) {
            const QByteArray name = QFile::encodeName(lockFile);
            return ::mkfifo(name.constData(), mode) == 0 && ::chmod(name.constData(), mode) == 0;
        };
    };
    struct Case {
        const char* name;
        // Makes what stands at the lock file's name.
        std::function<bool(const QString&)> make;
        bool opens;
        // The clerk is asked, and this is the answer.
        std::optional<bool> answer = {};
        bool nobodyToAsk = false;
    };
    const Case cases[] = {
        {"another computer's, a program there may use the file", file(elsewhere), false, false},
        {"another computer's, where no program uses the file", file(elsewhere), true, true},
        {"another computer's, and nobody to ask", file(elsewhere), false, {}, true},
        {"this computer's, of a process gone", file("999999999\nkavlor\n" + here + "\n"), true},
        {"a pipe this login may not write", pipe(0444), true},
        {"a pipe this login may write", pipe(0666), true},
    };
    const SharedTempDir shared;
    if (!shared.isValid()) GTEST_SKIP() << shared.whyNot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDb t(shared);
        ASSERT_TRUE(CloseAndShare(t));
        const QString path = t.path();
        const QString lockFile = path + ".lock";
        ASSERT_TRUE(c.make(lockFile));
        const QString said = SaidByAnotherUser([&] {
            // A start that waits is ended here, and said so by the missing answer.
            ::alarm(20);
            RecordingNotifier clerk;
            if (c.answer) clerk.answers = {*c.answer};
            // Kept open to the process's end, which lets go of the lock and leaves the file.
            Db& db = *new Db;
            QStringList out;
            try {
                db.openLocked(path, kTestKey, c.nobodyToAsk ? nullptr : &clerk);
                out << QStringLiteral("opened %1").arg(QCoreApplication::applicationPid());
            } catch (const DbError& e) {
                out << QStringLiteral("refused ") + e.text();
            }
            for (const RecordingNotifier::Entry& e : clerk.entries)
                out << (e.question ? QStringLiteral("asked %1 ").arg(int(e.buttons))
                                   : QStringLiteral("told ")) +
                           e.text;
            return out.join(QLatin1Char('\n'));
        });
        const QStringList lines = said.split(QLatin1Char('\n'));
        ASSERT_TRUE(lines[0].startsWith(c.opens ? "opened " : "refused ")) << said.toStdString();
        const QStringList asked = lines.mid(1).filter(QRegularExpression("^asked "));
        ASSERT_EQ(asked.size(), c.answer ? 1 : 0) << said.toStdString();
        if (c.answer) {
            EXPECT_TRUE(
                asked[0].startsWith(QStringLiteral("asked %1 ").arg(int(MsgButtons::YesNoDefaultNo))));
            EXPECT_TRUE(asked[0].contains("财务科的电脑")) << asked[0].toStdString();
        }
        if (c.opens) {
            const QFileInfo now(lockFile);
            ASSERT_TRUE(now.isFile() && !now.isSymLink());
            EXPECT_EQ(ReadAll(lockFile).split('\n').value(0), lines[0].mid(7).toUtf8())
                << "the lock file names the program that took it";
        } else {
            EXPECT_TRUE(lines[0].contains("财务科的电脑")) << lines[0].toStdString();
            EXPECT_EQ(ReadAll(lockFile), elsewhere) << "the other computer's lock file was changed";
            EXPECT_EQ(QFileInfo(lockFile).permissions() & QFile::WriteOther, 0);
        }
    }
}

namespace {

// What a program's start on the database file at `path` says: "opened", or its refusal.
QString StartSays(const QString& path) {
    try {
        Db db;
        db.openLocked(path, kTestKey);
        return QStringLiteral("opened");
    } catch (const DbError& e) {
        return e.clerkText();
    }
}

} // namespace

// Files beside the database file that the program must use and this login may not: a log that
// another login's killed program left beside a file shared with this login through its ACL or its
// group (that login's own file, closed to others), and a lock file of this login's own whose
// permissions shut it out. The refusal names the file, the login it belongs to and who may remove
// it, never the folder, which this login may write; a log that holds changes is not to be removed
// but written into the file by a start of its login's. Nothing of the files is touched.
TEST(Db, AFileBesideTheDatabaseThisLoginMayNotUseIsNamedWithItsLogin) {
    const bool administrator = ::geteuid() == 0;
    const uid_t wwwData = 33;   // a login every Debian system has
    const gid_t sharing = 4242; // the group a database file is shared through
    enum class Shared { ByAcl, ByGroup, WithAll };
    struct Case {
        const char* what;
        const char* beside; // what follows the database file's name
        QByteArray holds;
        mode_t mode;
        bool othersFile; // www-data's, else this login's own
        Shared shared;
        QStringList says;
    };
    const QStringList notTheFolder = {"文件夹不能写入", "所在的文件夹"};
    const Case cases[] = {
        {"a log with changes of another login's, the file shared by its ACL",
         "-wal",
         QByteArray(4096, 'w'),
         0600,
         true,
         Shared::ByAcl,
         {"日志文件 ", "属于用户 www-data，本用户不能读取它", "没有正常结束", "丢失",
          "请那个用户再启动一次工资程序", "能写这个文件夹的用户（本用户也可以）、管理员（root）。"}},
        {"an empty log of another login's this login may read, the file shared through its group",
         "-wal",
         {},
         0644,
         true,
         Shared::ByGroup,
         {"日志文件 ", "属于用户 www-data，本用户不能写入它", "请先确认那个用户已经没有工资程序",
          "删除它：用户 www-data、"}},
        {"the log's index of another login's, the file shared through its group",
         "-shm",
         QByteArray(32768, 0),
         0600,
         true,
         Shared::ByGroup,
         {"属于用户 www-data，本用户不能读取它", "请先确认那个用户已经没有工资程序"}},
        {"a lock file of this login's own it may not open",
         ".lock",
         "4242\nkavlor\n" + QSysInfo::machineHostName().toUtf8() + "\n",
         0000,
         false,
         Shared::WithAll,
         {"锁文件 ", "属于本用户，但它的权限不允许本用户读取它", "删除它：本用户、能写这个文件夹的用户、"}},
    };
    const SharedTempDir shared;
    if (!shared.isValid()) GTEST_SKIP() << shared.whyNot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.othersFile && !administrator) {
            std::cout << "  (" << c.what << ": only an administrator lays a file of another login)\n";
            continue;
        }
        TempDb t(shared);
        t->close();
        const QString path = t.path();
        const QString file = path + c.beside;
        const QByteArray name = QFile::encodeName(path);
        ASSERT_EQ(::chmod(QFile::encodeName(t.folder()).constData(), 0777), 0);
        if (c.shared == Shared::WithAll) {
            ASSERT_EQ(::chmod(name.constData(), 0666), 0);
        } else {
            ASSERT_EQ(::chown(name.constData(), wwwData, c.shared == Shared::ByGroup ? sharing : gid_t(-1)),
                      0);
            ASSERT_EQ(::chmod(name.constData(), c.shared == Shared::ByGroup ? 0660 : 0600), 0);
            if (c.shared == Shared::ByAcl) {
                const int given = GiveLoginReadWrite(path, 65534);
                if (given == ENOTSUP) {
                    std::cout << "  (" << c.what << ": this disk keeps no ACL)\n";
                    continue;
                }
                ASSERT_EQ(given, 0) << std::strerror(given);
            }
        }
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.holds);
        }
        // The program's login: nobody, whom a test run as root becomes, in the sharing group.
        const uid_t owner = c.othersFile ? wwwData : administrator ? 65534 : ::geteuid();
        ASSERT_EQ(::chown(QFile::encodeName(file).constData(), owner, gid_t(-1)), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), c.mode), 0);
        const auto start = [&] { return StartSays(path); };
        const QString said =
            administrator ? SaidByLogin(65534, sharing, start) : SaidInAChild(Login::This, start);
        EXPECT_TRUE(said.startsWith("不能打开数据库文件 " + path + "：")) << said.toStdString();
        EXPECT_TRUE(said.contains(file)) << said.toStdString();
        for (const QString& w : c.says)
            EXPECT_TRUE(said.contains(w)) << w.toStdString() << " not in " << said.toStdString();
        for (const QString& w : notTheFolder)
            EXPECT_FALSE(said.contains(w)) << w.toStdString() << " in " << said.toStdString();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, owner);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        ::chmod(QFile::encodeName(file).constData(), 0600);
        EXPECT_EQ(ReadAll(file), c.holds);
    }
}

// A database file this login may not read or not write is refused saying so, and naming the login
// it belongs to when that is another (the file became a colleague's when the colleague replaced it
// on a disk that keeps no ACL): who may give this login access.
TEST(Db, ADatabaseFileThisLoginMayNotUseNamesItsOwner) {
    const bool administrator = ::geteuid() == 0;
    struct Case {
        const char* what;
        mode_t mode;
        bool othersFile; // www-data's, else this login's own
        QStringList says;
        QStringList neverSays = {};
    };
    const Case cases[] = {
        {"another login's, closed to others", 0600, true, {"没有读取这个文件的权限", "属于用户 www-data"}},
        {"another login's, read-only to others", 0644, true, {"不能写入", "属于用户 www-data"}},
        {"this login's own, read-only", 0444, false, {"不能写入"}, {"属于"}},
    };
    const SharedTempDir shared;
    if (!shared.isValid()) GTEST_SKIP() << shared.whyNot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.othersFile && !administrator) {
            std::cout << "  (" << c.what << ": only an administrator lays a file of another login)\n";
            continue;
        }
        TempDb t(shared);
        t->close();
        const QString path = t.path();
        const QByteArray name = QFile::encodeName(path);
        ASSERT_EQ(::chmod(QFile::encodeName(t.folder()).constData(), 0777), 0);
        ASSERT_EQ(::chown(name.constData(),
                          c.othersFile    ? 33
                          : administrator ? 65534
                                          : ::geteuid(),
                          gid_t(-1)),
                  0);
        ASSERT_EQ(::chmod(name.constData(), c.mode), 0);
        const QString said = SaidInAChild(Login::Another, [&] { return StartSays(path); });
        EXPECT_TRUE(said.startsWith("不能打开数据库文件 " + path + "：")) << said.toStdString();
        for (const QString& w : c.says)
            EXPECT_TRUE(said.contains(w)) << w.toStdString() << " not in " << said.toStdString();
        for (const QString& w : c.neverSays)
            EXPECT_FALSE(said.contains(w)) << w.toStdString() << " in " << said.toStdString();
    }
}

// Every file beside the database file that stands in the way of its open is named in one box: a
// log that is a link leading nowhere is said to be such a link, never a log of some login's with the
// wrong permissions; another login's lock file, log and log's index in a folder with the sticky bit,
// which this login may neither use nor remove, are named together, so that the clerk has them all
// removed in one go. Nothing of the files is touched.
TEST(Db, EveryFileThatStandsInTheWayOfTheOpenIsNamedAtOnce) {
    enum class Lays { LogToNothing, IndexIntoNoFolder, BothLogsToNothing, AnotherLoginsFilesInAStickyFolder };
    struct Case {
        const char* what;
        Lays lays;
        QStringList beside; // what follows the database file's name, in the order they are named
        QStringList says;
        QStringList neverSays;
    };
    const QStringList notAFileOfALogin = {"属于", "权限", "所在的文件夹"};
    const Case cases[] = {
        {"the log a link to a file not there",
         Lays::LogToNothing,
         {"-wal"},
         {"日志文件 ", "是一个指向别处的链接", "到不了（文件或文件夹不存在）", "请删除这个链接"},
         notAFileOfALogin},
        {"the log's index a link into a folder not there",
         Lays::IndexIntoNoFolder,
         {"-shm"},
         {"日志的索引文件 ", "是一个指向别处的链接", "到不了"},
         notAFileOfALogin},
        {"both logs links to files not there",
         Lays::BothLogsToNothing,
         {"-wal", "-shm"},
         {"它旁边有 2 个文件挡住了它。", "\n\n1. 日志文件 ", "\n\n2. 日志的索引文件 "},
         notAFileOfALogin},
        {"another login's lock file, log and log's index in a sticky folder",
         Lays::AnotherLoginsFilesInAStickyFolder,
         {".lock", "-wal", "-shm"},
         {"它旁边有 3 个文件挡住了它。", "\n\n1. 锁文件 ", "\n\n2. 日志文件 ", "\n\n3. 日志的索引文件 ",
          "属于用户 www-data"},
         {"所在的文件夹"}},
    };
    const SharedTempDir shared;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool anotherLogin = c.lays == Lays::AnotherLoginsFilesInAStickyFolder;
        if (anotherLogin && ::geteuid() != 0) {
            std::cout << "  (" << c.what << ": only an administrator lays a file of another login)\n";
            continue;
        }
        if (anotherLogin && !shared.isValid()) {
            std::cout << "  (" << c.what << ": " << shared.whyNot() << ")\n";
            continue;
        }
        std::unique_ptr<TempDb> t =
            anotherLogin ? std::make_unique<TempDb>(shared) : std::make_unique<TempDb>();
        (*t)->close();
        const QString path = t->path();
        const auto lay = [&](const QString& suffix, const QString& linkTo, const QByteArray& holds) {
            const QByteArray name = QFile::encodeName(path + suffix);
            if (!linkTo.isEmpty())
                return ::symlink(QFile::encodeName(linkTo).constData(), name.constData()) == 0;
            QFile f(path + suffix);
            return f.open(QIODevice::WriteOnly) && f.write(holds) == holds.size() && f.flush() &&
                   ::chown(name.constData(), 33, 33) == 0 && ::chmod(name.constData(), 0644) == 0;
        };
        switch (c.lays) {
        case Lays::LogToNothing:
            ASSERT_TRUE(lay("-wal", path + "-gone", {}));
            break;
        case Lays::IndexIntoNoFolder:
            ASSERT_TRUE(lay("-shm", t->folder() + "/no-folder/jbk.mdb-shm", {}));
            break;
        case Lays::BothLogsToNothing:
            ASSERT_TRUE(lay("-wal", path + "-gone", {}));
            ASSERT_TRUE(lay("-shm", path + "-gone-too", {}));
            break;
        case Lays::AnotherLoginsFilesInAStickyFolder:
            ASSERT_EQ(::chmod(QFile::encodeName(t->folder()).constData(), 01777), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
            ASSERT_TRUE(lay(".lock", {}, "4242\nkavlor\n" + QSysInfo::machineHostName().toUtf8() + "\n"));
            ASSERT_TRUE(lay("-wal", {}, {}));
            ASSERT_TRUE(lay("-shm", {}, QByteArray(32768, 0)));
            break;
        }
        QHash<QString, QByteArray> before;
        for (const QString& b : c.beside)
            before[b] = QFileInfo(path + b).isSymLink() ? QFileInfo(path + b).symLinkTarget().toUtf8()
                                                        : ReadAll(path + b);
        const auto start = [&] { return StartSays(path); };
        const QString said = anotherLogin ? SaidInAChild(Login::Another, start) : start();
        EXPECT_TRUE(said.startsWith("不能打开数据库文件 " + path + "：")) << said.toStdString();
        qsizetype at = 0;
        for (const QString& b : c.beside) {
            const qsizetype named = said.indexOf(path + b + " ", at);
            EXPECT_GE(named, 0) << (path + b).toStdString() << " not named in order in "
                                << said.toStdString();
            at = std::max<qsizetype>(at, named);
        }
        for (const QString& w : c.says)
            EXPECT_TRUE(said.contains(w)) << w.toStdString() << " not in " << said.toStdString();
        for (const QString& w : c.neverSays)
            EXPECT_FALSE(said.contains(w)) << w.toStdString() << " in " << said.toStdString();
        for (const QString& b : c.beside)
            EXPECT_EQ(QFileInfo(path + b).isSymLink() ? QFileInfo(path + b).symLinkTarget().toUtf8()
                                                      : ReadAll(path + b),
                      before[b])
                << (path + b).toStdString() << " was touched";
    }
}

// The lock file's inode, 0 when nothing is there.
quint64 InodeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

// Two programs on a shared folder, the lock file naming another computer: the first program's
// clerk is asked and takes minutes to answer. What happens meanwhile never lets both programs
// hold the file: the first takes over only the very file its clerk was asked about, and a
// refusal names the program that holds the file, never the computer the old file named, and
// never says to delete a lock file a running program holds. As this login, and as another login
// who may not write the lock file another login left.
TEST(Db, ASlowAnswerTakesOverOnlyTheFileItWasAskedAbout) {
    const QByteArray elsewhere = "4242\nkavlor\n财务科的电脑\n";
    const QByteArray warehouse = "5555\nkavlor\n仓库的电脑\n";
    // What one case has at hand while the question is open.
    struct Scene {
        QString path, lockFile;
        std::unique_ptr<Db> second;
        RecordingNotifier secondClerk;
        QStringList said; // what happened, for the report
        quint64 secondsLock = 0;
        // A second program starts on the file; its clerk answers `answer` when asked.
        void secondStarts(bool answer) {
            secondClerk.answers = {answer};
            second = std::make_unique<Db>();
            try {
                second->openLocked(path, kTestKey, &secondClerk);
                said << "second opened";
                secondsLock = InodeOf(lockFile);
            } catch (const DbError& e) {
                said << "second refused " + e.text();
            }
            for (const RecordingNotifier::Entry& e : secondClerk.entries)
                if (e.question) said << "second asked " + e.text;
        }
        void writeLockFile(const QByteArray& text, bool inPlace) {
            const QString at = inPlace ? lockFile : lockFile + ".new";
            QFile f(at);
            if (!f.open(QIODevice::WriteOnly | (inPlace ? QIODevice::ExistingOnly : QIODevice::NewOnly)) ||
                f.write(text) != text.size())
                said << "could not write " + at;
            f.close();
            if (!inPlace)
                ::rename(QFile::encodeName(at).constData(), QFile::encodeName(lockFile).constData());
        }
    };
    struct Case {
        const char* name;
        std::function<void(Scene&)> meanwhile;
        QList<bool> answers; // the first clerk's
        bool opens;
        int asked;                // questions the first clerk is asked
        bool secondHolds = false; // the second program holds the file at the end, its lock file standing
        QByteArray leftAs = {};   // after a refusal without a holder: the lock file, byte for byte
        bool writesTheOtherLoginsFile = false; // only this login may: skipped for another
    };
    const Case cases[] = {
        {"nothing happens", {}, {true}, true, 1},
        {"answered no", {}, {false}, false, 1, false, elsewhere},
        {"a second program starts, and its clerk answers no",
         [](Scene& s) { s.secondStarts(false); },
         {true},
         true,
         1},
        {"a second program starts, and its clerk answers yes first",
         [](Scene& s) { s.secondStarts(true); },
         {true},
         false,
         1,
         true},
        {"the lock file is deleted, and a second program takes the file",
         [](Scene& s) {
             QFile::remove(s.lockFile);
             s.secondStarts(true);
         },
         {true},
         false,
         1,
         true},
        {"the lock file is deleted", [](Scene& s) { QFile::remove(s.lockFile); }, {true}, true, 1},
        {"another computer's file replaces it, where no program uses the file",
         [&](Scene& s) { s.writeLockFile(warehouse, false); },
         {true, true},
         true,
         2},
        {"another computer's file replaces it, where a program may use the file",
         [&](Scene& s) { s.writeLockFile(warehouse, false); },
         {true, false},
         false,
         2,
         false,
         warehouse},
        {"it is written over in place, naming another computer",
         [&](Scene& s) { s.writeLockFile(warehouse, true); },
         {true, false},
         false,
         2,
         false,
         warehouse,
         true},
    };
    // Another login's program starts on a file in a folder that login reaches.
    const SharedTempDir shared;
    if (!shared.isValid()) std::cout << "  (another login: " << shared.whyNot() << ")\n";
    for (const bool anotherLogin : {false, true}) {
        if (anotherLogin && !shared.isValid()) continue;
        for (const Case& c : cases) {
            if (anotherLogin && c.writesTheOtherLoginsFile) continue;
            SCOPED_TRACE(std::string(anotherLogin ? "another login: " : "this login: ") + c.name);
            const std::unique_ptr<TempDb> made =
                anotherLogin ? std::make_unique<TempDb>(shared) : std::make_unique<TempDb>();
            TempDb& t = *made;
            ASSERT_TRUE(CloseAndShare(t));
            const QString path = t.path();
            const QString lockFile = path + ".lock";
            {
                QFile f(lockFile);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(elsewhere);
            }
            // Left by another login: this one may read it, not write it.
            ASSERT_EQ(::chmod(QFile::encodeName(lockFile).constData(), anotherLogin ? 0444 : 0666), 0);
            const auto run = [&] {
                ::alarm(30);
                Scene scene{path, lockFile};
                SlowClerk clerk;
                clerk.answers = c.answers;
                if (c.meanwhile) clerk.meanwhile = [&] { c.meanwhile(scene); };
                Db first;
                QStringList out;
                try {
                    first.openLocked(path, kTestKey, &clerk);
                    out << "first opened";
                } catch (const DbError& e) {
                    out << "first refused " + e.text();
                }
                for (const RecordingNotifier::Entry& e : clerk.entries)
                    if (e.question) out << "first asked " + e.text;
                out << scene.said;
                const bool secondStillOpen = scene.second && scene.second->isOpen();
                const bool secondsLockStands =
                    scene.secondsLock != 0 && InodeOf(lockFile) == scene.secondsLock;
                Db third;
                bool held = false;
                try {
                    third.openLocked(path, kTestKey);
                } catch (const DbError& e) {
                    held = e.kind() == DbError::Kind::InUse;
                }
                out << QStringLiteral("second holds %1")
                           .arg(secondStillOpen && secondsLockStands && held && !first.isOpen() ? "yes"
                                                                                                : "no");
                return out.join('\n');
            };
            // Run in a child of its own either way: the alarm that ends a start left waiting is
            // that child's, never this test program's.
            const QString said = SaidInAChild(anotherLogin ? Login::Another : Login::This, run);
            const QStringList lines = said.split('\n');
            ASSERT_TRUE(lines[0].startsWith(c.opens ? "first opened" : "first refused "))
                << said.toStdString();
            EXPECT_EQ(lines.filter(QRegularExpression("^first asked ")).size(), c.asked)
                << said.toStdString();
            EXPECT_EQ(lines.filter(QRegularExpression("^could not")).size(), 0) << said.toStdString();
            EXPECT_TRUE(lines.contains(c.secondHolds ? "second holds yes" : "second holds no"))
                << said.toStdString();
            // A second program started meanwhile was asked as the first was, never refused in the
            // name of the computer the file named.
            for (const QString& l : lines.filter(QRegularExpression("^second refused ")))
                EXPECT_FALSE(l.contains("上的另一个工资程序使用")) << l.toStdString();
            if (!c.opens) {
                // The refusal names who holds the file, and never says to delete its lock file.
                EXPECT_FALSE(lines[0].contains("删除")) << lines[0].toStdString();
                if (c.secondHolds) {
                    EXPECT_TRUE(lines[0].contains("本机")) << lines[0].toStdString();
                    EXPECT_FALSE(lines[0].contains("财务科的电脑")) << lines[0].toStdString();
                } else {
                    EXPECT_EQ(ReadAll(lockFile), c.leftAs) << "the lock file asked about was changed";
                }
            } else {
                EXPECT_FALSE(QFileInfo::exists(lockFile)) << "the first program's end left its lock file";
            }
        }
    }
    // An alarm left behind would end the tests run after this one.
    EXPECT_EQ(::alarm(0), 0u) << "an alarm was left to the test program";
}

// One database file has one lock, whichever path reaches it: the file itself, a link to it, the
// file through a linked folder. A second name of the file (a hard link) would have a lock and a
// log of its own, and is refused.
TEST(Db, OneFileHasOneLockWhicheverPathReachesIt) {
    TempDb t;
    const QString path = t.path();
    t->close();
    QTemporaryDir other;
    const auto symlink = [](const QString& to, const QString& at) {
        return ::symlink(QFile::encodeName(to).constData(), QFile::encodeName(at).constData()) == 0;
    };
    const QString link = QDir(other.path()).filePath("jbk.mdb");
    const QString linkedFolder = QDir(other.path()).filePath("程序");
    ASSERT_TRUE(symlink(path, link));
    ASSERT_TRUE(symlink(t.folder(), linkedFolder));
    const QStringList paths = {path, link, QDir(linkedFolder).filePath("jbk.mdb")};
    for (const QString& first : paths)
        for (const QString& second : paths) {
            if (first == second) continue;
            SCOPED_TRACE((first + " then " + second).toStdString());
            EXPECT_EQ(ProgramLockFileOf(first).toStdString(), (path + ".lock").toStdString());
            Db a;
            a.openLocked(first, kTestKey);
            Db b;
            try {
                b.openLocked(second, kTestKey);
                ADD_FAILURE() << "a second program opened the file by another path";
            } catch (const DbError& e) {
                EXPECT_EQ(e.kind(), DbError::Kind::InUse) << e.text().toStdString();
            }
            EXPECT_FALSE(b.isOpen());
            a.closeAndRelease();
        }
    EXPECT_EQ(QDir(other.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"jbk.mdb"})
        << "nothing was made beside the link";

    // A second name made while a program holds the file: the program's reopen (a backup's) goes
    // on; a program started on either name is refused.
    Db holding;
    holding.openLocked(path, kTestKey);
    const QString secondName = QDir(other.path()).filePath("副本.mdb");
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(secondName).constData()), 0);
    holding.close();
    holding.openLocked(path, kTestKey);
    EXPECT_TRUE(holding.isOpen());
    holding.closeAndRelease();
    for (const QString& p : {path, secondName}) {
        SCOPED_TRACE(p.toStdString());
        Db db;
        try {
            db.openLocked(p, kTestKey);
            ADD_FAILURE() << "a file with a second name was opened";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.text().contains(p) && e.text().contains("另一个名字")) << e.text().toStdString();
        }
        EXPECT_FALSE(db.isOpen());
        EXPECT_FALSE(QFileInfo::exists(p + ".lock"));
        EXPECT_FALSE(QFileInfo::exists(p + "-wal"));
    }
    ASSERT_TRUE(QFile::remove(secondName));
    Db db;
    db.openLocked(path, kTestKey);
    EXPECT_TRUE(db.isOpen());
}

// Why the program's open of the file was refused, or nothing when it opened.
std::optional<QString> RefusalOfOpening(Db& db, const QString& path) {
    try {
        db.openLocked(path, kTestKey);
    } catch (const DbError& e) {
        return e.text();
    }
    return std::nullopt;
}

// A restore keeps the previous file under a second name before it renames the new one over the
// file: killed between the two, it leaves the file with that second name. The start takes the
// names that are the program's own (the file's kept names beside it) away, and opens the file as
// it was before the restore; any other second name is still refused, and nothing is removed then.
TEST(Db, TheNamesARestoreKilledHalfwayLeftDoNotKeepTheProgramOut) {
    const QDateTime when(QDate(2026, 12, 16), QTime(9, 30));
    struct Case {
        const char* name;
        QString database;       // the database file's name
        QStringList ownNames;   // second names of the file, as names in its folder
        QStringList otherNames; // second names elsewhere
        bool opens;
    };
    const QString kept = KeptFileName("jbk.mdb", when);
    const Case cases[] = {
        {"a kept name of this file", "jbk.mdb", {kept}, {}, true},
        {"a kept name of a file of another name", "a.mdb", {KeptFileName("a.mdb", when)}, {}, true},
        {"two kept names", "jbk.mdb", {kept, KeptFileName("jbk.mdb", when, 2)}, {}, true},
        {"the kept name another database file would have", "a.mdb", {kept}, {}, false},
        {"a kept name and a name elsewhere", "jbk.mdb", {kept}, {"副本.mdb"}, false},
        {"a name elsewhere shaped like a kept name", "jbk.mdb", {}, {kept}, false},
        {"a name beside it of another shape", "jbk.mdb", {"恢复前_jbk.mdb"}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder, elsewhere;
        const QString path = QDir(folder.path()).filePath(c.database);
        {
            Db made;
            made.create(path, kTestKey);
            made.execScript(SchemaScript());
            AddUnit(made, "1", "测试局");
        }
        QStringList names;
        for (const QString& n : c.ownNames)
            names << QDir(folder.path()).filePath(n);
        for (const QString& n : c.otherNames)
            names << QDir(elsewhere.path()).filePath(n);
        for (const QString& n : names)
            ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(n).constData()), 0);
        // A kept file of an earlier restore that finished, a file of its own.
        const QString earlier = QDir(folder.path()).filePath(KeptFileName(c.database, when.addDays(-1)));
        ASSERT_TRUE(QFile::copy(path, earlier));
        Db db;
        const std::optional<QString> refused = RefusalOfOpening(db, path);
        ASSERT_EQ(!refused, c.opens) << refused.value_or("").toStdString();
        ASSERT_EQ(db.isOpen(), c.opens);
        if (refused) EXPECT_TRUE(refused->contains("另一个名字")) << refused->toStdString();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        if (c.opens) {
            EXPECT_EQ(st.st_nlink, 1u);
            for (const QString& n : names)
                EXPECT_FALSE(QFileInfo::exists(n)) << n.toStdString();
            EXPECT_EQ(db.scalar("select count(*) from dwmc").toInt(), 1);
            db.closeAndRelease();
            // Started again, it opens as any file.
            Db again;
            again.openLocked(path, kTestKey);
            EXPECT_TRUE(again.isOpen());
        } else {
            EXPECT_EQ(st.st_nlink, nlink_t(names.size() + 1))
                << "a name was removed though the file was refused";
            EXPECT_FALSE(QFileInfo::exists(path + ".lock"));
        }
        EXPECT_TRUE(QFileInfo::exists(earlier)) << "a kept file of its own is no second name";
    }
}

TEST(Db, AHeldLockSaysWhoHoldsItAndOnAnotherComputerHowToGoOn) {
    TempDb t;
    const QString path = t.path();
    t->close();
    const QByteArray here = QSysInfo::machineHostName().toUtf8();
    struct Case {
        const char* name;
        QByteArray text;
        QStringList says;
        QStringList never;
    };
    const QString lockFile = path + ".lock";
    const Case cases[] = {
        {"this computer",
         "4242\nkavlor\n" + here + "\n",
         {"本机", "进程 4242", "请先退出那个程序"},
         {lockFile}},
        {"a program only just starting", "", {"本机", "请先退出那个程序"}, {"进程 0", lockFile}},
        {"another computer",
         "4242\nkavlor\n财务科的电脑\n",
         {"财务科的电脑", "请先退出那个程序", "那个程序退出后就可以再启动本程序"},
         // Its program runs (its lock reaches here): deleting its lock file would let a second in.
         {"本机", lockFile, "删除"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OtherProgramsLock other(lockFile, c.text, true);
        Db db;
        try {
            db.openLocked(path, kTestKey);
            ADD_FAILURE() << "opened a file another program holds";
        } catch (const DbError& e) {
            EXPECT_EQ(e.kind(), DbError::Kind::InUse);
            for (const QString& s : c.says)
                EXPECT_TRUE(e.text().contains(s)) << s.toStdString() << " not in " << e.text().toStdString();
            for (const QString& s : c.never)
                EXPECT_FALSE(e.text().contains(s)) << s.toStdString() << " in " << e.text().toStdString();
        }
        EXPECT_FALSE(db.isOpen());
        EXPECT_TRUE(QFileInfo::exists(lockFile)) << "the holder's file was taken away";
    }
}

TEST(Db, TheLockIsHeldAcrossACloseAndReopen) {
    TempDb t;
    const QString path = t.path();
    t->close();
    const QString lockFile = path + ".lock";
    Db first;
    first.openLocked(path, kTestKey);
    auto secondIsRefused = [&] {
        Db second;
        try {
            second.openLocked(path, kTestKey);
        } catch (const DbError& e) {
            EXPECT_EQ(e.kind(), DbError::Kind::InUse) << e.text().toStdString();
            return !second.isOpen();
        }
        return false;
    };
    // A backup or a restore closes the connection around its copy: the program still holds the
    // file meanwhile, and a program started then is kept out.
    first.close();
    EXPECT_TRUE(secondIsRefused()) << "another program took the file between the close and the reopen";
    ASSERT_TRUE(QFileInfo::exists(lockFile));
    first.openLocked(path, kTestKey);
    EXPECT_TRUE(first.isOpen());
    EXPECT_TRUE(secondIsRefused());
    EXPECT_EQ(ReadAll(lockFile).split('\n').value(0), QByteArray::number(QCoreApplication::applicationPid()));
    // At the program's end the file is free.
    first.closeAndRelease();
    EXPECT_FALSE(QFileInfo::exists(lockFile));
    Db third;
    third.openLocked(path, kTestKey);
    EXPECT_TRUE(third.isOpen());
}

// A lock once taken is never let go before the program's end: when its lock file is renamed away
// while the program works on the file, the reopen takes the lock anew at its name, and the file
// held before stays held until the end.
TEST(Db, ALockFileMovedAsideIsTakenAnewAndTheOneHeldStaysHeld) {
    TempDb t;
    const QString path = t.path();
    t->close();
    const QString lockFile = path + ".lock", aside = QDir(t.folder()).filePath("moved-aside.lock");
    const auto heldByAnyone = [](const QString& file) {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        ::close(fd);
        return held;
    };
    Db program;
    program.openLocked(path, kTestKey);
    ASSERT_EQ(::rename(QFile::encodeName(lockFile).constData(), QFile::encodeName(aside).constData()), 0);
    program.close();
    program.openLocked(path, kTestKey);
    EXPECT_TRUE(heldByAnyone(lockFile)) << "the lock was not taken anew at its name";
    EXPECT_TRUE(heldByAnyone(aside)) << "the lock held before was let go";
    program.closeAndRelease();
    EXPECT_FALSE(heldByAnyone(aside));
    EXPECT_FALSE(QFileInfo::exists(lockFile));
}

// What stands at the lock file's name is never followed to another file, nor written through.
TEST(Db, TheLockFileIsNeverFollowedThroughALink) {
    struct Case {
        const char* what;
        // Makes what stands at the lock file's name, given a file of the clerk's beside it.
        std::function<bool(const QString& lockFile, const QString& clerksFile)> make;
        bool opens;
        QStringList says;
    };
    auto symlink = [](const QString& to, const QString& at) {
        return ::symlink(QFile::encodeName(to).constData(), QFile::encodeName(at).constData()) == 0;
    };
    const std::vector<Case> cases = {
        {"a link to a file the clerk may write",
         [&](const QString& l, const QString& f) { return symlink(f, l); },
         false,
         {"链接"}},
        {"a link to no file yet",
         [&](const QString& l, const QString& f) { return symlink(f + ".new", l); },
         false,
         {"链接"}},
        {"a second name of the clerk's file",
         [](const QString& l, const QString& f) {
             return ::link(QFile::encodeName(f).constData(), QFile::encodeName(l).constData()) == 0;
         },
         true,
         {}},
        {"a folder", [](const QString& l, const QString&) { return QDir().mkdir(l); }, false, {"文件夹"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDb t;
        const QString path = t.path();
        t->close();
        const QString lockFile = path + ".lock";
        const QString clerks = QDir(t.folder()).filePath("工资表.txt");
        {
            QFile f(clerks);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("the clerk's own text");
        }
        ASSERT_TRUE(c.make(lockFile, clerks));
        {
            Db db;
            try {
                db.openLocked(path, kTestKey);
                EXPECT_TRUE(c.opens) << "opened";
            } catch (const DbError& e) {
                EXPECT_FALSE(c.opens) << e.text().toStdString();
                EXPECT_TRUE(e.text().contains(lockFile)) << e.text().toStdString();
                for (const QString& s : c.says)
                    EXPECT_TRUE(e.text().contains(s))
                        << s.toStdString() << " not in " << e.text().toStdString();
                // The cause is what stands there, not the folder or the disk.
                EXPECT_FALSE(e.text().contains("磁盘已满")) << e.text().toStdString();
            }
            EXPECT_EQ(db.isOpen(), c.opens);
        }
        EXPECT_EQ(ReadAll(clerks), "the clerk's own text");
        EXPECT_FALSE(QFileInfo::exists(clerks + ".new")) << "a file was made through the link";
    }
}

TEST(Db, AFileThatTookTheLockFilesNameStaysWhenTheProgramEnds) {
    TempDb t;
    const QString path = t.path();
    t->close();
    const QString lockFile = path + ".lock";
    const QString saved = QDir(t.folder()).filePath("saved.pdf");
    {
        Db db;
        db.openLocked(path, kTestKey);
        // Something saved under the lock file's name while the program runs.
        QFile f(saved);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 a saved form");
        f.close();
        ASSERT_EQ(::rename(QFile::encodeName(saved).constData(), QFile::encodeName(lockFile).constData()), 0);
    }
    EXPECT_EQ(ReadAll(lockFile), "%PDF-1.4 a saved form");
}

TEST(PlaceDatabaseCopy, CopiesCommittedPagesStillInTheLog) {
    TempDb src;
    KeepInLog(src.db());
    src->checkpointIfChanged();
    for (int i = 0; i < 50; ++i)
        InsertRow(src.db(), "dab", {{"序号", QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'))}});
    ASSERT_GT(QFileInfo(src.path() + "-wal").size(), 0);
    QTemporaryDir dir;
    const QString target = QDir(dir.path()).filePath("jbk.mdb");
    PlaceDatabaseCopy(src.db(), target, kTestKey);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"jbk.mdb"});
    Db copy;
    copy.open(target, kTestKey);
    EXPECT_EQ(copy.scalar("select count(*) from dab").toInt(), 50);
    EXPECT_EQ(copy.scalar("pragma integrity_check").toString(), "ok");
}

TEST(PlaceDatabaseCopy, TheReplacedFilesLogIsNeverReplayedIntoTheCopy) {
    QTemporaryDir dir;
    const QString target = QDir(dir.path()).filePath("jbk.mdb");
    {
        // A crashed file with committed pages in its log, about to be replaced.
        Db old;
        old.create(target, kTestKey);
        old.execScript(SchemaScript());
        old.close();
        old.open(target, kTestKey);
        KeepInLog(old);
        for (int i = 0; i < 200; ++i)
            InsertRow(old, "gzbd",
                      {{"序号", "00001"}, {"合计", QString::number(i)}, {"执行年月", "2006.07"}});
        QFile::copy(target + "-wal", target + "-wal.saved");
        QFile::copy(target + "-shm", target + "-shm.saved");
    }
    QFile::remove(target + "-wal");
    QFile::remove(target + "-shm");
    QFile::rename(target + "-wal.saved", target + "-wal");
    QFile::rename(target + "-shm.saved", target + "-shm");
    ASSERT_GT(QFileInfo(target + "-wal").size(), 0);

    TempDb src;
    InsertRow(src.db(), "dab", {{"序号", "00042"}, {"姓名", "新文件"}});
    PlaceDatabaseCopy(src.db(), target, kTestKey);
    EXPECT_EQ(Companions(target), QStringList());
    Db copy;
    copy.open(target, kTestKey);
    EXPECT_EQ(copy.scalar("pragma integrity_check").toString(), "ok");
    EXPECT_EQ(copy.scalar("select 姓名 from dab where 序号='00042'").toString(), "新文件");
    EXPECT_EQ(copy.scalar("select count(*) from gzbd").toInt(), 0);
}

TEST(PlaceDatabaseCopy, RefusalsLeaveTheTargetAsItWas) {
    TempDb src;
    InsertRow(src.db(), "dab", {{"序号", "00001"}});
    QTemporaryDir dir;
    {
        SCOPED_TRACE("the live file onto itself");
        const QByteArray before = ReadAll(src.path());
        EXPECT_THROW(PlaceDatabaseCopy(src.db(), src.path(), kTestKey), DbError);
        EXPECT_EQ(src->scalar("select count(*) from dab").toInt(), 1);
        EXPECT_FALSE(QFileInfo::exists(src.path() + ".copying"));
    }
    {
        SCOPED_TRACE("a folder where the file belongs");
        const QString target = QDir(dir.path()).filePath("jbk.mdb");
        ASSERT_TRUE(QDir().mkdir(target));
        try {
            PlaceDatabaseCopy(src.db(), target, kTestKey);
            FAIL();
        } catch (const DbError& e) {
            EXPECT_TRUE(e.text().startsWith("不能把数据库复制为")) << e.text().toStdString();
        }
        EXPECT_TRUE(QFileInfo(target).isDir());
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
}

TEST(Db, CopyRowsCarriesEveryValueAsTheOtherFileStoresIt) {
    TempDb from(false), to(false);
    // Columns without a type keep whatever storage class a value has.
    for (TempDb* t : {&from, &to})
        (*t)->exec("create table scratch (k, lead, a, b, c, d)");
    from->exec("insert into scratch (k, a, b, c, d) values ('1', 1, 2.5, 'text', null)");
    from->exec("insert into scratch (k, a, b, c, d) values ('1', x'00ff', '', 0.1 + 0.2, ' 12 ')");
    from->exec("insert into scratch (k, a, b, c, d) values ('2', 'not copied', 0, 0, 0)");

    const int copied =
        to->copyRows(from.db(), "select a, b, c, d from scratch where k=? order by rowid", {"1"},
                     "insert into scratch (k, lead, a, b, c, d) values (?, ?, ?, ?, ?, ?)", {"9", 42});
    EXPECT_EQ(copied, 2);
    auto quoted = [](Db& db, const QString& k) {
        QStringList rows;
        for (const Row& r :
             db.query("select quote(a) || '|' || quote(b) || '|' || quote(c) || '|' || quote(d) "
                      "as v from scratch where k=? order by rowid",
                      {k}))
            rows << r.text("v");
        return rows;
    };
    EXPECT_EQ(quoted(to.db(), "9"), quoted(from.db(), "1"));
    EXPECT_EQ(quoted(to.db(), "9").first(), "1|2.5|'text'|NULL");
    // The leading values go to the first markers of every row.
    EXPECT_EQ(to->scalar("select count(*) from scratch where k='9' and lead=42").toInt(), 2);
    EXPECT_EQ(to->scalar("select count(*) from scratch").toInt(), 2);

    // Nothing to copy is no error; the statements are kept and serve again.
    EXPECT_EQ(to->copyRows(from.db(), "select a, b, c, d from scratch where k=? order by rowid", {"3"},
                           "insert into scratch (k, lead, a, b, c, d) values (?, ?, ?, ?, ?, ?)", {"9", 42}),
              0);

    struct Failure {
        const char* what;
        QString select, insert;
        DbError::Kind kind;
    };
    const Failure failures[] = {
        {"a column the source lacks", "select a, nosuch from scratch where k=?",
         "insert into scratch (k, a, b) values (?, ?, ?)", DbError::Kind::MissingColumn},
        {"a column the target lacks", "select a, b from scratch where k=?",
         "insert into scratch (k, a, nosuch) values (?, ?, ?)", DbError::Kind::MissingColumn},
        {"markers and columns that do not pair", "select a, b, c from scratch where k=?",
         "insert into scratch (k, a, b) values (?, ?, ?)", DbError::Kind::Other},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.what);
        try {
            to->copyRows(from.db(), f.select, {"1"}, f.insert, {"8"});
            FAIL();
        } catch (const DbError& e) {
            EXPECT_EQ(e.kind(), f.kind) << e.text().toStdString();
        }
        EXPECT_EQ(to->scalar("select count(*) from scratch where k='8'").toInt(), 0);
    }
}

namespace {

// What a call from another thread met: refused with a DbError, or let through.
enum class Met { Refused, LetThrough };

Met CallFrom(const std::function<void()>& call) {
    Met met = Met::LetThrough;
    std::thread other([&] {
        try {
            call();
        } catch (const DbError&) {
            met = Met::Refused;
        }
    });
    other.join();
    return met;
}

// A statement long enough for SQLite's progress calls to reach the busy handler many times.
const QString kLongCount =
    QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<300000) "
                   "select count(*) from n");

} // namespace

// A connection is used by one thread at a time: a call from another thread while one is inside
// a call is refused before it touches the connection, and the thread inside goes on; calls from
// the same thread inside a call, and calls from another thread between calls, go through.
TEST(DbThreads, AnotherThreadInsideACallIsRefused) {
    TempDb t;
    for (const char* code : {"1", "2", "3"})
        AddUnit(t.db(), code, QStringLiteral("单位%1").arg(code));
    std::vector<Met> metInside;
    QStringList seen;
    t->each("select 编号 from dwmc order by 编号", {}, [&](const Row& r) {
        seen << r.text("编号") + ":" +
                    t->scalar("select 单位名称 from dwmc where 编号=?", {r.text("编号")}).toString();
        metInside.push_back(CallFrom([&] { t->scalar("select count(*) from dwmc"); }));
    });
    EXPECT_EQ(seen, (QStringList{"1:单位1", "2:单位2", "3:单位3"}));
    EXPECT_EQ(metInside, (std::vector<Met>{Met::Refused, Met::Refused, Met::Refused}));
    EXPECT_EQ(CallFrom([&] { t->exec("insert into dwmc (编号) values ('4')"); }), Met::LetThrough);
    EXPECT_EQ(t->scalar("select count(*) from dwmc").toInt(), 4);
}

// A commit that runs aside (a busy handler is set) holds the connection on the other thread: the
// window's thread, drawing meanwhile, is refused the connection until the commit is done.
TEST(DbThreads, TheTickOfACommitRunAsideIsRefusedTheConnection) {
    TempDb t;
    const auto caller = std::this_thread::get_id();
    std::mutex m;
    std::condition_variable ticked;
    std::optional<Met> metByTick;
    std::atomic<bool> committing = false, committedElsewhere = false;
    t->setBusyHandler([&] {
        if (!committing) return;
        {
            const std::lock_guard<std::mutex> lock(m);
            if (metByTick) return;
        }
        Met met = Met::LetThrough;
        try {
            t->scalar("select count(*) from dwmc");
        } catch (const DbError&) {
            met = Met::Refused;
        }
        const std::lock_guard<std::mutex> lock(m);
        metByTick = met;
        ticked.notify_all();
    });
    // The commit waits on the other thread until the window's thread has ticked once.
    struct Hook {
        std::mutex& m;
        std::condition_variable& ticked;
        std::optional<Met>& met;
        std::atomic<bool>& committing;
        std::atomic<bool>& elsewhere;
        std::thread::id caller;
    } hook{m, ticked, metByTick, committing, committedElsewhere, caller};
    sqlite3_commit_hook(
        t->handle(),
        [](void* p) {
            auto& h = *static_cast<Hook*>(p);
            h.elsewhere = std::this_thread::get_id() != h.caller;
            h.committing = true;
            std::unique_lock<std::mutex> lock(h.m);
            // Bounded, so that a tick blocked on the connection cannot hold the test forever.
            h.ticked.wait_for(lock, std::chrono::seconds(5), [&] { return h.met.has_value(); });
            return 0;
        },
        &hook);
    {
        Transaction tx(t.db());
        t->exec("insert into dwmc (编号) values ('1')");
        tx.commit();
    }
    sqlite3_commit_hook(t->handle(), nullptr, nullptr);
    t->setBusyHandler({});
    EXPECT_TRUE(committedElsewhere) << "the commit ran aside";
    ASSERT_TRUE(metByTick.has_value());
    EXPECT_EQ(*metByTick, Met::Refused);
    EXPECT_EQ(t->scalar("select count(*) from dwmc").toInt(), 1) << "the commit went through";
}

// The busy handler, which handles the window's events, is called only on the thread that set
// it: a long statement of another thread (between the window's calls) does not reach it.
TEST(DbThreads, TheBusyHandlerIsCalledOnlyOnTheThreadThatSetIt) {
    TempDb t;
    const auto window = std::this_thread::get_id();
    std::atomic<int> here = 0, elsewhere = 0;
    t->setBusyHandler([&] { ++(std::this_thread::get_id() == window ? here : elsewhere); });
    EXPECT_EQ(t->scalar(kLongCount).toInt(), 300000);
    EXPECT_GT(here.load(), 0) << "the statement is long enough to reach the handler";
    bool handlerSeenElsewhere = true;
    std::thread other([&] {
        EXPECT_EQ(t->scalar(kLongCount).toInt(), 300000);
        handlerSeenElsewhere = bool(t->busyHandler());
    });
    other.join();
    t->setBusyHandler({});
    EXPECT_EQ(elsewhere.load(), 0);
    EXPECT_FALSE(handlerSeenElsewhere) << "another thread is given no handler to tick with";
}

namespace {

// Has the busy handler call `during` once while the long statement runs, from inside SQLite's
// progress call.
void DuringALongStatement(Db& db, const std::function<void()>& during) {
    bool called = false;
    db.setBusyHandler([&] {
        if (called) return;
        called = true;
        during();
    });
    EXPECT_EQ(db.scalar(kLongCount).toInt(), 300000) << "the statement ran to its end";
    db.setBusyHandler({});
    EXPECT_TRUE(called) << "the statement is long enough to reach the handler";
}

// Commits a row with the busy handler set, so that the commit runs aside, and has the handler
// call `during` once while the commit waits on the other thread, as a slow disk's sync does.
void DuringACommitRunAside(Db& db, const std::function<void()>& during) {
    struct Hook {
        std::mutex m;
        std::condition_variable called;
        bool done = false;
        std::atomic<bool> committing = false;
        std::thread::id window = std::this_thread::get_id();
    } hook;
    db.setBusyHandler([&] {
        if (!hook.committing) return;
        {
            const std::lock_guard<std::mutex> lock(hook.m);
            if (hook.done) return;
        }
        during();
        const std::lock_guard<std::mutex> lock(hook.m);
        hook.done = true;
        hook.called.notify_all();
    });
    sqlite3_commit_hook(
        db.handle(),
        [](void* p) {
            auto& h = *static_cast<Hook*>(p);
            if (std::this_thread::get_id() == h.window) return 0;
            h.committing = true;
            std::unique_lock<std::mutex> lock(h.m);
            // Bounded, so that a handler blocked on the connection cannot hold the test forever.
            h.called.wait_for(lock, std::chrono::seconds(5), [&] { return h.done; });
            return 0;
        },
        &hook);
    {
        Transaction tx(db);
        db.exec("insert into dwmc (编号) values ((select count(*) + 100 from dwmc))");
        tx.commit();
    }
    sqlite3_commit_hook(db.handle(), nullptr, nullptr);
    db.setBusyHandler({});
    EXPECT_TRUE(hook.done) << "the handler was called while the commit ran aside";
}

// An application object for the tests whose work is handed to the event loop.
struct EventLoop {
    int argc = 1;
    char name[5] = "test";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
};

} // namespace

// Inside SQLite's progress call nothing may touch the connection: the handler has the window's
// events handled there, and what they would run is refused before it touches anything, like a
// call from another thread. The statement goes on to its end, and the same calls go through
// once it is over.
TEST(DbThreads, ACallFromInsideTheProgressHandlerIsRefusedAndTouchesNothing) {
    TempDb t;
    const struct {
        const char* what;
        std::function<void(Db&)> call;
    } calls[] = {
        {"a read", [](Db& db) { db.scalar("select count(*) from dwmc"); }},
        {"a write", [](Db& db) { db.exec("insert into dwmc (编号) values ('9')"); }},
        {"a transaction",
         [](Db& db) {
             Transaction tx(db);
             db.exec("insert into dwmc (编号) values ('9')");
             tx.commit();
         }},
        {"the running statement again", [](Db& db) { db.scalar(kLongCount); }},
        {"a new busy handler", [](Db& db) { db.setBusyHandler({}); }},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.what);
        std::optional<Met> met;
        DuringALongStatement(t.db(), [&] {
            met = Met::LetThrough;
            try {
                c.call(t.db());
            } catch (const DbError& e) {
                met = Met::Refused;
                EXPECT_TRUE(e.text().startsWith("程序出错")) << e.text().toStdString();
            }
        });
        ASSERT_TRUE(met.has_value());
        EXPECT_EQ(*met, Met::Refused);
        EXPECT_EQ(t->transactionDepth(), 0);
        EXPECT_EQ(t->scalar("select count(*) from dwmc").toInt(), 0);
        c.call(t.db());
        t->exec("delete from dwmc");
    }
}

// The idle checkpoint comes with every event loop that waits, a box's too, also when the box was
// opened while a call has the connection: it leaves the connection alone then, never throws, and
// copies the log at the next idle moment.
TEST(DbThreads, TheIdleCheckpointLeavesAConnectionACallHas) {
    TempDb t;
    const struct {
        const char* what;
        void (*hold)(Db&, const std::function<void()>&);
    } holders[] = {
        {"a commit run aside", DuringACommitRunAside},
        {"a statement inside its progress call", DuringALongStatement},
    };
    for (const auto& h : holders) {
        SCOPED_TRACE(h.what);
        t->exec("insert into dwmc (编号) values ((select count(*) + 1 from dwmc))");
        std::optional<bool> made;
        bool threw = false;
        h.hold(t.db(), [&] {
            try {
                made = t->checkpointIfChanged();
            } catch (...) {
                threw = true;
            }
        });
        EXPECT_FALSE(threw);
        ASSERT_TRUE(made.has_value());
        EXPECT_FALSE(*made);
        EXPECT_GT(QFileInfo(t.path() + "-wal").size(), 0) << "the log is left as it is";
        EXPECT_TRUE(t->checkpointIfChanged());
        EXPECT_EQ(QFileInfo(t.path() + "-wal").size(), 0);
    }
}

// Work an event brings while a call or a transaction has the connection waits until it is over,
// and then runs once from the event loop however often it was asked for; it runs at once when
// the connection is free.
TEST(DbThreads, WorkAnEventBringsWaitsUntilTheConnectionIsFree) {
    EventLoop loop;
    TempDb t;
    AddUnit(t.db(), "1", "单位1");
    const struct {
        const char* what;
        std::function<void(Db&, const std::function<void()>&)> hold;
        int unitsAfter;
    } holders[] = {
        {"a statement inside its progress call", DuringALongStatement, 1},
        {"a commit run aside", DuringACommitRunAside, 2},
        {"a row visitor",
         [](Db& db, const std::function<void()>& during) {
             db.each("select 编号 from dwmc", {}, [&](const Row&) { during(); });
         },
         1},
        {"an open transaction, committed",
         [](Db& db, const std::function<void()>& during) {
             Transaction tx(db);
             db.exec("insert into dwmc (编号) values ('2')");
             during();
             tx.commit();
         },
         2},
        {"an open transaction, rolled back",
         [](Db& db, const std::function<void()>& during) {
             Transaction tx(db);
             db.exec("insert into dwmc (编号) values ('2')");
             during();
         },
         1},
    };
    for (const auto& h : holders) {
        SCOPED_TRACE(h.what);
        QObject window;
        int ran = 0;
        QStringList failures;
        std::vector<int> unitsSeen;
        const auto work = [&] {
            ++ran;
            try {
                unitsSeen.push_back(t->scalar("select count(*) from dwmc").toInt());
            } catch (const DbError& e) {
                failures << e.text();
            }
        };
        bool free = true;
        h.hold(t.db(), [&] {
            free = t->isFree();
            for (int i = 0; i < 3; ++i)
                t->whenFree(&window, "reload", work);
        });
        EXPECT_FALSE(free);
        EXPECT_EQ(ran, 0) << "nothing ran while the connection was held";
        EXPECT_TRUE(t->isFree());
        QCoreApplication::processEvents();
        EXPECT_EQ(ran, 1);
        EXPECT_EQ(unitsSeen, std::vector<int>{h.unitsAfter});
        EXPECT_TRUE(failures.isEmpty()) << failures.join("\n").toStdString();
        t->exec("delete from dwmc where 编号 <> '1'");
    }
    int ran = 0;
    t->whenFree(nullptr, "now", [&] { ++ran; });
    EXPECT_EQ(ran, 1) << "a free connection runs the work at once";
}

// Waiting work belongs to its window: a window gone by the time the connection is free has its
// work dropped; works of other purposes, or of none, and work of no window each run, in the
// order they came.
TEST(DbThreads, WaitingWorkOfAGoneWindowIsDroppedAndOtherWorkKeepsItsOrder) {
    EventLoop loop;
    TempDb t;
    QStringList ran;
    auto gone = std::make_unique<QObject>();
    QObject staying;
    {
        Transaction tx(t.db());
        t->whenFree(gone.get(), "reload", [&] { ran << "gone"; });
        t->whenFree(&staying, "reload", [&] { ran << "reload"; });
        t->whenFree(&staying, nullptr, [&] { ran << "first error"; });
        t->whenFree(&staying, nullptr, [&] { ran << "second error"; });
        t->whenFree(&staying, "activated", [&] { ran << "activated"; });
        t->whenFree(nullptr, nullptr, [&] { ran << "of no window"; });
        gone.reset();
        tx.commit();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, (QStringList{"reload", "first error", "second error", "activated", "of no window"}));
}
