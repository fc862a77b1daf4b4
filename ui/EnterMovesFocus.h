#pragma once
// Enter in a text box moves the focus to the next field instead of pressing a button.

#include <QObject>

namespace kav {

class EnterMovesFocus : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
};

} // namespace kav
