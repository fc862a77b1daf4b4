/*
 * Builds the unit detail list for one reason. FormLines selects the records and finds each one's
 * before row once; fill then writes a numbered line per record from row 5 on, followed by a totals
 * row directly below the last line. The sheet is sized to whole pages with room for the totals
 * row, and the page setup repeats the header rows and both titles on every page. The before, after
 * and increase sums grow as the lines are written. The template is loaded once per list, and each
 * fill works on a copy of it.
 */
#include "UnitDetailList.h"

#include "BeforeRecord.h"
#include "PaySums.h"
#include "SalarySums.h"
#include "TemplateLoader.h"
#include "Values.h"

#include <QDir>

namespace kav {

using namespace Qt::StringLiterals;
using records::DbText;
using records::SalaryRow;

namespace {

// Compared with the trimmed reason; lines of that reason show the former pay as the before total.
const QString kReform = u"2006套改"_s;
// Row of the first line; rows 1 to 4 are the headings.
constexpr int kFirstLineRow = 5;
constexpr int kLineAlignment = 10;

// Reads the stored text as an Amount and writes it back plain.
QString plain(const DbText& t) {
    return AmountOf(t).toPlain();
}

// Two decimals in FormatAmount's form; used for computed values.
QString shown(const Amount& a) {
    return FormatAmount(a.toFixed2());
}

// Columns of one side of a line: before or after.
struct SideColumns {
    int total, level, step, postWage, gradeWage, teacherNurse, allowances, remote; // 0: not shown
};

struct DetailColumns {
    // columns is how many columns styleRow formats on each line and on the totals row; a nonLeader
    // of 0 leaves out the tick column.
    int columns;
    int post, nonLeader, difference, month;
    SideColumns before, after;
};

const DetailColumns& columnsOf(PageKind kind) {
    // Organ: 20 columns, the 非领导 tick in column 4, no 教护 column.
    static const DetailColumns organ{
        20, 3, 4, 19, 20, {5, 6, 7, 8, 9, 0, 10, 11}, {12, 13, 14, 15, 16, 0, 17, 18}};
    // Institution: 19 columns, no tick and no 级别 column, and 教护 on both sides.
    static const DetailColumns institution{
        19, 3, 0, 18, 19, {4, 0, 5, 6, 7, 8, 9, 10}, {11, 0, 12, 13, 14, 15, 16, 17}};
    return kind == PageKind::Organ ? organ : institution;
}

// Total, 教护 and remote are written as normalised amounts; level, step, post wage and grade wage
// are copied as stored; allowances are summed per kind by AllowanceTotal.
void writeSide(Form& s, int row, const SideColumns& c, const SalaryRow& r, PageKind kind) {
    s.setText(row, c.total, plain(r.total));
    if (c.level) s.setText(row, c.level, r.level.text());
    s.setText(row, c.step, r.step.text());
    s.setText(row, c.postWage, r.postWage.text());
    s.setText(row, c.gradeWage, r.gradeWage.text());
    if (c.teacherNurse) s.setText(row, c.teacherNurse, plain(r.teacherNurse));
    s.setText(row, c.allowances, shown(AllowanceTotal(r, kind)));
    s.setText(row, c.remote, plain(r.remote));
}

// The totals row has no level or step sums, and every figure is formatted to two decimals.
void writeSideTotals(Form& s, int row, const SideColumns& c, const PaySums& t) {
    s.setText(row, c.total, shown(t.total));
    s.setText(row, c.postWage, shown(t.postWage));
    s.setText(row, c.gradeWage, shown(t.gradeWage));
    if (c.teacherNurse) s.setText(row, c.teacherNurse, shown(t.teacherNurse));
    s.setText(row, c.allowances, shown(t.allowances));
    s.setText(row, c.remote, shown(t.remote));
}

void styleRow(Form& s, int row, int columns) {
    for (int c = 1; c <= columns; ++c) {
        s.setFontSize(row, c, 10);
        s.setAlignment(row, c, kLineAlignment);
    }
}

} // namespace

// Trimmed, so " 10 " also gives 10.
int DetailLinesPerPage(const QString& boxText) {
    return boxText.trimmed() == u"10"_s ? 10 : 20;
}

// The +1 is the totals row. 19 lines at 20 a page give (19+1+19)/20 = 1 page, so 25 rows; 20 lines
// need 2 pages, so 45 rows; 0 lines still give one page.
int DetailRowCount(int lines, int perPage) {
    const int p = perPage == 10 ? 10 : 20;
    const int pages = (lines + 1 + p - 1) / p;
    return kFirstLineRow + p * pages;
}

std::vector<FormLine> FormLines(Db& db, const QString& unitCode, const QString& reason, const QString& from,
                                const QString& to, const QString& category) {
    std::vector<FormLine> lines;
    // Each record's before row is looked up from its trimmed key, reason and month, its total and
    // its rowId, before the record is moved out.
    for (PrintRecord& rec : records::SalaryRows(db).unitRowsWithStaff(unitCode, reason, from, to, category)) {
        FormLine line;
        line.before = BeforeRecord(db, rec.row.key.trimmed(), rec.row.reason.trimmed(),
                                   rec.row.month.trimmed(), rec.row.total, rec.rowId);
        line.record = std::move(rec);
        lines.push_back(std::move(line));
    }
    return lines;
}

UnitDetailList::UnitDetailList(Db& db, const QString& celFolder, PageKind kind)
    : m_db(db), m_folder(celFolder), m_kind(kind) {}

QString UnitDetailList::templatePath() const {
    return QDir(m_folder).filePath(m_kind == PageKind::Organ ? u"jgmxb.cel"_s : u"symxb.cel"_s);
}

bool UnitDetailList::fill(Form& sheet, const QString& unitCode, const QString& unitName,
                          const QString& reason, const QString& from, const QString& to,
                          const QString& category, int perPage) {
    const std::vector<FormLine> lines = FormLines(m_db, unitCode, reason, from, to, category);
    if (lines.empty()) return false;
    fill(sheet, lines, unitName, reason, perPage);
    return true;
}

void UnitDetailList::fill(Form& sheet, const std::vector<FormLine>& lines, const QString& unitName,
                          const QString& reason, int perPage) {
    if (!m_blank) m_blank = LoadTemplate(templatePath());
    const DetailColumns& cols = columnsOf(m_kind);
    // Any perPage other than 10 is taken as 20, as in DetailRowCount.
    const int p = perPage == 10 ? 10 : 20;
    const int n = int(lines.size());

    Form s = *m_blank;
    s.setRowCount(DetailRowCount(n, p));
    // Rows from 6 on take a height of 40 at 10 lines a page and 26 at 20.
    for (int r = kFirstLineRow + 1; r < s.rowCount(); ++r)
        s.setRowHeight(r, p == 10 ? 40 : 26);
    // The header rows and both titles stand on every page above exactly p lines.
    s.headerRows = kFirstLineRow - 1;
    s.rowsPerPage = p;
    s.clearTitles();
    s.addTitle(m_kind == PageKind::Organ ? u"机关工作人员工资变动明细表"_s : u"事业单位人员工资变动明细表"_s,
               u"Arial"_s, 20, true);
    // The '|' marks split this title into a left part with the unit, a blank middle and a right
    // part with the reason.
    s.addTitle(u"填报单位："_s + unitName + u"| |"_s + u"变动原因："_s + reason, u"Arial"_s, 10, false);

    PaySums before, after;
    Amount increase;
    const bool reform = reason.trimmed() == kReform;
    for (int k = 0; k < n; ++k) {
        const FormLine& line = lines[size_t(k)];
        const SalaryRow& r = line.record.row;
        const int row = kFirstLineRow + k;
        after.add(r, m_kind);
        increase = salarysums::AddRoundedCents(increase, AmountOf(r.increase));
        // The totals take the before rows by the ordinary rule for every reason; the reform's
        // line shows the former pay instead.
        if (line.before) before.add(*line.before, m_kind);

        styleRow(s, row, cols.columns);
        s.setText(row, 1, QString::number(k + 1));
        s.setText(row, 2, line.record.name.text());
        s.setText(row, cols.post, r.post.text());
        // The tick is set only for the exact text 是, which is not trimmed.
        if (cols.nonLeader && r.nonLeader.text() == u"是"_s) s.setText(row, cols.nonLeader, u"√"_s);
        // A reform line writes only the before total, so its other before columns stay empty.
        if (reform)
            s.setText(row, cols.before.total, plain(line.record.formerPay));
        else if (line.before)
            writeSide(s, row, cols.before, *line.before, m_kind);
        writeSide(s, row, cols.after, r, m_kind);
        // From the cells as written, so that an empty before total counts 0.
        const Amount diff = Amount::fromText(s.text(row, cols.after.total)) -
                            Amount::fromText(s.text(row, cols.before.total));
        s.setText(row, cols.difference, shown(diff));
        s.setText(row, cols.month, r.month.trimmed());
    }

    // The totals row follows the last line directly, so it is row 5 when there are no lines.
    const int totalsRow = kFirstLineRow + n;
    styleRow(s, totalsRow, cols.columns);
    s.setText(totalsRow, 1, u"合计"_s);
    s.setText(totalsRow, 2, QString::number(n) + u"人"_s);
    writeSideTotals(s, totalsRow, cols.before, before);
    writeSideTotals(s, totalsRow, cols.after, after);
    // The difference column of the totals row shows the summed 月增资, not the after total minus the
    // before total.
    s.setText(totalsRow, cols.difference, shown(increase));
    // The sheet is replaced only after the copy is complete, so a template that fails to load
    // leaves it untouched.
    sheet = std::move(s);
}

} // namespace kav
