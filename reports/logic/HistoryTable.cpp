/*
 * Builds one history page per person. The template for the page kind is read once and kept, and
 * each page is a fresh copy of it. The copy gets the unit, name and sex in the header row and one
 * line per salary-change row from the first line down. The two kinds differ in template file,
 * header and first-line rows, and which pay values fill columns 4 to 7.
 */
#include "HistoryTable.h"

#include "PaySums.h"
#include "TemplateLoader.h"

#include <QDir>

namespace kav {

using namespace Qt::StringLiterals;
using records::SalaryRow;

namespace {

struct HistoryLayout {
    int headerRow, firstLine;
};

// Organ pages put the header in row 5 and the first history line in row 8; institution pages put
// each one row higher.
HistoryLayout layoutOf(PageKind kind) {
    return kind == PageKind::Organ ? HistoryLayout{5, 8} : HistoryLayout{4, 7};
}

} // namespace

HistoryTable::HistoryTable(Db& db, const QString& celFolder, PageKind kind)
    : m_db(db), m_folder(celFolder), m_kind(kind) {}

QString HistoryTable::templatePath() const {
    return QDir(m_folder).filePath(m_kind == PageKind::Organ ? u"jgygb.cel"_s : u"syygb.cel"_s);
}

std::vector<HistoryPerson> HistoryTable::persons(const QString& unitCode) {
    return records::StaffRecords(m_db).headingsByOrder(unitCode);
}

void HistoryTable::fill(Form& sheet, const HistoryPerson& person, const QString& unitName) {
    // m_blank is set only when loading succeeds, so a template that throws is tried again on the
    // next call.
    if (!m_blank) m_blank = LoadTemplate(templatePath());
    const HistoryLayout l = layoutOf(m_kind);
    const std::vector<SalaryRow> rows = records::SalaryRows(m_db).inOrder(person.key);

    Form s = *m_blank;
    s.setText(l.headerRow, 3, unitName);
    s.setText(l.headerRow, 8, person.name.text());
    s.setText(l.headerRow, 11, person.sex.text());
    // A longer history grows the sheet; the page plan carries it on under the header rows.
    const int needed = l.firstLine + int(rows.size());
    // Example: an organ page with 5 rows needs 8 + 5 = 13 rows, since the row count includes row
    // 0.
    if (needed > s.rowCount()) s.setRowCount(needed);

    const bool organ = m_kind == PageKind::Organ;
    int row = l.firstLine;
    for (const SalaryRow& r : rows) {
        // Organ pages show level, step, post wage and grade wage in columns 4 to 7; institution
        // pages show step, post wage, grade wage and 教护.
        const QString texts[7] = {r.reason.text(),
                                  r.month.text(),
                                  r.post.text(),
                                  organ ? r.level.text() : r.step.text(),
                                  organ ? r.step.text() : r.postWage.text(),
                                  organ ? r.postWage.text() : r.gradeWage.text(),
                                  organ ? r.gradeWage.text() : r.teacherNurse.text()};
        for (int c = 0; c < 7; ++c)
            s.setText(row, c + 1, texts[c]);
        // 教护 is never among these allowances; the organ table does not show it at all.
        s.setText(row, 8, AllowanceTotal(r, PageKind::Institution).toPlain());
        s.setText(row, 9, AmountOf(r.remote).toPlain());
        s.setText(row, 10, AmountOf(r.total).toPlain());
        s.setText(row, 11, AmountOf(r.increase).toPlain());
        ++row;
    }
    // The sheet is replaced only once the page is complete.
    sheet = std::move(s);
}

} // namespace kav
