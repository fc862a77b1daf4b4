// The staff list window on a generated province: listing a big unit (with the month each person
// began work) against the bare queries behind it, and a bulk allowance change over one person's
// long salary history against the same updates run bare in one transaction. Best of several
// rounds; figures and ratios are printed.
//
// Usage: bench_stafflist [persons in the unit, default 2000]
//        bench_stafflist --screenshot folder   (the window on a unit of 20, both allowance pages,
//                                               and the placement dialog, drawn to PNG files)
#include "AllowanceEditing.h"
#include "BenchSupport.h"
#include "FrmEditRy.h"
#include "FrmGtdt.h"
#include "Generator.h"
#include "RecordGrid.h"
#include "SalaryRows.h"
#include "Values.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace kav;

namespace {

using bench::bestMs;
using bench::readAll;

// The generator and db.open must be given the same key.
const QString kKey = QStringLiteral("bench-key");

// A long salary history: the reform record and one record every half year, each with allowances.
void addLongHistory(Db& db, const QString& key, const QString& unitCode, int records) {
    // The person's earlier rows are deleted first, so the history holds exactly the given number
    // of records, all written in one transaction.
    Transaction t(db);
    db.exec(QStringLiteral("delete from gzbd where 序号=?"), {key});
    for (int i = 0; i < records; ++i) {
        // i=0 gives 2006.01, i=1 gives 2006.07 and i=2 gives 2007.01. With 44 records the last
        // one, i=43, falls in 2027.07.
        const QString month = MakeMonth(2006 + i / 2, i % 2 ? 7 : 1);
        // The post wage grows by 10 each record. The total is post + 400 + 310.50 + 80, so i=0
        // gives 550 + 400 + 310.50 + 80 = 1340.50.
        const Amount post = Amount::fromInt(550 + 10 * i);
        const Amount subsidy = Amount::fromCents(31050);
        const Amount housing = Amount::fromInt(80);
        db.exec(QStringLiteral(
                    "insert into gzbd (序号,单位编号,变化原因,执行年月,岗位工资,薪级工资,津贴补贴,房贴,合计) "
                    "values (?,?,?,?,?,?,?,?,?)"),
                {key, unitCode, i == 0 ? QStringLiteral("2006套改") : QStringLiteral("正常晋档"), month,
                 post.toFixed2(), QStringLiteral("400"), subsidy.toFixed2(), housing.toPlain(),
                 (post + Amount::fromInt(400) + subsidy + housing).toFixed2()});
    }
    // The person's summary is brought in line after every row is inserted and before the commit.
    records::SalaryRows(db).syncSalarySummary(key);
    t.commit();
}

// The province is a small one of 220 persons. A file that cannot be written is reported, but the
// function still returns 0.
int screenshots(const QString& folder) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("jbk.mdb"));
    bench::ProvinceShape shape;
    shape.persons = 220;
    shape.firstUnitPersons = 20;
    const QString unitCode = bench::GenerateProvince(path, kKey, shape).bigUnitCode;
    Db db;
    db.open(path, kKey);
    bench::AddPayHistories(db, 7);
    Settings settings(dir.path());
    SystemClock clock;
    SystemLauncher launcher;
    bench::StderrNotifier notifier;
    AppState state;
    state.CurrentUnitCode = unitCode;
    state.CurrentUnitName =
        db.scalar(QStringLiteral("select 单位名称 from dwmc where 编号=?"), {unitCode}).toString();
    UiContext ctx{db, state, notifier, settings, clock, launcher, dir.path()};

    // The folder is created first, so the saves below do not fail on a missing directory.
    QDir().mkpath(folder);
    auto save = [&](const QPixmap& p, const char* name) {
        const QString file = QDir(folder).filePath(QString::fromLatin1(name));
        if (!p.save(file))
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        else
            std::printf("wrote %s\n", qPrintable(file));
    };
    // The callback does nothing, so nothing it would trigger runs during the screenshots.
    FrmEditRy window(ctx, [](QWidget*, const QString&) {});
    window.show();
    window.showNormal();
    window.resize(1360, 820);
    QApplication::processEvents();
    // The staff grid is put on row 2 and the salary grid on its last row, so both shots show a
    // chosen record.
    window.staffGrid()->moveTo(2, 3);
    window.salaryGrid()->moveTo(window.salaryGrid()->rowCount() - 1, 1);
    QApplication::processEvents();
    save(window.grab(), "stafflist-window.png");
    save(window.allowancePages()->grab(), "stafflist-single.png");
    // The second allowance page and second column are chosen, and 120 is typed in box 9, before
    // the bulk page is drawn.
    window.allowancePages()->setCurrentIndex(1);
    window.allowanceColumn()->setCurrentIndex(1);
    window.box(9)->setText(QStringLiteral("120"));
    QApplication::processEvents();
    save(window.allowancePages()->grab(), "stafflist-bulk.png");

    // The value is set in the shared state before the placement dialog is built.
    state.DialogValue = QStringLiteral("140008");
    FrmGtdt dialog(ctx);
    dialog.show();
    QApplication::processEvents();
    save(dialog.grab(), "placement-dialog.png");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args.at(1) == QLatin1String("--screenshot")) return screenshots(args.at(2));
    // Text that is not a number gives 0, which qMax lifts to 1.
    const int unitPersons = args.size() >= 2 ? qMax(1, args.at(1).toInt()) : 2000;

    std::printf("generating 10000 persons, %d of them in one unit...\n", unitPersons);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("jbk.mdb"));
    bench::ProvinceShape shape;
    // The province holds at least 10,000 persons and never fewer than the unit: a unit of 12,000
    // gives a province of 12,000.
    shape.persons = qMax(10000, unitPersons);
    shape.firstUnitPersons = unitPersons;
    const QString unitCode = bench::GenerateProvince(path, kKey, shape).bigUnitCode;

    Db db;
    db.open(path, kKey);
    Settings settings(dir.path());
    SystemClock clock;
    SystemLauncher launcher;
    bench::StderrNotifier notifier;
    AppState state;
    state.CurrentUnitCode = unitCode;
    state.CurrentUnitName =
        db.scalar(QStringLiteral("select 单位名称 from dwmc where 编号=?"), {unitCode}).toString();
    UiContext ctx{db, state, notifier, settings, clock, launcher, dir.path()};

    // The first person in 排序 order is the one given the 44-record history.
    const RecordSet staff =
        db.query(QStringLiteral("select 序号 from dab where 单位编号=? order by 排序"), {unitCode});
    const QString person = staff.first().text(QStringLiteral("序号"));
    addLongHistory(db, person, unitCode, 44);

    FrmEditRy window(ctx, {});
    window.resize(1600, 900);
    window.show();
    QApplication::processEvents();

    const int rounds = 7;
    // The window's listing: the staff rows, each person's start-work month (which also clears a
    // 不定等次 appraisal of the start year), the list filled, the first person's records listed.
    const double listMs = bestMs(rounds, [&] { window.LoadStaffGrid(); });
    // The same columns and order the bare side reads for each person of the unit.
    const QString staffSql = QStringLiteral("select 序号, 姓名, 性别, 出生年月, 高套低套原因, 工资, 津贴, "
                                            "合计, 任低一职, 所属单位, 职务类别, 职务 "
                                            "from dab where 单位编号=? order by 排序");
    const QString firstCareerSql =
        QStringLiteral("select * from jlb where 序号=? order by trim(ifnull(变化年月, '')), rowid limit 1");
    // The bare side reads every column of each staff row as text and runs the first-career query
    // once per person. The sum n keeps those reads in use, and it is never negative.
    const double bareListMs = bestMs(rounds, [&] {
        qsizetype n = 0;
        for (const Row& r : db.query(staffSql, {unitCode})) {
            for (int i = 0; i < r.size(); ++i)
                n += r.at(i).toString().size();
            n += readAll(db, firstCareerSql, {r.at(0)});
        }
        if (n < 0) std::printf("?");
    });

    // The bulk change over every record of the person, against the same updates bare.
    stafflist::AllowanceEditor editor(db);
    // flip is shared by both blocks, and its parity picks 100 or 101. The 21 rounds of the logic
    // end on flip 20, which wrote 100, so the bare block starts at flip 21 and writes 101, a value
    // that differs from what is already stored.
    int flip = 0;
    const double bulkMs = bestMs(rounds * 3, [&] {
        const QString amount = QString::number(100 + (flip++ % 2));
        editor.bulkChange(person, QStringLiteral("2006.01"), records::AllowanceColumn::Housing, amount,
                          records::MonthScope::All);
    });
    const double bareBulkMs = bestMs(rounds * 3, [&] {
        const QString amount = QString::number(100 + (flip++ % 2));
        Transaction t(db);
        const RecordSet rows =
            db.query(QStringLiteral("select rowid, 合计, 房贴 from gzbd where 序号=?"), {person});
        for (const Row& r : rows) {
            // The new total is the old total, minus the old housing, plus the new amount: 1340.50
            // − 80 + 100 = 1360.50.
            const Amount total = Val(r.at(1)) - Val(r.at(2)) + Val(amount);
            db.exec(QStringLiteral("update gzbd set 房贴=?, 合计=? where rowid=?"),
                    {amount, total.toFixed2(), r.at(0)});
        }
        t.commit();
    });
    // The records are counted after both timed blocks have run.
    const int records = db.scalar(QStringLiteral("select count(*) from gzbd where 序号=?"), {person}).toInt();

    std::printf("%-28s %10s %10s %7s\n", "", "window ms", "bare ms", "ratio");
    std::printf("%-28s %10.3f %10.3f %7.2f   (%d persons listed)\n", "staff list of the unit", listMs,
                bareListMs, listMs / bareListMs, window.staffGrid()->rowCount());
    std::printf("%-28s %10.3f %10.3f %7.2f   (%d records)\n", "bulk allowance change", bulkMs, bareBulkMs,
                bulkMs / bareBulkMs, records);
    // The targets are only printed; this bench does not check the ratios against them.
    std::printf("targets: staff list ratio <= 3 and under 150 ms; bulk change ratio <= 2\n");
    return 0;
}
