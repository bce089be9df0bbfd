/*
 * Records what a QPainter draws on a page as a list of steps and plays the list back on another
 * painter, in colour or in grey. While drawing, QPainter calls the engine, which puts each pen,
 * path, image or text into a store of its kind and appends a step holding its index there. Play
 * walks the steps in order, because each drawing depends on the state steps before it. The engine
 * adds up the work of the drawing steps and Play reports the same units as it goes, so the two
 * counts must stay alike.
 */
#include "mapview/ui/RecordedPage.h"

#include <QPaintEngine>
#include <QPixmap>
#include <QTextItem>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

/// A copy of a brush that another thread may use: its picture an image,
/// not a pixmap (which belongs to the user-interface thread).
QBrush Portable(const QBrush& brush)
{
    if (brush.style() != Qt::TexturePattern) {
        return brush;
    }
    QBrush copy = brush;
    // Setting the image detaches the copy, so the caller's brush keeps its own texture.
    copy.setTextureImage(brush.textureImage());
    return copy;
}

// A pen can carry a textured brush too, so its brush goes through the same conversion; width,
// dashes, caps and joins come with the copy.
QPen Portable(const QPen& pen)
{
    QPen copy = pen;
    copy.setBrush(Portable(pen.brush()));
    return copy;
}

/// A font of its own: QFont keeps the engines it found for the thread that
/// used it in its shared data, which two threads must not share.
QFont Portable(const QFont& font)
{
    QFont copy = font;
    // Setting a value the font already has need not detach it, so the spacing is first changed and
    // then put back: 0 goes to 1 and returns to 0.
    const qreal spacing = font.wordSpacing();
    copy.setWordSpacing(spacing + 1.0);  // the copy parts from the original here
    copy.setWordSpacing(spacing);
    return copy;
}

}  // namespace

/// What a painter on the page is asked, kept as steps. Every kind of
/// drawing is its own step (none is turned into another by QPainter), so
/// the page plays as it was drawn.
class tRecordedPage::tEngine : public QPaintEngine
{
public:
    // With AllFeatures QPainter leaves transforms, gradients, clips and the like to the engine
    // instead of emulating them, so they arrive here as they were set.
    explicit tEngine(tRecordedPage& page)
        : QPaintEngine(AllFeatures)
        , m_page(page)
    {}

    // Starting a painter clears nothing: a second painter on the same page appends its steps to
    // those already there.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    [[nodiscard]] Type type() const override { return User; }

    void updateState(const QPaintEngineState& changed) override
    {
        // In the order QPainter sets them: a clip is taken under the
        // transform set before it.
        const DirtyFlags dirty = changed.state();
        // Only the parts marked dirty become steps. In each case the value is stored first,
        // because Last gives the index of the newest entry.
        if (dirty & DirtyPen) {
            m_page.m_pens.push_back(Portable(changed.pen()));
            m_page.Add(tKind::Pen, Last(m_page.m_pens));
        }
        if (dirty & DirtyBrush) {
            m_page.m_brushes.push_back(Portable(changed.brush()));
            m_page.Add(tKind::Brush, Last(m_page.m_brushes));
        }
        if (dirty & DirtyBrushOrigin) {
            m_page.m_places.push_back(changed.brushOrigin());
            m_page.Add(tKind::BrushOrigin, Last(m_page.m_places));
        }
        if (dirty & DirtyFont) {
            m_page.m_fonts.push_back(Portable(changed.font()));
            m_page.Add(tKind::Font, Last(m_page.m_fonts));
        }
        if (dirty & DirtyBackground) {
            // Backgrounds share the store of the brushes; the kind of the step tells Play which
            // setter to call.
            m_page.m_brushes.push_back(Portable(changed.backgroundBrush()));
            m_page.Add(tKind::Background, Last(m_page.m_brushes));
        }
        if (dirty & DirtyBackgroundMode) {
            // A small enumeration fits into the step itself, so no store is used and the index
            // stays 0.
            m_page.Add(tKind::BackgroundMode, 0,
                       static_cast<std::uint8_t>(changed.backgroundMode()));
        }
        if (dirty & DirtyTransform) {
            m_page.m_transforms.push_back(changed.transform());
            m_page.Add(tKind::Transform, Last(m_page.m_transforms));
        }
        if (dirty & DirtyClipEnabled) {
            m_page.Add(tKind::ClipEnabled, 0, changed.isClipEnabled() ? 1 : 0);
        }
        if (dirty & DirtyClipRegion) {
            m_page.m_regions.push_back(changed.clipRegion());
            // The clip operation travels with the region, since replacing the clip and
            // intersecting with it give different results on playing.
            m_page.Add(tKind::ClipRegion, Last(m_page.m_regions),
                       static_cast<std::uint8_t>(changed.clipOperation()));
        }
        if (dirty & DirtyClipPath) {
            m_page.m_paths.push_back(changed.clipPath());
            m_page.Add(tKind::ClipPath, Last(m_page.m_paths),
                       static_cast<std::uint8_t>(changed.clipOperation()));
        }
        if (dirty & DirtyHints) {
            // The whole set of hints goes into the 32-bit index, as the mode has only 8 bits. It
            // is the full state, not the difference from the last one.
            m_page.Add(tKind::Hints, static_cast<std::uint32_t>(changed.renderHints().toInt()));
        }
        if (dirty & DirtyCompositionMode) {
            m_page.Add(tKind::Composition, static_cast<std::uint32_t>(changed.compositionMode()));
        }
        if (dirty & DirtyOpacity) {
            m_page.m_opacities.push_back(changed.opacity());
            m_page.Add(tKind::Opacity, Last(m_page.m_opacities));
        }
    }

    void drawPath(const QPainterPath& path) override
    {
        m_page.m_paths.push_back(path);
        m_page.Add(tKind::Path, Last(m_page.m_paths));
        // An empty path still counts as one unit, so every path step moves the progress. A plain
        // rectangle path counts 5: one move and four lines.
        m_page.m_work += std::max(1, path.elementCount());
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        AddPoints(tKind::Polygon, points, count, static_cast<std::uint8_t>(mode));
    }
    void drawPoints(const QPointF* points, int count) override
    {
        AddPoints(tKind::Points, points, count);
    }
    void drawLines(const QLineF* lines, int count) override
    {
        QPolygonF ends;
        // The count is widened before it is doubled, so a large count does not overflow int. Three
        // lines become six points, and count as six units of work.
        ends.reserve(2 * static_cast<qsizetype>(count));
        for (int i = 0; i < count; ++i) {
            ends << lines[i].p1() << lines[i].p2();
        }
        AddPolygon(tKind::Lines, std::move(ends));
    }
    void drawRects(const QRectF* rects, int count) override
    {
        QPolygonF corners;
        corners.reserve(2 * static_cast<qsizetype>(count));
        for (int i = 0; i < count; ++i) {
            // Two opposite corners are enough to rebuild a rectangle: (10, 20) with size 30 x 40
            // is kept as (10, 20) and (40, 60), and QRectF gets the same size back from them.
            corners << rects[i].topLeft() << rects[i].bottomRight();
        }
        AddPolygon(tKind::Rects, std::move(corners));
    }
    void drawEllipse(const QRectF& rect) override
    {
        AddPolygon(tKind::Ellipse, QPolygonF{rect.topLeft(), rect.bottomRight()});
    }
    void drawImage(const QRectF& target,
                   const QImage& image,
                   const QRectF& source,
                   Qt::ImageConversionFlags flags) override
    {
        m_page.m_images.push_back({target, image, source, flags});
        m_page.Add(tKind::Image, Last(m_page.m_images));
        // An image is one unit of work whatever its size.
        ++m_page.m_work;
    }
    void drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF& source) override
    {
        // A pixmap belongs to the user-interface thread: the page keeps
        // its image.
        drawImage(target, pixmap.toImage(), source, Qt::AutoColor);
    }
    void drawTiledPixmap(const QRectF& target,
                         const QPixmap& pixmap,
                         const QPointF& offset) override
    {
        // The source rectangle only carries the offset here, in its top-left corner; its size is
        // left invalid and Play does not read it for tiles.
        m_page.m_images.push_back(
            {target, pixmap.toImage(), QRectF(offset, QSizeF()), Qt::AutoColor});
        m_page.Add(tKind::TiledImage, Last(m_page.m_images));
        ++m_page.m_work;
    }
    void drawTextItem(const QPointF& at, const QTextItem& item) override
    {
        // QPainter draws the font's lines itself, as lines of their own.
        QFont font = Portable(item.font());
        // Left on, these flags would make drawText draw the lines a second time on playing.
        font.setUnderline(false);
        font.setOverline(false);
        font.setStrikeOut(false);
        m_page.m_texts.push_back({at, item.text(), font});
        m_page.Add(tKind::Text, Last(m_page.m_texts));
        m_page.m_work += std::max<qsizetype>(1, item.text().size());
    }

private:
    // Call this right after a push_back: on an empty store the subtraction would wrap round to a
    // huge index.
    template <class T>
    static std::uint32_t Last(const std::vector<T>& store)
    {
        return static_cast<std::uint32_t>(store.size() - 1);
    }
    void AddPoints(tKind kind, const QPointF* points, int count, std::uint8_t mode = 0)
    {
        // The points belong to the caller and are copied, as the page is played after the drawing
        // call has returned.
        AddPolygon(kind, QPolygonF(QList<QPointF>(points, points + count)), mode);
    }
    void AddPolygon(tKind kind, QPolygonF polygon, std::uint8_t mode = 0)
    {
        // The size is read before the move below, which may leave the polygon empty.
        m_page.m_work += std::max<qsizetype>(1, polygon.size());
        m_page.m_polygons.push_back(std::move(polygon));
        m_page.Add(kind, Last(m_page.m_polygons), mode);
    }

    tRecordedPage& m_page;
};

// The engine keeps a reference to this page and writes into its stores, so it is owned by the page
// and belongs to this one object.
tRecordedPage::tRecordedPage(const plat::PageGeometry& geometry)
    : m_geometry(geometry)
    , m_engine(std::make_unique<tEngine>(*this))
{}

// Defined here because unique_ptr needs the complete tEngine to delete it.
tRecordedPage::~tRecordedPage() = default;

QPaintEngine* tRecordedPage::paintEngine() const
{
    return m_engine.get();
}

int tRecordedPage::metric(PaintDeviceMetric metric) const
{
    // Turns pixels into whole millimetres: 2480 pixels at 300 dpi are 209.97 mm, rounded to 210. A
    // resolution of zero or less gives 0 instead of a division by zero.
    const auto millimetres = [](int pixels, int dpi) {
        return dpi > 0 ? static_cast<int>(std::lround(pixels * 25.4 / dpi)) : 0;
    };
    switch (metric) {
    case PdmWidth:
        return m_geometry.size.width();
    case PdmHeight:
        return m_geometry.size.height();
    case PdmWidthMM:
        return millimetres(m_geometry.size.width(), m_geometry.dpiX);
    case PdmHeightMM:
        return millimetres(m_geometry.size.height(), m_geometry.dpiY);
    case PdmDpiX:
    case PdmPhysicalDpiX:
        return m_geometry.dpiX;
    case PdmDpiY:
    case PdmPhysicalDpiY:
        return m_geometry.dpiY;
    case PdmNumColors:
        // The number of colours at 32 bits does not fit into an int, so the largest int stands for
        // it.
        return std::numeric_limits<int>::max();
    case PdmDepth:
        return 32;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        // Qt reads this ratio as a fixed-point number, so returning the scale factor itself means
        // a ratio of 1, in agreement with the case above.
        return static_cast<int>(devicePixelRatioFScale());
    }
    return 0;
}

// What index and mode mean depends on the kind: index is a place in that kind's store, or the
// value itself for hints and composition; mode holds a small flag or enumeration. The order of the
// calls is the order of playing.
void tRecordedPage::Add(tKind kind, std::uint32_t index, std::uint8_t mode)
{
    m_steps.push_back({kind, mode, index});
}

QColor tRecordedPage::Grey(const QColor& colour)
{
    // qGray weights the channels (11, 16 and 5 parts of 32 for red, green and blue), so pure red
    // 255 becomes 87. The alpha is taken from the colour separately, as rgb() drops it.
    const int grey = qGray(colour.rgb());
    return QColor(grey, grey, grey, colour.alpha());
}

QImage tRecordedPage::Grey(const QImage& image)
{
    // Grayscale8 has no alpha, so only opaque images can take this short way.
    if (!image.hasAlphaChannel()) {
        return image.convertToFormat(QImage::Format_Grayscale8);
    }
    // ARGB32 keeps its channels unmultiplied by alpha, so the grey can be worked out from them
    // directly and the alpha put back unchanged.
    QImage grey = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        // The conversion may return the shared data of the original when the format already fits;
        // the non-const scanLine detaches first, so the recorded image keeps its colours.
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const int value = qGray(line[x]);
            line[x] = qRgba(value, value, value, qAlpha(line[x]));
        }
    }
    return grey;
}

namespace {

QBrush GreyBrush(const QBrush& brush)
{
    QBrush grey = brush;
    if (const QGradient* gradient = brush.gradient()) {
        // QGradient itself holds the geometry of every gradient type, so a copy by value stays
        // linear, radial or conical and only its stops change.
        QGradient stopsGrey = *gradient;
        QGradientStops stops = gradient->stops();
        for (QGradientStop& stop : stops) {
            stop.second = tRecordedPage::Grey(stop.second);
        }
        stopsGrey.setStops(stops);
        grey = QBrush(stopsGrey);
        // A brush made from a gradient starts with an identity transform, so the original's is set
        // again.
        grey.setTransform(brush.transform());
        return grey;
    }
    if (brush.style() == Qt::TexturePattern) {
        grey.setTextureImage(tRecordedPage::Grey(brush.textureImage()));
        return grey;
    }
    // Solid and hatched brushes keep their style and change only the colour.
    grey.setColor(tRecordedPage::Grey(brush.color()));
    return grey;
}

QPen GreyPen(const QPen& pen)
{
    QPen grey = pen;
    grey.setBrush(GreyBrush(pen.brush()));
    return grey;
}

}  // namespace

// Returns false when stopped, leaving the steps before that point drawn; the painter's state is
// not put back in either case.
bool tRecordedPage::Play(QPainter& painter, const QTransform& base, const tPlay& how) const
{
    // Drawing recorded before the first transform step has only this transform to go by.
    painter.setTransform(base);
    for (const tStep& step : m_steps) {
        if (how.stopped && how.stopped()) {
            return false;
        }
        Play(painter, base, step, how.grey);
        if (how.played == nullptr) {
            continue;
        }
        // State steps keep 0 and are not reported. The amounts must match those the engine added
        // to m_work, or the progress would miss its total: three lines give 6 in both places.
        std::size_t work = 0;
        switch (step.kind) {
        case tKind::Path:
            work = static_cast<std::size_t>(std::max(1, m_paths[step.index].elementCount()));
            break;
        case tKind::Polygon:
        case tKind::Points:
        case tKind::Lines:
        case tKind::Rects:
        case tKind::Ellipse:
            work = static_cast<std::size_t>(std::max<qsizetype>(1, m_polygons[step.index].size()));
            break;
        case tKind::Image:
        case tKind::TiledImage:
            work = 1;
            break;
        case tKind::Text:
            work =
                static_cast<std::size_t>(std::max<qsizetype>(1, m_texts[step.index].text.size()));
            break;
        default:
            break;
        }
        if (work != 0) {
            // Relaxed order is enough for a bare counter; it does not make other data visible to
            // the reading thread.
            how.played->fetch_add(work, std::memory_order_relaxed);
        }
    }
    return true;
}

void tRecordedPage::Play(QPainter& painter,
                         const QTransform& base,
                         const tStep& step,
                         bool grey) const
{
    switch (step.kind) {
    case tKind::Pen:
        // Grey is worked out on playing, so the page keeps its colours and can be played either
        // way.
        painter.setPen(grey ? GreyPen(m_pens[step.index]) : m_pens[step.index]);
        break;
    case tKind::Brush:
        painter.setBrush(grey ? GreyBrush(m_brushes[step.index]) : m_brushes[step.index]);
        break;
    case tKind::BrushOrigin:
        painter.setBrushOrigin(m_places[step.index]);
        break;
    case tKind::Font:
        painter.setFont(m_fonts[step.index]);
        break;
    case tKind::Background:
        painter.setBackground(grey ? GreyBrush(m_brushes[step.index]) : m_brushes[step.index]);
        break;
    case tKind::BackgroundMode:
        painter.setBackgroundMode(static_cast<Qt::BGMode>(step.mode));
        break;
    case tKind::Transform:
        // The recorded transform applies first and the base after it: with a shift by 10 and a
        // base scale of 2, x = 5 lands at 30, while the other order would give 20. setTransform
        // replaces the old matrix, so base is not applied twice.
        painter.setTransform(m_transforms[step.index] * base);
        break;
    case tKind::ClipEnabled:
        painter.setClipping(step.mode != 0);
        break;
    case tKind::ClipRegion:
        painter.setClipRegion(m_regions[step.index], static_cast<Qt::ClipOperation>(step.mode));
        break;
    case tKind::ClipPath:
        painter.setClipPath(m_paths[step.index], static_cast<Qt::ClipOperation>(step.mode));
        break;
    case tKind::Hints:
        // Setting hints only adds to those already on, so all are cleared first and then exactly
        // the recorded ones switched on.
        painter.setRenderHints(QPainter::RenderHints::fromInt(~0), false);
        painter.setRenderHints(QPainter::RenderHints::fromInt(static_cast<int>(step.index)), true);
        break;
    case tKind::Composition:
        painter.setCompositionMode(static_cast<QPainter::CompositionMode>(step.index));
        break;
    case tKind::Opacity:
        painter.setOpacity(m_opacities[step.index]);
        break;
    case tKind::Path:
        painter.drawPath(m_paths[step.index]);
        break;
    case tKind::Polygon: {
        const QPolygonF& points = m_polygons[step.index];
        switch (static_cast<QPaintEngine::PolygonDrawMode>(step.mode)) {
        // A polyline stays open and unfilled; the other modes close the shape and differ in how
        // its inside is filled.
        case QPaintEngine::PolylineMode:
            painter.drawPolyline(points);
            break;
        case QPaintEngine::WindingMode:
            painter.drawPolygon(points, Qt::WindingFill);
            break;
        case QPaintEngine::ConvexMode:
            painter.drawConvexPolygon(points);
            break;
        case QPaintEngine::OddEvenMode:
            painter.drawPolygon(points, Qt::OddEvenFill);
            break;
        }
        break;
    }
    case tKind::Points:
        painter.drawPoints(m_polygons[step.index]);
        break;
    case tKind::Lines: {
        const QPolygonF& ends = m_polygons[step.index];
        // The points are read in pairs, as drawLines stored them: ends 0 and 1 are the first line,
        // 2 and 3 the second.
        for (qsizetype i = 0; i + 1 < ends.size(); i += 2) {
            painter.drawLine(ends[i], ends[i + 1]);
        }
        break;
    }
    case tKind::Rects: {
        const QPolygonF& corners = m_polygons[step.index];
        for (qsizetype i = 0; i + 1 < corners.size(); i += 2) {
            painter.drawRect(QRectF(corners[i], corners[i + 1]));
        }
        break;
    }
    case tKind::Ellipse: {
        const QPolygonF& corners = m_polygons[step.index];
        // An ellipse step holds exactly two corners, so they are read without a check on the size.
        painter.drawEllipse(QRectF(corners[0], corners[1]));
        break;
    }
    case tKind::Image: {
        const tImageStep& image = m_images[step.index];
        painter.drawImage(image.target, grey ? Grey(image.image) : image.image, image.source,
                          image.flags);
        break;
    }
    case tKind::TiledImage: {
        // Tiles from the offset in the picture on: a brush of the picture
        // whose origin lies that far before the area's corner.
        const tImageStep& image = m_images[step.index];
        // The brush origin is part of the played state. It is put back afterwards, because a later
        // brush step need not bring an origin step with it.
        const QPointF origin = painter.brushOrigin();
        // For an area at (100, 50) and an offset of (10, 5) the origin becomes (90, 45), so the
        // picture's point (10, 5) falls on the area's corner.
        painter.setBrushOrigin(image.target.topLeft() - image.source.topLeft());
        painter.fillRect(image.target, QBrush(grey ? Grey(image.image) : image.image));
        painter.setBrushOrigin(origin);
        break;
    }
    case tKind::Text: {
        const tTextStep& text = m_texts[step.index];
        // The text brings its own font, without the line flags, so the font set by the last font
        // step is restored after it.
        const QFont font = painter.font();
        painter.setFont(text.font);
        painter.drawText(text.at, text.text);
        painter.setFont(font);
        break;
    }
    }
}
