/*
 * Measures how much drawing reaches a paint device without rendering it. QPainter asks the device
 * for its engine and hands the engine its calls, and the engine adds them to the public counters
 * through a reference back to the device. The counters only grow, so a new count needs a new
 * device or a reset by the caller.
 */
#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>

#include <algorithm>
#include <memory>

namespace velmor::test {

/// A paint device that draws nothing and counts what it is asked to draw:
/// the points of lines, shapes and paths, and the pictures.
class tPaintCount : public QPaintDevice
{
public:
    tPaintCount()
        : m_engine(std::make_unique<tEngine>(*this))
    {}

    [[nodiscard]] QPaintEngine* paintEngine() const override { return m_engine.get(); }

    int points = 0;
    int images = 0;

protected:
    [[nodiscard]] int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 400;
        case PdmWidthMM:
        case PdmHeightMM:
            return 100;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmNumColors:
            return 1 << 24;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        // Qt divides this value by the same scale, which gives a ratio of 1.
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class tEngine : public QPaintEngine
    {
    public:
        // AllFeatures keeps QPainter from emulating what an engine lacks with other calls, which
        // would change the counts.
        explicit tEngine(tPaintCount& count)
            : QPaintEngine(AllFeatures)
            , m_count(count)
        {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        [[nodiscard]] Type type() const override { return User; }
        void updateState(const QPaintEngineState&) override {}
        void drawPath(const QPainterPath& path) override
        {
            // An empty path still counts as one, so no path call goes unseen; a rectangle's path
            // has five elements.
            m_count.points += std::max(1, path.elementCount());
        }
        void drawPolygon(const QPointF*, int count, PolygonDrawMode) override
        {
            m_count.points += count;
        }
        // QPaintEngine's integer versions convert and call these, so whole-number shapes are
        // counted too.
        void drawPoints(const QPointF*, int count) override { m_count.points += count; }
        void drawLines(const QLineF*, int count) override { m_count.points += 2 * count; }
        void drawRects(const QRectF*, int count) override { m_count.points += 4 * count; }
        void drawEllipse(const QRectF&) override { m_count.points += 4; }
        void drawImage(const QRectF&,
                       const QImage&,
                       const QRectF&,
                       Qt::ImageConversionFlags) override
        {
            ++m_count.images;
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { ++m_count.images; }

    private:
        tPaintCount& m_count;
    };

    std::unique_ptr<tEngine> m_engine;
};

}  // namespace velmor::test
