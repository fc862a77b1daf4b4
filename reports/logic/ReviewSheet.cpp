/*
 * Fills the plan review sheet for one reason. FormLines selects the records; fill adds each line
 * to the unit's sums and to every row filter that takes it, then writes the sums over a copy of
 * the template. The row filters are built once per kind and kept static. The template is loaded on
 * the first fill and cached in the ReviewSheet, so every fill starts from the same blank. One
 * record can count in several rows at once, such as its category row and its post row.
 */
#include "ReviewSheet.h"

#include "PaySums.h"
#include "SalarySums.h"
#include "TemplateLoader.h"
#include "Vocabulary.h"

#include <QDir>

namespace kav {

using namespace Qt::StringLiterals;
using Leading = ReviewRowFilter::Leading;
using records::SalaryRow;
using vocab::StaffCategory;
using vocab::StaffCategoryText;

namespace {

// Any post and any leading flag: only the category decides.
ReviewRowFilter byCategory(int row, const QStringList& categories) {
    return {row, categories, false, {}, Leading::Any};
}
// No category restriction, so a post row takes a record of any 职务类别 that holds that post text.
ReviewRowFilter byPost(int row, const QString& post, Leading leading = Leading::Any) {
    return {row, {}, true, post, leading};
}
// Takes records of these categories whose 职务 is stored as the empty text; a NULL post counts
// neither here nor in any post row.
ReviewRowFilter postless(int row, const QStringList& categories) {
    return {row, categories, true, u""_s, Leading::Any};
}

QList<ReviewRowFilter> organRows() {
    const QStringList servant = {StaffCategoryText(StaffCategory::CivilServant)},
                      workers = {StaffCategoryText(StaffCategory::OrganSkilledWorker),
                                 StaffCategoryText(StaffCategory::OrganGeneralWorker)};
    // Rows 8 to 10: the civil servants, then the two top posts.
    QList<ReviewRowFilter> rows = {byCategory(8, servant), byPost(9, u"省部级"_s), byPost(10, u"副省部级"_s)};
    // The leading posts from 厅局级 down are split into a leading and a non-leading row.
    const QStringList split = {u"厅局级"_s,   u"副厅局级"_s, u"县处级"_s,
                               u"副县处级"_s, u"乡科级"_s,   u"副乡科级"_s};
    // Six posts with two rows each fill rows 11 to 22: 厅局级 leading at 11 and non-leading at 12,
    // down to 副乡科级 at 21 and 22.
    int row = 11;
    for (const QString& post : split) {
        rows << byPost(row++, post, Leading::Leading);
        rows << byPost(row++, post, Leading::NonLeading);
    }
    // Row 26 takes both kinds of organ worker, and rows 27 to 32 hold their six grades.
    rows << byPost(23, u"科员"_s) << byPost(24, u"办事员"_s) << postless(25, servant)
         << byCategory(26, workers);
    row = 27;
    for (const QString& post : {u"高级技师"_s, u"技师"_s, u"高级工"_s, u"中级工"_s, u"初级工"_s, u"普工"_s})
        rows << byPost(row++, post);
    rows << postless(33, workers);
    return rows;
}

QList<ReviewRowFilter> institutionRows() {
    const QStringList managers = {StaffCategoryText(StaffCategory::InstitutionManagement)},
                      specialists = {StaffCategoryText(StaffCategory::InstitutionProfessional)},
                      workers = {StaffCategoryText(StaffCategory::InstitutionSkilledWorker),
                                 StaffCategoryText(StaffCategory::InstitutionGeneralWorker)};
    // Row 8 holds the managers and rows 9 to 18 the ten management posts; these posts are not
    // split into leading and non-leading.
    QList<ReviewRowFilter> rows = {byCategory(8, managers)};
    int row = 9;
    for (const QString& post : {u"省部级"_s, u"副省部级"_s, u"厅局级"_s, u"副厅局级"_s, u"县处级"_s,
                                u"副县处级"_s, u"乡科级"_s, u"副乡科级"_s, u"科员"_s, u"办事员"_s})
        rows << byPost(row++, post);
    // Row 20 takes the specialists and rows 21 to 25 their five grades; the workers then fill rows
    // 26 to 33 as in the organ layout.
    rows << postless(19, managers) << byCategory(20, specialists);
    row = 21;
    for (const QString& post : {u"正高级"_s, u"副高级"_s, u"中级"_s, u"助理级"_s, u"员级"_s})
        rows << byPost(row++, post);
    rows << byCategory(26, workers);
    row = 27;
    for (const QString& post : {u"高级技师"_s, u"技师"_s, u"高级工"_s, u"中级工"_s, u"初级工"_s, u"普工"_s})
        rows << byPost(row++, post);
    rows << postless(33, workers);
    return rows;
}

// The columns of a row: the count, then the before and the after sums, then 月增资.
struct ReviewColumns {
    // Column numbers of the sheet; reason is the column on row 2 that takes the reason text.
    int reason, count, increase;
    // writeSums skips a column of 0, so the organ layout writes no 教护 sums.
    int before[6], after[6]; // total, post wage, grade wage, 教护 (0: none), allowances, remote
    // block is the column and paragraph the row of the approval text; dateRows are the rows of
    // that column that take the date.
    int block;
    int paragraph;
    QList<int> dateRows;
};

const ReviewColumns& columnsOf(PageKind kind) {
    // Organ: reason in column 11, increase in 14, approval paragraph at row 23 of column 16, date
    // on rows 10 and 21.
    static const ReviewColumns organ{11, 3, 14, {4, 5, 6, 0, 7, 8}, {9, 10, 11, 0, 12, 13}, 16, 23, {10, 21}};
    // Institution: all six sums on both sides, paragraph at row 16 of column 18, date on row 14.
    static const ReviewColumns institution{12, 3,  16,  {4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15},
                                           18, 16, {14}};
    return kind == PageKind::Organ ? organ : institution;
}

struct RowSums {
    int count = 0;
    PaySums before, after;
    Amount increase;
    // Every line adds to the count, the after sums and the increase. Only a line with a before row
    // adds to the before sums, so a person's first row leaves them unchanged.
    void add(const FormLine& line, PageKind kind) {
        ++count;
        after.add(line.record.row, kind);
        increase = salarysums::AddRoundedCents(increase, AmountOf(line.record.row.increase));
        if (line.before) before.add(*line.before, kind);
    }
};

// Writes one sheet row: the count, the six before and six after sums in their columns, then the
// increase.
void writeSums(Form& s, int row, const ReviewColumns& c, const RowSums& sums) {
    s.setText(row, c.count, QString::number(sums.count));
    const auto side = [&](const int* cols, const PaySums& p) {
        const Amount values[6] = {p.total, p.postWage, p.gradeWage, p.teacherNurse, p.allowances, p.remote};
        for (int i = 0; i < 6; ++i)
            if (cols[i]) s.setText(row, cols[i], values[i].toPlain());
    };
    side(c.before, sums.before);
    side(c.after, sums.after);
    s.setText(row, c.increase, sums.increase.toPlain());
}

} // namespace

const QList<ReviewRowFilter>& ReviewRows(PageKind kind) {
    // Built once on first use and shared by every sheet of that kind.
    static const QList<ReviewRowFilter> organ = organRows(), institution = institutionRows();
    return kind == PageKind::Organ ? organ : institution;
}

bool RowTakes(const ReviewRowFilter& f, const SalaryRow& r) {
    // When categories are given, a NULL category or one not in the list rejects the record.
    if (!f.categories.isEmpty() && (r.category.isNull() || !f.categories.contains(r.category.text())))
        return false;
    if (f.byPost && (r.post.isNull() || r.post.text() != f.post)) return false;
    switch (f.leading) {
    case Leading::Any:
        return true;
    case Leading::Leading:
        return !r.nonLeader.isNull() && r.nonLeader.text() != u"是"_s;
    case Leading::NonLeading:
        return !r.nonLeader.isNull() && r.nonLeader.text() == u"是"_s;
    }
    // Reached only for a Leading value outside the three named ones.
    return false;
}

QString ReviewDateText(const QDate& today) {
    return today.toString(u"yyyy年MM月dd日"_s);
}

ReviewSheet::ReviewSheet(Db& db, const QString& celFolder, PageKind kind)
    : m_db(db), m_folder(celFolder), m_kind(kind) {}

QString ReviewSheet::templatePath() const {
    return QDir(m_folder).filePath(m_kind == PageKind::Organ ? u"jgsh.cel"_s : u"sysh.cel"_s);
}

bool ReviewSheet::fill(Form& sheet, const QString& unitCode, const QString& unitName, const QString& reason,
                       const QString& from, const QString& to, const QString& category, const QDate& today) {
    const std::vector<FormLine> lines = FormLines(m_db, unitCode, reason, from, to, category);
    // With no records, the template is not loaded and the sheet is left as it was.
    if (lines.empty()) return false;
    fill(sheet, lines, unitName, reason, today);
    return true;
}

void ReviewSheet::fill(Form& sheet, const std::vector<FormLine>& lines, const QString& unitName,
                       const QString& reason, const QDate& today) {
    // The template is read once per ReviewSheet; if LoadTemplate throws, it does so before the
    // sheet is touched.
    if (!m_blank) m_blank = LoadTemplate(templatePath());
    const ReviewColumns& c = columnsOf(m_kind);
    const QList<ReviewRowFilter>& filters = ReviewRows(m_kind);

    RowSums unit;
    QList<RowSums> rows(filters.size());
    // One pass over the lines: each adds to the unit total of row 7 and to every filter that takes
    // it. A civil servant of 厅局级 with 非领导 是 counts in rows 7, 8 and 12.
    for (const FormLine& line : lines) {
        unit.add(line, m_kind);
        for (qsizetype i = 0; i < filters.size(); ++i)
            if (RowTakes(filters[i], line.record.row)) rows[i].add(line, m_kind);
    }

    // Works on a copy, so the cached blank stays clean for the next reason.
    Form s = *m_blank;
    // Row 2 takes the unit name in column 3 and the reason in the layout's reason column.
    s.setText(2, 3, unitName);
    s.setText(2, c.reason, reason);
    writeSums(s, 7, c, unit);
    // A row without records keeps what the template shows there.
    for (qsizetype i = 0; i < filters.size(); ++i)
        if (rows[i].count > 0) writeSums(s, filters[i].row, c, rows[i]);

    // The approval paragraph states the unit row's count and increase, the same figures that row 7
    // shows.
    s.setText(c.paragraph, c.block,
              u"    根据 Zorq人[2007]18号文件，经审核，同意"_s + QString::number(unit.count) +
                  u"人增（减）工资，合计月增（减）工资"_s + unit.increase.toPlain() +
                  u"元，执行时间详见明细表。"_s);
    for (int row : c.dateRows)
        s.setText(row, c.block, ReviewDateText(today));
    // Signature lines go at rows 28, 30 and 32 of the block column in both layouts.
    s.setText(28, c.block, u"负责人："_s);
    s.setText(30, c.block, u"审核人："_s);
    s.setText(32, c.block, u"                年    月     日"_s);
    // The caller's sheet is replaced only once the copy is complete.
    sheet = std::move(s);
}

} // namespace kav
