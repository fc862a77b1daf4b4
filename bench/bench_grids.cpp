// The loads of the staff grid of a big unit and of one person's four record grids, offscreen,
// against the bare queries behind each load (the same statements through the same connection,
// rows read as text). Each figure is the best of several rounds.
//
// Usage: bench_grids [persons in the unit, default 2000]
//        bench_grids --screenshot file.png   (the five grids of a unit of 20, drawn to a file)
#include "AppraisalGrid.h"
#include "BenchSupport.h"
#include "CareerGrid.h"
#include "EducationGrid.h"
#include "Generator.h"
#include "SalaryGrid.h"
#include "SalaryRows.h"
#include "StaffGrid.h"
#include "Values.h"

#include <QPainter>
#include <QTableView>

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace kav;

namespace {

using bench::bestMs;
using bench::readAll;

// The key both GenerateProvince and Db::open receive, so the generated file can be opened again
// under the same value.
const QString kKey = QStringLiteral("bench-key");

// Reads every row of a query as the loads do, so the bare figure pays for the same texts.

// A salary history for a person: the 2006 reform record and one record a year since.
void addSalaryHistory(Db& db, const QString& key, const QString& unitCode, const QString& unitName,
                      int years) {
    // One transaction per person covers every insert and the summary sync, which commit together
    // at the end.
    Transaction t(db);
    Amount post = Amount::fromInt(550), scale = Amount::fromInt(400);
    Amount previous;
    // i runs from 0 to years inclusive, so a person gets years+1 records: with years 8 there are
    // nine, the 2006.07 record and then the months MakeMonth builds for January 2007 through
    // January 2014.
    for (int i = 0; i <= years; ++i) {
        const QString month = i == 0 ? QStringLiteral("2006.07") : MakeMonth(2006 + i, 1);
        const QString reason = i == 0 ? QStringLiteral("2006套改")
                                      : (i % 2 ? QStringLiteral("正常晋档") : QStringLiteral("正常晋级"));
        // The raise comes before the first insert, so record 0 already carries 400+37 = 437, and
        // each later record adds 37 more.
        scale += Amount::fromInt(37);
        const Amount subsidy = Amount::fromCents(31050);
        const Amount total = post + scale + subsidy;
        db.exec(QStringLiteral(
                    "insert into gzbd "
                    "(序号,单位编号,所属单位,变化原因,执行年月,职务类别,职务,非领导,特殊岗位,级别,档次,"
                    "岗位工资,薪级工资,教护,房贴,津贴补贴,特殊津贴1,特殊津贴2,特殊津贴3,边远津贴,合计,月增资,"
                    "审批年月) "
                    "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                {key,
                 unitCode,
                 unitName,
                 reason,
                 month,
                 QStringLiteral("公务员"),
                 QStringLiteral("科员"),
                 QStringLiteral("否"),
                 QStringLiteral("否"),
                 QString::number(24 - i / 3),
                 QString::number(1 + i % 5),
                 post.toFixed2(),
                 scale.toFixed2(),
                 QString(),
                 QString(),
                 subsidy.toFixed2(),
                 QString(),
                 QString(),
                 QString(),
                 QString(),
                 total.toPlain(),
                 (i == 0 ? Amount() : total - previous).toFixed2(),
                 month});
        // This must follow the insert, so the next record's monthly raise is its own total minus
        // this one's total; record 0 stores an empty Amount instead.
        previous = total;
    }
    // This runs after every gzbd row of the person is written and inside the same transaction, so
    // the summary is built from the full history.
    records::SalaryRows(db).syncSalarySummary(key);
    t.commit();
}

// dir is declared before db, so db is destroyed first and the file is closed before the temporary
// directory is removed.
struct Fixture {
    QTemporaryDir dir;
    Db db;
    QString unitCode, unitName, personKey;

    // unitPersons go into the first unit, whose code the generator returns as bigUnitCode;
    // otherPersons only make the province bigger.
    explicit Fixture(int unitPersons, int otherPersons) {
        const QString path = dir.filePath(QStringLiteral("jbk.mdb"));
        bench::ProvinceShape shape;
        shape.persons = unitPersons + otherPersons;
        shape.firstUnitPersons = unitPersons;
        unitCode = bench::GenerateProvince(path, kKey, shape).bigUnitCode;
        db.open(path, kKey);
        unitName = db.scalar(QStringLiteral("select 单位名称 from dwmc where 编号=?"), {unitCode}).toString();
        // Staff are read in 排序 order, so personKey is the first person of the unit, the one the
        // record grids load in main.
        const RecordSet staff =
            db.query(QStringLiteral("select 序号 from dab where 单位编号=? order by 排序"), {unitCode});
        personKey = staff.first().text(QStringLiteral("序号"));
        // Salary histories for the unit, and a few data-check marks to colour.
        for (int i = 0; i < staff.size(); ++i)
            addSalaryHistory(db, staff.at(i).text(QStringLiteral("序号")), unitCode, unitName, 8 + i % 11);
        // val(序号) % 5 spreads 任低一职 over the texts 0 to 4, and only for rows of this unit.
        db.exec(QStringLiteral("update dab set 任低一职=cast(val(序号) % 5 as text) where 单位编号=?"),
                {unitCode});
    }
};

// Builds a unit of 20 among 200 other persons and lays the five grids out in splitters and tabs.
// It selects a cell in the staff grid and the last salary row, then grabs the window and the
// career tab. It stacks both images into one file and returns the process exit code.
int screenshot(const QString& file) {
    Fixture f(20, 200);
    AppState state;
    state.CurrentUnitCode = f.unitCode;
    state.CurrentUnitName = f.unitName;
    bench::StderrNotifier notifier;

    QWidget window;
    window.setWindowTitle(QStringLiteral("行政事业单位Kavlor"));
    auto* outer = new QSplitter(Qt::Vertical, &window);
    auto* top = new QSplitter(Qt::Horizontal);
    auto* staff = new StaffGrid(f.db, state, notifier);
    auto* tabs = new QTabWidget;
    auto* education = new EducationGrid(f.db, state, notifier);
    auto* appraisal = new AppraisalGrid(f.db, state, notifier);
    auto* career = new CareerGrid(f.db, state, notifier);
    auto* salary = new SalaryGrid(f.db, state, notifier);
    tabs->addTab(education, QStringLiteral(" 学   历 "));
    tabs->addTab(appraisal, QStringLiteral("年度考核"));
    tabs->addTab(career, QStringLiteral(" 简   历 "));
    top->addWidget(staff);
    top->addWidget(tabs);
    top->setSizes({5205, 4080});
    outer->addWidget(top);
    outer->addWidget(salary);
    outer->setSizes({5475, 4305});
    auto* layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(outer);
    // The connection is made before loadUnit and moveTo, so any person change they emit reaches
    // all four record grids.
    QObject::connect(staff, &StaffGrid::currentPersonChanged, [&](const QString& key) {
        education->loadPerson(key);
        appraisal->loadPerson(key);
        career->loadPerson(key);
        salary->loadPerson(key);
    });
    window.resize(1360, 820);
    // The window is shown and events are processed before anything loads, so the grids have their
    // geometry when they fill.
    window.show();
    QApplication::processEvents();
    staff->loadUnit(f.unitCode);
    staff->view()->setFocus();
    staff->moveTo(2, 3);
    salary->moveTo(salary->rowCount() - 1, 2);
    QApplication::processEvents();
    const QPixmap main = window.grab();
    // The career tab sits behind the education tab in the main grab, so it is made current and
    // grabbed on its own.
    tabs->setCurrentWidget(career);
    QApplication::processEvents();
    const QPixmap careerTab = tabs->grab();
    // The canvas is as wide as the window and as tall as both grabs, and it is filled white first;
    // the narrower tab image leaves its right side white.
    QPixmap out(main.width(), main.height() + careerTab.height());
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawPixmap(0, 0, main);
    p.drawPixmap(0, main.height(), careerTab);
    p.end();
    if (!out.save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return 1;
    }
    std::printf("wrote %s\n", qPrintable(file));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // An offscreen platform is forced unless the caller set one, so the benchmark runs without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args.at(1) == QLatin1String("--screenshot")) return screenshot(args.at(2));
    // A non-numeric or negative count becomes 1 through qMax, because toInt yields 0 for text it
    // cannot read.
    const int persons = args.size() >= 2 ? qMax(1, args.at(1).toInt()) : 2000;

    std::printf("generating a unit of %d persons...\n", persons);
    Fixture f(persons, 3000);
    AppState state;
    state.CurrentUnitCode = f.unitCode;
    state.CurrentUnitName = f.unitName;
    bench::StderrNotifier notifier;

    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* staff = new StaffGrid(f.db, state, notifier);
    auto* education = new EducationGrid(f.db, state, notifier);
    auto* appraisal = new AppraisalGrid(f.db, state, notifier);
    auto* career = new CareerGrid(f.db, state, notifier);
    auto* salary = new SalaryGrid(f.db, state, notifier);
    // All five grids sit in one visible window, so each load pays for real layout and painting.
    for (QWidget* w : std::initializer_list<QWidget*>{staff, education, appraisal, career, salary})
        layout->addWidget(w);
    window.resize(1600, 800);
    window.show();
    QApplication::processEvents();

    // The staff grid is timed over 7 rounds and each record grid over 35, because a single
    // person's load is much shorter.
    const int rounds = 7;
    struct Line {
        const char* name;
        double load, bare;
    };
    QList<Line> lines;
    const QString staffSql = QStringLiteral(
        "select 序号, 姓名, 性别, 出生年月, 高套低套原因, 工资, 津贴, 合计, 任低一职, 所属单位 "
        "from dab where 单位编号=? order by 排序");
    lines.append(
        {"staff grid", bestMs(rounds, [&] { staff->loadUnit(f.unitCode); }), bestMs(rounds, [&] {
             // The update fills 排序 only where it is null, so after the first round it changes no
             // rows; it still runs each round so the bare figure has the same statements as the
             // load.
             f.db.exec(
                 QStringLiteral(
                     "update dab set 排序=cast(val(序号) as integer) where 单位编号=? and 排序 is null"),
                 {f.unitCode});
             readAll(f.db, staffSql, {f.unitCode});
         })});
    const QVariantList person = {f.personKey};
    // The lambda runs both timings at once inside append, so the g and sql it captures by
    // reference are still alive.
    auto record = [&](const char* name, PersonRecordGrid* g, const QString& sql) {
        lines.append({name, bestMs(rounds * 5, [&] { g->loadPerson(f.personKey); }),
                      bestMs(rounds * 5, [&] { readAll(f.db, sql, person); })});
    };
    record("education grid", education,
           QStringLiteral("select 毕业年月, 学历, 学制, 套改学年 from xlb where 序号=? order by 毕业年月"));
    record("appraisal grid", appraisal,
           QStringLiteral("select 考核年度, 考核结果 from khb where 序号=? order by 考核年度"));
    record("career grid", career,
           QStringLiteral("select 变化年月, 变化原因, 职务类别, 职务, 岗位等级, 非领导, 特殊岗位 from jlb "
                          "where 序号=? order by 变化年月"));
    record("salary grid", salary,
           QStringLiteral("select * from gzbd where 序号=? order by 执行年月, val(合计)"));

    // The row counts are those left in the staff and salary grids by their last timed loads; the
    // ratio is the grid time divided by the bare time.
    std::printf("%-16s %10s %10s %7s   (rows: staff %d, salary %d)\n", "load", "grid ms", "bare ms", "ratio",
                staff->rowCount(), salary->rowCount());
    for (const Line& l : lines)
        std::printf("%-16s %10.3f %10.3f %7.2f\n", l.name, l.load, l.bare, l.load / l.bare);
    return 0;
}
