// The statistics of the serving staff over two generated provinces (all units): each statistic's
// time on the large one and its cost a person against the small one's; the grid fill of
// statistic 0 against the statistic; its export against writing the same cells with
// libxlsxwriter directly; the two deletions against the bare deletes; the statistics window's
// peak memory over the large province. Every figure is printed with its target.
//
// Usage: bench_stats [SMALL LARGE]  two province files made by kavlor_generate --typed (default
//        key), each copied and given pay histories; without them provinces of 10,000 and 99,999
//        persons are generated
//        bench_stats --window FILE  (the window over a prepared copy; prints its peak memory)
//        bench_stats --screenshot FOLDER

#include "BenchSupport.h"
#include "FrmSjdc.h"
#include "Generator.h"
#include "Settings.h"
#include "Statistics.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cstdio>
#include <functional>

using namespace kav;
using namespace kav::statistics;

namespace {

const QString kStatNames[] = {QStringLiteral("0 current salaries"), QStringLiteral("1 salary changes 2008"),
                              QStringLiteral("2 post summary"), QStringLiteral("3 grade and step counts"),
                              QStringLiteral("4 service years")};

QString key() {
    return Settings::defaultDatabasePassword();
}

// The peak resident memory of this process image. Not getrusage(): its figure survives exec, so a
// child started by a large parent would report the parent's.
double peakMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

struct NoLauncher : Launcher {
    bool openUrl(const QUrl&) override { return false; }
    bool startDetached(const QString&, const QStringList&, const QString&) override { return false; }
};

// A copy of a province file in the folder, with pay histories when it has no salary rows (as
// kavlor_generate --typed writes it); a generated province of `persons` when no file is given.
QString prepare(const QString& source, int persons, const QString& folder, const QString& name) {
    const QString path = QDir(folder).filePath(name);
    QElapsedTimer t;
    t.start();
    if (source.isEmpty()) {
        bench::ProvinceShape shape;
        shape.persons = persons;
        bench::GenerateProvince(path, key(), shape);
    } else if (!QFile::copy(source, path)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(source));
        std::exit(2);
    }
    Db db;
    db.open(path, key());
    int salaryRows = db.scalar(QStringLiteral("select count(*) from gzbd")).toInt();
    if (salaryRows == 0) salaryRows = bench::AddPayHistories(db, 7);
    const int staff = db.scalar(QStringLiteral("select count(*) from dab")).toInt();
    db.close();
    std::printf("%s: %d persons, %d salary rows, %.0f MB (prepared in %.1f s)\n", qPrintable(name), staff,
                salaryRows, double(QFileInfo(path).size()) / 1048576.0, double(t.elapsed()) / 1000.0);
    return path;
}

int persons(const QString& path) {
    Db db;
    db.openReadOnly(path, key());
    return db.scalar(QStringLiteral("select count(*) from dab")).toInt();
}

// The best of three runs of a statistic over all units, each on a connection opened for it, as
// the program's connection meets a statistic: none of the province's pages decrypted yet.
double statisticMs(const QString& path, StatKind kind) {
    const FixedClock clock(QDate(2026, 12, 1));
    return bench::bestMs(3, [&] {
        Db db;
        db.open(path, key());
        Statistics(db, clock).run(kind, StatScope{true, {}}, QStringLiteral("2008"), QString());
    });
}

bool writeDirect(const QString& path, const SheetTable& table) {
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    int r = 0;
    for (const QStringList& row : table.headerRows) {
        for (int c = 0; c < row.size(); ++c)
            worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), row[c].toUtf8().constData(), nullptr);
        ++r;
    }
    for (const QStringList& row : table.rows) {
        for (int c = 0; c < row.size(); ++c) {
            bool ok = false;
            const double v = row[c].toDouble(&ok);
            if (ok && table.columns.value(c).kind != SheetColumnKind::Text)
                worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), v, nullptr);
            else
                worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), row[c].toUtf8().constData(), nullptr);
        }
        ++r;
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}

void report(const char* what, double value, const char* unit, const char* target) {
    std::printf("  %-44s %10.2f %-6s (target %s)\n", what, value, unit, target);
}

// The statistics window over the file: every statistic of all units in turn through its start
// button. Prints the peak memory of the process.
int window(const QString& path) {
    Db db;
    db.open(path, key());
    const FixedClock clock(QDate(2026, 12, 1));
    AppState state;
    bench::StderrNotifier notifier(true);
    QTemporaryDir dir;
    Settings settings(dir.path());
    NoLauncher launcher;
    UiContext ctx{db, state, notifier, settings, clock, launcher, dir.path()};
    FrmSjdc w(ctx);
    w.resize(1600, 1000);
    w.show();
    w.setAllUnits(true);
    w.yearBox()->setEditText(QStringLiteral("2008"));
    for (int kind = 0; kind <= 4; ++kind) {
        w.chooseStatistic(kind);
        w.start();
        QApplication::processEvents();
        std::fprintf(stderr, "statistic %d: %d lines, peak %.0f MB\n", kind, w.gridModel()->rowCount(),
                     peakMegabytes());
        if (kind == 0) {
            // The export of a province's lines belongs to the window's work too.
            w.chooseExportFile = [&] { return dir.filePath(QStringLiteral("export.xlsx")); };
            w.exportGrid();
            std::fprintf(stderr, "export of statistic 0: peak %.0f MB\n", peakMegabytes());
        }
    }
    std::printf("%.0f\n", peakMegabytes());
    return 0;
}

// Draws the window over a small generated province: statistic 0, statistic 3 scrolled to its
// steps, statistic 4, each to a PNG in the folder; the workbook of statistic 0 is written there.
int screenshots(const QString& folder) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("jbk.mdb"));
    bench::ProvinceShape shape;
    shape.persons = 600;
    bench::GenerateProvince(path, key(), shape);
    Db db;
    db.open(path, key());
    bench::AddPayHistories(db, 7);
    const FixedClock clock(QDate(2026, 12, 1));
    AppState state;
    RecordingNotifier notifier;
    Settings settings(dir.path());
    NoLauncher launcher;
    UiContext ctx{db, state, notifier, settings, clock, launcher, dir.path()};
    FrmSjdc w(ctx);
    w.resize(1600, 1000);
    w.show();
    w.setAllUnits(true);
    const auto shoot = [&](const QString& name) {
        QApplication::processEvents();
        w.grab().save(QDir(folder).filePath(name));
    };
    w.start();
    shoot(QStringLiteral("stat0.png"));
    w.chooseExportFile = [&] { return QDir(folder).filePath(QStringLiteral("stat0.xlsx")); };
    w.exportGrid();
    w.chooseStatistic(3);
    w.start();
    w.grid()->scrollTo(w.gridModel()->index(0, 40));
    shoot(QStringLiteral("stat3.png"));
    w.chooseStatistic(4);
    w.start();
    shoot(QStringLiteral("stat4.png"));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QStringLiteral("--screenshot")) return screenshots(args[1]);
    if (args.size() == 2 && args[0] == QStringLiteral("--window")) return window(args[1]);
    if (!args.isEmpty() && args.size() != 2) {
        std::fprintf(stderr, "usage: bench_stats [SMALL LARGE] | --window FILE | --screenshot FOLDER\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString small = prepare(args.value(0), 10000, dir.path(), QStringLiteral("small.mdb"));
    const QString large = prepare(args.value(1), bench::kMaxPersons, dir.path(), QStringLiteral("large.mdb"));
    const int smallPersons = persons(small);
    const int largePersons = persons(large);

    std::printf("\nstatistics over all units, best of three, each on a new connection\n");
    std::printf("  %-26s %10s %10s %12s %12s %7s\n", "statistic", "small ms", "large ms", "small us/p",
                "large us/p", "ratio");
    for (int kind = 0; kind <= 4; ++kind) {
        const double s = statisticMs(small, StatKind(kind));
        const double l = statisticMs(large, StatKind(kind));
        const double sp = s * 1000.0 / smallPersons, lp = l * 1000.0 / largePersons;
        std::printf("  %-26s %10.1f %10.1f %12.2f %12.2f %7.2f  (targets: large <= 3000 ms, ratio <= 1.30)\n",
                    qPrintable(kStatNames[kind]), s, l, sp, lp, lp / sp);
    }

    std::printf("\nthe window over the large province\n");
    const FixedClock clock(QDate(2026, 12, 1));
    StatTable current;
    {
        Db db;
        db.open(large, key());
        AppState state;
        bench::StderrNotifier notifier(true);
        Settings settings(dir.path());
        NoLauncher launcher;
        UiContext ctx{db, state, notifier, settings, clock, launcher, dir.path()};
        FrmSjdc w(ctx);
        w.resize(1400, 900);
        w.show();
        w.setAllUnits(true);
        Statistics stats(db, clock);
        const double statMs = bench::bestMs(3, [&] { current = stats.currentSalaries(StatScope{true, {}}); });
        const double gridMs = bench::bestMs(3, [&] { w.start(); });
        report("grid fill of statistic 0 / the statistic", gridMs / statMs, "x", "<= 1.5");
        std::printf("    (%d lines in the grid, %.0f ms against %.0f ms)\n", w.gridModel()->rowCount(),
                    gridMs, statMs);
    }
    QProcess child;
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--window"), large});
    child.waitForFinished(-1);
    report("peak memory of the window, statistics 0 to 4", child.readAllStandardOutput().trimmed().toDouble(),
           "MB", "< 300");

    // Export of statistic 0 against libxlsxwriter writing the same cells.
    const SheetTable sheet = ToSheetTable(current, current.rows);
    current = StatTable();
    const QString xlsx = dir.filePath(QStringLiteral("out.xlsx"));
    const QString direct = dir.filePath(QStringLiteral("direct.xlsx"));
    const double exportMs = bench::bestMs(3, [&] { SheetWriter().write(xlsx, sheet); });
    const double directMs = bench::bestMs(3, [&] { writeDirect(direct, sheet); });
    report("export of statistic 0 / libxlsxwriter alone", exportMs / directMs, "x", "<= 1.5");

    // The deletions on fresh copies of the large file, each run against the bare deletes on
    // another copy; the worst run counts.
    const QStringList tables = {QStringLiteral("dab"),  QStringLiteral("jlb"),  QStringLiteral("xlb"),
                                QStringLiteral("khb"),  QStringLiteral("gzbd"), QStringLiteral("txb"),
                                QStringLiteral("dwmc"), QStringLiteral("txbd"), QStringLiteral("txtz")};
    const auto onCopy = [&](const std::function<void(Db&)>& work) {
        const QString copy = dir.filePath(QStringLiteral("copy.mdb"));
        QFile::remove(copy);
        QFile::copy(large, copy);
        Db c;
        c.open(copy, key());
        QElapsedTimer t;
        t.start();
        work(c);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        c.close();
        QFile::remove(copy);
        return ms;
    };
    const auto compare = [&](const char* what, const std::function<void(Db&)>& real,
                             const std::function<void(Db&)>& bare) {
        double worst = 0, bestReal = 1e18, bestBare = 1e18;
        for (int i = 0; i < 3; ++i) {
            const double r = onCopy(real), b = onCopy(bare);
            worst = std::max(worst, r / b);
            bestReal = std::min(bestReal, r);
            bestBare = std::min(bestBare, b);
        }
        report(what, worst, "x", "<= 1.5, every run");
        std::printf("    (best %.0f ms against %.0f ms)\n", bestReal, bestBare);
    };
    compare(
        "delete all data / bare deletes, worst run", [](Db& c) { DeleteAllData(c); },
        [&](Db& c) {
            Transaction t(c);
            for (const QString& table : tables)
                c.exec(QStringLiteral("delete from ") + table);
            t.commit();
        });
    Db probe;
    probe.open(large, key());
    const QString unit = probe
                             .scalar(QStringLiteral(
                                 "select 单位编号 from dab group by 单位编号 order by count(*) desc limit 1"))
                             .toString();
    probe.close();
    compare(
        "delete one unit's staff / bare deletes, worst run", [&](Db& c) { DeleteUnitStaff(c, unit); },
        [&](Db& c) {
            Transaction t(c);
            for (const QString& table : tables.mid(1, 5))
                c.exec(
                    QStringLiteral("delete from %1 where 序号 in (select 序号 from dab where 单位编号 = ?)")
                        .arg(table),
                    {unit});
            c.exec(QStringLiteral("delete from dab where 单位编号 = ?"), {unit});
            t.commit();
        });
    return 0;
}
