#include "RecordGridView.h"

#include "RecordGridDelegate.h"

#include <QKeyEvent>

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

int RecordGridView::headerLines() const {
    return static_cast<WrapHeader*>(horizontalHeader())->lines();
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

} // namespace kav
