// The career-event engine on the big unit (1,000 persons) of a generated province, left as a clerk
// leaves it (ClerkState.h: each person's older events computed, the newest pending, one career
// in fifty typed whole and never computed):
//   0. the unit run on the data as it stands: the newest event of most persons computed, the
//      careers typed whole left as they were, then the same run again, where those are left a
//      second time and nothing else is pending;
//   1. every person's history computed from scratch (ReplayAll, one transaction a person);
//   2. the unit run with nothing pending (CalcUnitSalaries: only the yearly progression looks);
//   3. the floor: the same person rows read and the same number of salary rows written
//      directly through Db, in one transaction a person.
// Run on a 10,000-person province and on a 100,000-person one, so the per-person cost shows
// whether it depends on the size of the file. Each figure is the best of three rounds, every
// round on fresh copies of the generated file; the rounds run on disk, then again on /dev/shm,
// where a commit costs no sync.
//
// Usage: bench_engine [persons of the large province, 0 to skip; default 99999]
//
// bench_engine --province FILE [KEY] computes a province made by kavlor_generate (as a clerk leaves
// it, unless made --typed) unit by unit with the unit run, as 计算全部 computes a unit: every unit as
// the file stands, then every unit again,
// and prints persons per second, the time against the floor's and the peak memory, on disk and
// with syncs free (/dev/shm); without KEY it opens the file with the default database password,
// as kavlor_generate makes it.
//
// bench_engine --dump FILE computes a generated unit of 2,000 persons (fixed seed, fixed clock), as a
// clerk leaves it: the unit run on that data, every history from scratch, the unit run with nothing
// pending and with some newest events pending again, and after each writes the unit's salary,
// career, appraisal, education and staff rows to FILE as sorted text, so two builds of the
// engine can be compared byte for byte.
#include "ClerkState.h"
#include "Drivers.h"
#include "EngineContext.h"
#include "Generator.h"
#include "Replays.h"
#include "Settings.h"
#include "SqlBuild.h"
#include "Values.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace kav;

namespace {

std::unique_ptr<QTemporaryDir> syncsFreeFolder();

const QString kKey = QStringLiteral("bench");

class SilentNotifier : public Notifier {
  public:
    void message(const QString&, const QString&, MsgIcon) override { ++messages; }
    bool ask(const QString&, const QString&, MsgButtons, MsgIcon) override { return true; }
    int messages = 0;
};

struct Measure {
    double ms = 0;
    quint64 statements = 0;
};

struct Figures {
    int persons = 0;
    int rowsWritten = 0;
    int rowsFirstRun = 0; // written by the first unit run
    int messages = 0;
    Measure firstRun, refusedAgain, scratch, again, floor;
};

QStringList unitKeys(Db& db, const QString& unit) {
    QStringList keys;
    for (const Row& r :
         db.query(QStringLiteral("select 序号 from dab where 单位编号=? order by 序号"), {unit}))
        keys << r.text(QStringLiteral("序号")).trimmed();
    return keys;
}

// The salary rows written since the row `afterRowId`, by person: the engine deletes what a
// computation replaces and inserts the new rows, so these are the rows it wrote.
QHash<QString, int> salaryRowsWrittenAfter(Db& db, qint64 afterRowId) {
    QHash<QString, int> rows;
    for (const Row& r :
         db.query(QStringLiteral("select 序号 as k, count(*) as n from gzbd where rowid>? group by 序号"),
                  {afterRowId}))
        rows.insert(r.text(QStringLiteral("k")), r.value(QStringLiteral("n")).toInt());
    return rows;
}

// The same reads the engine needs of a person, and as many salary rows as it wrote for them.
Measure runFloor(Db& db, const QStringList& keys, const QHash<QString, int>& rowsPerPerson) {
    const QString columns =
        QStringLiteral("序号,单位编号,所属单位,变化原因,执行年月,职务类别,职务,非领导,特殊岗位,级别,档次,"
                       "岗位工资,薪级工资,教护,"
                       "房贴,津贴补贴,特殊津贴1,特殊津贴2,特殊津贴3,边远津贴,合计,月增资,审批年月");
    const quint64 s0 = db.statementCount();
    QElapsedTimer t;
    t.start();
    for (const QString& key : keys) {
        Transaction tx(db);
        int touched = 0;
        for (const char* table : {"dab", "jlb", "xlb", "khb", "gzbd"})
            touched +=
                db.query(QStringLiteral("select * from %1 where 序号=?").arg(QString::fromUtf8(table)), {key})
                    .size();
        const int n = rowsPerPerson.value(key);
        for (int i = 0; i < n; ++i) {
            db.exec(BuildInsertSql(QStringLiteral("gzbd"), columns,
                                   {key,
                                    QStringLiteral("1"),
                                    QStringLiteral("单位"),
                                    QStringLiteral("正常晋档"),
                                    MakeMonth(2007 + i % 20, 1),
                                    QStringLiteral("公务员"),
                                    QStringLiteral("科员"),
                                    QStringLiteral("否"),
                                    QString(""),
                                    QString::number(24),
                                    QString::number(1 + i),
                                    QStringLiteral("380"),
                                    QString::number(400 + touched),
                                    QString(""),
                                    QString(""),
                                    QString(""),
                                    QString(""),
                                    QString(""),
                                    QString(""),
                                    QString(""),
                                    QString::number(780 + i),
                                    QStringLiteral("30.00"),
                                    QString("")}));
        }
        tx.commit();
    }
    return {t.nsecsElapsed() / 1e6, db.statementCount() - s0};
}

Measure faster(const Measure& a, const Measure& b) {
    return (a.ms > 0 && a.ms <= b.ms) ? a : b;
}

// One round on fresh copies of the generated file: the engine's three runs, then the floor.
Figures measureRound(const QString& source, const QString& folder, const bench::ProvinceSummary& summary,
                     const bench::ProvinceShape& shape) {
    Figures f;
    const QString enginePath = folder + QStringLiteral("/engine.mdb");
    const QString floorPath = folder + QStringLiteral("/floor.mdb");
    QFile::remove(enginePath);
    QFile::remove(floorPath);
    if (!QFile::copy(source, enginePath) || !QFile::copy(source, floorPath))
        throw std::runtime_error("cannot copy the generated file");

    FixedClock clock(shape.today);
    SilentNotifier notifier;
    QHash<QString, int> rowsPerPerson;
    QStringList keys;
    {
        Db db;
        db.open(enginePath, kKey);
        // The standards' answers kept across the computations, as for a whole province.
        Standards standards(db);
        EngineContext ctx{db, clock, notifier, summary.bigUnitCode, nullptr, &standards};
        keys = unitKeys(db, summary.bigUnitCode);
        f.persons = keys.size();

        const qint64 lastRowId =
            db.scalar(QStringLiteral("select ifnull(max(rowid), 0) from gzbd")).toLongLong();
        quint64 s0 = db.statementCount();
        QElapsedTimer t;
        t.start();
        CalcUnitSalaries(ctx);
        f.firstRun = {t.nsecsElapsed() / 1e6, db.statementCount() - s0};
        for (const int n : salaryRowsWrittenAfter(db, lastRowId))
            f.rowsFirstRun += n;

        // The same run again: the careers typed whole are left as they were again, and nobody else
        // has anything pending.
        s0 = db.statementCount();
        t.restart();
        CalcUnitSalaries(ctx);
        f.refusedAgain = {t.nsecsElapsed() / 1e6, db.statementCount() - s0};

        s0 = db.statementCount();
        t.restart();
        for (const QString& key : keys) {
            ctx.CurrentUnitCode = summary.bigUnitCode;
            ReplayAll(ctx, key);
        }
        f.scratch = {t.nsecsElapsed() / 1e6, db.statementCount() - s0};

        for (const Row& r :
             db.query(QStringLiteral("select g.序号 as k, count(*) as n from gzbd g join dab d "
                                     "on d.序号=g.序号 where d.单位编号=? group by g.序号"),
                      {summary.bigUnitCode}))
            rowsPerPerson.insert(r.text(QStringLiteral("k")), r.value(QStringLiteral("n")).toInt());
        for (int n : rowsPerPerson)
            f.rowsWritten += n;

        ctx.CurrentUnitCode = summary.bigUnitCode;
        s0 = db.statementCount();
        t.restart();
        CalcUnitSalaries(ctx);
        f.again = {t.nsecsElapsed() / 1e6, db.statementCount() - s0};
        const int rowsAfter =
            db.scalar(QStringLiteral("select count(*) from gzbd g join dab d on d.序号=g.序号 "
                                     "where d.单位编号=?"),
                      {summary.bigUnitCode})
                .toInt();
        if (rowsAfter != f.rowsWritten)
            std::printf("note: the run with nothing pending changed the row count (%d -> %d)\n",
                        f.rowsWritten, rowsAfter);
        db.close();
    }
    f.messages = notifier.messages;
    {
        Db db;
        db.open(floorPath, kKey);
        f.floor = runFloor(db, keys, rowsPerPerson);
        db.close();
    }
    QFile::remove(enginePath);
    QFile::remove(floorPath);
    return f;
}

// The best of three rounds of each run in a folder, every round on fresh copies of one generated
// file, so that another program's burst on the machine does not pass for the engine's cost.
Figures bestOfRounds(const QString& source, const QString& folder, const bench::ProvinceSummary& summary,
                     const bench::ProvinceShape& shape) {
    constexpr int kRounds = 3;
    Figures f;
    for (int round = 0; round < kRounds; ++round) {
        const Figures r = measureRound(source, folder, summary, shape);
        if (round == 0) {
            f = r;
            continue;
        }
        f.firstRun = faster(f.firstRun, r.firstRun);
        f.refusedAgain = faster(f.refusedAgain, r.refusedAgain);
        f.scratch = faster(f.scratch, r.scratch);
        f.again = faster(f.again, r.again);
        f.floor = faster(f.floor, r.floor);
    }
    return f;
}

void printFigures(const char* where, const Figures& f) {
    const double n = f.persons;
    std::printf("unit %s: %d persons, %d salary rows written, %d engine messages (best of 3 rounds)\n", where,
                f.persons, f.rowsWritten, f.messages);
    std::printf(
        "  unit run, the newest events pending: %.1f ms, %.1f statements/person, %d salary rows written\n",
        f.firstRun.ms, f.firstRun.statements / n, f.rowsFirstRun);
    std::printf(
        "  the same run again (the careers typed whole left again): %.1f ms, %.1f statements/person\n",
        f.refusedAgain.ms, f.refusedAgain.statements / n);
    std::printf("  from scratch:        %8.1f ms  %7.1f persons/s  %6.1f statements/person\n", f.scratch.ms,
                n * 1000.0 / f.scratch.ms, f.scratch.statements / n);
    std::printf("  nothing pending:     %8.1f ms  %7.1f persons/s  %6.1f statements/person\n", f.again.ms,
                n * 1000.0 / f.again.ms, f.again.statements / n);
    std::printf("  floor:               %8.1f ms  %7.1f persons/s  %6.1f statements/person\n", f.floor.ms,
                n * 1000.0 / f.floor.ms, f.floor.statements / n);
    std::printf("  from scratch / floor:    %.2f (target <= 3)\n", f.scratch.ms / f.floor.ms);
    std::printf("  nothing pending / floor: %.2f (target <= 1.5)\n", f.again.ms / f.floor.ms);
    std::printf("  newest pending / nothing pending: %.2f (each newest event priced, its yearly rows "
                "regenerated)\n",
                f.firstRun.ms / f.again.ms);
    std::printf("  the same run again / nothing pending: %.2f (target <= 1: those left as they were cost "
                "no more)\n",
                f.refusedAgain.ms / f.again.ms);
}

bench::ClerkSummary leaveAsAClerkLeavesIt(const QString& path, const bench::ProvinceShape& shape) {
    Db db;
    db.open(path, kKey);
    const bench::ClerkSummary clerk = bench::LeaveAsAClerkLeavesIt(db, {.today = shape.today});
    db.close();
    return clerk;
}

// The runs on disk, then with syncs free; the figures on disk are given back.
Figures measure(const QString& folder, int persons) {
    const QString source = folder + QStringLiteral("/province_%1.mdb").arg(persons);
    QElapsedTimer gen;
    gen.start();
    const bench::ProvinceShape shape{.persons = persons, .firstUnitPersons = 1000};
    const bench::ProvinceSummary summary = bench::GenerateProvince(source, kKey, shape);
    const bench::ClerkSummary clerk = leaveAsAClerkLeavesIt(source, shape);
    std::printf("\n%d persons generated in %.1f s (%d career events; older events computed for %d persons, "
                "%d careers typed whole)\n",
                summary.persons, gen.nsecsElapsed() / 1e9, summary.careerEvents, clerk.computed,
                clerk.typedWhole);

    const Figures f = bestOfRounds(source, folder, summary, shape);
    printFigures("on disk", f);
    if (const auto shm = syncsFreeFolder()) {
        const Figures free = bestOfRounds(source, shm->path(), summary, shape);
        printFigures("syncs free (/dev/shm)", free);
        std::printf("  on disk / syncs free, from scratch: %.2f\n", f.scratch.ms / free.scratch.ms);
    }
    QFile::remove(source);
    return f;
}

// One field of the dump: NULL as \N, and the characters that would break the line or the
// columns escaped, so that a value can never pass for another.
QByteArray dumpField(const QVariant& v) {
    if (!v.isValid()) return QByteArrayLiteral("\\N");
    QString text;
    if (v.typeId() == QMetaType::Double)
        text = QString::number(v.toDouble(), 'g', 17);
    else
        text = v.toString();
    QByteArray out;
    for (const char c : text.toUtf8()) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The header line of column names, then every row as one line, the rows sorted by their bytes
// so that the order in which the engine wrote them does not matter.
QByteArray dumpPart(const RecordSet& rows) {
    std::vector<QByteArray> lines;
    lines.reserve(size_t(rows.size()));
    for (const Row& r : rows) {
        QByteArray line;
        for (int i = 0; i < r.size(); ++i) {
            if (i > 0) line += '\t';
            line += dumpField(r.at(i));
        }
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    QByteArray out = rows.columns().join(QLatin1Char('\t')).toUtf8() + '\n';
    for (const QByteArray& line : lines)
        out += line + '\n';
    return out;
}

// The person tables of the unit as they stand, each sorted line by line.
QByteArray dumpUnit(Db& db, const QString& unit) {
    QByteArray out;
    for (const char* table : {"gzbd", "jlb", "khb", "xlb"})
        out += dumpPart(db.query(QStringLiteral("select * from %1 where 序号 in (select 序号 from dab where "
                                                "单位编号=?)")
                                     .arg(QString::fromUtf8(table)),
                                 {unit}));
    out += dumpPart(db.query(QStringLiteral("select * from dab where 单位编号=?"), {unit}));
    return out;
}

QByteArray dumpSection(const char* title, Db& db, const QString& unit, SilentNotifier& notifier) {
    QByteArray out =
        QByteArray("## ") + title + " (" + QByteArray::number(notifier.messages) + " messages)\n";
    notifier.messages = 0;
    return out + dumpUnit(db, unit);
}

// Four runs over the generated unit as a clerk leaves it: the unit run on that data (older events
// computed, the newest pending, some careers typed whole), then on a second copy every history
// from scratch, the unit run with nothing pending, and the unit run once the newest event of
// every third person is pending again.
int dump(const QString& file) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/dump.mdb");
    const QString firstRunPath = dir.path() + QStringLiteral("/first.mdb");
    const bench::ProvinceShape shape{.persons = 2000, .firstUnitPersons = 2000};
    const bench::ProvinceSummary summary = bench::GenerateProvince(path, kKey, shape);
    leaveAsAClerkLeavesIt(path, shape);
    QFile::copy(path, firstRunPath);

    FixedClock clock(shape.today);
    SilentNotifier notifier;
    QByteArray text;
    {
        Db db;
        db.open(firstRunPath, kKey);
        EngineContext ctx{db, clock, notifier, summary.bigUnitCode, nullptr};
        CalcUnitSalaries(ctx);
        text += dumpSection("unit run as a clerk leaves the data", db, summary.bigUnitCode, notifier);
        db.close();
    }
    Db db;
    db.open(path, kKey);
    Standards standards(db);
    EngineContext ctx{db, clock, notifier, summary.bigUnitCode, nullptr, &standards};
    const QStringList keys = unitKeys(db, summary.bigUnitCode);
    for (const QString& key : keys) {
        ctx.CurrentUnitCode = summary.bigUnitCode;
        ReplayAll(ctx, key);
    }
    const int salaryRows =
        db.scalar(QStringLiteral(
                      "select count(*) from gzbd where 序号 in (select 序号 from dab where 单位编号=?)"),
                  {summary.bigUnitCode})
            .toInt();
    const int messages = notifier.messages;
    text += dumpSection("from scratch", db, summary.bigUnitCode, notifier);

    ctx.CurrentUnitCode = summary.bigUnitCode;
    CalcUnitSalaries(ctx);
    text += dumpSection("nothing pending", db, summary.bigUnitCode, notifier);

    for (int i = 0; i < keys.size(); i += 3)
        db.exec(QStringLiteral("update jlb set 处理='否' where rowid=(select rowid from jlb where 序号=? "
                               "order by trim(ifnull(变化年月, '')) desc, rowid desc limit 1)"),
                {keys.at(i)});
    ctx.CurrentUnitCode = summary.bigUnitCode;
    CalcUnitSalaries(ctx);
    text += dumpSection("every third newest event pending again", db, summary.bigUnitCode, notifier);
    db.close();

    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(file), qPrintable(out.errorString()));
        return 1;
    }
    if (out.write(text) != text.size() || !out.flush()) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(file), qPrintable(out.errorString()));
        return 1;
    }
    out.close();
    std::printf("%lld persons computed from scratch: %d salary-change rows, %d engine messages; then the "
                "unit runs -> %s\n",
                qlonglong(keys.size()), salaryRows, messages, qPrintable(file));
    return 0;
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

// A folder on memory, where a commit costs no sync: the same runs there show what the syncs cost.
std::unique_ptr<QTemporaryDir> syncsFreeFolder() {
    auto dir = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/bench_engine-XXXXXX"));
    if (!dir->isValid()) {
        std::printf("note: /dev/shm is not available here: no figures with syncs free\n");
        return nullptr;
    }
    return dir;
}

struct ProvinceRun {
    int units = 0;
    // The persons in the order the runs take them, unit by unit.
    QStringList keys;
    // The salary rows the first run wrote, by person.
    QHash<QString, int> rowsPerPerson;
    int rows = 0;
    int messages = 0;
    Measure first, again;
};

// The units that hold staff, each as dab spells its code.
QStringList staffedUnits(Db& db) {
    QStringList units;
    for (const Row& r : db.query(QStringLiteral("select distinct 单位编号 from dab order by 单位编号")))
        units << r.text(QStringLiteral("单位编号"));
    return units;
}

// Every unit, one after the other, through the unit run as 计算全部 starts it: its own context,
// no progress bar.
Measure computeUnits(Db& db, const QStringList& units, Clock& clock, Notifier& notifier) {
    const quint64 s0 = db.statementCount();
    QElapsedTimer t;
    t.start();
    for (const QString& unit : units) {
        EngineContext ctx{db, clock, notifier, unit, nullptr};
        CalcUnitSalaries(ctx);
    }
    return {t.nsecsElapsed() / 1e6, db.statementCount() - s0};
}

// A copy of the province in `folder` computed unit by unit, twice: the file as it stands, then
// the same runs again.
ProvinceRun computeProvince(const QString& file, const QString& key, const QString& folder) {
    const QString enginePath = folder + QStringLiteral("/engine.mdb");
    if (!QFile::copy(file, enginePath)) throw std::runtime_error("cannot copy the province");
    FixedClock clock(bench::ProvinceShape{}.today);
    SilentNotifier notifier;
    ProvinceRun run;
    Db db;
    db.open(enginePath, key);
    const QStringList units = staffedUnits(db);
    run.units = units.size();
    for (const QString& unit : units)
        run.keys += unitKeys(db, unit);
    const qint64 lastRowId = db.scalar(QStringLiteral("select ifnull(max(rowid), 0) from gzbd")).toLongLong();
    run.first = computeUnits(db, units, clock, notifier);
    run.messages = notifier.messages;
    run.rowsPerPerson = salaryRowsWrittenAfter(db, lastRowId);
    for (const int written : std::as_const(run.rowsPerPerson))
        run.rows += written;
    run.again = computeUnits(db, units, clock, notifier);
    db.close();
    QFile::remove(enginePath);
    return run;
}

// The floor of the same reads and writes on a copy of the province in `folder`.
Measure provinceFloor(const QString& file, const QString& key, const QString& folder,
                      const ProvinceRun& run) {
    const QString floorPath = folder + QStringLiteral("/floor.mdb");
    if (!QFile::copy(file, floorPath)) throw std::runtime_error("cannot copy the province");
    Db db;
    db.open(floorPath, key);
    const Measure floor = runFloor(db, run.keys, run.rowsPerPerson);
    db.close();
    QFile::remove(floorPath);
    return floor;
}

void printProvince(const char* where, const ProvinceRun& run, const Measure& floor) {
    const double n = run.keys.size();
    std::printf("  %s:\n", where);
    std::printf("    as it stands:  %9.1f s  %8.1f persons/s  %6.1f statements/person\n", run.first.ms / 1000,
                n * 1000.0 / run.first.ms, run.first.statements / n);
    std::printf("    run again:     %9.1f s  %8.1f persons/s  %6.1f statements/person\n", run.again.ms / 1000,
                n * 1000.0 / run.again.ms, run.again.statements / n);
    std::printf("    floor:         %9.1f s  %8.1f persons/s  %6.1f statements/person\n", floor.ms / 1000,
                n * 1000.0 / floor.ms, floor.statements / n);
    std::printf("    as it stands / floor: %.2f, run again / floor: %.2f\n", run.first.ms / floor.ms,
                run.again.ms / floor.ms);
}

// Every unit of a generated province through the unit run, on disk and with syncs free, against
// the floor of the same reads and writes.
int province(const QString& file, const QString& key) {
    QTemporaryDir dir;
    ProvinceRun disk;
    Measure diskFloor;
    try {
        disk = computeProvince(file, key, dir.path());
        diskFloor = provinceFloor(file, key, dir.path(), disk);
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "%s: %s\n", e.what(), qPrintable(file));
        return 1;
    }
    const double peak = peakMegabytes();
    std::printf("whole province unit by unit: %d units, %d persons, %d salary rows written, %d engine "
                "messages\n",
                disk.units, int(disk.keys.size()), disk.rows, disk.messages);
    printProvince("on disk", disk, diskFloor);
    std::printf("  peak memory %.0f MB (target < 500)\n", peak);
    if (const auto shm = syncsFreeFolder()) {
        const ProvinceRun free = computeProvince(file, key, shm->path());
        const Measure freeFloor = provinceFloor(file, key, shm->path(), free);
        printProvince("syncs free (/dev/shm)", free, freeFloor);
        std::printf("  on disk / syncs free, as it stands: %.2f (target <= 1.2)\n",
                    disk.first.ms / free.first.ms);
    }
    return 0;
}

int benchmark(int large) {
    QTemporaryDir dir;
    const Figures small = measure(dir.path(), 10000);
    if (large > 0) {
        const Figures big = measure(dir.path(), large);
        const double perSmall = small.scratch.ms / small.persons;
        const double perBig = big.scratch.ms / big.persons;
        const double againSmall = small.again.ms / small.persons;
        const double againBig = big.again.ms / big.persons;
        std::printf("\nper-person cost, %d against 10000 persons in the file:\n", large);
        std::printf("  from scratch:     %.3f ms vs %.3f ms, ratio %.2f (target <= 1.1)\n", perBig, perSmall,
                    perBig / perSmall);
        std::printf("  nothing pending:  %.3f ms vs %.3f ms, ratio %.2f\n", againBig, againSmall,
                    againBig / againSmall);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    try {
        if (!args.isEmpty() && args.first() == QStringLiteral("--province")) {
            if (args.size() < 2 || args.size() > 3) {
                std::fprintf(stderr, "usage: bench_engine --province FILE [KEY]\n");
                return 2;
            }
            // A province of kavlor_generate opens with the key it was made with by default.
            return province(args.at(1), args.size() == 3 ? args.at(2) : Settings::defaultDatabasePassword());
        }
        if (!args.isEmpty() && args.first() == QStringLiteral("--dump")) {
            if (args.size() != 2) {
                std::fprintf(stderr, "usage: bench_engine --dump FILE\n");
                return 2;
            }
            return dump(args.at(1));
        }
        bool ok = true;
        const int large = args.isEmpty() ? bench::kMaxPersons : args.first().toInt(&ok);
        if (!ok || args.size() > 1) {
            std::fprintf(stderr,
                         "usage: bench_engine [persons of the large province, 0 to skip] | --dump FILE | "
                         "--province FILE [KEY]\n");
            return 2;
        }
        return benchmark(large);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
