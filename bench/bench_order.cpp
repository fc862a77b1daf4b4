// Moving 500 persons of a big unit to another unit and saving the staff order of that unit,
// each against the same statements run bare in one transaction; the transfer and staff-order
// lists of the unit and the loads of an allowance-standard editor holding 50 standards, each
// against its bare query (rows read as text). Each figure is the best of several rounds.
//
// Usage: bench_order [persons in the big unit, default 2000]
#include "AllowanceStandards.h"
#include "BenchSupport.h"
#include "Generator.h"
#include "StaffOrder.h"
#include "StaffTransfer.h"
#include "StandardSource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace kav;

namespace {

using bench::bestMs;
using bench::readAll;

const QString kKey = QStringLiteral("bench-key");

void report(const char* what, double ours, double bare, double limit) {
    const double ratio = bare > 0 ? ours / bare : 0;
    std::printf("%-44s %9.2f ms   bare %9.2f ms   ratio %5.2f  (limit %.1f)%s\n", what, ours, bare, ratio,
                limit, ratio <= limit ? "" : "  OVER");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int unitPersons = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 2000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("jbk.mdb"));
    bench::ProvinceShape shape;
    shape.persons = 10000;
    shape.firstUnitPersons = unitPersons;
    const QString bigUnit = bench::GenerateProvince(path, kKey, shape).bigUnitCode;
    Db db;
    db.open(path, kKey);
    bench::AddPayHistories(db, 7);
    // About twenty salary rows a person: the histories above and yearly rows before 2006.
    {
        Transaction t(db);
        db.exec(
            QStringLiteral("with recursive y(n) as (select 1990 union all select n+1 from y where n < 2003) "
                           "insert into gzbd (序号, 单位编号, 所属单位, 变化原因, 执行年月, 合计) "
                           "select 序号, 单位编号, 所属单位, '正常晋档', printf('%04d.01', n), '900' "
                           "from dab, y"));
        t.commit();
    }
    const int persons = db.scalar(QStringLiteral("select count(*) from dab")).toInt();
    const double salaryRows = db.scalar(QStringLiteral("select count(*) from gzbd")).toDouble() / persons;
    const QString bigName =
        db.scalar(QStringLiteral("select 单位名称 from dwmc where 编号=?"), {bigUnit}).toString().trimmed();
    const QString otherUnit =
        db.scalar(QStringLiteral("select 编号 from dwmc where 编号<>? order by rowid limit 1"), {bigUnit})
            .toString();
    const QString otherName =
        db.scalar(QStringLiteral("select 单位名称 from dwmc where 编号=?"), {otherUnit}).toString().trimmed();
    std::printf("%d persons, %.1f salary rows a person, a unit of %d\n", persons, salaryRows,
                db.scalar(QStringLiteral("select count(*) from dab where 单位编号=?"), {bigUnit}).toInt());

    bench::StderrNotifier notifier(true); // every question answered yes
    const int rounds = 5;

    // ---- transfer of 500 persons: there with the window's logic, back with bare statements ----
    QStringList keys;
    for (const Row& r :
         db.query(QStringLiteral("select 序号 from dab where 单位编号=? order by 排序 limit 500"), {bigUnit}))
        keys << r.text(QStringLiteral("序号"));
    order::StaffTransfer transfer(db, notifier);
    const QStringList tables = {QStringLiteral("dab"), QStringLiteral("jlb"), QStringLiteral("khb"),
                                QStringLiteral("gzbd"), QStringLiteral("xlb")};
    auto bareMove = [&](const QString& code, const QString& name) {
        Transaction t(db);
        for (const QString& key : keys)
            for (const QString& table : tables)
                db.exec(QStringLiteral("update %1 set 单位编号=?, 所属单位=? where 序号=?").arg(table),
                        {code, name, key});
        t.commit();
    };
    // Each round moves the persons there and back, once through the logic and once bare.
    double ours = 1e18, bare = 1e18;
    for (int i = 0; i < rounds; ++i) {
        ours = std::min(ours, bestMs(1, [&] {
                                  transfer.transfer(keys, otherName, otherUnit);
                                  transfer.transfer(keys, bigName, bigUnit);
                              }) / 2);
        bare = std::min(bare, bestMs(1, [&] {
                                  bareMove(otherUnit, otherName);
                                  bareMove(bigUnit, bigName);
                              }) / 2);
    }
    report("transfer of 500 persons", ours, bare, 1.5);

    // ---- saving the staff order of the big unit ----
    order::StaffOrder staffOrder(db, notifier);
    staffOrder.load(bigUnit);
    QStringList unitKeys;
    for (const auto& item : staffOrder.items())
        unitKeys << item.storedKey;
    const QString brief = QStringLiteral("序号,姓名,性别,职务类别,职务,出生年月,工作时间");
    auto bareSave = [&] {
        Transaction t(db);
        qint64 place = 0;
        for (const QString& key : unitKeys)
            db.exec(QStringLiteral("update dab set 排序=? where 序号=?"), {++place, key});
        t.commit();
    };
    auto bareList = [&] {
        readAll(db, QStringLiteral("select 序号, 姓名 from dab where 单位编号=? order by 排序, 序号"),
                {bigUnit});
    };
    ours = bestMs(rounds, [&] { records::StaffRecords(db).setOrder(unitKeys); });
    bare = bestMs(rounds, bareSave);
    report("saving the staff order", ours, bare, 1.5);
    // The window's button lists the unit again after saving.
    ours = bestMs(rounds, [&] { staffOrder.save(); });
    bare = bestMs(rounds, [&] {
        bareSave();
        bareList();
    });
    report("saving the staff order and listing again", ours, bare, 1.5);

    // ---- the lists of the unit ----
    ours = bestMs(rounds, [&] { (void)transfer.unitStaff(bigUnit); });
    bare = bestMs(rounds, [&] {
        readAll(db, QStringLiteral("select %1 from dab where 单位编号=? order by 排序").arg(brief),
                {bigUnit});
    });
    report("transfer list of the unit", ours, bare, 3);
    ours = bestMs(rounds, [&] { staffOrder.load(bigUnit); });
    bare = bestMs(rounds, bareList);
    report("staff-order list of the unit", ours, bare, 3);

    // ---- an allowance-standard editor holding 50 standards ----
    allowances::AllowanceStandards standards(db, notifier, allowances::StandardKind::Allowance());
    for (int i = 0; i < 50; ++i)
        standards.add(QStringLiteral("%1.%2").arg(1990 + i / 2).arg(i % 2 ? 7 : 1),
                      QStringLiteral("文%1").arg(i));
    db.exec(QStringLiteral("update jtbt set 津贴金额=cast(rowid % 900 + 100 as text)"));
    allowances::StandardSource source(db, allowances::StandardKind::Allowance());
    ours = bestMs(rounds, [&] {
        (void)standards.documents();
        (void)source.load();
    });
    bare = bestMs(rounds, [&] {
        readAll(db, QStringLiteral("select 执行年月, 执行文号 from jtwj order by 执行年月"), {});
        readAll(db, QStringLiteral("select 执行年月, 职务类别, 职务, 津贴金额 from jtbt"), {});
    });
    report("editor of 50 standards: lists and all rows", ours, bare, 3);
    std::printf("rows in the editor: %d\n", int(source.load().size()));
    return 0;
}
