#pragma once
// What a list or grid draws, measured as the clerk sees it: every text item a widget paints is
// recorded with the box it covers, and the checks compare those with the cells and header
// sections they belong to. A model can hold the right text while the view cuts it to "1980…"
// or hides its first row under the header; these checks see that.

#include "TextPaintDevice.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>
#include <QTreeView>
#include <QWidget>

#include <algorithm>

namespace kav::test {

struct DrawnText {
    QString text;
    QRectF box; // in the painted widget's coordinates
};

// A paint device that keeps the texts drawn on it, in the painted widget's coordinates.
class TextRecorder : public TextPaintDevice {
  public:
    explicit TextRecorder(const QWidget* like) : m_like(like) {}
    QList<DrawnText> texts;

  protected:
    Size deviceSize() const override {
        return {m_like->width(),       m_like->height(),      m_like->widthMM(),      m_like->heightMM(),
                m_like->logicalDpiX(), m_like->logicalDpiY(), m_like->physicalDpiX(), m_like->physicalDpiY()};
    }
    void textDrawn(const QPointF& p, const QTextItem& item, const QTransform& transform) override {
        const QRectF box(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        texts.append({item.text(), transform.mapRect(box)});
    }

  private:
    const QWidget* m_like;
};

// The texts a widget draws, in its own coordinates.
inline QList<DrawnText> DrawnTexts(QWidget* w) {
    TextRecorder rec(w);
    w->render(&rec, QPoint(), QRegion(), QWidget::DrawChildren);
    return rec.texts;
}

// The drawn texts whose box centre lies in a rectangle, top to bottom and left to right.
inline QList<DrawnText> TextsIn(const QList<DrawnText>& all, const QRect& rect) {
    QList<DrawnText> in;
    for (const DrawnText& t : all)
        if (rect.contains(t.box.center().toPoint())) in.append(t);
    std::sort(in.begin(), in.end(), [](const DrawnText& a, const DrawnText& b) {
        if (qAbs(a.box.center().y() - b.box.center().y()) > a.box.height() / 2)
            return a.box.center().y() < b.box.center().y();
        return a.box.left() < b.box.left();
    });
    return in;
}

// The drawn texts joined into lines: a line is drawn in several items where its script changes.
inline QList<DrawnText> LinesOf(const QList<DrawnText>& sorted) {
    QList<DrawnText> lines;
    for (const DrawnText& t : sorted) {
        if (!lines.isEmpty() &&
            qAbs(lines.last().box.center().y() - t.box.center().y()) <= t.box.height() / 2) {
            lines.last().text += t.text;
            lines.last().box = lines.last().box.united(t.box);
        } else {
            lines.append(t);
        }
    }
    return lines;
}

inline QHeaderView* ColumnHeaderOf(QAbstractItemView* view) {
    if (auto* t = qobject_cast<QTableView*>(view)) return t->horizontalHeader();
    if (auto* t = qobject_cast<QTreeView*>(view)) return t->header();
    return nullptr;
}

inline QString Describe(QAbstractItemView* view) {
    QString name = view->objectName();
    if (QHeaderView* h = ColumnHeaderOf(view); h && h->model() && h->count() > 0) {
        QStringList captions;
        for (int c = 0; c < h->count() && captions.size() < 3; ++c)
            if (!h->isSectionHidden(c)) captions << h->model()->headerData(c, Qt::Horizontal).toString();
        name += QStringLiteral(" [") + captions.join(QLatin1Char('|')) + QStringLiteral("…]");
    }
    return name;
}

// Where the first row of a view with a shown header is drawn against the header's bottom: the
// problems found, empty when every list shows its first row below its header.
inline QStringList FirstRowBelowHeader(QAbstractItemView* view) {
    QStringList problems;
    QHeaderView* header = ColumnHeaderOf(view);
    if (!header || header->isHidden() || !view->model() || view->model()->rowCount() == 0) return problems;
    const int headerBottom = header->mapTo(view, QPoint(0, header->height())).y(); // first y below it
    for (int c = 0; c < view->model()->columnCount(); ++c) {
        if (header->isSectionHidden(c) || header->sectionSize(c) == 0) continue;
        const QRect cell = view->visualRect(view->model()->index(0, c));
        if (!cell.isValid()) continue;
        const int rowTop = view->viewport()->mapTo(view, cell.topLeft()).y();
        if (rowTop < headerBottom)
            problems << QStringLiteral("%1: the first row starts at y=%2, under the header that ends at y=%3")
                            .arg(Describe(view))
                            .arg(rowTop)
                            .arg(headerBottom - 1);
        break;
    }
    return problems;
}

// Brings a column into view (the clerk scrolls sideways to it).
inline void ScrollToColumn(QAbstractItemView* view, int column) {
    QHeaderView* header = ColumnHeaderOf(view);
    const int left = header->sectionViewportPosition(column) + header->offset();
    QScrollBar* bar = view->horizontalScrollBar();
    const int width = view->viewport()->width();
    if (left < bar->value() || left + header->sectionSize(column) > bar->value() + width)
        bar->setValue(std::min(left, bar->maximum()));
    QApplication::processEvents();
}

// Whether every shown cell of the first rows and every caption of the header is drawn whole, on
// its lines inside its section, and inside its cell: the problems found.
inline QStringList TextsDrawnWhole(QAbstractItemView* view, int rows = 5) {
    QStringList problems;
    QAbstractItemModel* model = view->model();
    QHeaderView* header = ColumnHeaderOf(view);
    if (!model || !header) return problems;
    const QString name = Describe(view);
    const int oldScroll = view->horizontalScrollBar()->value();
    for (int c = 0; c < model->columnCount(); ++c) {
        if (header->isSectionHidden(c) || header->sectionSize(c) == 0) continue;
        ScrollToColumn(view, c);
        if (!header->isHidden()) {
            const QString caption = model->headerData(c, Qt::Horizontal).toString();
            const QRect section(header->sectionViewportPosition(c), 0, header->sectionSize(c),
                                header->height());
            const QList<DrawnText> drawn = LinesOf(TextsIn(DrawnTexts(header), section));
            QString joined;
            for (const DrawnText& t : drawn) {
                joined += t.text;
                if (t.box.left() < section.left() - 0.5 || t.box.right() > section.right() + 1.5 ||
                    t.box.top() < -0.5 || t.box.bottom() > header->height() + 0.5)
                    problems << QStringLiteral("%1: caption \"%2\" drawn outside its section (line \"%3\")")
                                    .arg(name, caption, t.text);
                const QString line = t.text.trimmed();
                if (line.endsWith(QLatin1Char('(')) || line.endsWith(u'（') ||
                    line.startsWith(QLatin1Char(')')) || line.startsWith(u'）'))
                    problems << QStringLiteral("%1: caption \"%2\" breaks inside a word (line \"%3\")")
                                    .arg(name, caption, line);
            }
            QString whole = caption;
            whole.remove(QLatin1Char(' '));
            joined.remove(QLatin1Char(' '));
            if (joined != whole)
                problems << QStringLiteral("%1: caption \"%2\" drawn as \"%3\"").arg(name, caption, joined);
            // Without a blank or a bracket to break at, a caption is one word: one line.
            const bool oneWord = !caption.contains(QRegularExpression(QStringLiteral("[ ()（）]")));
            if (oneWord && drawn.size() > 1)
                problems << QStringLiteral("%1: caption \"%2\" broken over %3 lines")
                                .arg(name, caption)
                                .arg(drawn.size());
        }
        const QList<DrawnText> cells = DrawnTexts(view->viewport());
        for (int r = 0; r < std::min(rows, model->rowCount()); ++r) {
            const QModelIndex index = model->index(r, c);
            const QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty()) continue;
            const QRect cell = view->visualRect(index);
            if (!cell.isValid() || !view->viewport()->rect().intersects(cell)) continue;
            const QList<DrawnText> drawn = LinesOf(TextsIn(cells, cell));
            QString joined;
            for (const DrawnText& t : drawn) {
                joined += t.text;
                if (t.box.left() < cell.left() - 0.5 || t.box.right() > cell.right() + 1.5)
                    problems << QStringLiteral("%1: row %2 column %3 \"%4\" drawn outside its cell")
                                    .arg(name)
                                    .arg(r)
                                    .arg(c)
                                    .arg(text);
            }
            if (joined != text)
                problems << QStringLiteral("%1: row %2 column %3 \"%4\" drawn as \"%5\"")
                                .arg(name)
                                .arg(r)
                                .arg(c)
                                .arg(text, joined);
        }
    }
    view->horizontalScrollBar()->setValue(oldScroll);
    QApplication::processEvents();
    return problems;
}

} // namespace kav::test
