/*
 * Builds each cell's editor from the column kind that the index carries in KindRole: a drop-down
 * list, a masked line for months and years, a plain line otherwise, and no editor for check cells.
 * Editors are filled from the model and written back to it as text through Qt::EditRole, so a cell
 * that was not typed in keeps its old value. Painting fills the marker column and puts the pencil
 * on the view's current row, and gives button cells a small push button at their right edge.
 * Clicks on that button are handled here and reported as buttonPressed, and the editor open at any
 * moment is tracked so the grid can ask for it.
 */
#include "RecordGridDelegate.h"

#include "RecordGridModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <cmath>

namespace kav {

namespace {

const QString kMonthMask = QStringLiteral("0000.00");
const QString kYearMask = QStringLiteral("0000");

// The kind is read from the model's KindRole as an int, so the delegate needs nothing but the
// index to know what a cell is.
ColumnKind kindOf(const QModelIndex& index) {
    return ColumnKind(index.data(RecordGridModel::KindRole).toInt());
}

// The button sits in the last ButtonWidth pixels of the cell, with one pixel left free at the
// right, top and bottom. Example: a cell whose right edge is x=99 gets a button from x=82 to x=98.
QRect buttonRect(const QRect& cell) {
    return QRect(cell.right() - RecordGridDelegate::ButtonWidth + 1, cell.top() + 1,
                 RecordGridDelegate::ButtonWidth - 1, cell.height() - 2);
}

// The pencil that marks the active row, drawn once.
const QPixmap& pencilIcon() {
    // Built in a function-local static, so the pixmap is painted on the first call only and every
    // later paint reuses it.
    static const QPixmap icon = [] {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // The drawing works around the centre of the 16x16 pixmap and is turned so that the pencil
        // lies on its diagonal.
        p.translate(8, 8);
        p.rotate(-45);
        // body
        p.setPen(QPen(QColor(90, 70, 20), 0.8));
        p.setBrush(QColor(245, 190, 40));
        p.drawRect(QRectF(-4.5, -2.2, 9, 4.4));
        // eraser and ferrule
        p.setBrush(QColor(230, 120, 140));
        p.drawRect(QRectF(-7.5, -2.2, 2.2, 4.4));
        p.setBrush(QColor(170, 170, 170));
        p.drawRect(QRectF(-5.3, -2.2, 0.8, 4.4));
        // sharpened wood and lead
        QPainterPath tip;
        tip.moveTo(4.5, -2.2);
        tip.lineTo(8.0, 0);
        tip.lineTo(4.5, 2.2);
        tip.closeSubpath();
        p.setBrush(QColor(235, 205, 160));
        p.drawPath(tip);
        QPainterPath lead;
        lead.moveTo(6.8, -0.7);
        lead.lineTo(8.0, 0);
        lead.lineTo(6.8, 0.7);
        lead.closeSubpath();
        p.setBrush(QColor(40, 40, 40));
        p.drawPath(lead);
        return pm;
    }();
    return icon;
}

} // namespace

RecordGridDelegate::RecordGridDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QWidget* RecordGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                          const QModelIndex& index) const {
    QWidget* editor = nullptr;
    switch (const ColumnKind kind = kindOf(index)) {
    // A list cell gets a combo box holding the column's items. ListOnlyRole makes it non-editable,
    // so only listed items can be chosen.
    case ColumnKind::List: {
        auto* combo = new QComboBox(parent);
        combo->addItems(index.data(RecordGridModel::ItemsRole).toStringList());
        combo->setEditable(!index.data(RecordGridModel::ListOnlyRole).toBool());
        combo->setMaxVisibleItems(20);
        // A persistent index follows the cell if rows are added or removed while the combo is
        // open; the isValid check skips the signal if the cell's row has gone.
        QPersistentModelIndex at(index);
        // createEditor is const, but emitting the delegate's signals needs a non-const pointer.
        auto* self = const_cast<RecordGridDelegate*>(this);
        // activated fires only when the user picks an item, not when code changes the current
        // index, so filling the editor never counts as a choice.
        connect(combo, &QComboBox::activated, combo, [self, combo, at](int) {
            // A choice is stored at once, as typing and leaving the cell would.
            emit self->commitData(combo);
            if (at.isValid()) emit self->choiceMade(at);
        });
        editor = combo;
        break;
    }
    // Check cells open no editor: the view toggles them through the check state, and the model
    // lets that happen by giving editable check cells ItemIsUserCheckable.
    case ColumnKind::Check:
        return nullptr;
    default: {
        auto* line = new QLineEdit(parent);
        line->setFrame(false);
        // Digits fill the mask: 198503 is 1985.03. A point typed early jumps to the month, so
        // 85.3 is still typed as before (and the cell's normalising makes it 1985.03).
        if (kind == ColumnKind::Month)
            line->setInputMask(kMonthMask);
        else if (kind == ColumnKind::Year)
            line->setInputMask(kYearMask);
        editor = line;
        break;
    }
    }
    // The editor is remembered for openEditor; QPointer turns it null if the widget is deleted
    // some other way.
    m_editor = editor;
    return editor;
}

void RecordGridDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    // The slot is cleared only when the editor being destroyed is the one recorded, so a newer
    // editor is not forgotten.
    if (m_editor == editor) m_editor = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

void RecordGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        const int i = combo->findText(text);
        // An editable list selects the matching item if there is one, then sets the edit text
        // itself, so a value that is not in the list still shows as it is.
        if (combo->isEditable()) {
            if (i >= 0) combo->setCurrentIndex(i);
            combo->setEditText(text);
        } else {
            // In a list-only combo, a value that is not listed gives index -1 and nothing is
            // selected; setModelData then writes nothing until the user picks an item.
            combo->setCurrentIndex(i);
        }
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(text);
        // Typing into a masked cell writes the month over from its start.
        if (!line->inputMask().isEmpty()) line->selectAll();
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void RecordGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                      const QModelIndex& index) const {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // A list that takes only its own items leaves a value it does not list alone until an
        // item is chosen.
        if (!combo->isEditable() && combo->currentIndex() < 0) return;
        model->setData(index, combo->currentText(), Qt::EditRole);
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        QString text = line->text();
        // An empty mask leaves only its point: the cell stays empty, as nothing was typed.
        if (!line->inputMask().isEmpty() && !text.contains(QRegularExpression(QStringLiteral("[0-9]"))))
            text.clear();
        model->setData(index, text, Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void RecordGridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const {
    QRect r = option.rect;
    // In button cells the editor stops before the button, so the button stays visible and can
    // still be clicked while the cell is being edited.
    if (kindOf(index) == ColumnKind::Button) r.setRight(r.right() - ButtonWidth);
    editor->setGeometry(r);
}

void RecordGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    if (index.column() == 0) {
        // The marker column shows no text; the active row carries the pencil.
        painter->fillRect(option.rect, option.palette.button());
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        // The pencil is drawn only for the row of a valid current index in the view, and only when
        // the grid has turned pencils on.
        if (m_drawsPencil && view && index.row() == view->currentIndex().row() &&
            view->currentIndex().isValid()) {
            const QRect r = option.rect;
            // The 16-pixel icon is centred in the cell. Example: a cell 20 pixels wide starting at
            // x=0 puts it at x=2.
            const int x = int(std::lround(r.left() + (r.width() - 16) / 2.0));
            const int y = int(std::lround(r.top() + (r.height() - 16) / 2.0));
            painter->drawPixmap(x, y, pencilIcon());
        }
        return;
    }
    if (kindOf(index) != ColumnKind::Button) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem textOpt(option);
    // The text is painted in the cell narrowed by the button's width, so it never runs under the
    // button.
    textOpt.rect.setRight(textOpt.rect.right() - ButtonWidth);
    QStyledItemDelegate::paint(painter, textOpt, index);
    QStyleOptionButton button;
    button.rect = buttonRect(option.rect);
    // Without State_Enabled the style draws the button greyed out; the dots below use the matching
    // disabled text colour.
    button.state = QStyle::State_Raised;
    const bool enabled = index.data(RecordGridModel::ButtonEnabledRole).toBool();
    if (enabled) button.state |= QStyle::State_Enabled;
    const QWidget* w = option.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_PushButton, &button, painter, w);
    // Three dots, drawn rather than written: the cell's text beside them is read alone.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(
        option.palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    const QPointF c = QRectF(button.rect).center();
    for (int i = -1; i <= 1; ++i)
        painter->drawEllipse(QPointF(c.x() + i * 3.5, c.y() + 3), 1.1, 1.1);
    painter->restore();
}

bool RecordGridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
    // Only mouse presses, releases and double-clicks in data columns of the Button kind are
    // handled here; every other event goes to the base class.
    if (index.column() > 0 && kindOf(index) == ColumnKind::Button &&
        (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonPress ||
         event->type() == QEvent::MouseButtonDblClick)) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (buttonRect(option.rect).contains(me->position().toPoint())) {
            // A click inside the button is consumed (true), so the view does not open the cell's
            // editor for it. It reports only on release and only when the button is enabled; a
            // disabled button still swallows the click.
            if (event->type() == QEvent::MouseButtonRelease &&
                index.data(RecordGridModel::ButtonEnabledRole).toBool())
                emit buttonPressed(index);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace kav
