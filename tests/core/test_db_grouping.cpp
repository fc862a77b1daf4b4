// What the statistics' statements lean on in the connection: sort_key() orders as ORDER BY does,
// so max(sort_key(...)) picks the row "order by ... desc limit 1" would, and each() hands rows
// over one at a time.

#include "Db.h"
#include "TestDb.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace kav;
using namespace kav::test;

namespace {

QVariantList Column(Db& db, const QString& sql) {
    QVariantList out;
    for (const Row& r : db.query(sql))
        out << r.at(0);
    return out;
}

// Values of every kind ORDER BY tells apart: NULL, integers and reals (equal ones too), texts
// that are prefixes of each other or hold a zero character, blobs.
QVariant RandomValue(QRandomGenerator& rng) {
    static const QVariantList values = {
        QVariant(),
        QVariant(qlonglong(-5)),
        QVariant(qlonglong(0)),
        QVariant(qlonglong(7)),
        QVariant(7.0),
        QVariant(-0.5),
        QVariant(1e12),
        QVariant(qlonglong(9007199254740991LL)),
        QVariant(QString("")),
        QVariant(QString("2010")),
        QVariant(QString("2010.01")),
        QVariant(QString("2010.1")),
        QVariant(QString(" 2010")),
        QVariant(QString("a") + QChar(0) + QString("b")),
        QVariant(QString("a")),
        QVariant(QString("科员")),
        QVariant(QByteArray("\x00\x01", 2)),
        QVariant(QByteArray("\xff")),
    };
    return values[rng.bounded(int(values.size()))];
}

} // namespace

TEST(SortKey, OrdersAsOrderByDoes) {
    TempDb t;
    t->exec("create temp table v (g integer, a, b)");
    QRandomGenerator rng(2006);
    for (int i = 0; i < 600; ++i)
        t->exec("insert into temp.v (g, a, b) values (?, ?, ?)",
                {qlonglong(rng.bounded(40)), RandomValue(rng), RandomValue(rng)});
    EXPECT_EQ(Column(t.db(), "select rowid from temp.v order by sort_key(a, b, rowid)"),
              Column(t.db(), "select rowid from temp.v order by a, b, rowid"));
    // Per group, max() of the key takes the other columns from the row the descending order puts
    // first.
    EXPECT_EQ(Column(t.db(), "select r from (select g, max(sort_key(a, b, rowid)), rowid as r from temp.v "
                             "group by g) order by g"),
              Column(t.db(), "select (select rowid from temp.v w where w.g = v.g order by a desc, b desc, "
                             "rowid desc limit 1) from (select distinct g from temp.v) v order by g"));
}

TEST(DbEach, HandsOverTheRowsOneByOne) {
    TempDb t;
    for (const char* code : {"3", "1", "2"})
        t->exec("insert into dwmc (编号, 单位名称) values (?, ?)", {QString(code), QString("单位") + code});
    QStringList seen;
    // The visitor may run other statements while the walk goes on.
    t->each("select 编号, 单位名称 from dwmc order by 编号", {}, [&](const Row& r) {
        seen << r.text("编号") + "=" + r.text("单位名称");
        t->exec("insert into xlb (序号, 学历) values (?, ?)", {r.text("编号"), QString("本科")});
    });
    EXPECT_EQ(seen, QStringList({"1=单位1", "2=单位2", "3=单位3"}));
    EXPECT_EQ(t->scalar("select count(*) from xlb").toInt(), 3);
}

TEST(DbEach, AVisitorThatThrowsLeavesTheStatementFree) {
    TempDb t;
    for (const char* code : {"1", "2", "3"})
        t->exec("insert into dwmc (编号) values (?)", {QString(code)});
    const QString sql = "select 编号 from dwmc order by 编号";
    int visited = 0;
    EXPECT_THROW(t->each(sql, {},
                         [&](const Row&) {
                             if (++visited == 2) throw std::runtime_error("stop");
                         }),
                 std::runtime_error);
    // The same statement runs again from its start, and nothing holds the file open for reading
    // when the next change is made and checkpointed.
    QStringList again;
    t->each(sql, {}, [&](const Row& r) { again << r.text("编号"); });
    EXPECT_EQ(again, QStringList({"1", "2", "3"}));
    t->exec("delete from dwmc");
    EXPECT_TRUE(t->checkpointIfChanged());
    EXPECT_EQ(t->scalar("select count(*) from dwmc").toInt(), 0);
}
