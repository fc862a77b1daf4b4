#pragma once
// A paint device that draws nothing: every run of text a painter draws on it is handed to
// textDrawn() with the painter's transform at that moment, so a test can measure what a widget
// or a printed form really draws. The subclass gives the device's size and resolution.

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QTextItem>
#include <QTransform>

#include <climits>

namespace kav::test {

class TextPaintDevice : public QPaintDevice {
  public:
    TextPaintDevice() : m_engine(this) {}
    QPaintEngine* paintEngine() const override { return const_cast<Engine*>(&m_engine); }

  protected:
    struct Size {
        int width = 0, height = 0;     // pixels
        int widthMM = 0, heightMM = 0; // millimetres
        int dpiX = 96, dpiY = 96;      // logical
        int physicalDpiX = 96, physicalDpiY = 96;
    };
    virtual Size deviceSize() const = 0;
    // A run of glyphs starting at p on its baseline, in the painter's own coordinates.
    virtual void textDrawn(const QPointF& p, const QTextItem& item, const QTransform& transform) = 0;

    int metric(PaintDeviceMetric m) const override {
        const Size s = deviceSize();
        switch (m) {
        case PdmWidth:
            return s.width;
        case PdmHeight:
            return s.height;
        case PdmWidthMM:
            return s.widthMM;
        case PdmHeightMM:
            return s.heightMM;
        case PdmDpiX:
            return s.dpiX;
        case PdmDpiY:
            return s.dpiY;
        case PdmPhysicalDpiX:
            return s.physicalDpiX;
        case PdmPhysicalDpiY:
            return s.physicalDpiY;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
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
        explicit Engine(TextPaintDevice* owner) : QPaintEngine(AllFeatures), m_owner(owner) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override {
            if (state.state() & DirtyTransform) m_transform = state.transform();
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawLines(const QLineF*, int) override {}
        void drawRects(const QRectF*, int) override {}
        void drawTextItem(const QPointF& p, const QTextItem& item) override {
            m_owner->textDrawn(p, item, m_transform);
        }
        Type type() const override { return User; }

      private:
        TextPaintDevice* m_owner;
        QTransform m_transform;
    };

    Engine m_engine;
};

} // namespace kav::test
