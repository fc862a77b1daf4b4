#pragma once
// A long run (a unit computation, an import, a merge) advancing a window's progress bar.

#include "EngineContext.h"

#include <functional>

class QProgressBar;

namespace kav {

class ProgressBarSink : public ProgressSink {
  public:
    enum class Repaint {
        // The bar is drawn again at each step; input waits until the run ends.
        EachStep,
        // The window drew its panel once before the run; nothing else is handled until it ends.
        Never,
    };
    // `step`, when given, hears every value as the bar takes it.
    explicit ProgressBarSink(QProgressBar* bar, Repaint repaint = Repaint::EachStep,
                             std::function<void(int)> step = {});

    void setRange(int maximum) override;
    void setValue(int value) override;

  private:
    QProgressBar* m_bar;
    Repaint m_repaint;
    std::function<void(int)> m_step;
};

} // namespace kav
