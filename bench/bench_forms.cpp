// The printed forms on a generated unit.
//
//   bench_forms               a unit of 2,000 persons, computed, one year of every reason printed
//                             to PDF: fill / bare queries and painting / plain QPainter floor, for
//                             the individual report, the unit detail list and the review sheet;
//                             then every form printed from the print dialog into a PDF file, with
//                             the longest stretch in which the windows could not be redrawn
//   bench_forms --sample DIR  a unit of 20 persons: its organ and institution pages as PDF and the
//                             print dialog, the list of records and the category window as PNG
#include "Drivers.h"
#include "EngineContext.h"
#include "FormOutputs.h"
#include "FormPainter.h"
#include "FormPreview.h"
#include "FrmPrint.h"
#include "FrmRsdl.h"
#include "Generator.h"
#include "IndividualReport.h"
#include "PagePlan.h"
#include "PrintChoices.h"
#include "PrintList.h"
#include "Printers.h"
#include "Replays.h"
#include "ReviewSheet.h"
#include "SalaryRows.h"
#include "Settings.h"
#include "UnitDetailList.h"
#include "Values.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <optional>

using namespace kav;

namespace {

// One key both writes the generated file and opens it again, so the generator and Db::open are
// given the same value.
const QString kKey = QStringLiteral("bench-key");

// Answers every question with yes and only counts messages, so no modal box can stop a timed run
// waiting for a click.
class SilentNotifier : public Notifier {
  public:
    void message(const QString&, const QString&, MsgIcon) override { ++messages; }
    bool ask(const QString&, const QString&, MsgButtons, MsgIcon) override { return true; }
    int messages = 0;
};

// A generated unit in a temporary directory, opened and computed up to today. Members are
// destroyed in reverse order of declaration, so db is closed before dir removes the file it lives
// in.
struct Unit {
    QTemporaryDir dir;
    Db db;
    QString code, name;
    QDate today;
    SilentNotifier notifier;

    // persons sizes both the province and its first unit. today comes from the shape, so the
    // clock, from() and to() all follow the generated data.
    explicit Unit(int persons) {
        const QString path = dir.filePath(QStringLiteral("jbk.mdb"));
        bench::ProvinceShape shape;
        shape.persons = persons;
        shape.firstUnitPersons = persons;
        today = shape.today;
        code = bench::GenerateProvince(path, kKey, shape).bigUnitCode;
        db.open(path, kKey);
        name = db.scalar(QStringLiteral("select 单位名称 from dwmc where 编号=?"), {code}).toString();
        FixedClock clock(today);
        EngineContext ctx{db, clock, notifier, code, nullptr};
        // The whole history of every person, then the unit run up to today.
        for (const Row& r :
             db.query(QStringLiteral("select 序号 from dab where 单位编号=? order by 序号"), {code})) {
            // Set anew before every replay and before the unit run, so whatever a call leaves in
            // the context does not carry into the next one.
            ctx.CurrentUnitCode = code;
            ReplayAll(ctx, r.text(QStringLiteral("序号")).trimmed());
        }
        ctx.CurrentUnitCode = code;
        CalcUnitSalaries(ctx);
    }
    // Eleven months back from the current month, so the range from() to to() spans twelve months
    // counting both ends.
    QString from() const { return AddMonths(MakeMonth(today.year(), today.month()), -11); }
    QString to() const { return MakeMonth(today.year(), today.month()); }
};

// Adjacent string literals join, so the cel folder's path is fixed when the program is built, from
// KAVLOR_SOURCE_DIR.
QString Cel() {
    return QStringLiteral(KAVLOR_SOURCE_DIR "/cel");
}

// Reads without restarting the timer and keeps fractions of a millisecond: 1,500,000 ns gives 1.5.
double Ms(QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// The pages of every reason for the year.
std::vector<Form> Fill(Unit& u, PageKind kind) {
    // A fresh Form goes to each record, and records whose fillPage returns false are dropped, so
    // there can be fewer pages than selected records.
    IndividualReport report(u.db, Cel(), kind);
    std::vector<Form> pages;
    for (const QString& reason : PrintReasonTexts())
        for (const PrintItem& item : report.records(u.code, reason, u.from(), u.to())) {
            Form s;
            if (report.fillPage(s, item.rowId, u.name, u.today)) pages.push_back(std::move(s));
        }
    return pages;
}

// The floor of the fill: the same selection and one walk over each record's salary rows.
int BareQueries(Unit& u) {
    records::SalaryRows rows(u.db);
    // The count is the salary rows walked plus one for each record found with its staff row; it is
    // printed beside the timings as the size of the work.
    int walked = 0;
    for (const QString& reason : PrintReasonTexts())
        for (const PrintItem& item : rows.unitItems(u.code, reason, u.from(), u.to())) {
            const auto record = rows.withStaff(item.rowId);
            walked += int(rows.inOrder(item.key).size()) + (record ? 1 : 0);
        }
    return walked;
}

// Layout and page plan are taken from the first form and used for all of them, and only page 0 of
// the plan is painted for each form. pages must not be empty, because front() is read; Benchmark
// checks this before calling. The result is painter.end(), false if the PDF could not be finished.
bool PaintAll(const std::vector<Form>& pages, const QString& path) {
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setPageLayout(FormPageLayout(pages.front()));
    QPainter painter(&writer);
    const PagePlan plan = PlanPages(pages.front());
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0) writer.newPage();
        PaintFormPage(painter, pages[i], plan, 0, writer.logicalDpiY());
    }
    return painter.end();
}

// The same texts and cell edges drawn straight, one font, no merges, titles or fitting.
bool PaintFloor(const std::vector<Form>& pages, const QString& path) {
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setPageLayout(FormPageLayout(pages.front()));
    QPainter painter(&writer);
    // Converts 96-per-inch form units to the writer's resolution: at 600 dpi k is 6.25, so a
    // column 80 wide becomes 500 device units.
    const double k = writer.logicalDpiY() / 96.0;
    painter.setFont(ResolveFont(pages.front().defaultFont()));
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0) writer.newPage();
        const Form& s = pages[i];
        double y = 0;
        // Rows and columns are counted from 1; index 0 is never drawn. Each form is drawn from the
        // top of one PDF page, with no check against the page bottom.
        for (int r = 1; r < s.rowCount(); ++r) {
            double x = 0;
            const double h = s.rowHeight(r) * k;
            for (int c = 1; c < s.columnCount(); ++c) {
                const double w = s.columnWidth(c) * k;
                const QRectF rect(x, y, w, h);
                painter.drawRect(rect);
                const QString& text = s.cell(r, c).text;
                if (!text.isEmpty()) painter.drawText(rect, Qt::AlignCenter | Qt::TextWordWrap, text);
                x += w;
            }
            y += h;
        }
    }
    return painter.end();
}

// The floor of a unit sheet: the selection of each reason and one walk over each record's rows.
int BareUnitQueries(Unit& u) {
    records::SalaryRows rows(u.db);
    int walked = 0;
    for (const QString& reason : PrintReasonTexts())
        for (const PrintRecord& r :
             rows.unitRowsWithStaff(u.code, reason, u.from(), u.to(), QStringLiteral("2")))
            walked += int(rows.inOrder(r.row.key.trimmed()).size());
    return walked;
}

// Extra arguments follow the common ones: the detail list gets 20, the review sheet today's date.
// One form is kept per reason, and only when fill returns true.
template <typename Filler, typename... Args>
std::vector<Form> FillUnitForms(Unit& u, Filler& form, Args... args) {
    std::vector<Form> sheets;
    for (const QString& reason : PrintReasonTexts()) {
        Form s;
        if (form.fill(s, u.code, u.name, reason, u.from(), u.to(), QStringLiteral("2"), args...))
            sheets.push_back(std::move(s));
    }
    return sheets;
}

// Every page of every sheet, through the form painter or drawn straight.
bool PaintPages(const std::vector<Form>& sheets, const QString& path, bool floor) {
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setPageLayout(FormPageLayout(sheets.front()));
    QPainter painter(&writer);
    const double k = writer.logicalDpiY() / 96.0;
    painter.setFont(ResolveFont(sheets.front().defaultFont()));
    bool first = true;
    for (const Form& s : sheets) {
        const PagePlan plan = PlanPages(s);
        for (int p = 0; p < plan.pages.size(); ++p) {
            if (!first) writer.newPage();
            first = false;
            if (!floor) {
                PaintFormPage(painter, s, plan, p, writer.logicalDpiY());
                continue;
            }
            double y = 0;
            for (int r : plan.pages[p]) {
                double x = 0;
                const double h = s.rowHeight(r) * k;
                for (int c = 1; c < s.columnCount(); ++c) {
                    const double w = s.columnWidth(c) * k;
                    const QRectF rect(x, y, w, h);
                    painter.drawRect(rect);
                    const QString& text = s.cell(r, c).text;
                    if (!text.isEmpty()) painter.drawText(rect, Qt::AlignCenter | Qt::TextWordWrap, text);
                    x += w;
                }
                y += h;
            }
        }
    }
    return painter.end();
}

void UnitForms(Unit& u) {
    // Sets every person of the unit to the same "2" that the queries and fills below pass.
    u.db.exec(QStringLiteral("update dab set 套改年限='2' where 单位编号=?"), {u.code});
    QElapsedTimer t;
    // An untimed first run, so that only the second run is measured.
    BareUnitQueries(u);
    t.restart();
    const int walked = BareUnitQueries(u);
    const double bare = Ms(t);
    UnitDetailList detail(u.db, Cel(), PageKind::Organ);
    t.restart();
    const std::vector<Form> lists = FillUnitForms(u, detail, 20);
    const double fillDetail = Ms(t);
    ReviewSheet review(u.db, Cel(), PageKind::Organ);
    t.restart();
    const std::vector<Form> sheets = FillUnitForms(u, review, u.today);
    const double fillReview = Ms(t);
    int lines = 0;
    // Each list counts its rows less five: a list of 25 rows adds 20.
    for (const Form& s : lists)
        lines += s.rowCount() - 5;
    std::printf("unit sheets: %zu detail lists (%d line rows), %zu review sheets, salary rows walked %d\n",
                lists.size(), lines, sheets.size(), walked);
    std::printf("bare queries    %9.1f ms\n", bare);
    std::printf("detail list     %9.1f ms  ratio %5.2f (target <= 3)\n", fillDetail, fillDetail / bare);
    std::printf("review sheet    %9.1f ms  ratio %5.2f (target <= 3)\n", fillReview, fillReview / bare);
    // PaintPages reads the first sheet, so painting is skipped when no detail list was filled.
    if (lists.empty()) return;
    QTemporaryDir out;
    t.restart();
    PaintPages(lists, out.filePath(QStringLiteral("floor.pdf")), true);
    const double floor = Ms(t);
    t.restart();
    PaintPages(lists, out.filePath(QStringLiteral("lists.pdf")), false);
    const double paint = Ms(t);
    std::printf("detail painting %9.1f ms\nQPainter floor  %9.1f ms\nratio           %9.2f (target <= 2)\n",
                paint, floor, paint / floor);
}

// A machine without a paper printer whose clerk names one file for every print.
class PdfOnly : public Printers {
  public:
    explicit PdfOnly(QString path) : m_path(std::move(path)) {}
    // An empty printer name and a refused paper print. Every PDF prompt returns the one path given
    // at construction, so all prints of one object go to one file.
    QString paperPrinter() override { return {}; }
    bool printOnPaper(const QString&, const Form&, QString*, const PageDone&) override { return false; }
    QString askPdfPath(QWidget*, const QString&) override { return m_path; }

  private:
    QString m_path;
};

// The longest stretch in which the event loop did not run (so no window could be drawn), seen
// by a timer of 5 ms.
class RedrawWatch {
  public:
    // Each tick records the time since the previous tick and restarts the clock. A timer fires
    // only when the event loop runs, so the largest gap bounds a stretch without event processing,
    // to within about the 5 ms interval.
    RedrawWatch() {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_clock.restart()); });
        m_clock.start();
        m_timer.start();
    }
    // Also counts the stretch since the last tick, so a call that blocks right up to its return
    // still shows. Ticks at 5 and 10 ms, then a reading at 240 ms, give 230.
    qint64 longestMs() { return std::max(m_longest, m_clock.elapsed()); }

  private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

// Every form of the year printed from the print dialog, every reason ticked, as a clerk without
// a paper printer does it: one PDF file a form, under the wait cursor with its progress bar.
void DialogPrints(Unit& u, double fillAndPaint) {
    AppState state;
    state.CurrentUnitCode = u.code;
    state.CurrentUnitName = u.name;
    QTemporaryDir program, out;
    Settings settings(program.path());
    FixedClock clock(u.today);
    SystemLauncher launcher;
    UiContext ctx{u.db, state, u.notifier, settings, clock, launcher, QStringLiteral(KAVLOR_SOURCE_DIR)};
    // ReportKindTexts().at(kind) needs at least four entries. Each kind gets its own PdfOnly,
    // output and dialog, so every kind writes its own numbered PDF file.
    for (int kind = 0; kind < 4; ++kind) {
        const QString name = ReportKindTexts().at(kind);
        PdfOnly printers(out.filePath(QStringLiteral("%1.pdf").arg(kind)));
        PrinterFormOutput forms(u.notifier, printers);
        // Points at forms, which lives only for this turn of the loop; the dialog built next is
        // destroyed in the same turn.
        ctx.forms = &forms;
        FrmPrint dialog(ctx);
        dialog.fromBox()->setText(u.from());
        // The leave calls are made by hand after setText, since setting text does not move focus
        // out of the box.
        dialog.leaveFromBox();
        dialog.toBox()->setText(u.to());
        dialog.leaveToBox();
        dialog.QueryReasonCounts();
        dialog.selectAllButton()->click();
        dialog.directBox()->setChecked(true);
        dialog.kindBox()->setCurrentIndex(kind);
        // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the
        // signal is emitted by hand to run the dialog's reaction to a chosen kind.
        emit dialog.kindBox()->activated(kind);
        dialog.show();
        // Handles pending show and paint events before the timer starts, so they are not counted
        // in the print.
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        RedrawWatch watch;
        dialog.printButton()->click();
        const double ms = Ms(t);
        const qint64 gap = watch.longestMs();
        std::printf("print dialog, %s: %9.1f ms, %6.1f KB PDF; longest stretch without redrawing %lld ms "
                    "(target <= 100)\n",
                    qPrintable(name), ms,
                    double(QFileInfo(out.filePath(QStringLiteral("%1.pdf").arg(kind))).size()) / 1024,
                    static_cast<long long>(gap));
        // Only the first kind is set against the fill and painting time measured in Benchmark. The
        // check on fillAndPaint keeps the ratio from dividing by zero.
        if (kind == 0 && fillAndPaint > 0)
            std::printf("                 against the fill and painting alone %.2f (target <= 1.3)\n",
                        ms / fillAndPaint);
    }

    // The list of individual reports: opened with every reason, every record ticked and printed.
    PdfOnly printers(out.filePath(QStringLiteral("list.pdf")));
    // This output stays alive to the end of the function, so the list window and the preview both
    // print through it.
    PrinterFormOutput forms(u.notifier, printers);
    ctx.forms = &forms;
    QElapsedTimer t;
    t.start();
    // Started in place before the window is built, so the stretch covers its construction and its
    // queries. emplace later replaces it with a fresh watch for each later step.
    std::optional<RedrawWatch> watch(std::in_place);
    PrintList list(ctx, PageKind::Organ, PrintReasonTexts(), u.from(), u.to());
    std::printf("list window, opened: %9.1f ms, %d records; longest stretch without redrawing %lld ms "
                "(target <= 100)\n",
                Ms(t), list.list()->topLevelItemCount(), static_cast<long long>(watch->longestMs()));
    list.setWindowState(Qt::WindowNoState);
    list.show();
    list.selectAllBox()->setChecked(true);
    QApplication::processEvents();
    t.restart();
    watch.emplace();
    list.printButton()->click();
    std::printf("list window, 打印:   %9.1f ms, every record; longest stretch without redrawing %lld ms "
                "(target <= 100)\n",
                Ms(t), static_cast<long long>(watch->longestMs()));

    // A preview lays out every page of the sheet before it shows: the biggest detail list.
    UnitDetailList detail(u.db, Cel(), PageKind::Organ);
    // Keeps a copy of the filled detail list with the most rows across every reason.
    Form biggest;
    for (const QString& reason : PrintReasonTexts()) {
        Form s;
        if (detail.fill(s, u.code, u.name, reason, u.from(), u.to(), QStringLiteral("2"), 20) &&
            s.rowCount() > biggest.rowCount())
            biggest = s;
    }
    t.restart();
    watch.emplace();
    {
        // The braces destroy the preview right after its time and page count are printed.
        FormPreview preview(biggest, u.notifier, nullptr, printers);
        std::printf("preview of the longest detail list: %9.1f ms, %d pages; longest stretch without "
                    "redrawing %lld ms (target <= 100)\n",
                    Ms(t), preview.pageCount(), static_cast<long long>(watch->longestMs()));
    }
}

int Benchmark() {
    QElapsedTimer t;
    t.start();
    Unit u(2000);
    std::printf("unit of 2000 persons generated and computed in %.0f ms\n", Ms(t));
    // Changes the unit's 单位性质 before the first query, so every fill and query below reads the
    // changed row.
    u.db.exec(QStringLiteral("update dwmc set 单位性质='机关工资' where 编号=?"), {u.code});

    BareQueries(u); // warm the statement cache and the pages of the file alike for both
    t.restart();
    const int walked = BareQueries(u);
    const double bare = Ms(t);
    t.restart();
    const std::vector<Form> pages = Fill(u, PageKind::Organ);
    const double fill = Ms(t);
    std::printf("pages %zu (one year, every reason), salary rows walked %d\n", pages.size(), walked);
    std::printf("fill            %9.1f ms\nbare queries    %9.1f ms\nratio           %9.2f (target <= 3)\n",
                fill, bare, fill / bare);
    // Both painters read the first page, so painting and the dialog prints are skipped when the
    // year gave no page; the unit forms still run.
    if (pages.empty()) {
        UnitForms(u);
        return 0;
    }

    QTemporaryDir out;
    t.restart();
    PaintFloor(pages, out.filePath(QStringLiteral("floor.pdf")));
    const double floor = Ms(t);
    t.restart();
    PaintAll(pages, out.filePath(QStringLiteral("forms.pdf")));
    const double paint = Ms(t);
    std::printf("painting        %9.1f ms\nQPainter floor  %9.1f ms\nratio           %9.2f (target <= 2)\n",
                paint, floor, paint / floor);
    UnitForms(u);
    // The fill and painting times of the individual report together are the baseline for the first
    // dialog kind.
    DialogPrints(u, fill + paint);
    return 0;
}

int Sample(const QString& folder) {
    // mkpath also creates any missing parent folders.
    QDir().mkpath(folder);
    Unit u(20);
    for (PageKind kind : {PageKind::Organ, PageKind::Institution}) {
        const QString prefix = kind == PageKind::Organ ? QStringLiteral("jgdb") : QStringLiteral("sydb");
        const std::vector<Form> pages = Fill(u, kind);
        std::printf("%s: %zu pages; salary rows %d, of the year %d\n", qPrintable(prefix), pages.size(),
                    u.db.scalar(QStringLiteral("select count(*) from gzbd")).toInt(),
                    u.db.scalar(QStringLiteral("select count(*) from gzbd where 执行年月 between ? and ?"),
                                {u.from(), u.to()})
                        .toInt());
        // A few pages of differing reasons are enough to look at.
        QStringList seen;
        int written = 0;
        for (const Form& s : pages) {
            // The reason is read from row 7 on organ pages and row 6 on institution pages, column
            // 2. At most four files a kind, one per reason not yet seen; written starts at 0 for
            // each kind, so files run -1 to -4.
            const QString reason = s.text(kind == PageKind::Organ ? 7 : 6, 2);
            if (seen.contains(reason) || written >= 4) continue;
            seen << reason;
            const QString path =
                QDir(folder).filePath(QStringLiteral("%1-%2.pdf").arg(prefix).arg(++written));
            QString error;
            // The first failed write ends the sample with exit code 1 and the error on stderr.
            if (!WriteFormPdf(s, path, &error)) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                return 1;
            }
            std::printf("wrote %s (%s)\n", qPrintable(path), qPrintable(reason));
        }
    }

    // The windows over the same unit.
    AppState state;
    state.CurrentUnitCode = u.code;
    state.CurrentUnitName = u.name;
    QTemporaryDir program;
    Settings settings(program.path());
    FixedClock clock(u.today);
    SystemLauncher launcher;
    RecordingFormOutput output;
    UiContext ctx{u.db, state, u.notifier, settings, clock, launcher, QStringLiteral(KAVLOR_SOURCE_DIR)};
    // Forms go to a recording output here, so opening the windows prints nothing.
    ctx.forms = &output;
    // Shows the widget and handles pending events so layout and painting are done before the grab.
    // The image format follows the file suffix.
    const auto save = [&](QWidget& w, const QString& name) {
        w.show();
        QApplication::processEvents();
        const QString path = QDir(folder).filePath(name);
        w.grab().save(path);
        std::printf("wrote %s\n", qPrintable(path));
    };
    {
        FrmPrint dialog(ctx);
        dialog.fromBox()->setText(u.from());
        dialog.leaveFromBox();
        dialog.toBox()->setText(u.to());
        dialog.leaveToBox();
        dialog.QueryReasonCounts();
        // Box i is paired with PrintReasonTexts().at(i), so the first 18 boxes must match the
        // first 18 texts in order.
        for (int i = 0; i < 18; ++i)
            dialog.reasonBox(i)->setChecked(true);
        save(dialog, QStringLiteral("frmprint.png"));
        QStringList reasons;
        for (int i = 0; i < 18; ++i)
            if (dialog.reasonBox(i)->isChecked()) reasons << PrintReasonTexts().at(i);
        PrintList list(ctx, PageKind::Organ, reasons, u.from(), u.to());
        list.setWindowState(Qt::WindowNoState);
        list.resize(1360, 900);
        // Ticks the second record only when there are at least two, so the picture shows one
        // ticked row.
        if (list.list()->topLevelItemCount() > 1) list.list()->topLevelItem(1)->setCheckState(0, Qt::Checked);
        save(list, QStringLiteral("printlist.png"));
    }
    FrmRsdl categories(ctx);
    // Ticks the first category only if the list has any.
    if (categories.list()->topLevelItemCount() > 0)
        categories.list()->topLevelItem(0)->setCheckState(0, Qt::Checked);
    save(categories, QStringLiteral("frmrsdl.png"));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Defaults to the offscreen platform so no display is needed, but a platform set in the
    // environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // --sample takes effect only with a folder after it; without one the benchmark runs.
    if (args.size() >= 3 && args.at(1) == QLatin1String("--sample")) return Sample(args.at(2));
    return Benchmark();
}
