#pragma once
// The layout of every list and grid of the program, in one place: how a column caption breaks
// into lines, how tall a header of one or two lines is in the font it draws with, how wide a
// column must be for its caption and the texts it shows, and how a window's designed widths
// give way to that.
//
// The designed widths (the proportions each window was laid out with) hold where the texts fit
// in them; a column whose caption, month, post name or amount would be cut takes what it needs,
// and the others give way evenly. A column never gets less than it needs: when the grid is too
// narrow for all of them it scrolls sideways.

#include <QHash>
#include <QHeaderView>
#include <QList>
#include <QStringList>

#include <climits>
#include <functional>

class QAbstractItemView;
class QComboBox;
class QFontMetrics;
class QTableView;

namespace kav {

// Texts of the width a clerk's values reach, for columns whose rows are not loaded yet or
// whose first rows are short: a month, a year, an amount, a post, a name, a change reason.
namespace samples {
inline const QString Month = QStringLiteral("0000.00");
inline const QString Year = QStringLiteral("0000");
inline const QString Amount = QStringLiteral("00000.00");
inline const QString Post = QStringLiteral("副省部级");
inline const QString Name = QStringLiteral("欧阳明月");
inline const QString Reason = QStringLiteral("新参加工作");
} // namespace samples

// How many of the first rows a column is sized to besides its samples.
inline constexpr int kSampledRows = 40;

// The lines of a caption in a width: it breaks only at a blank, before an opening bracket and
// after a closing one, never inside a word; as many pieces go on a line as fit.
QStringList CaptionLines(const QString& caption, const QFontMetrics& fm, int width);

// The width a caption needs in a header of at most maxLines lines beside cells that need
// contentWidth: a short caption stays on one line, a long one breaks into the fewest lines
// (at most maxLines) and the narrowest width that holds them.
int CaptionWidth(const QString& caption, const QFontMetrics& fm, int maxLines, int contentWidth = 0);

// The width a cell of the view needs to show the text whole (with a check box in front when
// asked), as the view's style draws it.
int CellWidth(const QAbstractItemView* view, const QString& text, bool checkBox = false);

// What a column of the view needs: its caption in the header's lines, and each text whole;
// extra is added to the texts' width (a cell button).
int ColumnNeed(const QAbstractItemView* view, const QString& caption, int captionLines,
               const QStringList& texts, int extra = 0, bool checkBox = false);

// The width a combo box needs to show its longest item whole: in its line edit, when it takes
// typing, beside what the line edit keeps for itself (its margins and a clear button).
int ComboBoxWidth(const QComboBox* box);

// The widths the columns get: the designed widths where the texts fit in them; otherwise the
// columns that need more take it and the others shrink evenly, never below their own need.
QList<int> FitWidths(const QList<int>& designed, const QList<int>& needs);

// A header whose captions break at word boundaries over its lines, as tall as those lines
// are in its font: the view places its first row below it.
class WrapHeader : public QHeaderView {
    Q_OBJECT
  public:
    explicit WrapHeader(QWidget* parent);
    void setLines(int lines);
    int lines() const { return m_lines; }
    // The room the header leaves around a caption, on each side.
    int captionMargin() const;

    QSize sizeHint() const override;

  protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

  private:
    int m_lines = 1;
};

// Widens the columns of a sheet-like table view, whose cells (spans included) each show their
// text on one line: every column at least as wide as designed and as its own cells need, and
// the columns of a span together as wide as its text needs, the room it lacks given to its last
// column. Measured as the view's delegate draws each cell, its own font included. The columns
// together are at most `widest` wide: beyond that the columns widened past their designed widths
// give back the excess, the widest first, and their longest texts show cut (whole in the cell's
// editor). Gives the widths set, one per column (0 for a hidden one).
QList<int> WidenColumnsToTexts(QTableView* view, const QList<int>& designed, int widest = INT_MAX);

// Gives the view's columns (logical indexes, in order) the widths FitWidths finds over their
// designed widths and needs, and keeps the needs with the view for WidthShowingColumns.
void FitSections(QAbstractItemView* view, const QList<int>& columns, const QList<int>& designed,
                 const QList<int>& needs);

// The width a view takes to show every column whole without scrolling sideways: each column
// fitted by FitSections at its need, every other shown column at its width, with the view's
// frame, its row header and its vertical scroll bar while that shows.
int WidthShowingColumns(const QAbstractItemView* view);

// Gives a table view a WrapHeader of the given lines.
WrapHeader* InstallWrapHeader(QTableView* view, int lines);

// Sizes the columns of a table view, or of a list drawn by a tree view, over any model: each
// column's need from its caption and the texts of the first rows (and the given samples, by
// column), then FitWidths over the designed widths. A hidden column is left alone; designed
// holds one width per column of the model.
void FitColumns(QAbstractItemView* view, const QList<int>& designed,
                const QHash<int, QStringList>& samplesByColumn = {});

// Keeps a view's columns fitted as FitColumns does, again after every reset of its model and
// every resize of the view; the designed widths are asked for the viewport's width each time
// (by default equal shares of it, as a stretched header gives).
using DesignedWidths = std::function<QList<int>(int viewportWidth, int columns)>;
void KeepColumnsFitted(QAbstractItemView* view, DesignedWidths designed = {},
                       const QHash<int, QStringList>& samplesByColumn = {});

// Designed widths in proportion to the given ones (a window's design, in any unit), scaled to
// the viewport's width.
DesignedWidths ProportionalWidths(const QList<int>& proportions);

} // namespace kav
