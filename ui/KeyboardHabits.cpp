#include "KeyboardHabits.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPainter>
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

  private:
    static bool ShownOpen(const QComboBox* box) {
        // The open list is a popup window of the box's own.
        for (const QWidget* w = QApplication::activePopupWidget(); w; w = w->parentWidget())
            if (w == box) return true;
        return false;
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
    QApplication::setStyle(new FocusMarkStyle);
}

} // namespace kav
