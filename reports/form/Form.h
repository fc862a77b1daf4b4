#pragma once
// A printed form as a grid of cells: what a template lays out and what a form fills in.
// Rows and columns are counted as the forms address them: cell (1,1) is the first printed
// cell, and the row and column counts include the unprinted row 0 and column 0.
// Sizes are pixels at 96 dots per inch; fonts are in points.

#include <QList>
#include <QString>
#include <QVector>

#include <stdexcept>

namespace kav {

// A template that cannot be used or a cell a form cannot write. The text names the file and
// the line or the cell, ready for the clerk.
class FormError : public std::runtime_error {
  public:
    explicit FormError(const QString& text);
    QString text() const { return m_text; }

  private:
    QString m_text;
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

// Cell edges, combined as flags.
enum Edge : unsigned char { EdgeLeft = 1, EdgeTop = 2, EdgeRight = 4, EdgeBottom = 8, EdgeAll = 15 };

struct CellFont {
    QString family;
    double size = 10.0;
    bool bold = false;
    bool operator==(const CellFont&) const = default;
};

struct CellStyle {
    CellFont font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Middle;
    bool wrap = false;
    unsigned char borders = 0;
    bool operator==(const CellStyle&) const = default;
};

struct Cell {
    QString text;
    CellStyle style;
};

// A block of cells shown as one, its text and style those of its top-left cell.
struct Merge {
    int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
    bool contains(int row, int col) const { return row >= row1 && row <= row2 && col >= col1 && col <= col2; }
    bool overlaps(const Merge& o) const {
        return row1 <= o.row2 && o.row1 <= row2 && col1 <= o.col2 && o.col1 <= col2;
    }
    bool operator==(const Merge&) const = default;
};

// A line printed above the grid on every page. "|" splits it into a left, a middle and a right
// part; a title without "|" stands in the middle.
struct PrintTitle {
    QString text;
    CellFont font;
};

enum class Paper { A4, A3, B5 };
enum class Orientation { Portrait, Landscape };

struct PageSetup {
    Paper paper = Paper::A4;
    Orientation orientation = Orientation::Portrait;
    // Millimetres.
    double marginLeft = 15, marginTop = 15, marginRight = 15, marginBottom = 15;
    // Shrinks a grid wider than the paper to its width; never enlarges.
    bool fitWidth = true;
};

class Form;
// What a form is called on paper: its first print title, else its heading (the text of a first
// row that one cell spans whole), else its template's name. A saved PDF file is titled so.
QString FormTitle(const Form& sheet);

// Width and height of the paper in millimetres, turned for landscape.
struct PaperSize {
    double width = 0, height = 0;
};
PaperSize PaperMillimetres(Paper paper, Orientation orientation);

// The alignment codes the forms pass, one table for all of them. Returns false for a code
// outside the table.
bool AlignmentFromCode(int code, HAlign* h, VAlign* v);

class Form {
  public:
    Form();

    // Replaces everything the sheet held by the template file. Throws FormError.
    void load(const QString& path);
    // The file the sheet was loaded from; errors name it.
    QString source() const { return m_source; }
    void setSource(const QString& path) { m_source = path; }

    // Counts include row 0 and column 0.
    int rowCount() const { return m_rows; }
    int columnCount() const { return m_cols; }
    bool inGrid(int row, int col) const { return row >= 1 && row < m_rows && col >= 1 && col < m_cols; }
    // Clears the sheet to rows × columns empty cells of the default font.
    void reset(int rows, int cols);
    // Rows added copy the style, height and merges of the pattern row (else of the last row),
    // never its text; rows taken away take their cells and the merges reaching them along.
    void setRowCount(int rows);

    int rowHeight(int row) const;
    void setRowHeight(int row, int pixels);
    int columnWidth(int col) const;
    void setColumnWidth(int col, int pixels);
    int totalWidth() const;

    const Cell& cell(int row, int col) const;
    QString text(int row, int col) const;
    // The writers throw FormError for a cell outside the grid, naming the file and the cell.
    void setText(int row, int col, const QString& text);
    void setStyle(int row, int col, const CellStyle& style);
    void setFontSize(int row, int col, double points);
    void setAlignment(int row, int col, int code);

    const QList<Merge>& merges() const { return m_merges; }
    // Throws FormError when the block leaves the grid or overlaps a merge already there.
    void addMerge(const Merge& merge);
    // The merge holding the cell, or nullptr.
    const Merge* mergeAt(int row, int col) const;
    // True for a cell that shows: outside any merge, or the top-left cell of one.
    bool isShownCell(int row, int col) const;

    const QList<PrintTitle>& titles() const { return m_titles; }
    void addTitle(const QString& text, const QString& family, double size, bool bold);
    void clearTitles() { m_titles.clear(); }

    CellFont defaultFont() const { return m_defaultFont; }
    void setDefaultFont(const CellFont& font) { m_defaultFont = font; }

    PageSetup page;
    // Rows 1 to headerRows repeat at the top of every page.
    int headerRows = 0;
    // 0 when the template names none.
    int patternRow = 0;
    // When above 0, a page takes this many rows after the header rows, though more would fit.
    int rowsPerPage = 0;

    // Every cell that holds text, for recordings and comparisons: "r,c" → text.
    QList<QPair<QPair<int, int>, QString>> writtenCells() const;

  private:
    Cell& at(int row, int col) { return m_cells[row * m_cols + col]; }
    void check(int row, int col) const;

    QString m_source;
    int m_rows = 1, m_cols = 1;
    QVector<Cell> m_cells;
    QVector<int> m_heights, m_widths;
    QList<Merge> m_merges;
    QList<PrintTitle> m_titles;
    CellFont m_defaultFont;
};

} // namespace kav
