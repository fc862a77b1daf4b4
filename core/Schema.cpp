#include "Schema.h"

#include "RetireeRecords.h"
#include "StaffRecords.h"
#include "Values.h"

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

// Which rows a key repair moves: a serving person's records (the person tables), a retiree's row,
// or both, so that a retiree keeps the link to the records stored under the key.
struct KeyScope {
    bool serving = false;
    bool retired = false;
};

// Repairs person keys by a mapping from old key to new. A new key that another person already
// holds, or that two old keys would share, is not given: those keys stay as they are. The whole
// map is one transaction.
void applyKeyMap(Db& db, const QHash<QString, QString>& wanted, KeyScope scope) {
    if (wanted.isEmpty()) return;
    records::StaffRecords staff(db);
    records::RetireeRecords retirees(db);
    QSet<QString> held = staff.keys();
    if (db.tableExists(QStringLiteral("txb"))) held.unite(retirees.keys());
    QHash<QString, int> targetCount;
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
        ++targetCount[it.value()];
    // Each key's few short statements never reach the connection's progress handler; a
    // province's keys take seconds, so the loop calls it itself.
    const std::function<void()> tick = db.busyHandler();
    Transaction tx(db);
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        if (tick) tick();
        const QString& from = it.key();
        const QString& to = it.value();
        if (from == to) continue;
        if (targetCount.value(to) > 1 || held.contains(to)) continue;
        if (scope.serving) staff.changeKey(from, to);
        if (scope.retired) retirees.changeKey(from, to);
    }
    tx.commit();
}

// The number the full upgrade leaves in the file's header (SQLite's user version): the layout
// is this version's and every person key has been repaired. A file without it (an older
// installation's, or one that took in rows from elsewhere) gets the full-table steps again.
constexpr int kUpgradedMark = 1;

void repairPersonKeys(Db& db) {
    records::StaffRecords staff(db);
    const std::optional<QString> first = staff.firstKey();
    if (!first) return;
    QHash<QString, QString> map;
    if (first->trimmed().size() == 4) {
        // Four-digit keys of an old file get a leading zero, the retirees' too, so that a
        // retiree keeps the link to the records stored under the key. A file without the
        // retiree table has no retiree to carry along.
        const bool retirees = db.tableExists(QStringLiteral("txb"));
        QSet<QString> keys = staff.keysWithRecords();
        if (retirees) keys.unite(records::RetireeRecords(db).keys());
        for (const QString& k : keys)
            if (k.size() == 4) map.insert(k, QLatin1Char('0') + k);
        applyKeyMap(db, map, {.serving = true, .retired = retirees});
    } else {
        for (const QString& k : staff.keysWithRecords())
            if (k.size() > 5) map.insert(k, k.right(5));
        applyKeyMap(db, map, {.serving = true});
    }
}

} // namespace

QString SchemaScript() {
    return readResource(QStringLiteral(":/kavlor/schema.sql"));
}
QString IndexScript() {
    return readResource(QStringLiteral(":/kavlor/indexes.sql"));
}

bool UpgradeSchema(Db& db) {
    try {
        repairPersonKeys(db);
        db.query(QStringLiteral("select 排序 from dwmc  "));
        db.exec(QStringLiteral("update dwmc set 排序=编号  where  排序 is null"));
        return true;
    } catch (const DbError& e) {
        // Only a missing column marks a file from before the sort columns, and only such a file
        // gets them with the retiree tables. Any other failure ends this step quietly and the
        // later steps still run, as each step answers only for its own absence: the key repair
        // has rolled back whole and is tried again at the next start, and a file that is not
        // ours was refused by the open already. What follows the awaited error is not trapped.
        if (e.kind() != DbError::Kind::MissingColumn) return false;
    }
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
    return true;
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
    if (!probeMisses(db, QStringLiteral("select * from dab where 扣减年限='' "),
                     DbError::Kind::MissingColumn))
        return;
    // SQLite adds one column per statement.
    Transaction tx(db);
    for (const char* col : {"更改工龄 text(20)", "扣减年限 text(20)", "代理否 text(10)",
                            "代转正时间 text(20)", "代工作时间 text(20)"})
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
    db.exec(QStringLiteral("update byjt set 执行日期=?"), {kReformMonth});
    tx.commit();
}

void EnsureIdentityColumns(Db& db) {
    if (!probeMisses(db, QStringLiteral("select * from dab where 身份证号='111' "),
                     DbError::Kind::MissingColumn))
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

bool FullUpgradeNeeded(Db& db) {
    return db.scalar(QStringLiteral("pragma user_version")).toInt() < kUpgradedMark;
}

void MarkFullUpgradeNeeded(Db& db) {
    db.exec(QStringLiteral("pragma user_version=0"));
}

void RunStartupUpgrade(Db& db) {
    // The steps below read whole person tables; on a province's file that is seconds at every
    // start. They run only until they have once gone through on this file.
    if (FullUpgradeNeeded(db)) {
        const bool complete = UpgradeSchema(db);
        EnsureArchiveTables(db);
        EnsureTempCareerTable(db);
        EnsureAllowancePostColumn(db);
        EnsureServiceColumns(db);
        EnsureIndustryAllowanceColumns(db);
        EnsureRemoteAllowanceDate(db);
        EnsureIdentityColumns(db);
        EnsureIndexes(db);
        // A step that ended on an error it does not await is tried again at the next start.
        if (complete) db.exec(QStringLiteral("pragma user_version=%1").arg(kUpgradedMark));
        return;
    }
    EnsureIndexes(db);
}

void CutRetireeKeys(Db& db) {
    if (!db.tableExists(QStringLiteral("txb"))) return;
    QHash<QString, QString> map;
    for (const QString& k : records::RetireeRecords(db).keys())
        if (k.size() > 5) map.insert(k, k.right(5));
    applyKeyMap(db, map, {.retired = true});
}

} // namespace kav
