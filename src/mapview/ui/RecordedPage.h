#pragma once

#include "platform/gdi/DeviceContext.h"

#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRegion>
#include <QTransform>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QPaintEngine;

/// A page drawn once and played later, on any thread, onto the device that
/// keeps it: a PDF writer, the picture of a preview. It records what a
/// painter on it is asked to draw, in memory: pictures are kept as shared
/// images (a pixmap becomes an image as it is drawn), texts as their line,
/// font and place. Drawing on it is cheap next to a PDF writer's own work,
/// so the user-interface thread draws the page into it and a thread of its
/// own does the rest.
///
/// It answers its painter with the metrics of the page's device (size and
/// resolution), so that the page is drawn as on that device. Drawn on the
/// user-interface thread; once its painter has ended it is not changed and
/// may be played on any thread, by several at once.
class tRecordedPage : public QPaintDevice
{
public:
    explicit tRecordedPage(const plat::PageGeometry& geometry);
    ~tRecordedPage() override;
    tRecordedPage(const tRecordedPage&) = delete;
    tRecordedPage& operator=(const tRecordedPage&) = delete;

    [[nodiscard]] QPaintEngine* paintEngine() const override;

    /// How a play goes: its colours turned grey, the work played so far
    /// (in points, as GetWork counts), and a stop that ends it before the
    /// next drawing.
    struct tPlay
    {
        bool grey = false;
        std::atomic<std::size_t>* played = nullptr;
        std::function<bool()> stopped = {};
    };
    /// Draws the page onto the painter, under `base` (the page's device
    /// pixels onto the painter's). False when stopped.
    bool Play(QPainter& painter, const QTransform& base, const tPlay& how) const;

    /// The work of the page's drawings, in points drawn (a line of many
    /// points weighs as much as as many dots).
    [[nodiscard]] std::size_t GetWork() const { return m_work; }
    [[nodiscard]] const plat::PageGeometry& GetGeometry() const { return m_geometry; }

    /// The colour grey of the same brightness, its alpha kept.
    [[nodiscard]] static QColor Grey(const QColor& colour);
    /// The picture in grey, its alpha kept.
    [[nodiscard]] static QImage Grey(const QImage& image);

protected:
    [[nodiscard]] int metric(PaintDeviceMetric metric) const override;

private:
    class tEngine;
    friend class tEngine;

    enum class tKind : std::uint8_t
    {
        Pen,
        Brush,
        BrushOrigin,
        Font,
        Background,
        BackgroundMode,
        Transform,
        ClipEnabled,
        ClipRegion,
        ClipPath,
        Hints,
        Composition,
        Opacity,
        Path,
        Polygon,
        Lines,
        Rects,
        Ellipse,
        Points,
        Image,
        TiledImage,
        Text,
    };
    /// One step of the page: its kind, a number of that kind's own
    /// (a mode, an index into the kind's store) and a second number.
    struct tStep
    {
        tKind kind;
        std::uint8_t mode;
        std::uint32_t index;
    };
    struct tImageStep
    {
        QRectF target;
        QImage image;
        QRectF source;
        Qt::ImageConversionFlags flags;
    };
    struct tTextStep
    {
        QPointF at;
        QString text;
        QFont font;
    };

    void Add(tKind kind, std::uint32_t index, std::uint8_t mode = 0);
    void Play(QPainter& painter, const QTransform& base, const tStep& step, bool grey) const;

    plat::PageGeometry m_geometry;
    std::unique_ptr<tEngine> m_engine;
    std::vector<tStep> m_steps;
    std::vector<QPen> m_pens;
    std::vector<QBrush> m_brushes;  // brushes and backgrounds
    std::vector<QFont> m_fonts;
    std::vector<QTransform> m_transforms;
    std::vector<QRegion> m_regions;
    std::vector<QPainterPath> m_paths;  // paths and clip paths
    std::vector<QPolygonF> m_polygons;  // polygons, points, lines (pairs), rects (corner pairs)
    std::vector<QPointF> m_places;      // brush origins
    std::vector<qreal> m_opacities;
    std::vector<tImageStep> m_images;
    std::vector<tTextStep> m_texts;
    std::size_t m_work = 0;
};
