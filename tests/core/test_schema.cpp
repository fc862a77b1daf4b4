#include "Schema.h"
#include "TestDb.h"

using namespace kav;
using namespace kav::test;

namespace {

// An older file: the base tables as the first versions shipped them, without the sort
// columns, the retiree, archive and scratch tables, and the later columns.
void makeOldFile(Db& db) {
    db.execScript(R"(
create table dwmc (编号 text, 单位名称 text, 层次 text, 单位性质 text, 经费来源 text, 转正高定 text,
  边远津贴类别 text, 可否浮动工资 text, 上级单位 text);
create table dab (单位编号 text, 序号 text, 姓名 text, 性别 text, 出生年月 text, 高套低套原因 text,
  工作时间 text, 职务 text, 职务类别 text, 级别 text, 档次 text, 工资 text, 津贴 text, 合计 text,
  所属单位 text, 套改年限 text, 任低一职 text, 任职时间 text, 考核年起 text, 原工资 text);
create table xlb (序号 text, 毕业年月 text, 学历 text);
create table khb (序号 text, 考核年度 text, 考核结果 text);
create table jlb (序号 text, 变化年月 text, 变化原因 text);
create table gzbd (序号 text, 执行年月 text, 变化原因 text, 合计 text);
create table txb (序号 text, 姓名 text);
create table jtbt (执行年月 text, 职务类别 text, 职务 text, 津贴金额 text);
create table byjt (职务类别 text, 职务 text, 金额 text);
)");
}

} // namespace

TEST(Upgrade, CurrentFileIsLeftAsItIs) {
    TempDb t(false);
    AddUnit(t.db(), "1", "总局");
    InsertRow(t.db(), "dab", {{"序号", "00345"}, {"单位编号", "1"}});
    InsertRow(t.db(), "byjt", {{"职务", "科员"}, {"执行日期", "2011.07"}});
    RunStartupUpgrade(t.db());
    EXPECT_EQ(t->scalar("select 序号 from dab").toString(), "00345");
    EXPECT_EQ(t->scalar("select 执行日期 from byjt").toString(), "2011.07");
    EXPECT_EQ(t->scalar("select 排序 from dwmc").toInt(), 1);
    // Running it again changes nothing either.
    RunStartupUpgrade(t.db());
    EXPECT_EQ(t->scalar("select count(*) from dab").toInt(), 1);
}

TEST(Upgrade, OldFileGetsEveryTableColumnAndIndex) {
    QTemporaryDir dir;
    Db db;
    db.create(dir.filePath("jbk.mdb"), kTestKey);
    makeOldFile(db);
    db.exec("insert into dwmc (编号, 单位名称) values ('3', '甲'), ('12', '乙')");
    db.exec("insert into byjt (职务, 金额) values ('科员', '50')");
    RunStartupUpgrade(db);
    for (const char* table : {"txjt", "hyjt", "txtz", "txbd", "xxjl", "jsx", "tempjl"})
        EXPECT_TRUE(db.tableExists(table)) << table;
    struct Col {
        const char* table;
        const char* column;
    } cols[] = {{"dwmc", "排序"},      {"dab", "排序"},    {"jtbt", "岗位"},     {"dab", "扣减年限"},
                {"dab", "代工作时间"}, {"hyjt", "岗位"},   {"hyjt", "执行年月"}, {"byjt", "执行日期"},
                {"dab", "身份证号"},   {"dab", "银行账号"}};
    for (const Col& c : cols)
        EXPECT_TRUE(db.columnExists(c.table, c.column)) << c.table << "." << c.column;
    EXPECT_EQ(db.query("select * from dwmc where 排序 = val(编号)").size(), 2);
    EXPECT_EQ(db.scalar("select 执行日期 from byjt").toString(), "2006.07");
    EXPECT_FALSE(db.query("select name from sqlite_master where type='index' and name='idx_gzbd_key_month'")
                     .isEmpty());
    // tempjl's counter numbers the copies.
    db.exec("insert into tempjl (序号) values ('00001')");
    db.exec("insert into tempjl (序号) values ('00001')");
    EXPECT_EQ(db.scalar("select max(编号) from tempjl").toInt(), 2);
}

TEST(Upgrade, EachStepReactsOnlyToItsOwnAbsence) {
    // A file that has dwmc.排序 but lacks hyjt: step 6's probe fails on the missing table and
    // does nothing; the retiree tables are not created without the sort columns' absence.
    QTemporaryDir dir;
    Db db;
    db.create(dir.filePath("jbk.mdb"), kTestKey);
    makeOldFile(db);
    db.exec("alter table dwmc add 排序 int");
    db.exec("alter table dab add 排序 int");
    RunStartupUpgrade(db);
    EXPECT_FALSE(db.tableExists("hyjt"));
    EXPECT_FALSE(db.tableExists("txtz"));
    EXPECT_TRUE(db.tableExists("tempjl"));
    EXPECT_TRUE(db.columnExists("dab", "身份证号"));
}

TEST(Upgrade, FourDigitKeysGetALeadingZero) {
    TempDb t(false);
    InsertRow(t.db(), "dab", {{"序号", "0012"}});
    InsertRow(t.db(), "dab", {{"序号", "00345"}});
    for (const char* table : {"gzbd", "xlb", "khb", "jlb"})
        InsertRow(t.db(), table, {{"序号", "0012"}});
    InsertRow(t.db(), "txb", {{"序号", "0099"}});
    InsertRow(t.db(), "gzbd", {{"序号", "0099"}});
    RunStartupUpgrade(t.db());
    EXPECT_EQ(t->query("select * from dab where 序号 in ('00012','00345')").size(), 2);
    for (const char* table : {"gzbd", "xlb", "khb", "jlb"})
        EXPECT_EQ(t->query(QString("select * from %1 where 序号='00012'").arg(table)).size(), 1) << table;
    // A retiree keeps the link to the records stored under the key.
    EXPECT_EQ(t->scalar("select 序号 from txb").toString(), "00099");
    EXPECT_EQ(t->query("select * from gzbd where 序号='00099'").size(), 1);
}

TEST(Upgrade, LongKeysAreCutButNeverOntoAnotherPersonsKey) {
    TempDb t(false);
    InsertRow(t.db(), "dab", {{"序号", "000456"}});
    InsertRow(t.db(), "gzbd", {{"序号", "000456"}});
    InsertRow(t.db(), "dab", {{"序号", "000777"}}); // would become 00777, which another person holds
    InsertRow(t.db(), "dab", {{"序号", "00777"}});
    InsertRow(t.db(), "dab", {{"序号", "100888"}}); // two long keys cutting to one key
    InsertRow(t.db(), "dab", {{"序号", "200888"}});
    RunStartupUpgrade(t.db());
    QStringList keys;
    for (const Row& r : t->query("select 序号 from dab order by 序号"))
        keys << r.text("序号");
    EXPECT_EQ(keys, (QStringList{"000777", "00456", "00777", "100888", "200888"}));
    EXPECT_EQ(t->scalar("select 序号 from gzbd").toString(), "00456");
}

TEST(Upgrade, TheFullStepsRunUntilTheyHaveOnceGoneThrough) {
    TempDb t(false);
    InsertRow(t.db(), "dab", {{"序号", "0012"}});
    InsertRow(t.db(), "jlb", {{"序号", "0012"}});
    EXPECT_TRUE(FullUpgradeNeeded(t.db()));

    // A key repair that fails rolls back and leaves the file unmarked: tried again next time.
    t->exec("create trigger refuse before update on jlb begin select raise(abort, 'disk trouble'); end");
    RunStartupUpgrade(t.db());
    EXPECT_EQ(t->scalar("select 序号 from dab").toString(), "0012");
    EXPECT_TRUE(FullUpgradeNeeded(t.db()));

    t->exec("drop trigger refuse");
    RunStartupUpgrade(t.db());
    EXPECT_EQ(t->scalar("select 序号 from dab").toString(), "00012");
    EXPECT_FALSE(FullUpgradeNeeded(t.db()));

    // Marked: rows that need a repair are not looked for, and the indexes are still ensured.
    InsertRow(t.db(), "dab", {{"序号", "000034"}});
    t->exec("drop index idx_gzbd_key_month");
    RunStartupUpgrade(t.db());
    EXPECT_EQ(t->scalar("select count(*) from dab where 序号='000034'").toInt(), 1);
    EXPECT_FALSE(t->query("select name from sqlite_master where name='idx_gzbd_key_month'").isEmpty());

    // Rows taken in from elsewhere clear the mark, and the next start repairs them.
    MarkFullUpgradeNeeded(t.db());
    EXPECT_TRUE(FullUpgradeNeeded(t.db()));
    RunStartupUpgrade(t.db());
    EXPECT_EQ(t->scalar("select count(*) from dab where 序号='00034'").toInt(), 1);
    EXPECT_FALSE(FullUpgradeNeeded(t.db()));

    // The mark is in the file: it holds when the file is opened again.
    const QString path = t.path();
    t->close();
    Db again;
    again.open(path, kTestKey);
    EXPECT_FALSE(FullUpgradeNeeded(again));
}

TEST(Upgrade, EmptyStaffTableLeavesKeysAlone) {
    TempDb t(false);
    InsertRow(t.db(), "gzbd", {{"序号", "000123"}});
    RunStartupUpgrade(t.db());
    EXPECT_EQ(t->scalar("select 序号 from gzbd").toString(), "000123");
}

TEST(Upgrade, AFileWithoutRetireesStillGetsItsKeysAndSortNumbers) {
    // The retirees are carried along with the four-digit keys only where their table exists.
    QTemporaryDir dir;
    Db db;
    db.create(dir.filePath("jbk.mdb"), kTestKey);
    makeOldFile(db);
    db.exec("drop table txb");
    db.exec("insert into dwmc (编号, 单位名称) values ('3', '甲')");
    db.exec("insert into dab (序号) values ('0012')");
    db.exec("insert into jlb (序号) values ('0012')");
    RunStartupUpgrade(db);
    EXPECT_EQ(db.scalar("select 序号 from dab").toString(), "00012");
    EXPECT_EQ(db.scalar("select 序号 from jlb").toString(), "00012");
    EXPECT_EQ(db.scalar("select 排序 from dwmc").toInt(), 3);
    CutRetireeKeys(db); // nothing to cut, and no failure
}

TEST(CutRetireeKeys, CutsToFiveUnlessTaken) {
    TempDb t(false);
    InsertRow(t.db(), "txb", {{"序号", "000456"}});
    InsertRow(t.db(), "txb", {{"序号", "000111"}});
    InsertRow(t.db(), "dab", {{"序号", "00111"}});
    CutRetireeKeys(t.db());
    QStringList keys;
    for (const Row& r : t->query("select 序号 from txb order by 序号"))
        keys << r.text("序号");
    EXPECT_EQ(keys, (QStringList{"000111", "00456"}));
}
