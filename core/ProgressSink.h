#pragma once
// How a long operation tells its caller how far it is: the engine's unit run, the imports, the
// merge and the printing of many pages report through it; the windows draw it.

namespace kav {

class ProgressSink {
  public:
    virtual ~ProgressSink() = default;
    // The bar's range and position.
    virtual void setRange(int maximum) = 0;
    virtual void setValue(int value) = 0;
};

} // namespace kav
