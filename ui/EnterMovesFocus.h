#pragma once
// Enter in a field moves the focus to the next field instead of pressing a button. The next
// field is the next one in tab order that can take the focus now: shown, enabled, and for a
// group of exclusive radio buttons the ticked one, so a choice of two is one stop, as Tab
// treats it.
//
// On a check box or a radio button, which take no text, a typed character is not lost: the
// focus moves on and the character goes to the next field, whose own rules take or refuse it.

#include <QObject>

class QWidget;

namespace kav {

class EnterMovesFocus : public QObject {
  public:
    using QObject::QObject;

    // The field Enter moves to from w (w itself when there is no other).
    static QWidget* nextField(QWidget* w);

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
};

} // namespace kav
