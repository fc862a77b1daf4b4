#pragma once
// The program's notifier: real message boxes, each within the screen whatever its text (a long
// text shows its first lines, and the whole of it behind the details button).

#include "Notifier.h"

class QWidget;

namespace kav {

class BoxNotifier : public Notifier {
  public:
    void message(const QString& title, const QString& text, MsgIcon icon) override;
    void detailedMessage(const QString& title, const QString& text, const QString& details,
                         MsgIcon icon) override;
    bool ask(const QString& title, const QString& text, MsgButtons buttons, MsgIcon icon) override;
};

} // namespace kav
