/*
 * Shows a long run's progress on a QProgressBar, passes each value to an optional listener and,
 * with EachStep, lets the bar repaint between steps.
 */
#include "ProgressBarSink.h"

#include <QApplication>
#include <QProgressBar>

#include <algorithm>

namespace kav {

ProgressBarSink::ProgressBarSink(QProgressBar* bar, Repaint repaint, std::function<void(int)> step)
    : m_bar(bar), m_repaint(repaint), m_step(std::move(step)) {}

void ProgressBarSink::setRange(int maximum) {
    m_bar->setRange(0, std::max(maximum, 1));
    m_bar->setValue(0);
}

void ProgressBarSink::setValue(int value) {
    m_bar->setValue(std::clamp(value, m_bar->minimum(), m_bar->maximum()));
    // The listener gets the value unclamped: 120 on a 0 to 100 bar shows 100 but passes 120.
    if (m_step) m_step(value);
    if (m_repaint == Repaint::EachStep) QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace kav
