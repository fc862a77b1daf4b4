#pragma once
// A paint device that keeps what a painter draws of text instead of drawing it: each run of
// glyphs with its text, its start on the baseline, its advance and its font's size, in the
// painter's own coordinates. Tests measure what the form painter really draws with it.

#include "TextPaintDevice.h"

#include <QFont>

namespace kav::test {

struct DrawnRun {
    QString text;
    QPointF baseline; // the start of the run on its baseline
    double advance = 0;
    double em = 0; // the font's size in the painter's coordinates
};

class DrawnTextDevice : public TextPaintDevice {
  public:
    explicit DrawnTextDevice(int dpi, QSize pixels = QSize(12000, 12000)) : m_dpi(dpi), m_pixels(pixels) {}

    QList<DrawnRun> runs;

  protected:
    Size deviceSize() const override {
        return {m_pixels.width(),
                m_pixels.height(),
                int(m_pixels.width() * 25.4 / m_dpi),
                int(m_pixels.height() * 25.4 / m_dpi),
                m_dpi,
                m_dpi,
                m_dpi,
                m_dpi};
    }
    void textDrawn(const QPointF& p, const QTextItem& item, const QTransform&) override {
        // A painter lays text out at the device's resolution before its own scale, so the
        // font's em in the painter's coordinates is its points at that resolution.
        const QFont f = item.font();
        const double em = f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF() * m_dpi / 72.0;
        runs << DrawnRun{item.text(), p, item.width(), em};
    }

  private:
    int m_dpi;
    QSize m_pixels;
};

} // namespace kav::test
