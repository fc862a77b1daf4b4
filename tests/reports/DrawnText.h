#pragma once
// A paint device that keeps what a painter draws of text instead of drawing it: each run of
// glyphs with its text, its start on the baseline, its advance and its font's size, in the
// painter's own coordinates. Tests measure what the form painter really draws with it.

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>

namespace kav::test {

struct DrawnRun {
    QString text;
    QPointF baseline; // the start of the run on its baseline
    double advance = 0;
    double em = 0; // the font's size in the painter's coordinates
};

class DrawnTextDevice : public QPaintDevice {
  public:
    explicit DrawnTextDevice(int dpi, QSize pixels = QSize(12000, 12000))
        : m_engine(this), m_dpi(dpi), m_pixels(pixels) {}

    QPaintEngine* paintEngine() const override { return const_cast<Engine*>(&m_engine); }
    QList<DrawnRun> runs;

  protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return m_pixels.width();
        case PdmHeight:
            return m_pixels.height();
        case PdmWidthMM:
            return int(m_pixels.width() * 25.4 / m_dpi);
        case PdmHeightMM:
            return int(m_pixels.height() * 25.4 / m_dpi);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return m_dpi;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

  private:
    class Engine : public QPaintEngine {
      public:
        explicit Engine(DrawnTextDevice* device) : QPaintEngine(AllFeatures), m_device(device) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawLines(const QLineF*, int) override {}
        void drawRects(const QRectF*, int) override {}
        void drawTextItem(const QPointF& p, const QTextItem& item) override {
            // A painter lays text out at the device's resolution before its own scale, so the
            // font's em in the painter's coordinates is its points at that resolution.
            const QFont f = item.font();
            const double em =
                f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF() * m_device->logicalDpiY() / 72.0;
            m_device->runs << DrawnRun{item.text(), p, item.width(), em};
        }
        Type type() const override { return User; }

      private:
        DrawnTextDevice* m_device;
    };

    Engine m_engine;
    int m_dpi;
    QSize m_pixels;
};

} // namespace kav::test
