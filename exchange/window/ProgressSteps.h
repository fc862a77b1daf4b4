#pragma once
// A run's progress handed on to the window's wait (its bar, kept drawn), each value also told to
// a listener: the import windows announce every row or person they have written.

#include "ProgressSink.h"

#include <functional>
#include <utility>

namespace kav {

class ProgressSteps : public ProgressSink {
  public:
    ProgressSteps(ProgressSink& wait, std::function<void(int)> step)
        : m_wait(wait), m_step(std::move(step)) {}
    void setRange(int maximum) override { m_wait.setRange(maximum); }
    void setValue(int value) override {
        m_wait.setValue(value);
        if (m_step) m_step(value);
    }

  private:
    ProgressSink& m_wait;
    std::function<void(int)> m_step;
};

} // namespace kav
