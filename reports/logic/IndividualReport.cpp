/*
 * Fills the individual report page of one salary-change record and prints a run of them. The
 * layout for the page kind says which cell takes each value. fillPage copies the cached template,
 * then writes the person's heading and the record's pay as the after side. The before side comes
 * from BeforeRecord or, for 2006套改, from the stored former pay; the approval, dates and closing
 * paragraph follow. PrintIndividualReports gathers the records of each chosen reason and sends one
 * filled page per record.
 */
#include "IndividualReport.h"

#include "AllowanceDocuments.h"
#include "AppraisalRecords.h"
#include "BeforeRecord.h"
#include "CareerEvents.h"
#include "EducationRecords.h"
#include "RecordQueries.h"
#include "SalarySums.h"
#include "TemplateLoader.h"
#include "Values.h"

#include <QDir>

namespace kav {

using namespace Qt::StringLiterals;
using records::DbText;
using records::SalaryRow;

namespace {

// The 变化年月 of the person's first career event (by month, events without one skipped) when
// that event is 新参加工作; nothing otherwise. It only reads: the page changes no record.
std::optional<QString> StartWorkMonth(Db& db, const QString& key) {
    for (const records::CareerEventRow& e : records::CareerEvents(db).inOrder(key)) {
        if (e.month.trimmed().isEmpty()) continue;
        if (e.reason.trimmed() != u"新参加工作"_s) return std::nullopt;
        return e.month.text();
    }
    return std::nullopt;
}

const QString kReform = u"2006套改"_s;
const QString kConfirmation = u"转正定级"_s;
const QString kAllowance = u"津贴补贴"_s;

// Organ pages have a level row but no 教护 row or post-grade cells; every pay row takes values in
// both columns 3 and 6.
IndividualReportLayout organLayout() {
    IndividualReportLayout l;
    l.file = u"jgdb.cel"_s;
    l.unit = {4, 2};
    l.name = {5, 2};
    l.sex = {5, 4};
    l.born = {5, 6};
    l.education = {6, 2};
    l.startWork = {6, 4};
    l.post = {6, 6};
    l.reason = {7, 2};
    l.month = {7, 4};
    l.serviceYears = {7, 6};
    l.postWageRow = 8;
    l.levelRow = 9;
    l.stepRow = 10;
    l.gradeWageRow = 11;
    l.allowanceRow = 12;
    l.remoteRow = 13;
    l.totalRow = 14;
    l.approval = {15, 2};
    l.date1 = {19, 2};
    l.date2 = {25, 2};
    l.paragraph = {20, 2};
    return l;
}

// Institution pages have no level row, so levelRow stays 0 and is never written; they add the 教护
// row and the post-grade cells of row 7.
IndividualReportLayout institutionLayout() {
    IndividualReportLayout l;
    l.file = u"sydb.cel"_s;
    l.unit = {3, 2};
    l.name = {4, 2};
    l.sex = {4, 4};
    l.born = {4, 6};
    l.education = {5, 2};
    l.startWork = {5, 4};
    l.post = {5, 6};
    l.reason = {6, 2};
    l.month = {6, 4};
    l.serviceYears = {6, 6};
    l.postGradeAfter = {7, 6};
    l.postGradeBefore = {7, 3};
    l.postWageRow = 8;
    l.stepRow = 9;
    l.gradeWageRow = 10;
    l.teacherNurseRow = 11;
    l.allowanceRow = 12;
    l.remoteRow = 13;
    l.totalRow = 14;
    l.approval = {15, 2};
    l.date1 = {19, 2};
    l.date2 = {24, 2};
    l.paragraph = {20, 2};
    return l;
}

// Prints Val's plain form rather than the stored text; used for the before 教护, the remote and the
// total cells.
QString number(const DbText& t) {
    return Val(t.text()).toPlain();
}

// The allowance sum of a row, printed exactly as added; 边远津贴 has a cell of its own, and so has
// 教护 on the institution pages.
QString allowanceSum(const SalaryRow& r, PageKind kind) {
    using namespace salarysums;
    // The 教护 bit joins the mask only on organ pages, matching AllowanceTotal on the unit sheets.
    const unsigned printed = Allowance::Subsidy | Allowance::Housing | Allowance::Specials |
                             (kind == PageKind::Organ ? unsigned(Allowance::TeacherNurse) : 0u);
    return AllowanceSum(RowAmounts::of(r), printed).toPlain();
}

// Absent cells of a layout are skipped, so one writer serves both page kinds.
void put(Form& s, CellRef c, const QString& text) {
    if (c.isSet()) s.setText(c.row, c.col, text);
}

// A pay row of 0 is one the layout lacks.
void put(Form& s, int row, int col, const QString& text) {
    if (row > 0) s.setText(row, col, text);
}

// The pay columns of one side of the page.
void writePay(Form& s, const IndividualReportLayout& l, PageKind kind, const SalaryRow& r, int col) {
    // The side is chosen by column; only After and Before are passed here.
    const bool after = col == IndividualReportLayout::After;
    // The post grade prints as post, level and 级 run together, in its own cell for each side.
    if (kind == PageKind::Institution)
        put(s, after ? l.postGradeAfter : l.postGradeBefore, r.post.text() + r.level.text() + u"级"_s);
    put(s, l.postWageRow, col, r.postWage.text());
    put(s, l.levelRow, col, r.level.text());
    put(s, l.stepRow, col, r.step.text());
    put(s, l.gradeWageRow, col, r.gradeWage.text());
    put(s, l.teacherNurseRow, col, after ? r.teacherNurse.text() : number(r.teacherNurse));
    put(s, l.allowanceRow, col, allowanceSum(r, kind));
    put(s, l.remoteRow, col, number(r.remote));
    put(s, l.totalRow, col, number(r.total));
}

} // namespace

// Cells come in field order, then each pay row's before and after cells; unset cells and rows are
// left out.
QList<QPair<int, int>> IndividualReportLayout::cells() const {
    QList<QPair<int, int>> out;
    for (CellRef c : {unit, name, sex, born, education, startWork, post, reason, month, serviceYears,
                      postGradeAfter, postGradeBefore, approval, date1, date2, paragraph})
        if (c.isSet()) out.append({c.row, c.col});
    for (int row :
         {postWageRow, levelRow, stepRow, gradeWageRow, teacherNurseRow, allowanceRow, remoteRow, totalRow})
        if (row > 0) out += {{row, Before}, {row, After}};
    return out;
}

const IndividualReportLayout& IndividualReportLayoutOf(PageKind kind) {
    // Built on first use and kept for the program's life, so the returned reference stays valid.
    static const IndividualReportLayout organ = organLayout();
    static const IndividualReportLayout institution = institutionLayout();
    return kind == PageKind::Organ ? organ : institution;
}

QList<QPair<CellRef, int>> IndividualReportAlignments(PageKind kind) {
    const IndividualReportLayout& l = IndividualReportLayoutOf(kind);
    return {{l.approval, 11}, {l.date1, 14}, {l.paragraph, 6}, {l.date2, 14}};
}

QString ReportDateText(const QDate& today) {
    return u"%1 年%2 月"_s.arg(today.year()).arg(today.month());
}

IndividualReport::IndividualReport(Db& db, const QString& celFolder, PageKind kind)
    : m_db(db), m_folder(celFolder), m_kind(kind) {}

QString IndividualReport::templatePath() const {
    return QDir(m_folder).filePath(IndividualReportLayoutOf(m_kind).file);
}

std::vector<PrintItem> IndividualReport::records(const QString& unitCode, const QString& reason,
                                                 const QString& from, const QString& to) {
    return records::SalaryRows(m_db).unitItems(unitCode, reason, from, to);
}

const Form& IndividualReport::blank() {
    // Read once per report: every page starts from the same template.
    if (!m_blank) m_blank = LoadTemplate(templatePath());
    return *m_blank;
}

// Adds to the engine's count what undeterminedOfYearBefore gives for the start-work year and the
// asked year. An empty count, or no 新参加工作 start, returns the engine's text unchanged. Example:
// "12" with a count of 1 gives "13".
QString IndividualReport::creditedServiceYears(const QString& key, const QString& year) {
    const QString years = GetCreditedServiceYears(m_db, key, year);
    if (years.isEmpty()) return years;
    const std::optional<QString> start = StartWorkMonth(m_db, key);
    if (!start) return years;
    return QString::number(
        years.toInt() + records::AppraisalRecords(m_db).undeterminedOfYearBefore(key, start->left(4), year));
}

bool IndividualReport::fillPage(Form& sheet, qint64 rowId, const QString& unitName, const QDate& today) {
    // The template is loaded before the record is looked up, so a bad template throws even for a
    // vanished record.
    const Form& empty = blank();
    const std::optional<PrintRecord> found = records::SalaryRows(m_db).withStaff(rowId);
    if (!found) return false;
    const PrintRecord& rec = *found;
    const SalaryRow& r = rec.row;
    const IndividualReportLayout& l = IndividualReportLayoutOf(m_kind);
    // Key, reason and month are trimmed once here and used trimmed for every lookup and printed
    // cell.
    const QString key = r.key.trimmed();
    const QString reason = r.reason.trimmed();
    const QString month = r.month.trimmed();

    Form s = empty;
    put(s, l.unit, unitName);
    put(s, l.name, rec.name.text());
    put(s, l.sex, rec.sex.text());
    put(s, l.born, rec.born.text());
    // Without a first new-hire event there is no start of work to print; the cell keeps the
    // template's content.
    if (const auto start = StartWorkMonth(m_db, key)) put(s, l.startWork, *start);
    put(s, l.post, r.post.text());
    put(s, l.reason, reason);
    put(s, l.month, month);
    put(s, l.serviceYears, creditedServiceYears(key, month.left(4)));

    writePay(s, l, m_kind, r, IndividualReportLayout::After);
    // A 2006套改 record fills only the before total, from the person's 原工资. Other reasons pass the
    // record's row id, so BeforeRecord finds this exact row even when another shares its reason
    // and month. With no before row, the before column keeps the template's content.
    if (reason == kReform) {
        put(s, l.totalRow, IndividualReportLayout::Before, number(rec.formerPay));
    } else if (const auto before = BeforeRecord(m_db, key, reason, month, r.total, rec.rowId)) {
        writePay(s, l, m_kind, *before, IndividualReportLayout::Before);
    }

    // Without any education record the education cell keeps the template's content.
    if (const auto newest = records::EducationRecords(m_db).newest(key))
        put(s, l.education, newest->level.text());
    // Alignment is set after all texts are written, on the four cells IndividualReportAlignments
    // names.
    for (const auto& [cell, code] : IndividualReportAlignments(m_kind))
        s.setAlignment(cell.row, cell.col, code);

    put(s, l.approval, u"同意"_s + reason);
    const QString date = ReportDateText(today);
    put(s, l.date1, date);
    put(s, l.date2, date);

    // 津贴补贴 takes the document number stored for the record's month; the fixed numbers below depend
    // only on reason and page kind.
    QString document;
    if (reason == kAllowance)
        document = records::AllowanceDocuments(m_db).storedNumberOfMonth(month);
    else if (reason == kReform || reason == kConfirmation)
        document = m_kind == PageKind::Organ ? u"Zorq人[2006]17"_s : u"Zorq人[2006]18"_s;
    else
        document = u"Zorq人[2007]18"_s;

    // The paragraph repeats the allowance sum read back from the after cell, so it matches the
    // figure printed above it.
    const QString allowances = s.text(l.allowanceRow, IndividualReportLayout::After);
    QString text = u"    根据 "_s + document;
    if (m_kind == PageKind::Organ) {
        text += u" 文件规定，经审核，同意该同志职务工资标准 "_s + r.postWage.text() + u" 元，级别(岗位) "_s +
                r.level.text() + u" 级"_s + r.step.text() + u" 档，级别(岗位)工资标准 "_s +
                r.gradeWage.text();
    } else {
        text += u" 文件规定，经审核，同意该同志岗位等级 "_s + r.post.text() + r.level.text() +
                u"级，岗位工资标准 "_s + r.postWage.text() + u" 元,薪级 "_s + r.step.text() +
                u" 级，薪级工资标准 "_s + r.gradeWage.text();
    }
    text += u" 元，津贴补贴 "_s + allowances + u" 元，边远津贴 "_s + number(r.remote) + u" 元，"_s +
            u"合计月工资标准 "_s + r.total.text();
    // The start month is cut from the trimmed month: a month such as 2007.01 gives 2007年01月.
    text += u" 元，从"_s + month.left(4) + u"年"_s + month.right(2) + u"月起执行。"_s;
    put(s, l.paragraph, text);

    sheet = std::move(s);
    return true;
}

PrintRun PrintIndividualReports(IndividualReport& report, const QString& unitCode, const QString& unitName,
                                const QStringList& reasons, const QString& from, const QString& to,
                                const QDate& today, const std::function<bool(const Form&, QString*)>& send,
                                ProgressSink* progress) {
    // Records are gathered reason by reason, in the order the reasons are passed, before any page
    // is filled, so the progress range is known.
    std::vector<PrintItem> items;
    for (const QString& reason : reasons) {
        std::vector<PrintItem> ofReason = report.records(unitCode, reason, from, to);
        items.insert(items.end(), std::make_move_iterator(ofReason.begin()),
                     std::make_move_iterator(ofReason.end()));
    }
    if (progress) progress->setRange(int(items.size()));
    PrintRun run;
    for (size_t i = 0; i < items.size(); ++i) {
        Form page;
        // A record removed since the list was read is skipped: it counts toward progress but not
        // toward pages.
        if (report.fillPage(page, items[i].rowId, unitName, today)) {
            QString error;
            // The first refused page ends the run; pages counts only those sent before it.
            if (!send(page, &error)) {
                run.failed = true;
                run.error = error;
                return run;
            }
            ++run.pages;
        }
        if (progress) progress->setValue(int(i + 1));
    }
    return run;
}

} // namespace kav
