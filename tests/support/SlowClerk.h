#pragma once
// A clerk who goes to look before answering: while a question is open, `meanwhile` happens once
// (a second program starts, a clerk deletes a lock file), then the question is answered as a
// recording notifier answers it.

#include "Notifier.h"

#include <functional>
#include <utility>

namespace kav::test {

class SlowClerk : public RecordingNotifier {
  public:
    bool ask(const QString& title, const QString& text, MsgButtons buttons, MsgIcon icon) override {
        if (auto m = std::exchange(meanwhile, {})) m();
        return RecordingNotifier::ask(title, text, buttons, icon);
    }
    std::function<void()> meanwhile;
};

} // namespace kav::test
