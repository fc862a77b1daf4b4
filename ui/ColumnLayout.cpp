#include "ColumnLayout.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <cmath>

namespace kav {

namespace {

bool IsBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QChar(0x3000);
}
bool Opens(QChar c) {
    return c == QLatin1Char('(') || c == QChar(0xFF08);
}
bool Closes(QChar c) {
    return c == QLatin1Char(')') || c == QChar(0xFF09);
}

// A caption cut at the places it may break; each piece remembers whether a blank stood before it.
struct Piece {
    QString text;
    bool afterBlank = false;
};

QList<Piece> Pieces(const QString& caption) {
    QList<Piece> pieces;
    Piece cur;
    bool blank = false;
    auto flush = [&] {
        if (!cur.text.isEmpty()) pieces.append(cur);
        cur = Piece{};
    };
    for (int i = 0; i < caption.size(); ++i) {
        const QChar c = caption.at(i);
        if (IsBlank(c)) {
            flush();
            blank = true;
            continue;
        }
        if (Opens(c)) flush();
        if (cur.text.isEmpty()) {
            cur.afterBlank = blank && !pieces.isEmpty();
            blank = false;
        }
        cur.text += c;
        if (Closes(c)) flush();
    }
    flush();
    return pieces;
}

QStringList Layout(const QList<Piece>& pieces, const QFontMetrics& fm, int width) {
    QStringList lines;
    for (const Piece& p : pieces) {
        if (!lines.isEmpty()) {
            const QString joined = lines.last() + (p.afterBlank ? QStringLiteral(" ") : QString()) + p.text;
            if (fm.horizontalAdvance(joined) <= width) {
                lines.last() = joined;
                continue;
            }
        }
        lines.append(p.text);
    }
    return lines;
}

int Widest(const QStringList& lines, const QFontMetrics& fm) {
    int w = 0;
    for (const QString& l : lines)
        w = std::max(w, fm.horizontalAdvance(l));
    return w;
}

// The widths measured in one font on one screen, kept: a list filled again after each
// computation measures mostly the texts and captions it measured the time before, and shaping a
// text is the dearest part of sizing its columns.
struct FontWidths {
    QHash<QString, int> advances;
    QHash<QString, int> captions;
};

FontWidths& WidthsIn(const QFont& font, int dpi) {
    static QHash<QString, FontWidths> kept;
    const QString key = font.key() + QLatin1Char('@') + QString::number(dpi);
    if (kept.size() > 16 && !kept.contains(key)) kept.clear();
    FontWidths& w = kept[key];
    if (w.advances.size() > 20000) w.advances.clear();
    if (w.captions.size() > 2000) w.captions.clear();
    return w;
}

int Advance(FontWidths& widths, const QFontMetrics& fm, const QString& text) {
    auto it = widths.advances.constFind(text);
    if (it != widths.advances.constEnd()) return *it;
    const int a = fm.horizontalAdvance(text);
    widths.advances.insert(text, a);
    return a;
}

// The property that keeps a view's column needs, as FitSections last found them.
const char* const kColumnNeeds = "kavColumnNeeds";

QHeaderView* HeaderOf(const QAbstractItemView* view) {
    if (auto* t = qobject_cast<const QTableView*>(view)) return t->horizontalHeader();
    if (auto* t = qobject_cast<const QTreeView*>(view)) return t->header();
    return nullptr;
}

// The width a header section needs for a caption, as the header draws it.
int SectionWidth(const QHeaderView* header, const QString& caption, int lines, int contentWidth) {
    if (auto* wrap = qobject_cast<const WrapHeader*>(header)) {
        FontWidths& widths = WidthsIn(wrap->font(), wrap->logicalDpiX());
        const QString key = caption + QLatin1Char('\n') + QString::number(lines) + QLatin1Char('\n') +
                            QString::number(contentWidth);
        auto it = widths.captions.constFind(key);
        if (it == widths.captions.constEnd())
            it = widths.captions.insert(key, CaptionWidth(caption, wrap->fontMetrics(), lines, contentWidth));
        return *it + 2 * wrap->captionMargin() + 1;
    }
    QStyleOptionHeader opt;
    opt.initFrom(header);
    opt.text = caption;
    opt.textAlignment = header->defaultAlignment();
    return header->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), header).width();
}

} // namespace

QStringList CaptionLines(const QString& caption, const QFontMetrics& fm, int width) {
    return Layout(Pieces(caption), fm, width);
}

int CaptionWidth(const QString& caption, const QFontMetrics& fm, int maxLines, int contentWidth) {
    const QList<Piece> pieces = Pieces(caption);
    const int oneLine = fm.horizontalAdvance(caption.simplified());
    // A caption up to four characters wide, or no wider than the values under it, is not broken:
    // "性别" on two lines reads as two words.
    const int shortCaption = fm.horizontalAdvance(QStringLiteral("四个汉字"));
    if (maxLines <= 1 || pieces.size() <= 1 || oneLine <= std::max(shortCaption, contentWidth))
        return oneLine;
    // The narrowest of the widths that lay the pieces out in few enough lines: each candidate is
    // the width of a run of pieces on one line.
    int best = oneLine;
    for (int from = 0; from < pieces.size(); ++from) {
        QList<Piece> run;
        for (int to = from; to < pieces.size(); ++to) {
            run.append(pieces.at(to));
            const int w = Widest(Layout(run, fm, INT_MAX), fm);
            if (w >= best) break;
            if (Layout(pieces, fm, w).size() <= maxLines) best = w;
        }
    }
    return best;
}

int CellWidth(const QAbstractItemView* view, const QString& text, bool checkBox) {
    QStyleOptionViewItem opt;
    opt.initFrom(view);
    opt.font = view->font();
    opt.fontMetrics = view->fontMetrics();
    opt.displayAlignment = Qt::AlignCenter;
    opt.textElideMode = view->textElideMode();
    if (!text.isEmpty()) {
        opt.features |= QStyleOptionViewItem::HasDisplay;
        opt.text = text;
    }
    if (checkBox) {
        opt.features |= QStyleOptionViewItem::HasCheckIndicator;
        opt.checkState = Qt::Checked;
    }
    int w = view->style()->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), view).width();
    // The grid line takes a pixel of the cell.
    if (auto* t = qobject_cast<const QTableView*>(view); t && t->showGrid()) ++w;
    return w;
}

int ColumnNeed(const QAbstractItemView* view, const QString& caption, int captionLines,
               const QStringList& texts, int extra, bool checkBox) {
    // The widest text by its advance, then its cell as the style draws it.
    const QFontMetrics fm = view->fontMetrics();
    FontWidths& widths = WidthsIn(view->font(), view->logicalDpiX());
    QString widest;
    int widestAdvance = -1;
    for (const QString& t : texts) {
        const int a = Advance(widths, fm, t);
        if (a > widestAdvance) {
            widestAdvance = a;
            widest = t;
        }
    }
    int content = 0;
    if (widestAdvance >= 0 || checkBox) content = CellWidth(view, widest, checkBox) + extra;
    int header = 0;
    if (const QHeaderView* h = HeaderOf(view); h && !h->isHidden() && !caption.isEmpty())
        header = SectionWidth(h, caption, captionLines, content);
    return std::max(content, header);
}

int ComboBoxWidth(const QComboBox* box) {
    const QFontMetrics fm = box->fontMetrics();
    int text = 0;
    for (int i = 0; i < box->count(); ++i)
        text = std::max(text, fm.horizontalAdvance(box->itemText(i)));
    if (const QLineEdit* edit = box->lineEdit()) {
        // The line edit's smallest size is one widest character and everything it keeps beside
        // its text; the difference is that room. A clear button counts there only while shown,
        // and it shows exactly when there is a text to read: its room is kept for it always,
        // an icon with the button's frame around it and the margin beside it.
        text += std::max(0, edit->minimumSizeHint().width() - edit->fontMetrics().maxWidth());
        const int icon = edit->style()->pixelMetric(QStyle::PM_LineEditIconSize, nullptr, edit);
        const int margin = edit->style()->pixelMetric(QStyle::PM_LineEditIconMargin, nullptr, edit);
        for (const QToolButton* button : edit->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
            if (!button->isVisible()) text += icon + 6 + margin;
    }
    QStyleOptionComboBox opt;
    opt.initFrom(box);
    opt.editable = box->isEditable();
    opt.frame = box->hasFrame();
    return box->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(text, fm.height()), box).width();
}

QList<int> FitWidths(const QList<int>& designed, const QList<int>& needs) {
    const int n = int(designed.size());
    QList<int> out(n);
    bool roomy = true;
    long long budget = 0, needed = 0;
    for (int i = 0; i < n; ++i) {
        const int need = needs.value(i);
        if (need > designed[i]) roomy = false;
        budget += designed[i];
        needed += need;
    }
    if (roomy) return designed;
    if (needed >= budget) {
        for (int i = 0; i < n; ++i)
            out[i] = needs.value(i);
        return out;
    }
    // The columns that have room give way by one factor, found by halving, so that the total
    // stays what the window designed.
    auto total = [&](double f) {
        long long sum = 0;
        for (int i = 0; i < n; ++i)
            sum += std::max<long long>(needs.value(i), (long long)std::floor(designed[i] * f));
        return sum;
    };
    double lo = 0, hi = 1;
    for (int step = 0; step < 40; ++step) {
        const double mid = (lo + hi) / 2;
        (total(mid) <= budget ? lo : hi) = mid;
    }
    for (int i = 0; i < n; ++i)
        out[i] = std::max(needs.value(i), int(std::floor(designed[i] * lo)));
    return out;
}

// ---- the header ----

WrapHeader::WrapHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(false);
    setHighlightSections(false);
}

void WrapHeader::setLines(int lines) {
    m_lines = std::max(1, lines);
    updateGeometry();
    // The view takes the header's height from its size hint when it lays itself out.
    emit geometriesChanged();
}

int WrapHeader::captionMargin() const {
    return style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
}

QSize WrapHeader::sizeHint() const {
    QSize s = QHeaderView::sizeHint();
    const int h = m_lines * fontMetrics().lineSpacing() + 2 * captionMargin();
    s.setHeight(std::max(h, minimumHeight()));
    return s;
}

void WrapHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (!rect.isValid()) return;
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    opt.text.clear();
    // The style may leave the painter clipped; each step keeps its own state.
    painter->save();
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    painter->restore();
    const QString text = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    if (text.isEmpty()) return;
    const int m = captionMargin();
    const QRect area = rect.adjusted(m, m, -m, -m);
    const QFontMetrics fm = fontMetrics();
    const QStringList lines = CaptionLines(text, fm, area.width());
    painter->save();
    painter->setClipRect(rect);
    painter->setPen(palette().color(QPalette::ButtonText));
    if (lines.size() <= m_lines && Widest(lines, fm) <= area.width()) {
        const int spacing = fm.lineSpacing();
        const int top = area.top() + (area.height() - int(lines.size()) * spacing) / 2;
        for (int i = 0; i < lines.size(); ++i)
            painter->drawText(QRect(area.left(), top + i * spacing, area.width(), spacing), Qt::AlignCenter,
                              lines.at(i));
    } else {
        // A column the clerk has narrowed by hand: every character stays in view.
        painter->drawText(area, Qt::AlignCenter | Qt::TextWrapAnywhere, text);
    }
    painter->restore();
}

QList<int> WidenColumnsToTexts(QTableView* view, const QList<int>& designed, int widest) {
    QAbstractItemModel* model = view->model();
    if (!model) return {};
    const int columns = model->columnCount();
    const int rows = model->rowCount();
    QList<int> widths(columns, 0);
    for (int c = 0; c < columns; ++c)
        if (!view->isColumnHidden(c)) widths[c] = designed.value(c, view->columnWidth(c));
    // Without a width given, the style measures a text on one line.
    QStyleOptionViewItem opt;
    opt.initFrom(view);
    opt.font = view->font();
    opt.fontMetrics = view->fontMetrics();
    opt.rect = QRect();
    const int grid = view->showGrid() ? 1 : 0;
    struct Wide {
        int column, columns, need;
    };
    QList<Wide> spans;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            if (view->isColumnHidden(c)) continue;
            const QModelIndex index = model->index(r, c);
            const int cs = view->columnSpan(r, c);
            // A cell covered by a span that starts elsewhere draws nothing of its own: its span's
            // box does not start at it.
            if (view->rowSpan(r, c) > 1 || cs > 1) {
                const QRect box = view->visualRect(index);
                if (box.left() != view->columnViewportPosition(c) ||
                    box.top() != view->rowViewportPosition(r))
                    continue;
            }
            if (index.data(Qt::DisplayRole).toString().isEmpty()) continue;
            const int need = view->itemDelegateForIndex(index)->sizeHint(opt, index).width() + grid;
            if (cs <= 1)
                widths[c] = std::max(widths[c], need);
            else
                spans.append({c, cs, need});
        }
    for (const Wide& s : spans) {
        int have = 0;
        for (int c = s.column; c < s.column + s.columns && c < columns; ++c)
            have += widths[c];
        const int last = std::min(columns, s.column + s.columns) - 1;
        if (have < s.need) widths[last] += s.need - have;
    }
    const QList<int> least = [&] {
        QList<int> l(columns, 0);
        for (int c = 0; c < columns; ++c)
            if (!view->isColumnHidden(c)) l[c] = std::min(widths[c], designed.value(c, widths[c]));
        return l;
    }();
    auto total = [&](int level) {
        long long sum = 0;
        for (int c = 0; c < columns; ++c)
            sum += std::max(least[c], std::min(widths[c], level));
        return sum;
    };
    if (total(INT_MAX) > widest) {
        // The highest level every widened column may keep, found by halving.
        int lo = 0, hi = *std::max_element(widths.begin(), widths.end());
        while (lo < hi) {
            const int mid = lo + (hi - lo + 1) / 2;
            if (total(mid) <= widest)
                lo = mid;
            else
                hi = mid - 1;
        }
        for (int c = 0; c < columns; ++c)
            widths[c] = std::max(least[c], std::min(widths[c], lo));
    }
    for (int c = 0; c < columns; ++c)
        if (!view->isColumnHidden(c)) view->setColumnWidth(c, widths[c]);
    return widths;
}

WrapHeader* InstallWrapHeader(QTableView* view, int lines) {
    auto* header = new WrapHeader(view);
    view->setHorizontalHeader(header);
    header->setLines(lines);
    return header;
}

void FitColumns(QAbstractItemView* view, const QList<int>& designed,
                const QHash<int, QStringList>& samplesByColumn) {
    QAbstractItemModel* model = view->model();
    QHeaderView* header = HeaderOf(view);
    if (!model || !header) return;
    const int lines = qobject_cast<WrapHeader*>(header) ? static_cast<WrapHeader*>(header)->lines() : 1;
    const int columns = model->columnCount();
    const int rows = std::min(model->rowCount(), kSampledRows);
    QList<int> want(columns), needs(columns);
    for (int c = 0; c < columns; ++c) {
        if (header->isSectionHidden(c)) continue;
        want[c] = designed.value(c, header->sectionSize(c));
        QStringList texts = samplesByColumn.value(c);
        bool check = false;
        for (int r = 0; r < rows; ++r) {
            const QModelIndex i = model->index(r, c);
            texts << i.data(Qt::DisplayRole).toString();
            if (i.data(Qt::CheckStateRole).isValid()) check = true;
        }
        needs[c] = ColumnNeed(view, model->headerData(c, Qt::Horizontal).toString(), lines, texts, 0, check);
    }
    QList<int> shown, shownWant, shownNeeds;
    for (int c = 0; c < columns; ++c) {
        if (header->isSectionHidden(c)) continue;
        shown << c;
        shownWant << want[c];
        shownNeeds << needs[c];
    }
    FitSections(view, shown, shownWant, shownNeeds);
}

void FitSections(QAbstractItemView* view, const QList<int>& columns, const QList<int>& designed,
                 const QList<int>& needs) {
    QHeaderView* header = HeaderOf(view);
    if (!header) return;
    const QList<int> widths = FitWidths(designed, needs);
    for (int i = 0; i < columns.size(); ++i)
        header->resizeSection(columns[i], widths[i]);
    // Kept by column; a column not fitted here counts at its width. A change is announced to
    // whoever watches the view's properties (the pane of a unit tree beside it).
    QList<int> byColumn(header->count(), -1);
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i] >= 0 && columns[i] < byColumn.size()) byColumn[columns[i]] = needs.value(i);
    const QVariant kept = QVariant::fromValue(byColumn);
    if (view->property(kColumnNeeds) != kept) view->setProperty(kColumnNeeds, kept);
}

int WidthShowingColumns(const QAbstractItemView* view) {
    const QHeaderView* header = HeaderOf(view);
    if (!header) return 0;
    const QList<int> needs = view->property(kColumnNeeds).value<QList<int>>();
    int width = 0;
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c)) continue;
        const int need = needs.value(c, -1);
        width += need >= 0 ? need : header->sectionSize(c);
    }
    width += 2 * view->frameWidth();
    if (auto* table = qobject_cast<const QTableView*>(view); table && !table->verticalHeader()->isHidden())
        width += table->verticalHeader()->sizeHint().width();
    const QScrollBar* bar = view->verticalScrollBar();
    if (view->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn ||
        (view->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && bar->isVisibleTo(view)))
        width += view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar);
    return width;
}

namespace {

// Refits its view's columns when the view is resized or its model changes.
class ColumnFitter : public QObject {
  public:
    ColumnFitter(QAbstractItemView* view, DesignedWidths designed, QHash<int, QStringList> samples)
        : QObject(view), m_view(view), m_designed(std::move(designed)), m_samples(std::move(samples)) {
        view->viewport()->installEventFilter(this);
        watch(view->model());
    }
    void fit() {
        QAbstractItemModel* model = m_view->model();
        if (!model) return;
        if (model != m_model) watch(model);
        const int columns = model->columnCount();
        const int width = m_view->viewport()->width();
        const QHeaderView* header = HeaderOf(m_view);
        QList<int> designed;
        if (m_designed) {
            designed = m_designed(width, columns);
        } else {
            int shown = 0;
            for (int c = 0; c < columns; ++c)
                if (!header->isSectionHidden(c)) ++shown;
            for (int c = 0; c < columns; ++c)
                designed << (header->isSectionHidden(c) ? 0 : width / std::max(1, shown));
        }
        FitColumns(m_view, designed, m_samples);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_view->viewport() && event->type() == QEvent::Resize) fit();
        return false;
    }

  private:
    void watch(QAbstractItemModel* model) {
        if (m_model) disconnect(m_model, nullptr, this, nullptr);
        m_model = model;
        if (!model) return;
        // Fitted once the model's change is done (a table filled cell by cell, once it is filled),
        // and never while the view is being taken down with its model.
        connect(model, &QAbstractItemModel::modelReset, this, &ColumnFitter::later);
        connect(model, &QAbstractItemModel::layoutChanged, this, &ColumnFitter::later);
        connect(model, &QAbstractItemModel::headerDataChanged, this, &ColumnFitter::later);
        connect(model, &QAbstractItemModel::rowsInserted, this, &ColumnFitter::later);
        connect(model, &QAbstractItemModel::dataChanged, this, &ColumnFitter::later);
    }
    void later() {
        if (m_later) return;
        m_later = true;
        QTimer::singleShot(0, this, [this] {
            m_later = false;
            fit();
        });
    }

    QAbstractItemView* m_view;
    QPointer<QAbstractItemModel> m_model;
    DesignedWidths m_designed;
    QHash<int, QStringList> m_samples;
    bool m_later = false;
};

} // namespace

void KeepColumnsFitted(QAbstractItemView* view, DesignedWidths designed,
                       const QHash<int, QStringList>& samplesByColumn) {
    QHeaderView* header = HeaderOf(view);
    if (!header) return;
    header->setSectionResizeMode(QHeaderView::Interactive);
    // A stretched last section would be narrowed below its need when the others take the room.
    header->setStretchLastSection(false);
    (new ColumnFitter(view, std::move(designed), samplesByColumn))->fit();
}

DesignedWidths ProportionalWidths(const QList<int>& proportions) {
    return [proportions](int viewportWidth, int columns) {
        long long sum = 0;
        for (int p : proportions)
            sum += p;
        QList<int> out;
        for (int c = 0; c < columns; ++c)
            out << (sum > 0 ? int(viewportWidth * (long long)proportions.value(c) / sum) : 0);
        return out;
    };
}

} // namespace kav
