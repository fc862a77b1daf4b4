// Keeping the units of a province of 10,000 persons with about twenty salary rows each: renaming
// and deleting its big unit (2,000 persons unless told otherwise) against the same statements
// run bare in one transaction, and the load of the unit tree against the bare queries behind
// it. Each figure is the best of several rounds.
//
// Usage: bench_units [persons, default 10000] [persons in the big unit, default 2000]
#include "Generator.h"
#include "UnitMaintenance.h"
#include "UnitTree.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

using namespace kav;
using namespace Qt::StringLiterals;

namespace {

double bestMs(int rounds, const std::function<void()>& before, const std::function<void()>& run,
              const std::function<void()>& after) {
    double best = 1e18;
    for (int i = 0; i < rounds; ++i) {
        before();
        QElapsedTimer t;
        t.start();
        run();
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
        after();
    }
    return best;
}

// Salary rows copied until the persons have about `perPerson` each.
void topUpSalaryRows(Db& db, int persons, int perPerson) {
    Transaction t(db);
    for (;;) {
        const qint64 have = db.scalar(u"select count(*) from gzbd"_s).toLongLong();
        const qint64 missing = qint64(persons) * perPerson - have;
        if (missing <= 0) break;
        db.exec(u"insert into gzbd select * from gzbd order by rowid limit ?"_s, {missing});
    }
    t.commit();
}

units::UnitFields fieldsOf(const records::UnitRow& u, const QString& name) {
    units::UnitFields f;
    f.name = name;
    f.level = u.level.text();
    f.nature = u.nature.text();
    f.funding = u.funding.text();
    f.extraSteps = u.extraSteps.text();
    f.remoteClass = u.remoteClass.text();
    f.mayFloat = u.mayFloat.text();
    return f;
}

// The statements of a rename, bare: the check, the unit's row and every copy of the name.
void bareRename(Db& db, const QString& code, const QString& from, const QString& to,
                const records::UnitRow& u) {
    Transaction t(db);
    db.query(u"select * from dwmc where 编号=? limit 1"_s, {code});
    db.scalar(u"select exists(select 1 from dwmc where trim(ifnull(单位名称,''))=? and ifnull(编号,'')<>?)"_s,
              {to, code});
    db.exec(
        u"update dwmc set 单位名称=?,单位性质=?,经费来源=?,转正高定=?,边远津贴类别=?,可否浮动工资=? where 编号=?"_s,
        {to, u.nature.toValue(), u.funding.toValue(), u.extraSteps.toValue(), u.remoteClass.toValue(),
         u.mayFloat.toValue(), code});
    db.exec(u"update dwmc set 上级单位=? where trim(上级单位)=?"_s, {to, from});
    for (const char* table : {"dab", "jlb", "xlb", "gzbd", "khb", "txb"})
        db.exec(u"update %1 set 所属单位=? where trim(所属单位)=?"_s.arg(QString::fromLatin1(table)),
                {to, from});
    t.commit();
}

void bareDelete(Db& db, const QString& code, const QString& name) {
    Transaction t(db);
    db.query(u"select * from dwmc where 编号=? limit 1"_s, {code});
    db.scalar(u"select exists(select 1 from dwmc where trim(ifnull(上级单位,''))=? and ifnull(层次,'')<>'一' "
              "and ifnull(编号,'')<>?)"_s,
              {name, code});
    db.exec(u"delete from dwmc where 编号=?"_s, {code});
    for (const char* table : {"jlb", "xlb", "khb", "gzbd"})
        db.exec(u"delete from %1 where 序号 in (select 序号 from dab where 单位编号=?)"_s.arg(
                    QString::fromLatin1(table)),
                {code});
    db.exec(u"delete from dab where 单位编号=?"_s, {code});
    t.commit();
}

// The queries of the tree, each row read as text: the top units, then below each unit its
// children, depth first.
int bareTree(Db& db) {
    int nodes = 0;
    std::function<void(int, const QString&)> level = [&](int depth, const QString& parent) {
        const RecordSet rs =
            depth == 1
                ? db.query(u"select * from dwmc where 层次 = ? order by 排序, rowid"_s, {u"一"_s})
                : db.query(u"select * from dwmc where 层次 = ? and 上级单位 = ? order by 排序, rowid"_s,
                           {units::LevelName(depth), parent});
        for (const Row& r : rs) {
            ++nodes;
            const QString name = r.text(u"单位名称"_s);
            r.text(u"编号"_s);
            if (depth < 4) level(depth + 1, name.trimmed());
        }
    };
    level(1, QString());
    return nodes;
}

void report(const QString& what, double logic, double bare, double limit, double maxMs = 0) {
    const double ratio = bare > 0 ? logic / bare : 0;
    const bool ok = ratio <= limit && (maxMs == 0 || logic < maxMs);
    std::printf("%-34s %9.2f ms   bare %9.2f ms   ratio %5.2f (<= %.1f%s)  %s\n", qPrintable(what), logic,
                bare, ratio, limit, maxMs > 0 ? qPrintable(u", < %1 ms"_s.arg(maxMs)) : "",
                ok ? "ok" : "TOO SLOW");
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::ProvinceShape shape;
    shape.firstUnitPersons = 2000;
    if (argc > 1) shape.persons = QString::fromLocal8Bit(argv[1]).toInt();
    if (argc > 2) shape.firstUnitPersons = QString::fromLocal8Bit(argv[2]).toInt();

    QTemporaryDir dir;
    const QString path = dir.filePath(u"jbk.mdb"_s);
    const QString key = u"bench-key"_s;
    QElapsedTimer made;
    made.start();
    const bench::ProvinceSummary sum = bench::GenerateProvince(path, key, shape);
    Db db;
    db.open(path, key);
    bench::AddPayHistories(db, shape.seed);
    topUpSalaryRows(db, shape.persons, 20);
    const QString code = sum.bigUnitCode;
    const records::UnitRow unit = *records::UnitRecords(db).find(code);
    const QString name = unit.name.trimmed();
    // The unit is named by the persons it was made with, as the clerk would count them.
    const qint64 unitPersons = db.scalar(u"select count(*) from dab where 单位编号=?"_s, {code}).toLongLong();
    const QString unitOf = u"the unit of %1"_s.arg(QLocale(QLocale::English).toString(unitPersons));
    std::printf("%d units, %d persons, %lld salary rows, %lld in unit %s (%s); made in %.1f s\n", sum.units,
                sum.persons, db.scalar(u"select count(*) from gzbd"_s).toLongLong(),
                db.scalar(u"select count(*) from gzbd where 单位编号=?"_s, {code}).toLongLong(),
                qPrintable(code), qPrintable(name), double(made.elapsed()) / 1000);

    const int rounds = 7;
    const QString other = name + u"甲"_s;
    units::UnitMaintenance logic(db);
    // Each round renames the unit away and, outside the timing, back; the two runs take turns so
    // that both meet the same state of the file and its log.
    double renameLogic = 1e18, renameBare = 1e18;
    for (int i = 0; i < rounds; ++i) {
        renameLogic = std::min(renameLogic, bestMs(
                                                1, [] {}, [&] { logic.update(code, fieldsOf(unit, other)); },
                                                [&] { logic.update(code, fieldsOf(unit, name)); }));
        renameBare = std::min(renameBare, bestMs(
                                              1, [] {}, [&] { bareRename(db, code, name, other, unit); },
                                              [&] { bareRename(db, code, other, name, unit); }));
    }
    report(u"rename "_s + unitOf, renameLogic, renameBare, 1.5);

    // A delete is measured inside an outer transaction rolled back afterwards, so every round
    // deletes the same rows; the delete's own transaction is then a savepoint, in both runs.
    std::unique_ptr<Transaction> outer;
    auto begin = [&] { outer = std::make_unique<Transaction>(db); };
    auto undo = [&] { outer.reset(); };
    double deleteLogic = 1e18, deleteBare = 1e18;
    for (int i = 0; i < rounds; ++i) {
        deleteLogic = std::min(deleteLogic, bestMs(
                                                1, begin,
                                                [&] {
                                                    if (logic.remove(code) != units::Refusal::None)
                                                        std::fprintf(stderr, "delete refused\n");
                                                },
                                                undo));
        deleteBare = std::min(deleteBare, bestMs(
                                              1, begin, [&] { bareDelete(db, code, name); }, undo));
    }
    report(u"delete "_s + unitOf, deleteLogic, deleteBare, 1.5);

    QTreeWidget tree;
    int nodes = 0;
    const double treeLogic = bestMs(
        rounds * 2, [] {}, [&] { FillUnitTree(db, &tree); }, [&] { nodes = NodeCount(&tree); });
    int bareNodes = 0;
    const double treeBare = bestMs(
        rounds * 2, [] {}, [&] { bareNodes = bareTree(db); }, [] {});
    std::printf("tree: %d nodes (bare %d)\n", nodes, bareNodes);
    report(u"load the unit tree"_s, treeLogic, treeBare, 3, 100);
    return 0;
}
