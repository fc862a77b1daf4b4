#include "KeyboardHabits.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOption>

namespace kav {

namespace {

// Enter presses a push button only when that button has the focus. A dialog of Qt's makes each
// of its push buttons an automatic default: the first one becomes the dialog's default button and
// Enter typed in a text box, a list, a tree, a check box or an option clicks it from afar, where
// the clerk never aimed (a deletion, a file dialog). Every push button is set up without that, so
// a window's only default button is one it names itself (the login's); and Enter on a focused
// button clicks it, as Space does.
class EnterPressesFocusedButton : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Polish) {
            // Polished before its dialog is first shown, when the dialog picks its default.
            if (auto* button = qobject_cast<QPushButton*>(watched)) button->setAutoDefault(false);
            return false;
        }
        if (e->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        if (key->modifiers() & ~Qt::KeypadModifier) return false;
        auto* button = qobject_cast<QPushButton*>(watched);
        if (!button || !button->hasFocus()) return false;
        // A held key saves once, not once per repeat.
        if (!key->isAutoRepeat() && button->isEnabled()) button->click();
        return true;
    }
};

// Whether the box's list is shown open: the open list is a popup window of the box's own.
bool ShownOpen(const QComboBox* box) {
    for (const QWidget* w = QApplication::activePopupWidget(); w; w = w->parentWidget())
        if (w == box) return true;
    return false;
}

// The wheel over a drop-down box whose list is not shown open changes nothing. Qt steps such a
// box to the next item, unseen, and reports it as a choice: a filter runs, a value the clerk
// never looked at is saved. The wheel goes on to what holds the box instead, so a grid or a form
// scrolls as it does over any other field. Shown open, the list takes the wheel itself.
class WheelPassesClosedLists : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::Wheel) return false;
        auto* box = qobject_cast<QComboBox*>(watched);
        if (!box || ShownOpen(box)) return false;
        // Ignored, the wheel is passed on to the box's parent, as a field that takes no wheel.
        e->ignore();
        return true;
    }
};

// Up and Down typed in the open editor of a table's cell store the cell and close the editor,
// then move in the table as from a cell without one. Without this a table moves on only where
// there is a row to move to: on its first row Up, on its last Down would leave the editor open,
// and a number typed next would be added to the one typed before ("30", Down, "40" reading
// "3040"). So in every table of the program, whatever its view and its delegate.
// The editors meant are text boxes and drop-down boxes. A drop-down box whose list is not shown
// open is a cell like any other: the keys do not step through its items, where a value would
// change unseen and be stored as the row is left. Shown open (by a click, F4 or Alt+Down), the
// list keeps the keys for moving in it; an editor of another kind keeps its own use of them.
class ArrowsCloseCellEditors : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() != Qt::Key_Up && key->key() != Qt::Key_Down) return false;
        if (key->modifiers() & ~Qt::KeypadModifier) return false;
        auto* typedIn = qobject_cast<QWidget*>(watched);
        if (!typedIn) return false;
        QWidget* editor = typedIn;
        // The text box of a drop-down box that takes typing is typed in for the box.
        if (auto* box = qobject_cast<QComboBox*>(typedIn->parentWidget()); box && box->lineEdit() == typedIn)
            editor = box;
        auto* box = qobject_cast<QComboBox*>(editor);
        if (!box && !qobject_cast<QLineEdit*>(editor)) return false;
        if (box && ShownOpen(box)) return false;
        QAbstractItemView* view = TableEditedIn(editor);
        if (!view) return false;
        QAbstractItemDelegate* delegate = view->itemDelegateForIndex(view->currentIndex());
        if (!delegate) return false;
        const QPointer<QAbstractItemView> table(view);
        const QPointer<QWidget> open(editor);
        emit delegate->commitData(editor);
        if (open) emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        if (table) {
            QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                            key->count());
            QApplication::sendEvent(table, &again);
        }
        return true;
    }

  private:
    // The table whose current cell the editor is open in; null for a box outside a table.
    static QAbstractItemView* TableEditedIn(QWidget* editor) {
        QWidget* viewport = editor->parentWidget();
        auto* view = viewport ? qobject_cast<QAbstractItemView*>(viewport->parentWidget()) : nullptr;
        if (!view || view->viewport() != viewport) return nullptr;
        const QModelIndex at = view->currentIndex();
        return at.isValid() && view->indexWidget(at) == editor ? view : nullptr;
    }
};

// The program's style: the platform's own, with a clear mark on the focused button, check box,
// radio button, text box and drop-down box.
class FocusMarkStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        QProxyStyle::drawControl(element, option, painter, widget);
        switch (element) {
        case CE_PushButton:
            // Inside the button's own border, clear of its caption.
            if (hasFocus(option)) drawMark(painter, option->rect.adjusted(2, 2, -2, -2), option->palette);
            break;
        case CE_CheckBox:
        case CE_RadioButton:
            // Around the caption, where the styles put their focus rectangle, a little wider,
            // clear of the box or the circle.
            if (hasFocus(option)) {
                const QRect caption = subElementRect(
                    element == CE_CheckBox ? SE_CheckBoxFocusRect : SE_RadioButtonFocusRect, option, widget);
                drawMark(painter, caption.adjusted(-2, -2, 2, 2).intersected(option->rect), option->palette);
            }
            break;
        default:
            break;
        }
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        // The styles' own focus rectangle shows only after a Tab key; the mark above replaces
        // it on buttons and choices.
        if (element == PE_FrameFocusRect && widget &&
            (qobject_cast<const QAbstractButton*>(widget) != nullptr))
            return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        // A framed text box (a box inside a drop-down box or a grid cell has no frame of its own).
        if (element == PE_PanelLineEdit && hasFocus(option))
            if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
                frame && frame->lineWidth > 0)
                drawMark(painter, option->rect, option->palette);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        if ((control == CC_ComboBox || control == CC_SpinBox) && hasFocus(option))
            drawMark(painter, option->rect, option->palette);
    }

  private:
    static bool hasFocus(const QStyleOption* option) {
        return (option->state & State_HasFocus) && (option->state & State_Enabled);
    }
    static void drawMark(QPainter* painter, const QRect& rect, const QPalette& palette) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        QPen pen(palette.color(QPalette::Active, QPalette::Highlight), 2);
        pen.setJoinStyle(Qt::MiterJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // A 2-pixel line drawn on the rectangle's inner edge.
        painter->drawRect(QRectF(rect).adjusted(1, 1, -1, -1));
        painter->restore();
    }
};

} // namespace

void InstallKeyboardHabits(QApplication& app) {
    static const char* const kInstalled = "kavKeyboardHabits";
    if (app.property(kInstalled).toBool()) return;
    app.setProperty(kInstalled, true);
    app.installEventFilter(new EnterPressesFocusedButton(&app));
    app.installEventFilter(new WheelPassesClosedLists(&app));
    app.installEventFilter(new ArrowsCloseCellEditors(&app));
    QApplication::setStyle(new FocusMarkStyle);
}

} // namespace kav
