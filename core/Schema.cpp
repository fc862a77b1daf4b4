#include "Schema.h"

#include <QFile>
#include <QHash>
#include <QSet>

namespace kav {

namespace {

QString readResource(const QString& name) {
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly)) throw DbError(DbError::Kind::Other, QStringLiteral("缺少资源 ") + name);
    return QString::fromUtf8(f.readAll());
}

// Runs the probe; true when it failed with exactly the awaited kind of error. Any other error
// ends the step silently.
bool probeMisses(Db& db, const QString& probe, DbError::Kind awaited) {
    try {
        db.query(probe);
        return false;
    } catch (const DbError& e) {
        return e.kind() == awaited;
    }
}

const QStringList kPersonTables = {"dab", "gzbd", "xlb", "khb", "jlb"};

// Repairs person keys by a mapping from old key to new. A new key that another person already
// holds, or that two old keys would share, is not given: those keys stay as they are.
void applyKeyMap(Db& db, const QHash<QString, QString>& wanted, const QStringList& tables) {
    if (wanted.isEmpty()) return;
    QSet<QString> held;
    for (const QString& t : {QStringLiteral("dab"), QStringLiteral("txb")})
        for (const Row& r : db.query(QStringLiteral("select distinct 序号 from %1").arg(t)))
            held.insert(r.text(QStringLiteral("序号")));
    QHash<QString, int> targetCount;
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) ++targetCount[it.value()];
    Transaction tx(db);
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        const QString& from = it.key();
        const QString& to = it.value();
        if (from == to) continue;
        if (targetCount.value(to) > 1 || held.contains(to)) continue;
        for (const QString& t : tables)
            db.exec(QStringLiteral("update %1 set 序号=? where 序号=?").arg(t), {to, from});
    }
    tx.commit();
}

QSet<QString> keysOf(Db& db, const QStringList& tables) {
    QSet<QString> keys;
    for (const QString& t : tables) {
        if (!db.tableExists(t)) continue;
        for (const Row& r : db.query(QStringLiteral("select distinct 序号 from %1 where 序号 is not null").arg(t)))
            keys.insert(r.text(QStringLiteral("序号")));
    }
    return keys;
}

void repairPersonKeys(Db& db) {
    const RecordSet first = db.query(QStringLiteral("select 序号 from dab limit 1"));
    if (first.isEmpty()) return;
    const int len = first.first().text(QStringLiteral("序号")).trimmed().size();
    QHash<QString, QString> map;
    if (len == 4) {
        // Four-digit keys of an old file get a leading zero, the retirees' too, so that a
        // retiree keeps the link to the records stored under the key.
        QStringList tables = kPersonTables;
        tables << QStringLiteral("txb");
        for (const QString& k : keysOf(db, tables))
            if (k.size() == 4) map.insert(k, QLatin1Char('0') + k);
        applyKeyMap(db, map, tables);
    } else {
        for (const QString& k : keysOf(db, kPersonTables))
            if (k.size() > 5) map.insert(k, k.right(5));
        applyKeyMap(db, map, kPersonTables);
    }
}

} // namespace

QString SchemaScript() { return readResource(QStringLiteral(":/kavlor/schema.sql")); }
QString IndexScript() { return readResource(QStringLiteral(":/kavlor/indexes.sql")); }

void UpgradeSchema(Db& db) {
    bool missingColumn = false;
    try {
        repairPersonKeys(db);
        db.query(QStringLiteral("select 排序 from dwmc  "));
        db.exec(QStringLiteral("update dwmc set 排序=编号  where  排序 is null"));
    } catch (const DbError& e) {
        if (e.kind() != DbError::Kind::MissingColumn) return;
        missingColumn = true;
    }
    if (!missingColumn) return;
    Transaction tx(db);
    db.exec(QStringLiteral("alter  table  dwmc add  排序 int"));
    db.exec(QStringLiteral("alter  table  dab add  排序 int"));
    db.exec(QStringLiteral("update dwmc set 排序=编号 "));
    db.exec(QStringLiteral("create table txjt ([职务类别] text(30),[类别] text(30),[津贴] text(10))"));
    db.exec(QStringLiteral("create table hyjt ([职务类别] text(30),[类别] text(30),[津贴] text(10))"));
    db.exec(QStringLiteral(
        "create table txtz ([年份] text(10),[编号] text(10),[姓名] text(10),[性别] text(10),[出生年月] "
        "text(10),[工作时间] text(30),[职务] text(30),[职务类别] text(30),[级别] text(10),[档次] "
        "text(10),[起薪时间] text(10),[内容] memo,[工作年限] text(10),[高出部分] text(10),[序号] "
        "text(10),[所属单位] text(50),[批准单位] text(50))"));
    db.exec(QStringLiteral(
        "create table txbd ([序号] text(10),[原退休费] text(10),[现退休费] text(10),[原津补贴] "
        "text(10),[现津补贴] text(10),[变化年月] text(10),[合计] text(10),[增加退休费] "
        "text(10),[增加津贴] text(10))"));
    tx.commit();
}

void EnsureArchiveTables(Db& db) {
    if (!probeMisses(db, QStringLiteral("select * from xxjl "), DbError::Kind::MissingTable)) return;
    Transaction tx(db);
    db.exec(QStringLiteral(
        "create table xxjl ([序号] text(10),[变化年月] text(10),[变化原因] text(30),[职务类别] "
        "text(30),[职务] text(30),[非领导] text(10),[原单位] text(30),[现单位] text(30),[行业津贴] "
        "text(30))"));
    db.exec(QStringLiteral("create table jsx ([序号] text(10),[姓名] text(20),[年度] text(10),[编号] "
                           "text(10),[起薪日期] text(10),[内容] memo)"));
    tx.commit();
}

void EnsureTempCareerTable(Db& db) {
    if (!probeMisses(db, QStringLiteral("select * from tempjl "), DbError::Kind::MissingTable)) return;
    // The counter is SQLite's auto-numbered integer key.
    db.exec(QStringLiteral(
        "create table tempjl ([编号] integer primary key autoincrement,[所属单位] text (50),[单位编号] "
        "text (10),[序号] text(10),[变化年月] text(10),[变化原因] text(20),[职务类别] text(20),    "
        "[职务] text(20),    [非领导] text(2),[岗位等级] text(10),[特殊岗位] text(10),[处理] text(10))"));
}

void EnsureAllowancePostColumn(Db& db) {
    if (!probeMisses(db, QStringLiteral("select * from jtbt where 岗位='8' "), DbError::Kind::MissingColumn))
        return;
    db.exec(QStringLiteral("alter  table  jtbt add  岗位 text(10)"));
}

void EnsureServiceColumns(Db& db) {
    if (!probeMisses(db, QStringLiteral("select * from dab where 扣减年限='' "), DbError::Kind::MissingColumn))
        return;
    // SQLite adds one column per statement.
    Transaction tx(db);
    for (const char* col : {"更改工龄 text(20)", "扣减年限 text(20)", "代理否 text(10)", "代转正时间 text(20)",
                            "代工作时间 text(20)"})
        db.exec(QStringLiteral("alter  table  dab add  ") + QString::fromUtf8(col));
    tx.commit();
}

void EnsureIndustryAllowanceColumns(Db& db) {
    if (!probeMisses(db, QStringLiteral("select * from hyjt where 岗位='8' "), DbError::Kind::MissingColumn))
        return;
    Transaction tx(db);
    db.exec(QStringLiteral("alter  table  hyjt add  岗位 text(10)"));
    db.exec(QStringLiteral("alter  table  hyjt add  执行年月 text(10)"));
    tx.commit();
}

void EnsureRemoteAllowanceDate(Db& db) {
    if (!probeMisses(db, QStringLiteral("select * from byjt where 执行日期='2011.07' "),
                     DbError::Kind::MissingColumn))
        return;
    Transaction tx(db);
    db.exec(QStringLiteral("alter  table  byjt add  执行日期 text(10)"));
    db.exec(QStringLiteral("update byjt set 执行日期='2006.07'"));
    tx.commit();
}

void EnsureIdentityColumns(Db& db) {
    if (!probeMisses(db, QStringLiteral("select * from dab where 身份证号='111' "), DbError::Kind::MissingColumn))
        return;
    Transaction tx(db);
    db.exec(QStringLiteral("alter  table  dab add  身份证号 text(50)"));
    db.exec(QStringLiteral("alter  table  dab add  银行账号 text(50)"));
    tx.commit();
}

void EnsureIndexes(Db& db) {
    // An index on a table or column an older file lacks altogether is skipped, not fatal.
    for (const QString& raw : IndexScript().split(QLatin1Char(';'))) {
        QStringList lines;
        for (const QString& l : raw.split(QLatin1Char('\n')))
            if (!l.trimmed().startsWith(QLatin1String("--"))) lines << l;
        const QString st = lines.join(QLatin1Char('\n')).trimmed();
        if (st.isEmpty()) continue;
        try {
            db.exec(st);
        } catch (const DbError& e) {
            if (e.kind() != DbError::Kind::MissingTable && e.kind() != DbError::Kind::MissingColumn) throw;
        }
    }
}

void RunStartupUpgrade(Db& db) {
    UpgradeSchema(db);
    EnsureArchiveTables(db);
    EnsureTempCareerTable(db);
    EnsureAllowancePostColumn(db);
    EnsureServiceColumns(db);
    EnsureIndustryAllowanceColumns(db);
    EnsureRemoteAllowanceDate(db);
    EnsureIdentityColumns(db);
    EnsureIndexes(db);
}

void CutRetireeKeys(Db& db) {
    QHash<QString, QString> map;
    for (const QString& k : keysOf(db, {QStringLiteral("txb")}))
        if (k.size() > 5) map.insert(k, k.right(5));
    applyKeyMap(db, map, {QStringLiteral("txb")});
}

} // namespace kav
