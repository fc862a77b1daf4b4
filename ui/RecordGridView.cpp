/*
 * The grid's table view: it installs the wrapping header, uses the grid delegate for editing, and
 * lets the delegate's open editor be committed or dropped from outside. A key press goes first to
 * the drop-down list keys, then to the key handler, then to the table's own handling.
 */
#include "RecordGridView.h"

#include "RecordGridDelegate.h"
#include "RecordGridModel.h"

#include <QComboBox>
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
    // The cast holds only because the constructor installed a WrapHeader; setting another header
    // would break it.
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

bool RecordGridView::showListOfCurrentCell() {
    const QModelIndex at = currentIndex();
    if (!at.isValid() || ColumnKind(at.data(RecordGridModel::KindRole).toInt()) != ColumnKind::List)
        return false;
    // An editor that is already open is reused. Otherwise edit() opens one, and a refusal ends
    // here.
    if (!m_delegate->openEditor() && !edit(at, EditKeyPressed, nullptr)) return false;
    auto* box = qobject_cast<QComboBox*>(m_delegate->openEditor());
    if (!box) return false;
    box->setFocus();
    box->showPopup();
    return true;
}

void RecordGridView::keyPressEvent(QKeyEvent* event) {
    const bool showsList = (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier) ||
                           (event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier);
    if (showsList && showListOfCurrentCell()) {
        event->accept();
        return;
    }
    // Keys from the number pad count as unmodified, so the keypad's Enter and digits reach the
    // handler too.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (m_keyHandler && m_keyHandler(event->key())) {
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

} // namespace kav
