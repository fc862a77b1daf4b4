// The retired staff on a generated province of 10,000 serving persons, 2,000 of them in one unit,
// and 2,000 retirees of another unit: the retirees window listing that unit, the reminder's due
// list of the big unit, and a new pay sheet opened and saved. Each against its bare queries (the
// same statements through the same connection, rows read as text); each figure is the best of
// several rounds.
//
// Usage: bench_retirees [retirees in the unit, default 2000]
#include "BenchSupport.h"
#include "FrmLt.h"
#include "FrmTxtx.h"
#include "Generator.h"
#include "PensionPayModel.h"
#include "RetireeGrid.h"
#include "RetirementReminder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace kav;

namespace {

using bench::bestMs;
using bench::readAll;

// The same key is passed to GenerateProvince and to db.open, so the generated database must be
// opened with this key and no other.
const QString kKey = QStringLiteral("bench-key");

// It refuses every link and every detached process by returning false, so a window built here can
// start nothing outside the bench.
class NoLauncher : public Launcher {
  public:
    bool openUrl(const QUrl&) override { return false; }
    bool startDetached(const QString&, const QStringList&, const QString&) override { return false; }
};

// The ratio is ms over bare, or zero when bare is zero. A row passes at a ratio up to 3, and a
// load must also stay under 100 ms. For example, 120 ms against 50 ms bare gives a ratio of 2.4:
// that is OVER for a load but ok for a non-load.
void report(const char* what, double ms, double bare, bool isLoad) {
    const double ratio = bare > 0 ? ms / bare : 0;
    std::printf("%-44s %9.2f ms   bare %8.2f ms   ratio %5.2f  %s\n", what, ms, bare, ratio,
                ratio <= 3.0 && (!isLoad || ms < 100.0) ? "ok" : "OVER");
}

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform is set only when the environment names none, and before QApplication
    // is built, so windows can be shown and drawn without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, and std::max lifts that to one retiree.
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 2000;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("jbk.mdb"));
    bench::ProvinceShape shape;
    shape.persons = 10000;
    shape.firstUnitPersons = 2000;
    // The timer covers both the province and the retirees added below, and is printed in seconds.
    QElapsedTimer gen;
    gen.start();
    const bench::ProvinceSummary province = bench::GenerateProvince(path, kKey, shape);
    Db db;
    db.open(path, kKey);
    // The retirees stand in a unit of their own, the second leaf of the tree.
    const QString retireeUnit =
        db.scalar(
              QStringLiteral(
                  "select 编号 from dwmc where 层次='四' and 编号<>? order by cast(编号 as integer) limit 1"),
              {province.bigUnitCode})
            .toString();
    const QString retireeUnitName =
        db.scalar(QStringLiteral("select 单位名称 from dwmc where 编号=?"), {retireeUnit}).toString();
    bench::RetireeShape rs;
    rs.unitCode = retireeUnit;
    rs.unitName = retireeUnitName;
    rs.retirees = count;
    // The shape keeps its sheetEvery value, which is read again below to tell which retirees got a
    // stored sheet.
    const bench::RetireeSummary retirees = bench::AddRetirees(db, rs);
    // Called once, after all generation and before any timed round.
    db.checkpointIfChanged();
    std::printf("generated %d persons, %d retirees (%d sheets, %d pension changes) in %.1f s\n",
                province.persons, retirees.retirees, retirees.sheets, retirees.pensionChanges,
                double(gen.elapsed()) / 1000.0);

    AppState state;
    state.CurrentUnitCode = retireeUnit;
    state.CurrentUnitName = retireeUnitName;
    bench::StderrNotifier notifier;
    Settings settings(dir.path());
    // A fixed date keeps the window's figures independent of the day the bench runs.
    FixedClock clock(QDate(2026, 12, 1));
    NoLauncher launcher;
    UiContext ctx{db, state, notifier, settings, clock, launcher, dir.path()};

    // ---- the retirees window listing the unit ----
    FrmLt lt(ctx);
    lt.resize(1280, 800);
    lt.show();
    QApplication::processEvents();
    // Each round reloads the unit in the window already shown, and processEvents inside the timed
    // part counts the drawing that follows.
    const double listMs = bestMs(9, [&] {
        lt.grid()->loadUnit(retireeUnit);
        QApplication::processEvents();
    });
    const QString cols = QStringLiteral("序号,单位编号,所属单位,姓名,性别,出生年月,工作时间,职务类别,职务,"
                                        "离退前工资,离退津贴,工资,合计,离退类别,离退时间");
    // The bare side pairs the unit's list with the change rows of one retiree, the first generated
    // key.
    const double listBare = bestMs(9, [&] {
        readAll(db, QStringLiteral("select %1 from txb where 单位编号=? order by 离退时间, rowid").arg(cols),
                {retireeUnit});
        readAll(db, QStringLiteral("select * from txbd where 序号=? order by 变化年月"),
                {retirees.keys.first()});
    });
    std::printf("retirees listed: %d\n", lt.grid()->rowCount());
    report("retirees window: the unit's list", listMs, listBare, true);
    lt.hide();

    // ---- the reminder's due list of the big unit ----
    state.CurrentUnitCode = province.bigUnitCode;
    // The reminder window is built only after CurrentUnitCode is switched to the big unit above.
    FrmTxtx tx(ctx);
    tx.show();
    QApplication::processEvents();
    tx.monthText()->setText(QStringLiteral("2026.12"));
    tx.ageText()->setText(QStringLiteral("50"));
    // The month and age typed into the window give the birth-month bound that both the bare query
    // and listDue use.
    const std::optional<QString> threshold = retirees::RetirementReminder::Threshold("2026.12", "50");
    const double dueMs = bestMs(9, [&] {
        tx.query();
        QApplication::processEvents();
    });
    const double dueBare = bestMs(9, [&] {
        readAll(db,
                QStringLiteral("select * from dab where 单位编号=? and ifnull(出生年月,'')<=? order by 序号"),
                {province.bigUnitCode, *threshold});
    });
    retirees::RetirementReminder reminder(db);
    // The reminder's logic alone, without the window, so the read and the display can be told
    // apart. It passes an empty third argument.
    const double dueLogicMs =
        bestMs(9, [&] { reminder.listDue(province.bigUnitCode, *threshold, QString()); });
    // The count is taken from the window's list as the last round left it.
    std::printf("due of %d in the unit: %d\n", shape.firstUnitPersons, tx.list()->model()->rowCount());
    report("reminder: the due list read", dueLogicMs, dueBare, true);
    report("reminder: the due list", dueMs, dueBare, true);
    tx.hide();

    // ---- a new pay sheet opened and saved ----
    // Retirees without a stored sheet, one per round, so each opening builds a new sheet.
    QStringList fresh;
    // With sheetEvery 3, indexes 0, 3, 6 and so on are skipped and the rest are kept; with
    // sheetEvery of zero or less, every key is kept.
    for (int i = 0; i < retirees.keys.size(); ++i)
        if (rs.sheetEvery <= 0 || i % rs.sheetEvery != 0) fresh << retirees.keys[i];
    // Both timed blocks below take keys from the shared counter next, so the rounds are capped at
    // half the fresh keys. For example, 7 fresh keys give 3 rounds, which use 6 keys.
    const int rounds = std::min<int>(5, int(fresh.size()) / 2);
    int next = 0;
    // The sheet is opened for 2026, two cells are edited and it is saved. A refusal is printed but
    // still counted in the time.
    const double sheetMs = bestMs(rounds, [&] {
        retirees::PensionPayModel sheet;
        sheet.open(db, fresh[next++], QStringLiteral("2026"));
        sheet.edit(4, 8, QStringLiteral("80"));
        sheet.edit(6, 8, QStringLiteral("30"));
        if (const std::optional<QString> refused = sheet.save(db))
            std::fprintf(stderr, "refused: %s\n", qPrintable(*refused));
    });
    // Because next keeps counting, the bare rounds work on retirees the sheet rounds never
    // touched.
    const double sheetBare = bestMs(rounds, [&] {
        const QString key = fresh[next++];
        readAll(db,
                QStringLiteral("select rowid, * from txtz where 序号=? order by trim(ifnull(年份,'')), "
                               "val(编号), rowid limit 1"),
                {key});
        readAll(db, QStringLiteral("select * from txb where 序号=? limit 1"), {key});
        readAll(
            db,
            QStringLiteral(
                "select * from gzbd where 序号=? order by trim(ifnull(执行年月, '')) desc, val(合计) desc, "
                "rowid desc limit 1"),
            {key});
        readAll(db, QStringLiteral("select max(cast(val(编号) as integer)) from txtz where 年份=?"),
                {QStringLiteral("2026")});
        // The writes share one transaction: the existence check, a 60-character content row, and
        // the totals, where 280.00 and 30.00 give 310.
        Transaction t(db);
        readAll(db, QStringLiteral("select 1 from txtz where 年份=? and 编号=? limit 1"),
                {QStringLiteral("2026"), key});
        db.exec(QStringLiteral("insert into txtz (年份,编号,序号,内容) values (?,?,?,?)"),
                {QStringLiteral("2026"), key, key, QString(QLatin1Char('$')).repeated(60)});
        db.exec(QStringLiteral("update txb set 工资=?,离退津贴=?,合计=? where 序号=?"),
                {QStringLiteral("280.00"), QStringLiteral("30.00"), QStringLiteral("310"), key});
        t.commit();
    });
    // It is not a load, so only the ratio is judged.
    report("pay sheet: a new sheet opened and saved", sheetMs, sheetBare, false);
    return 0;
}
