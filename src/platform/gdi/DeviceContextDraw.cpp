#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/KeptPainter.h"
#include "platform/gdi/PainterPen.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygon>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

// The drawing half of the device context: pens, brushes and primitives on
// QPainter with the old system's pixel rules.

namespace plat {
namespace {

QColor ToQColor(ColorRef colour)
{
    return QColor::fromRgb(ColorRefToQRgb(colour));
}

/// Dash lengths in pen widths. One pixel wide they are the old system's
/// cosmetic dashes in pixels; wider pens get the geometric ones.
QList<qreal> DashPattern(int style, bool wide)
{
    switch (style) {
    case kPsDash:
        return wide ? QList<qreal>{3, 1} : QList<qreal>{18, 6};
    case kPsDot:
        return wide ? QList<qreal>{1, 1} : QList<qreal>{3, 3};
    case kPsDashDot:
        return wide ? QList<qreal>{3, 1, 1, 1} : QList<qreal>{9, 6, 3, 6};
    case kPsDashDotDot:
        return wide ? QList<qreal>{3, 1, 1, 1, 1, 1} : QList<qreal>{9, 3, 3, 3, 3, 3};
    default:
        return {};
    }
}

}  // namespace

QPen ToQPen(const Pen& pen)
{
    if (pen.style == kPsNull) {
        return QPen(Qt::NoPen);
    }
    const bool wide = pen.width > 1;
    // A one-pixel pen is cosmetic with flat caps: QPainter then leaves out
    // the last pixel of a line, as a line must. Wider pens end round.
    QPen result(ToQColor(pen.colour), wide ? pen.width : 1);
    result.setCosmetic(!wide);
    const QList<qreal> dashes = DashPattern(pen.style, wide);
    const bool flat = !wide || !dashes.isEmpty();
    result.setCapStyle(flat ? Qt::FlatCap : Qt::RoundCap);
    result.setJoinStyle(wide ? Qt::RoundJoin : Qt::MiterJoin);
    if (!dashes.isEmpty()) {
        result.setDashPattern(dashes);
    }
    return result;
}

namespace {

Qt::BrushStyle HatchPattern(int hatch)
{
    switch (hatch) {
    case kHsVertical:
        return Qt::VerPattern;
    case kHsFDiagonal:
        return Qt::FDiagPattern;
    case kHsBDiagonal:
        return Qt::BDiagPattern;
    case kHsCross:
        return Qt::CrossPattern;
    case kHsDiagCross:
        return Qt::DiagCrossPattern;
    default:
        return Qt::HorPattern;
    }
}

/// A pattern bitmap as the brush's texture: a monochrome one in the text
/// colour for 0 and the background colour for 1.
QImage PatternTexture(const GdiBitmap& pattern, ColorRef text, ColorRef background)
{
    if (!pattern.IsMonochromeDevice()) {
        return pattern.image.convertToFormat(QImage::Format_RGB32);
    }
    QImage mono = pattern.image;
    mono.setColorTable({ColorRefToQRgb(text), ColorRefToQRgb(background)});
    return mono.convertToFormat(QImage::Format_RGB32);
}

QBrush ToQBrush(const Brush& brush, ColorRef text, ColorRef background)
{
    switch (brush.kind) {
    case Brush::Kind::Solid:
        return QBrush(ToQColor(brush.colour));
    case Brush::Kind::Hatch:
        return QBrush(ToQColor(brush.colour), HatchPattern(brush.hatch));
    case Brush::Kind::Pattern:
        return QBrush(PatternTexture(*brush.pattern, text, background));
    case Brush::Kind::Null:
        break;
    }
    return QBrush(Qt::NoBrush);
}

QPolygon ToQPolygon(std::span<const POINT> points)
{
    QPolygon polygon(static_cast<qsizetype>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) {
        polygon.setPoint(static_cast<int>(i), points[i].x, points[i].y);
    }
    return polygon;
}

/// The box of Rectangle and Ellipse: right and bottom edges outside.
/// The painter's mode for a binary raster operation: the pen or brush
/// combined with the pixels under it.
QPainter::CompositionMode CompositionFor(int rop2)
{
    switch (rop2) {
    case kR2Black:
        return QPainter::RasterOp_ClearDestination;
    case kR2NotMergePen:
        return QPainter::RasterOp_NotSourceAndNotDestination;
    case kR2MaskNotPen:
        return QPainter::RasterOp_NotSourceAndDestination;
    case kR2NotCopyPen:
        return QPainter::RasterOp_NotSource;
    case kR2MaskPenNot:
        return QPainter::RasterOp_SourceAndNotDestination;
    case kR2Not:
        return QPainter::RasterOp_NotDestination;
    case kR2XorPen:
        return QPainter::RasterOp_SourceXorDestination;
    case kR2NotMaskPen:
        return QPainter::RasterOp_NotSourceOrNotDestination;
    case kR2MaskPen:
        return QPainter::RasterOp_SourceAndDestination;
    case kR2NotXorPen:
        return QPainter::RasterOp_NotSourceXorDestination;
    case kR2Nop:
        return QPainter::CompositionMode_Destination;
    case kR2MergeNotPen:
        return QPainter::RasterOp_NotSourceOrDestination;
    case kR2MergePenNot:
        return QPainter::RasterOp_SourceOrNotDestination;
    case kR2MergePen:
        return QPainter::RasterOp_SourceOrDestination;
    case kR2White:
        return QPainter::RasterOp_SetDestination;
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

/// A page keeps nothing to combine with: the operations that do not read
/// the pixels under them draw what they give (black, white, the pen's
/// inverse, nothing); the others draw plainly.
void DrawOnPage(int rop2, QPen& pen, QBrush& brush)
{
    const auto recolour = [&](const std::function<QColor(const QColor&)>& colour) {
        pen.setColor(colour(pen.color()));
        if (brush.style() != Qt::NoBrush && brush.style() != Qt::TexturePattern) {
            brush.setColor(colour(brush.color()));
        }
    };
    switch (rop2) {
    case kR2Black:
        recolour([](const QColor&) { return QColor(Qt::black); });
        break;
    case kR2White:
        recolour([](const QColor&) { return QColor(Qt::white); });
        break;
    case kR2NotCopyPen:
        recolour(
            [](const QColor& c) { return QColor(255 - c.red(), 255 - c.green(), 255 - c.blue()); });
        break;
    case kR2Nop:
        pen = QPen(Qt::NoPen);
        brush = QBrush(Qt::NoBrush);
        break;
    default:
        break;
    }
}

QRect InnerBox(int left, int top, int right, int bottom)
{
    if (right < left) {
        std::swap(left, right);
    }
    if (bottom < top) {
        std::swap(top, bottom);
    }
    return {left, top, right - left - 1, bottom - top - 1};
}

/// Whether QPainter draws the one-pixel line from its end: it runs its
/// lines along the growing major axis and leaves out the larger end.
bool RunsBackward(const QPoint& from, const QPoint& to)
{
    const int dx = to.x() - from.x();
    const int dy = to.y() - from.y();
    return std::abs(dx) >= std::abs(dy) ? dx < 0 : dy < 0;
}

/// A one-pixel line from its start up to but without its end. A line that
/// runs backward would show its end and leave out its start: on a picture,
/// its end gets back what was there and its start is drawn.
void DrawLineWithoutEnd(QPainter& painter, const QPoint& from, const QPoint& to)
{
    QPaintDevice* device = painter.device();
    if (!RunsBackward(from, to) || !painter.pen().isCosmetic() || device == nullptr
        || device->devType() != QInternal::Image) {
        painter.drawLine(from, to);
        return;
    }
    auto* image = static_cast<QImage*>(device);
    const bool inside = image->rect().contains(to);
    const QRgb under = inside ? image->pixel(to) : 0;
    painter.drawLine(from, to);
    if (inside && image->format() == QImage::Format_RGB32) {
        // The painter draws straight into the pixels, so the old one can go
        // straight back (the image is the painter's alone: no copy is made).
        reinterpret_cast<QRgb*>(image->scanLine(to.y()))[to.x()] = under;
    } else if (inside) {
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setClipping(false);
        painter.fillRect(QRect(to, QSize(1, 1)), QColor::fromRgb(under));
        painter.restore();
    }
    painter.drawPoint(from);
}

/// Points further out than this are left to QPainter: within it, the
/// exact steps of a thin line fit 64-bit integers.
constexpr int kThinLineReach = 1 << 28;

/// The old system's one-pixel line from `from` up to but without `to`,
/// straight into true-colour pixels, inside `clip` (inclusive, within the
/// image). Along the major axis every pixel from the start on; across it,
/// the line's exact offset rounded half up. A clipped line keeps the pixels
/// it has unclipped.
template <bool XMajor>
void ThinLine(QRgb* pixels,
              qsizetype stride,
              const QRect& clip,
              const QPoint& from,
              const QPoint& to,
              QRgb rgb,
              bool xorPen)
{
    const std::int64_t along = XMajor ? to.x() - from.x() : to.y() - from.y();
    const std::int64_t across = XMajor ? to.y() - from.y() : to.x() - from.x();
    const std::int64_t major = std::abs(along);
    const std::int64_t minor = std::abs(across);
    if (major == 0) {
        return;  // no length: the start is the end, left out
    }
    const std::int64_t majorStep = along < 0 ? -1 : 1;
    const std::int64_t minorStep = across < 0 ? -1 : 1;
    const std::int64_t majorStart = XMajor ? from.x() : from.y();
    const std::int64_t minorStart = XMajor ? from.y() : from.x();
    const std::int64_t low = XMajor ? clip.left() : clip.top();
    const std::int64_t high = XMajor ? clip.right() : clip.bottom();
    const std::int64_t minorLow = XMajor ? clip.top() : clip.left();
    const std::int64_t minorHigh = XMajor ? clip.bottom() : clip.right();
    // Steps 0 to major - 1: the end is left out. Only those inside the clip
    // along the major axis.
    std::int64_t first = 0;
    std::int64_t last = major - 1;
    if (majorStep > 0) {
        first = std::max(first, low - majorStart);
        last = std::min(last, high - majorStart);
    } else {
        first = std::max(first, majorStart - high);
        last = std::min(last, majorStart - low);
    }
    if (minor == 0) {
        // Along an axis: a run of one row or column, the offset always 0.
        if (first > last || minorStart < minorLow || minorStart > minorHigh) {
            return;
        }
        const std::int64_t lowest = majorStep > 0 ? majorStart + first : majorStart - last;
        const std::int64_t step = XMajor ? 1 : stride;
        QRgb* pixel =
            XMajor ? pixels + minorStart * stride + lowest : pixels + lowest * stride + minorStart;
        if (!xorPen && XMajor) {
            std::fill_n(pixel, last - first + 1, rgb);
            return;
        }
        for (std::int64_t k = first; k <= last; ++k, pixel += step) {
            *pixel = xorPen ? 0xFF000000u | ((*pixel ^ rgb) & 0x00FFFFFFu) : rgb;
        }
        return;
    }
    // The offset across at step k is floor(k minor / major + 1/2): the
    // quotient of (2 k minor + major) by 2 major, kept with its remainder.
    const std::int64_t twoMajor = 2 * major;
    const std::int64_t twoMinor = 2 * minor;
    const std::int64_t numerator = 2 * first * minor + major;
    std::int64_t offset = numerator / twoMajor;
    std::int64_t rest = numerator % twoMajor;
    for (std::int64_t k = first; k <= last; ++k) {
        const std::int64_t m = minorStart + minorStep * offset;
        if (m >= minorLow && m <= minorHigh) {
            const std::int64_t n = majorStart + majorStep * k;
            QRgb& pixel = XMajor ? pixels[m * stride + n] : pixels[n * stride + m];
            pixel = xorPen ? 0xFF000000u | ((pixel ^ rgb) & 0x00FFFFFFu) : rgb;
        } else if ((minorStep > 0) == (m > minorHigh)) {
            break;  // past the clip for good
        }
        rest += twoMinor;
        if (rest >= twoMajor) {
            rest -= twoMajor;
            ++offset;
        }
    }
}

}  // namespace

bool DeviceContext::DrawsThinLines() const
{
    const QImage& image = m_bitmap->image;
    return m_painter == nullptr && image.format() == QImage::Format_RGB32 && !image.isNull()
           && m_pen->style == kPsSolid && m_pen->width <= 1
           && (m_rop2 == kR2CopyPen || m_rop2 == kR2XorPen);
}

bool DeviceContext::DrawThinLines(std::span<const POINT> points)
{
    if (!DrawsThinLines() || !std::all_of(points.begin(), points.end(), [](const POINT& p) {
            return std::abs(p.x) < kThinLineReach && std::abs(p.y) < kThinLineReach;
        })) {
        return false;
    }
    QImage& image = m_bitmap->image;
    auto* pixels = reinterpret_cast<QRgb*>(image.bits());
    const qsizetype stride = image.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    const QRgb rgb = ColorRefToQRgb(m_pen->colour);
    const bool xorPen = m_rop2 == kR2XorPen;
    const auto draw = [&](const QRect& clip) {
        if (clip.isEmpty()) {
            return;
        }
        for (std::size_t i = 1; i < points.size(); ++i) {
            const QPoint from(points[i - 1].x, points[i - 1].y);
            const QPoint to(points[i].x, points[i].y);
            if (std::abs(to.x() - from.x()) >= std::abs(to.y() - from.y())) {
                ThinLine<true>(pixels, stride, clip, from, to, rgb, xorPen);
            } else {
                ThinLine<false>(pixels, stride, clip, from, to, rgb, xorPen);
            }
        }
    };
    // A region's rectangles do not overlap, and a clipped line keeps its
    // pixels: each rectangle gets its part once.
    ForEachClipPart(draw);
    return true;
}

void DeviceContext::Prepare(QPainter& painter, bool withPen, bool withBrush) const
{
    if (m_clip) {
        painter.setClipRegion(*m_clip);
    } else {
        painter.setClipping(false);
    }
    if (m_rop2 != kR2CopyPen && m_painter == nullptr) {
        painter.setCompositionMode(CompositionFor(m_rop2));
    }
    QPen pen = withPen ? ToQPen(*m_pen) : QPen(Qt::NoPen);
    QBrush brush = withBrush ? ToQBrush(*m_brush, m_textColor, m_bkColor) : QBrush(Qt::NoBrush);
    if (m_painter != nullptr) {
        DrawOnPage(m_rop2, pen, brush);
    }
    painter.setPen(pen);
    painter.setBrush(brush);
    painter.setBackground(QBrush(ToQColor(m_bkColor)));
    painter.setBackgroundMode(m_bkMode == kOpaque ? Qt::OpaqueMode : Qt::TransparentMode);
}

QPainter* DeviceContext::KeptPainterOn(QImage& image)
{
    // A painter paints the pixels it began on: the image must still own
    // those alone (a copy of an image being painted is a deep one, but an
    // image can be given other pixels).
    if (m_kept
        && (m_kept->image != &image || m_kept->bits != image.constBits() || !image.isDetached())) {
        m_kept.reset();
    }
    if (!m_kept) {
        auto kept = std::make_unique<KeptPainter>();
        if (!kept->painter.begin(&image)) {
            return nullptr;
        }
        kept->image = &image;
        kept->bits = image.constBits();
        m_kept = std::move(kept);
    }
    return &m_kept->painter;
}

void DeviceContext::PrepareKept(bool withPen, bool withBrush)
{
    KeptPainter& kept = *m_kept;
    QPainter& painter = kept.painter;
    const bool first = !kept.prepared;
    kept.prepared = true;
    if (first || kept.clip != m_clip) {
        kept.clip = m_clip;
        if (m_clip) {
            painter.setClipRegion(*m_clip);
        } else {
            painter.setClipping(false);
        }
    }
    if (first || kept.rop2 != m_rop2) {
        kept.rop2 = m_rop2;
        painter.setCompositionMode(CompositionFor(m_rop2));
    }
    const PenHandle& pen = withPen ? m_pen : nullptr;
    if (first || kept.pen != pen) {
        kept.pen = pen;
        painter.setPen(pen ? ToQPen(*pen) : QPen(Qt::NoPen));
    }
    const BrushHandle& brush = withBrush ? m_brush : nullptr;
    // A pattern's texture is made in the text and background colours.
    const bool pattern = brush && brush->kind == Brush::Kind::Pattern;
    if (first || kept.brush != brush
        || (pattern && (kept.patternText != m_textColor || kept.patternBackground != m_bkColor))) {
        kept.brush = brush;
        kept.patternText = m_textColor;
        kept.patternBackground = m_bkColor;
        painter.setBrush(brush ? ToQBrush(*brush, m_textColor, m_bkColor) : QBrush(Qt::NoBrush));
    }
    if (first || kept.bkColor != m_bkColor) {
        kept.bkColor = m_bkColor;
        painter.setBackground(QBrush(ToQColor(m_bkColor)));
    }
    if (first || kept.bkMode != m_bkMode) {
        kept.bkMode = m_bkMode;
        painter.setBackgroundMode(m_bkMode == kOpaque ? Qt::OpaqueMode : Qt::TransparentMode);
    }
}

bool DeviceContext::Paint(bool withPen, bool withBrush, const std::function<void(QPainter&)>& draw)
{
    if (m_painter != nullptr) {
        if (!m_painter->isActive()) {
            return false;
        }
        m_painter->save();
        Prepare(*m_painter, withPen, withBrush);
        draw(*m_painter);
        m_painter->restore();
        return true;
    }
    GdiBitmap& target = *m_bitmap;
    if (m_keepPainter && target.image.format() == QImage::Format_RGB32) {
        QPainter* painter = KeptPainterOn(target.image);
        if (painter == nullptr) {
            return false;
        }
        PrepareKept(withPen, withBrush);
        draw(*painter);
        return true;
    }
    // QPainter draws on RGB32; other kinds are drawn as RGB32 and converted
    // back (indexed and monochrome ones to their nearest colours).
    const bool converted = target.image.format() != QImage::Format_RGB32;
    QImage work = converted ? target.image.convertToFormat(QImage::Format_RGB32) : QImage();
    QImage& image = converted ? work : target.image;
    {
        QPainter painter(&image);
        if (!painter.isActive()) {
            return false;
        }
        Prepare(painter, withPen, withBrush);
        draw(painter);
    }
    if (converted) {
        target.StoreRgb32(work);
    }
    return true;
}

bool DeviceContext::LineTo(int x, int y)
{
    const QPoint from(m_position.x, m_position.y);
    const QPoint to(x, y);
    m_position = {x, y};
    if (from == to) {
        return false;
    }
    if (const std::array<POINT, 2> ends{POINT{from.x(), from.y()}, POINT{x, y}};
        DrawThinLines(ends) || DrawStraightWideLine(from, to)) {
        return true;
    }
    return Paint(true, false, [&](QPainter& painter) { DrawLineWithoutEnd(painter, from, to); });
}

bool DeviceContext::Polyline(std::span<const POINT> points)
{
    if (points.size() < 2) {
        return false;
    }
    if (DrawThinLines(points)) {
        // Each segment without its end: every joint once, the last point
        // left out.
        return true;
    }
    // One segment has no joint: it is the line from its start to its end.
    if (points.size() == 2
        && DrawStraightWideLine(QPoint(points[0].x, points[0].y),
                                QPoint(points[1].x, points[1].y))) {
        return true;
    }
    const std::size_t last = points.size() - 1;
    const QPoint end(points[last].x, points[last].y);
    const QPoint beforeEnd(points[last - 1].x, points[last - 1].y);
    if (m_rop2 != kR2CopyPen) {
        // One line per segment, so that no pixel is combined twice.
        return Paint(true, false, [&](QPainter& painter) {
            for (std::size_t i = 1; i < points.size(); ++i) {
                DrawLineWithoutEnd(painter, QPoint(points[i - 1].x, points[i - 1].y),
                                   QPoint(points[i].x, points[i].y));
            }
        });
    }
    // drawPolyline draws its final point, which a line leaves out: all but
    // the last segment in one call (its final point is the last segment's
    // first pixel anyway), then the last segment as a line.
    const QPolygon head = ToQPolygon(points.first(last));
    return Paint(true, false, [&](QPainter& painter) {
        if (head.size() > 1) {
            painter.drawPolyline(head);
            // Its first segment, running backward, leaves its start out.
            if (RunsBackward(head[0], head[1]) && painter.pen().isCosmetic()) {
                painter.drawPoint(head[0]);
            }
        }
        DrawLineWithoutEnd(painter, beforeEnd, end);
    });
}

bool DeviceContext::Polygon(std::span<const POINT> points)
{
    if (points.size() < 2) {
        return false;
    }
    const QPolygon polygon = ToQPolygon(points);
    const Qt::FillRule rule = m_polyFillMode == kWinding ? Qt::WindingFill : Qt::OddEvenFill;
    return Paint(true, true, [&](QPainter& painter) { painter.drawPolygon(polygon, rule); });
}

bool DeviceContext::Rectangle(int left, int top, int right, int bottom)
{
    const QRect box = InnerBox(left, top, right, bottom);
    return Paint(true, true, [&](QPainter& painter) { painter.drawRect(box); });
}

bool DeviceContext::RoundRect(int left, int top, int right, int bottom, int width, int height)
{
    const QRect box = InnerBox(left, top, right, bottom);
    // The corners are quarters of an ellipse of the given size, never more
    // than the box holds.
    const double rx = std::min(std::abs(width) / 2.0, box.width() / 2.0);
    const double ry = std::min(std::abs(height) / 2.0, box.height() / 2.0);
    return Paint(true, true, [&](QPainter& painter) {
        painter.drawRoundedRect(box, rx, ry, Qt::AbsoluteSize);
    });
}

namespace {

// Marks up to this size are stamped; a drawing thread keeps this many.
constexpr int kMaxStampSide = 64;
constexpr int kMaxStampPen = 8;
constexpr std::size_t kMaxStamps = 32;
// Boxes farther out than this are painted: the painter's fixed-point
// coordinates stay exact under whole-pixel moves well inside it.
constexpr int kStampReach = 1 << 20;

/// What makes a mark's pixels: the box's size, the arc's angles (in
/// sixteenths of a degree), the pen, the brush and the background.
struct tStampKey
{
    bool arc = false;
    int width = 0;
    int height = 0;
    int start = 0;
    int span = 0;
    int penStyle = kPsSolid;
    int penWidth = 0;
    ColorRef penColour = 0;
    bool withBrush = false;
    ColorRef brushColour = 0;
    ColorRef bkColor = 0;
    int bkMode = kOpaque;

    bool operator==(const tStampKey&) const = default;
};

struct tStampPixel
{
    int dx = 0;  // from the box's top left
    int dy = 0;
    QRgb colour = 0;
};

/// The pixels one ellipse or whole-ellipse arc leaves, found by drawing it
/// once over black and once over white: a pixel both drawings share is the
/// mark's, one black in the first and white in the second is untouched.
struct tStamp
{
    tStampKey key;
    bool exact = false;  // false: the drawing blends, so it is painted instead
    QRect bounds;        // of the pixels, from the box's top left
    std::vector<tStampPixel> pixels;
};

tStamp MakeStamp(const tStampKey& key, const QRect& box)
{
    tStamp stamp;
    stamp.key = key;
    const int margin = key.penWidth + 2;
    const QSize size(box.width() + 1 + 2 * margin, box.height() + 1 + 2 * margin);
    const QRect at(margin, margin, box.width(), box.height());
    const auto draw = [&](QRgb ground) {
        QImage canvas(size, QImage::Format_RGB32);
        canvas.fill(ground);
        QPainter painter(&canvas);
        painter.setPen(ToQPen(Pen{key.penStyle, key.penWidth, key.penColour}));
        painter.setBrush(key.withBrush ? QBrush(ToQColor(key.brushColour)) : QBrush(Qt::NoBrush));
        painter.setBackground(QBrush(ToQColor(key.bkColor)));
        painter.setBackgroundMode(key.bkMode == kOpaque ? Qt::OpaqueMode : Qt::TransparentMode);
        if (key.arc) {
            painter.drawArc(at, key.start, key.span);
        } else {
            painter.drawEllipse(at);
        }
        return canvas;
    };
    const QImage black = draw(0xFF000000U);
    const QImage white = draw(0xFFFFFFFFU);
    for (int y = 0; y < size.height(); ++y) {
        const auto* b = reinterpret_cast<const QRgb*>(black.constScanLine(y));
        const auto* w = reinterpret_cast<const QRgb*>(white.constScanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            if (b[x] == w[x]) {
                stamp.pixels.push_back({x - margin, y - margin, b[x]});
                stamp.bounds |= QRect(x - margin, y - margin, 1, 1);
            } else if (b[x] != 0xFF000000U || w[x] != 0xFFFFFFFFU) {
                return stamp;  // blended: not a stamp
            }
        }
    }
    stamp.exact = true;
    return stamp;
}

/// A small ellipse (or a whole-ellipse arc) in the copy raster operation on
/// a true-colour bitmap is stamped: the pixels the painter leaves for that
/// box size, pen, brush and background, found once per drawing thread, are
/// written at the box's place, clipped as the painter clips. The same pixels
/// as a painter's drawing, at the cost of a few writes. False, drawing
/// nothing, for anything else: a page, another raster operation or bitmap,
/// a dashed pen (its dashes do not keep their place as the mark moves), a
/// hatch or pattern brush, a large box, or a drawing that blends.
bool DrawStamp(const DeviceContext& dc, bool arc, const QRect& box, int start, int span)
{
    QImage& image = dc.GetBitmap()->image;
    const Pen& pen = *dc.GetPen();
    const Brush& brush = *dc.GetBrush();
    if (dc.GetPainterTarget() != nullptr || image.format() != QImage::Format_RGB32 || image.isNull()
        || dc.GetROP2() != kR2CopyPen || box.width() > kMaxStampSide || box.height() > kMaxStampSide
        || pen.width > kMaxStampPen || (pen.style != kPsSolid && pen.style != kPsNull)
        || std::abs(box.left()) > kStampReach || std::abs(box.top()) > kStampReach) {
        return false;
    }
    const bool withBrush = !arc && brush.kind != Brush::Kind::Null;
    if (withBrush && brush.kind != Brush::Kind::Solid) {
        return false;  // a hatch or pattern lies by the bitmap's origin
    }
    tStampKey key;
    key.arc = arc;
    key.width = box.width();
    key.height = box.height();
    key.start = start;
    key.span = span;
    key.penStyle = pen.style;
    key.penWidth = pen.width;
    key.penColour = pen.colour;
    key.withBrush = withBrush;
    key.brushColour = withBrush ? brush.colour : 0;
    key.bkColor = dc.GetBkColor();
    key.bkMode = dc.GetBkMode();
    thread_local std::vector<tStamp> stamps;
    auto found =
        std::find_if(stamps.begin(), stamps.end(), [&](const tStamp& s) { return s.key == key; });
    if (found == stamps.end()) {
        if (stamps.size() >= kMaxStamps) {
            stamps.clear();
        }
        stamps.push_back(MakeStamp(key, box));
        found = stamps.end() - 1;
    }
    const tStamp& stamp = *found;
    if (!stamp.exact) {
        return false;
    }
    const QPoint origin = box.topLeft();
    const std::optional<QRegion>& clip = dc.GetClipRegion();
    const bool whole = !clip && image.rect().contains(stamp.bounds.translated(origin));
    auto* pixels = reinterpret_cast<QRgb*>(image.bits());
    const qsizetype stride = image.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    for (const tStampPixel& p : stamp.pixels) {
        const int x = origin.x() + p.dx;
        const int y = origin.y() + p.dy;
        if (!whole
            && (x < 0 || y < 0 || x >= image.width() || y >= image.height()
                || (clip && !clip->contains(QPoint(x, y))))) {
            continue;
        }
        pixels[y * stride + x] = p.colour;
    }
    return true;
}

}  // namespace

bool DeviceContext::Ellipse(int left, int top, int right, int bottom)
{
    const QRect box = InnerBox(left, top, right, bottom);
    if (DrawStamp(*this, false, box, 0, 0)) {
        return true;
    }
    return Paint(true, true, [&](QPainter& painter) { painter.drawEllipse(box); });
}

namespace {

/// The start and span of an arc in sixteenths of a degree, counter-clockwise
/// from the ray through (startX, startY) to the ray through (endX, endY)
/// about the box's centre; equal rays give the whole ellipse.
std::pair<int, int> ArcAngles16(int left,
                                int top,
                                int right,
                                int bottom,
                                int startX,
                                int startY,
                                int endX,
                                int endY)
{
    const QPointF centre((left + right) / 2.0, (top + bottom) / 2.0);
    // Angles counter-clockwise from the positive x axis, y pointing up.
    const auto angle = [&](int x, int y) {
        return std::atan2(centre.y() - y, x - centre.x()) * 180.0 / std::numbers::pi;
    };
    const double start = angle(startX, startY);
    double span = angle(endX, endY) - start;
    if (span <= 0.0) {
        span += 360.0;
    }
    return {static_cast<int>(std::lround(start * 16.0)),
            static_cast<int>(std::lround(span * 16.0))};
}

}  // namespace

bool DeviceContext::Arc(int left,
                        int top,
                        int right,
                        int bottom,
                        int startX,
                        int startY,
                        int endX,
                        int endY)
{
    const QRect box = InnerBox(left, top, right, bottom);
    const std::pair<int, int> angles =
        ArcAngles16(left, top, right, bottom, startX, startY, endX, endY);
    if (DrawStamp(*this, true, box, angles.first, angles.second)) {
        return true;
    }
    return Paint(true, false,
                 [&](QPainter& painter) { painter.drawArc(box, angles.first, angles.second); });
}

bool DeviceContext::Pie(int left,
                        int top,
                        int right,
                        int bottom,
                        int startX,
                        int startY,
                        int endX,
                        int endY)
{
    const QRect box = InnerBox(left, top, right, bottom);
    const std::pair<int, int> angles =
        ArcAngles16(left, top, right, bottom, startX, startY, endX, endY);
    return Paint(true, true,
                 [&](QPainter& painter) { painter.drawPie(box, angles.first, angles.second); });
}

bool DeviceContext::Chord(int left,
                          int top,
                          int right,
                          int bottom,
                          int startX,
                          int startY,
                          int endX,
                          int endY)
{
    const QRect box = InnerBox(left, top, right, bottom);
    const std::pair<int, int> angles =
        ArcAngles16(left, top, right, bottom, startX, startY, endX, endY);
    return Paint(true, true,
                 [&](QPainter& painter) { painter.drawChord(box, angles.first, angles.second); });
}

bool DeviceContext::PolyPolygon(std::span<const POINT> points, std::span<const int> counts)
{
    QPainterPath path;
    path.setFillRule(m_polyFillMode == kWinding ? Qt::WindingFill : Qt::OddEvenFill);
    std::size_t used = 0;
    for (const int count : counts) {
        if (count < 2 || static_cast<std::size_t>(count) > points.size() - used) {
            return false;
        }
        path.addPolygon(
            QPolygonF(ToQPolygon(points.subspan(used, static_cast<std::size_t>(count)))));
        path.closeSubpath();
        used += static_cast<std::size_t>(count);
    }
    if (counts.empty()) {
        return false;
    }
    return Paint(true, true, [&](QPainter& painter) { painter.drawPath(path); });
}

bool DeviceContext::PaintRegion(const QRegion& region)
{
    return PaintRects({region.begin(), region.end()});
}

bool DeviceContext::PaintRects(std::span<const QRect> rects)
{
    if (FillSolidRects(rects)) {
        return true;
    }
    return Paint(false, true, [&](QPainter& painter) {
        for (const QRect& rect : rects) {
            painter.drawRect(rect);
        }
    });
}

}  // namespace plat
