// The statistics of the serving staff over a generated province (all units), each against the
// bare statements that read the same facts; the grid fill of statistic 0 against the statistic;
// its export against writing the same cells with libxlsxwriter directly; the two deletions
// against the bare deletes. Usage: bench_stats [PERSONS]  (default 99999, the most five-digit keys allow), or
// bench_stats --screenshot FOLDER

#include "BenchSupport.h"
#include "FrmSjdc.h"
#include "Generator.h"
#include "Statistics.h"
#include "records/SalaryRows.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cstdio>
#include <functional>

using namespace kav;
using namespace kav::exchange;

namespace {

using bench::bestMs;
using bench::readAll;

const QString kKey = QStringLiteral("bench-key");

// The best of three runs, in milliseconds.
double timeIt(const std::function<void()>& work) {
    double best = 1e18;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

void report(const char* what, double ms, double bareMs, double target) {
    std::printf("%-30s %10.1f %10.1f %7.2f  (target <= %.1f)\n", what, ms, bareMs, ms / bareMs, target);
}

// The facts every statistic reads: each person with the current salary row.
QString staffWithCurrent() {
    return QStringLiteral(
               "select d.*, g.* from dab d left join gzbd g on g.rowid = (select rowid from gzbd where "
               "序号 = d.序号 order by %1 limit 1) order by d.排序")
        .arg(records::SalaryRows::NewestFirstOrder());
}

void bareServiceYears(Db& db) {
    readAll(db, staffWithCurrent());
    readAll(db, QStringLiteral(
                    "select d.序号, (select 变化年月 from jlb where 序号 = d.序号 and trim(变化原因) = "
                    "'新参加工作' and trim(ifnull(变化年月, '')) <> '' order by 变化年月, rowid limit 1) "
                    "from dab d"));
    readAll(db, QStringLiteral(
                    "select 序号, 学制 from xlb where 套改学年 = '是' order by 序号, 毕业年月, rowid"));
    readAll(db, QStringLiteral(
                    "select d.序号, (select 变化年月 from jlb j where j.序号 = d.序号 and j.职务 = d.职务 "
                    "and ifnull(trim(j.变化原因), '') not in ('奖励', '浮转固') and "
                    "trim(ifnull(j.变化年月, '')) <> '' order by j.变化年月, j.rowid limit 1) from dab d"));
    readAll(db, QStringLiteral(
                    "select d.序号, (select 执行年月 from gzbd where 序号 = d.序号 and trim(变化原因) = "
                    "'转正定级' and trim(ifnull(执行年月, '')) <> '' order by 执行年月, rowid limit 1) "
                    "from dab d"));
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

} // namespace

// Draws the window over a small generated province: statistic 0, statistic 3 scrolled to its
// steps, statistic 4, each to a PNG in the folder; the workbook of statistic 0 is written there.
int screenshots(const QString& folder) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("jbk.mdb"));
    bench::ProvinceShape shape;
    shape.persons = 600;
    bench::GenerateProvince(path, kKey, shape);
    Db db;
    db.open(path, kKey);
    bench::AddPayHistories(db, 7);
    const FixedClock clock(QDate(2026, 12, 1));
    AppState state;
    RecordingNotifier notifier;
    Settings settings(dir.path());
    struct NoLauncher : Launcher {
        bool openUrl(const QUrl&) override { return false; }
        bool startDetached(const QString&, const QStringList&, const QString&) override { return false; }
    } launcher;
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

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 2 && QString::fromLocal8Bit(argv[1]) == QStringLiteral("--screenshot"))
        return screenshots(QString::fromLocal8Bit(argv[2]));
    const int persons = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : bench::kMaxPersons;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("jbk.mdb"));
    bench::ProvinceShape shape;
    shape.persons = persons;
    QElapsedTimer gen;
    gen.start();
    bench::GenerateProvince(path, kKey, shape);
    Db db;
    db.open(path, kKey);
    const int salaryRows = bench::AddPayHistories(db, 7);
    std::printf("generated %d persons, %d salary rows in %.1f s\n\n", persons, salaryRows,
                double(gen.elapsed()) / 1000.0);

    const FixedClock clock(QDate(2026, 12, 1));
    Statistics stats(db, clock);
    const StatScope all{true, {}};
    std::printf("%-30s %10s %10s %7s\n", "run", "ms", "bare ms", "ratio");
    StatTable current;
    const double bareCurrent = timeIt([&] { readAll(db, staffWithCurrent()); });
    report("0 current salaries", timeIt([&] { current = stats.currentSalaries(all); }), bareCurrent, 2);
    const double bareChanges = timeIt([&] {
        readAll(db,
                QStringLiteral(
                    "select d.*, g.* from dab d left join gzbd g on g.rowid = (select rowid from gzbd "
                    "where 序号 = d.序号 and substr(执行年月, 1, 4) = ? order by %1 limit 1) order by d.排序")
                    .arg(records::SalaryRows::NewestFirstOrder()),
                {QStringLiteral("2008")});
    });
    report("1 salary changes 2008", timeIt([&] { stats.salaryChanges(all, QStringLiteral("2008"), {}); }),
           bareChanges, 2);
    report("2 post summary", timeIt([&] { stats.postSummary(all); }), bareCurrent, 2);
    StatTable steps;
    report("3 grade and step counts", timeIt([&] { steps = stats.gradeSteps(all); }), bareCurrent, 2);
    report("4 service years", timeIt([&] { stats.serviceYears(all); }), timeIt([&] { bareServiceYears(db); }),
           3);

    // The grid fill of statistic 0, through the window's start button.
    {
        AppState state;
        RecordingNotifier notifier;
        Settings settings(dir.path());
        struct NoLauncher : Launcher {
            bool openUrl(const QUrl&) override { return false; }
            bool startDetached(const QString&, const QStringList&, const QString&) override { return false; }
        } launcher;
        UiContext ctx{db, state, notifier, settings, clock, launcher, dir.path()};
        FrmSjdc w(ctx);
        w.resize(1400, 900);
        w.show();
        w.setAllUnits(true);
        const double statMs = timeIt([&] { stats.currentSalaries(all); });
        report("grid fill of statistic 0", timeIt([&] { w.start(); }), statMs, 2);
        std::printf("   (%d lines in the grid)\n", w.gridModel()->rowCount());
    }

    // Export of those lines against libxlsxwriter writing the same cells.
    const SheetTable sheet = ToSheetTable(current, current.rows);
    const QString xlsx = dir.filePath(QStringLiteral("out.xlsx"));
    const QString direct = dir.filePath(QStringLiteral("direct.xlsx"));
    report("export of statistic 0", timeIt([&] { SheetWriter().write(xlsx, sheet); }),
           timeIt([&] { writeDirect(direct, sheet); }), 1.5);

    // The deletions on copies of the file, against the bare deletes.
    db.close();
    const auto onCopy = [&](const std::function<void(Db&)>& work) {
        double best = 1e18;
        for (int i = 0; i < 3; ++i) {
            const QString copy = dir.filePath(QStringLiteral("copy%1.mdb").arg(i));
            QFile::remove(copy);
            QFile::copy(path, copy);
            Db c;
            c.open(copy, kKey);
            QElapsedTimer t;
            t.start();
            work(c);
            best = std::min(best, double(t.nsecsElapsed()) / 1e6);
            c.close();
            QFile::remove(copy);
        }
        return best;
    };
    const QStringList tables = {QStringLiteral("dab"),  QStringLiteral("jlb"),  QStringLiteral("xlb"),
                                QStringLiteral("khb"),  QStringLiteral("gzbd"), QStringLiteral("txb"),
                                QStringLiteral("dwmc"), QStringLiteral("txbd"), QStringLiteral("txtz")};
    report("delete all data", onCopy([](Db& c) { DeleteAllData(c); }), onCopy([&](Db& c) {
               Transaction t(c);
               for (const QString& table : tables)
                   c.exec(QStringLiteral("delete from ") + table);
               t.commit();
           }),
           1.5);
    Db probe;
    probe.open(path, kKey);
    const QString unit = probe
                             .scalar(QStringLiteral(
                                 "select 单位编号 from dab group by 单位编号 order by count(*) desc limit 1"))
                             .toString();
    probe.close();
    report("delete one unit's staff", onCopy([&](Db& c) { DeleteUnitStaff(c, unit); }), onCopy([&](Db& c) {
               Transaction t(c);
               for (const QString& table : tables.mid(1, 5))
                   c.exec(QStringLiteral(
                              "delete from %1 where 序号 in (select 序号 from dab where 单位编号 = ?)")
                              .arg(table),
                          {unit});
               c.exec(QStringLiteral("delete from dab where 单位编号 = ?"), {unit});
               t.commit();
           }),
           1.5);
    return 0;
}
