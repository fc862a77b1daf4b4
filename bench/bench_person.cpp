// The person editor on a generated province (10,000 persons, one unit of 2,000), offscreen:
//  - opening it on a person with 45 salary-change rows: the five loads (details, education,
//    appraisals, career events, salary rows) against the bare queries behind them, and the
//    whole window built and shown for reference;
//  - 计算工资 until the rows are listed and drawn, against CalcPersonSalary alone on the same
//    state plus one drawing of the window: the drawing is a fixed cost of a few milliseconds
//    whatever the person, as large as a short computation itself, so the click is judged
//    against the two together.
// Each figure is the best of several rounds.
//
// Usage: bench_person [persons, default 10000] [persons in the big unit, default 2000]
//        bench_person --screenshot folder   (every tab of the editor on a long history, as PNGs)
#include "BenchSupport.h"
#include "Drivers.h"
#include "FrmRyEdit.h"
#include "Generator.h"
#include "RecordGrid.h"
#include "SalaryRows.h"
#include "Values.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace kav;

namespace {

using bench::bestMs;
using bench::readAll;

const QString kKey = QStringLiteral("bench-key");

class NoLauncher : public Launcher {
  public:
    bool openUrl(const QUrl&) override { return false; }
    bool startDetached(const QString&, const QStringList&, const QString&) override { return false; }
};

// The best of the rounds; prepare runs before each round, outside the time.

// 45 salary-change rows: the reform row and two a year since, some sharing a month.
void addLongHistory(Db& db, const QString& key, const QString& unitCode, const QString& unitName) {
    Transaction t(db);
    db.exec(QStringLiteral("delete from gzbd where 序号=?"), {key});
    Amount post = Amount::fromInt(550), scale = Amount::fromInt(400), previous;
    for (int i = 0; i < 45; ++i) {
        const QString month =
            i == 0 ? QStringLiteral("2006.07") : MakeMonth(2006 + (i + 1) / 2, 1 + (i % 2) * 6);
        scale += Amount::fromInt(19);
        const Amount subsidy = Amount::fromCents(31050);
        const Amount total = post + scale + subsidy;
        records::SalaryRow r;
        r.key = key;
        r.unitCode = unitCode;
        r.unitName = unitName;
        r.reason = i == 0 ? QStringLiteral("2006套改") : QStringLiteral("正常晋档");
        r.month = month;
        r.category = QStringLiteral("公务员");
        r.post = QStringLiteral("科员");
        r.nonLeader = QStringLiteral("否");
        r.level = QString::number(24 - i / 10);
        r.step = QString::number(1 + i % 5);
        r.postWage = post.toFixed2();
        r.gradeWage = scale.toFixed2();
        r.allowance = subsidy.toFixed2();
        r.total = total.toPlain();
        r.increase = (i == 0 ? Amount() : total - previous).toFixed2();
        r.approvalMonth = month;
        records::SalaryRows(db).insert(r);
        previous = total;
    }
    records::SalaryRows(db).syncSalarySummary(key);
    t.commit();
}

// Every tab of the editor on a person with a long history, one PNG a tab.
int screenshots(const QString& folder) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("jbk.mdb"));
    bench::ProvinceShape shape;
    shape.persons = 300;
    shape.firstUnitPersons = 20;
    const QString unitCode = bench::GenerateProvince(path, kKey, shape).bigUnitCode;
    Db db;
    db.open(path, kKey);
    const QString unitName =
        db.scalar(QStringLiteral("select 单位名称 from dwmc where 编号=?"), {unitCode}).toString();
    // The person of the unit with the most career events.
    const QString key =
        db.query(QStringLiteral("select d.序号 from dab d where d.单位编号=? order by (select count(*) "
                                "from jlb j where j.序号=d.序号) desc limit 1"),
                 {unitCode})
            .first()
            .text(QStringLiteral("序号"));
    addLongHistory(db, key, unitCode, unitName);
    db.exec(QStringLiteral("update dab set 代理否='是', 代工作时间='1998.03', 原工资='1260.5', "
                           "身份证号='110101197803150012' "
                           "where 序号=?"),
            {key});
    AppState state;
    state.CurrentUnitCode = unitCode;
    state.CurrentUnitName = unitName;
    bench::StderrNotifier notifier;
    const FixedClock clock(shape.today);
    Settings settings(dir.path());
    NoLauncher launcher;
    UiContext ctx{db, state, notifier, settings, clock, launcher, dir.path()};
    ctx.windows.placement = [](QWidget*) {};
    FrmRyEdit w(ctx, key);
    w.show();
    QApplication::processEvents();
    const auto enterRow = [&](FrmRyEdit::Tab tab, int row) {
        RecordGrid* grid = w.list(tab);
        grid->moveTo(row, 1);
        emit grid->rowEntered(row);
    };
    for (int tab = 0; tab < w.tabs()->count(); ++tab) {
        w.tabs()->setCurrentIndex(tab);
        if (tab == FrmRyEdit::EducationTab) enterRow(FrmRyEdit::EducationTab, 0);
        if (tab == FrmRyEdit::AppraisalTab) enterRow(FrmRyEdit::AppraisalTab, 1);
        if (tab == FrmRyEdit::CareerTab)
            enterRow(FrmRyEdit::CareerTab, w.list(FrmRyEdit::CareerTab)->rowCount() - 1);
        if (tab == FrmRyEdit::SalaryListTab) enterRow(FrmRyEdit::SalaryListTab, 30);
        QApplication::processEvents();
        const QString file = QDir(folder).filePath(QStringLiteral("person_tab%1.png").arg(tab));
        if (!w.grab().save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
        std::printf("wrote %s\n", qPrintable(file));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args.at(1) == QLatin1String("--screenshot")) return screenshots(args.at(2));
    bench::ProvinceShape shape;
    shape.persons = args.size() >= 2 ? qMax(2, args.at(1).toInt()) : 10000;
    shape.firstUnitPersons = args.size() >= 3 ? qMax(1, args.at(2).toInt()) : qMin(2000, shape.persons / 2);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("jbk.mdb"));
    std::printf("generating %d persons (a unit of %d)...\n", shape.persons, shape.firstUnitPersons);
    const QString unitCode = bench::GenerateProvince(path, kKey, shape).bigUnitCode;
    Db db;
    db.open(path, kKey);
    const QString unitName =
        db.scalar(QStringLiteral("select 单位名称 from dwmc where 编号=?"), {unitCode}).toString();
    const QString key =
        db.query(QStringLiteral("select 序号 from dab where 单位编号=? order by 排序, 序号 limit 1"),
                 {unitCode})
            .first()
            .text(QStringLiteral("序号"));
    addLongHistory(db, key, unitCode, unitName);

    AppState state;
    state.CurrentUnitCode = unitCode;
    state.CurrentUnitName = unitName;
    bench::StderrNotifier notifier;
    const FixedClock clock(shape.today);
    Settings settings(dir.path());
    NoLauncher launcher;
    UiContext ctx{db, state, notifier, settings, clock, launcher, dir.path()};

    const int rounds = 15;
    const QVariantList person = {key};
    editing::PersonEditor editor(db, state, notifier, clock);
    const double open = bestMs(rounds, [&] { editor.open(key); });
    const double bare = bestMs(rounds, [&] {
        readAll(db, QStringLiteral("select * from dab where 序号=?"), person);
        readAll(db, QStringLiteral("select * from xlb where 序号=? order by trim(毕业年月)"), person);
        readAll(db, QStringLiteral("select * from khb where 序号=? order by trim(考核年度)"), person);
        readAll(db, QStringLiteral("select * from jlb where 序号=? order by trim(变化年月)"), person);
        readAll(db,
                QStringLiteral("select rowid, * from gzbd where 序号=? order by trim(ifnull(执行年月, '')), "
                               "val(合计), rowid"),
                person);
    });
    const double window = bestMs(5, [&] {
        FrmRyEdit w(ctx, key);
        w.show();
        QApplication::processEvents();
    });
    std::printf("person %s: %d salary rows, %zu career events\n", qPrintable(key),
                int(editor.salary().rows().size()), size_t(editor.career().rows().size()));
    std::printf("%-28s %10s %10s %7s\n", "", "ms", "bare ms", "ratio");
    std::printf("%-28s %10.3f %10.3f %7.2f   (target <= 3)\n", "open: five loads", open, bare, open / bare);
    std::printf("%-28s %10.3f\n", "open: window built, shown", window);

    // 计算工资 on a person hired after the reform, pending again before each round.
    const QString hire = QStringLiteral("99990");
    db.exec(QStringLiteral("insert into dab (序号,姓名,单位编号,所属单位,考核年起) values (?,?,?,?,'')"),
            {hire, QStringLiteral("测算"), unitCode, unitName});
    db.exec(QStringLiteral(
                "insert into xlb (序号,毕业年月,学历,学制,套改学年) values (?,'2010.07','本科','4','否')"),
            {hire});
    db.exec(QStringLiteral("insert into jlb (序号,变化年月,变化原因,职务类别,职务,单位编号,所属单位,处理) "
                           "values (?,'2010.07','新参加工作','公务员','',?,?,'否')"),
            {hire, unitCode, unitName});
    auto pending = [&] {
        db.exec(QStringLiteral("delete from gzbd where 序号=?"), {hire});
        db.exec(QStringLiteral("update jlb set 处理='否' where 序号=?"), {hire});
    };
    FrmRyEdit w(ctx, hire);
    w.show();
    QApplication::processEvents();
    QPushButton* calc = w.button(QStringLiteral("计算工资"));
    const double listed = bestMs(
        rounds,
        [&] {
            calc->click();
            QApplication::processEvents();
        },
        pending);
    const double engine = bestMs(
        rounds,
        [&] {
            EngineContext ectx{db, clock, notifier, unitCode, nullptr};
            CalcPersonSalary(ectx, hire);
        },
        pending);
    // The window as it stands after the click, drawn once more. A repaint of the window leaves the
    // list's header as it was drawn, while the click redraws it (its sections follow the new rows):
    // the one drawing includes it.
    QHeaderView* header = w.list(FrmRyEdit::SalaryListTab)->view()->horizontalHeader();
    const double drawn = bestMs(rounds, [&] {
        w.repaint();
        header->viewport()->repaint();
    });
    std::printf("%-28s %10.3f %10.3f %7.2f   (the engine alone; the window drawn once: %.3f ms)\n",
                "计算工资 to listed", listed, engine, listed / engine, drawn);
    std::printf("%-28s %10.3f %10.3f %7.2f   (target <= 1.3 against the engine and one drawing; %d rows "
                "listed)\n",
                "", listed, engine + drawn, listed / (engine + drawn),
                w.list(FrmRyEdit::SalaryListTab)->rowCount());
    return 0;
}
