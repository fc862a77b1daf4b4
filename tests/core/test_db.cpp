#include "Db.h"
#include "TestDb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <functional>
#include <optional>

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
    } cases[] = {{QString("12.50"), 12.5}, {QString(""), 0}, {Null(), 0}, {QString(" 1 2"), 12},
                 {QString("850.00元"), 850}, {QString("abc"), 0}, {QString("-3.5"), -3.5}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(t->scalar("select val(?)", {c.in}).toDouble(), c.out) << c.in.toString().toStdString();
}

TEST(Db, OrdersByNumericTotalWithinAMonth) {
    TempDb t;
    for (const char* total : {"1200.00", "980", "", "1300.5"})
        t->exec("insert into gzbd (序号, 执行年月, 合计) values ('00001', '2006.07', ?)", {QString(total)});
    const RecordSet rs = t->query("select 合计 from gzbd order by 执行年月, val(合计)");
    QStringList order;
    for (const Row& r : rs) order << r.text("合计");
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
    for (int i = 0; i < 3; ++i) t->exec("insert into dwmc (编号) values (?)", {QString::number(i)});
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(t->query("select 编号 from dwmc where 编号=?", {QString::number(i)}).size(), 1);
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
