#pragma once
// For windows that close by their close button only: Esc closes an open drop-down list or cell
// editor, as those handle it themselves, and is otherwise ignored, so it never closes the window
// and drops what was typed into it.

#include <QObject>

class QDialog;

namespace kav {

class EscapeKeepsOpen : public QObject {
  public:
    // Watches the dialog; the filter belongs to it.
    static void install(QDialog* dialog);

  protected:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override;
};

} // namespace kav
