#include "RecordGridView.h"

#include "RecordGridDelegate.h"

#include <QKeyEvent>
#include <QPainter>

namespace kav {

RecordGridView::RecordGridView(QWidget* parent) : QTableView(parent) {
    setHorizontalHeader(new WrapHeader(this));
}

void RecordGridView::setGridDelegate(RecordGridDelegate* delegate) {
    m_delegate = delegate;
    setItemDelegate(delegate);
}

void RecordGridView::setHeaderLines(int lines) {
    static_cast<WrapHeader*>(horizontalHeader())->setLines(lines);
}

void RecordGridView::commitOpenEditor() {
    if (QWidget* e = m_delegate ? m_delegate->openEditor() : nullptr) commitData(e);
}

void RecordGridView::dropOpenEditor() {
    if (QWidget* e = m_delegate ? m_delegate->openEditor() : nullptr)
        closeEditor(e, QAbstractItemDelegate::NoHint);
}

void RecordGridView::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (m_keyHandler && m_keyHandler(event->key())) {
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

WrapHeader::WrapHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(false);
    setHighlightSections(false);
}

void WrapHeader::setLines(int lines) {
    setFixedHeight(lines * fontMetrics().lineSpacing() + 10);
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
    painter->save();
    painter->setClipRect(rect);
    painter->setPen(palette().color(QPalette::ButtonText));
    painter->drawText(rect.adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextWrapAnywhere, text);
    painter->restore();
}

} // namespace kav
