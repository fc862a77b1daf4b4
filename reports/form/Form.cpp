/*
 * Keeps a printed form as a flat row-major vector of m_rows × m_cols cells, where row 0 and column
 * 0 take storage but lie outside inGrid, so writers refuse them and their height and width stay 0.
 * Row heights and column widths live in parallel vectors. Merges live in a list that addMerge
 * keeps free of overlaps and that setRowCount trims or extends. Writers check the cell first and
 * throw FormError naming the source file, while text, rowHeight and columnWidth answer empty or 0
 * out of range. The free functions turn paper and alignment codes into sizes and alignments, and
 * FormTitle picks the name a form bears on paper.
 */
#include "Form.h"

#include "TemplateLoader.h"

#include <QFileInfo>

#include <algorithm>

namespace kav {

namespace {

// Height of every row after reset, and of rows setRowCount adds when no pattern row of 1 or above
// applies.
constexpr int kDefaultRowHeight = 24;
constexpr int kDefaultColumnWidth = 64;

// Only used to prefix error texts: a sheet with no source gets a fixed placeholder instead of a
// name, otherwise just the file part, so "/forms/a/list.tpl" becomes "list.tpl".
QString FileName(const QString& source) {
    return source.isEmpty() ? QStringLiteral("(未载入模板)") : QFileInfo(source).fileName();
}

} // namespace

// Keeps the QString beside the std::string that what() returns, so text() gives the message back
// without a round trip through toStdString.
FormError::FormError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}

// Landscape only swaps the sides: A4 portrait is 210 × 297 mm, landscape 297 × 210.
PaperSize PaperMillimetres(Paper paper, Orientation orientation) {
    PaperSize s;
    switch (paper) {
    case Paper::A4:
        s = {210, 297};
        break;
    case Paper::A3:
        s = {297, 420};
        break;
    case Paper::B5:
        s = {176, 250};
        break;
    }
    if (orientation == Orientation::Landscape) std::swap(s.width, s.height);
    return s;
}

// The codes read as horizontal × 4 + vertical, horizontal 1 left, 2 centre, 3 right and
// vertical 1 top, 2 middle, 3 bottom. Only the codes the forms pass are taken.
bool AlignmentFromCode(int code, HAlign* h, VAlign* v) {
    struct Entry {
        int code;
        HAlign h;
        VAlign v;
        const char* use;
    };
    // By the rule above, 14 = 3 × 4 + 2 gives right and middle, and 11 = 2 × 4 + 3 gives centre
    // and bottom; code 5 (left, top) fits the rule but is not in the table, so it fails.
    static constexpr Entry kTable[] = {
        {6, HAlign::Left, VAlign::Middle, "paragraphs"},
        {10, HAlign::Center, VAlign::Middle, "lines of lists"},
        {11, HAlign::Center, VAlign::Bottom, "approval lines"},
        {14, HAlign::Right, VAlign::Middle, "dates"},
    };
    for (const Entry& e : kTable) {
        if (e.code == code) {
            *h = e.h;
            *v = e.v;
            return true;
        }
    }
    // On false, *h and *v are left unwritten; setAlignment throws before reading them.
    return false;
}

// Starts with only row 0 and column 0, so inGrid is false for every cell until reset or load sizes
// the sheet.
Form::Form() {
    reset(1, 1);
}

// Assigns a whole parsed Form, so page setup, header rows, titles and default font are replaced
// too; if LoadTemplate throws, the assignment never happens and the sheet stays as it was.
void Form::load(const QString& path) {
    *this = LoadTemplate(path);
}

// Counts below 1 become 1. Merges go, but titles, page setup, headerRows, patternRow and the
// default font stay; the default font must be set before reset for the new cells to carry it.
void Form::reset(int rows, int cols) {
    m_rows = std::max(rows, 1);
    m_cols = std::max(cols, 1);
    CellStyle style;
    style.font = m_defaultFont;
    m_cells = QVector<Cell>(m_rows * m_cols, Cell{QString(), style});
    m_heights = QVector<int>(m_rows, kDefaultRowHeight);
    m_widths = QVector<int>(m_cols, kDefaultColumnWidth);
    // Row 0 and column 0 never print, so their sizes are 0 and add nothing to totalWidth or the
    // page plan.
    m_heights[0] = 0;
    m_widths[0] = 0;
    m_merges.clear();
}

void Form::setRowCount(int rows) {
    rows = std::max(rows, 1);
    if (rows == m_rows) return;
    const int oldRows = m_rows;
    // The pattern must be a real row of the old grid, else the last old row is copied: with 10
    // rows (1 to 9) and patternRow 0, pattern is 9; in a 1-row grid it is row 0, and added rows
    // get the default height.
    const int pattern = (patternRow >= 1 && patternRow < oldRows) ? patternRow : oldRows - 1;

    // Cells of added rows start default-constructed, so below they take the pattern's style but
    // never its text.
    QVector<Cell> cells(rows * m_cols);
    for (int r = 0; r < std::min(rows, oldRows); ++r)
        for (int c = 0; c < m_cols; ++c)
            cells[r * m_cols + c] = m_cells[r * m_cols + c];
    m_heights.resize(rows);
    for (int r = oldRows; r < rows; ++r) {
        for (int c = 0; c < m_cols; ++c)
            cells[r * m_cols + c].style = m_cells[pattern * m_cols + c].style;
        m_heights[r] = pattern >= 1 ? m_heights[pattern] : kDefaultRowHeight;
    }

    QList<Merge> merges;
    for (const Merge& m : std::as_const(m_merges)) {
        // A merge is kept only if its bottom row survives, so one that starts above the new end
        // and reaches past it is dropped whole, not cut.
        if (m.row2 < rows) merges << m;
        // A merge lying in the pattern row alone repeats in every row added.
        if (pattern >= 1 && m.row1 == pattern && m.row2 == pattern)
            for (int r = oldRows; r < rows; ++r)
                merges << Merge{r, m.col1, r, m.col2};
    }
    // The new cells replace the old only after the loop, because added rows read the pattern's
    // style from the old vector.
    m_cells = cells;
    m_merges = merges;
    m_rows = rows;
    // A pattern row that is gone is cleared, and headerRows is held to at most rows - 1, the last
    // row left.
    if (patternRow >= rows) patternRow = 0;
    if (headerRows >= rows) headerRows = rows - 1;
}

int Form::rowHeight(int row) const {
    // Out of range, negatives included, gives 0 instead of throwing.
    return row >= 0 && row < m_rows ? m_heights[row] : 0;
}

void Form::setRowHeight(int row, int pixels) {
    // Row 0 is refused as well as rows past the end; the message gives m_rows - 1, the count of
    // printable rows.
    if (row < 1 || row >= m_rows)
        throw FormError(QStringLiteral("%1：第 %2 行不在表格内（共 %3 行）")
                            .arg(FileName(m_source))
                            .arg(row)
                            .arg(m_rows - 1));
    // Negative pixels are stored as 0.
    m_heights[row] = std::max(pixels, 0);
}

int Form::columnWidth(int col) const {
    return col >= 0 && col < m_cols ? m_widths[col] : 0;
}

void Form::setColumnWidth(int col, int pixels) {
    if (col < 1 || col >= m_cols)
        throw FormError(QStringLiteral("%1：第 %2 列不在表格内（共 %3 列）")
                            .arg(FileName(m_source))
                            .arg(col)
                            .arg(m_cols - 1));
    m_widths[col] = std::max(pixels, 0);
}

int Form::totalWidth() const {
    int w = 0;
    // Starts at column 1, since column 0 never prints; PlanPages compares this sum with the
    // printable width.
    for (int c = 1; c < m_cols; ++c)
        w += m_widths[c];
    return w;
}

void Form::check(int row, int col) const {
    // Throws for row or column 0 as well as past the end, giving the last printable row and column
    // in the message.
    if (!inGrid(row, col))
        throw FormError(QStringLiteral("%1：单元格 (%2,%3) 不在表格内（共 %4 行 %5 列）")
                            .arg(FileName(m_source))
                            .arg(row)
                            .arg(col)
                            .arg(m_rows - 1)
                            .arg(m_cols - 1));
}

const Cell& Form::cell(int row, int col) const {
    check(row, col);
    return m_cells[row * m_cols + col];
}

QString Form::text(int row, int col) const {
    // Unlike cell, gives an empty string for a cell outside the grid instead of throwing.
    return inGrid(row, col) ? m_cells[row * m_cols + col].text : QString();
}

void Form::setText(int row, int col, const QString& text) {
    check(row, col);
    at(row, col).text = text;
}

void Form::setStyle(int row, int col, const CellStyle& style) {
    check(row, col);
    at(row, col).style = style;
}

void Form::setFontSize(int row, int col, double points) {
    check(row, col);
    // A size of 0 or below is ignored after the bounds check, leaving the font size as it was.
    if (points > 0) at(row, col).style.font.size = points;
}

void Form::setAlignment(int row, int col, int code) {
    check(row, col);
    HAlign h;
    VAlign v;
    // An unknown code throws after the cell check and changes neither alignment; a known code sets
    // both.
    if (!AlignmentFromCode(code, &h, &v))
        throw FormError(QStringLiteral("%1：单元格 (%2,%3) 的对齐代码 %4 无效")
                            .arg(FileName(m_source))
                            .arg(row)
                            .arg(col)
                            .arg(code));
    at(row, col).style.hAlign = h;
    at(row, col).style.vAlign = v;
}

void Form::addMerge(const Merge& m) {
    // Both corners must be in the grid and in order; a one-cell block is accepted.
    if (m.row1 > m.row2 || m.col1 > m.col2 || !inGrid(m.row1, m.col1) || !inGrid(m.row2, m.col2))
        throw FormError(QStringLiteral("%1：合并区 (%2,%3)-(%4,%5) 不在表格内")
                            .arg(FileName(m_source))
                            .arg(m.row1)
                            .arg(m.col1)
                            .arg(m.row2)
                            .arg(m.col2));
    // Any overlap, an identical block included, throws, so merges added here never share a cell.
    for (const Merge& o : std::as_const(m_merges))
        if (o.overlaps(m))
            throw FormError(QStringLiteral("%1：合并区 (%2,%3)-(%4,%5) 与 (%6,%7)-(%8,%9) 重叠")
                                .arg(FileName(m_source))
                                .arg(m.row1)
                                .arg(m.col1)
                                .arg(m.row2)
                                .arg(m.col2)
                                .arg(o.row1)
                                .arg(o.col1)
                                .arg(o.row2)
                                .arg(o.col2));
    m_merges << m;
}

const Merge* Form::mergeAt(int row, int col) const {
    // Returns the first merge in list order that holds the cell, as a pointer into m_merges.
    for (const Merge& m : m_merges)
        if (m.contains(row, col)) return &m;
    return nullptr;
}

bool Form::isShownCell(int row, int col) const {
    const Merge* m = mergeAt(row, col);
    // A cell under no merge counts as shown, even one outside the grid; the template loader uses
    // this to refuse text in hidden cells.
    return !m || (m->row1 == row && m->col1 == col);
}

void Form::addTitle(const QString& text, const QString& family, double size, bool bold) {
    // Titles only accumulate; clearTitles drops them.
    m_titles << PrintTitle{text, CellFont{family, size, bold}};
}

QList<QPair<QPair<int, int>, QString>> Form::writtenCells() const {
    QList<QPair<QPair<int, int>, QString>> out;
    // Row-major from (1,1), skipping row 0, column 0 and empty text; a cell hidden by a merge
    // still appears if it holds text.
    for (int r = 1; r < m_rows; ++r)
        for (int c = 1; c < m_cols; ++c)
            if (!m_cells[r * m_cols + c].text.isEmpty()) out.append({{r, c}, m_cells[r * m_cols + c].text});
    return out;
}

QString FormTitle(const Form& sheet) {
    if (!sheet.titles().isEmpty()) {
        QStringList parts;
        // Example: a first title "Monthly | Stock |" gives "Monthly Stock"; a title of only bars
        // and spaces falls through to the heading.
        for (const QString& part : sheet.titles().first().text.split(QLatin1Char('|')))
            if (!part.trimmed().isEmpty()) parts << part.trimmed();
        if (!parts.isEmpty()) return parts.join(QLatin1Char(' '));
    }
    // The merge must start at (1,1) and reach the last column, though it may span several rows;
    // simplified collapses inner spaces and line breaks to single spaces.
    if (const Merge* m = sheet.mergeAt(1, 1);
        m && m->row1 == 1 && m->col1 == 1 && m->col2 == sheet.columnCount() - 1) {
        const QString heading = sheet.text(1, 1).simplified();
        if (!heading.isEmpty()) return heading;
    }
    // Last resort: the source file name without its final suffix, so "stock.list.tpl" gives
    // "stock.list".
    return QFileInfo(sheet.source()).completeBaseName();
}

} // namespace kav
