#include "platform/gdi/DeviceContext.h"

#include <QPainter>
#include <QPen>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <numbers>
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

QPolygon ToQPolygon(std::span<const POINT> points)
{
    QPolygon polygon(static_cast<qsizetype>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) {
        polygon.setPoint(static_cast<int>(i), points[i].x, points[i].y);
    }
    return polygon;
}

/// The box of Rectangle and Ellipse: right and bottom edges outside.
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
    const auto* image = static_cast<const QImage*>(device);
    const bool inside = image->rect().contains(to);
    const QRgb under = inside ? image->pixel(to) : 0;
    painter.drawLine(from, to);
    if (inside) {
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setClipping(false);
        painter.fillRect(QRect(to, QSize(1, 1)), QColor::fromRgb(under));
        painter.restore();
    }
    painter.drawPoint(from);
}

}  // namespace

PenHandle DeviceContext::SelectPen(PenHandle pen)
{
    return pen ? std::exchange(m_pen, std::move(pen)) : nullptr;
}

BrushHandle DeviceContext::SelectBrush(BrushHandle brush)
{
    return brush ? std::exchange(m_brush, std::move(brush)) : nullptr;
}

FontHandle DeviceContext::SelectFont(FontHandle font)
{
    return std::exchange(m_font, std::move(font));
}

int DeviceContext::SetBkMode(int mode)
{
    return std::exchange(m_bkMode, mode);
}

int DeviceContext::SetPolyFillMode(int mode)
{
    return std::exchange(m_polyFillMode, mode);
}

int DeviceContext::GetDeviceCaps(int index) const
{
    const QImage& image = m_bitmap->image;
    const bool page = m_painter != nullptr;
    switch (index) {
    case kCapTechnology:
        return m_technology;
    case kCapHorzRes:
        return page ? m_page.size.width() : image.width();
    case kCapVertRes:
        return page ? m_page.size.height() : image.height();
    case kCapPhysicalWidth:
        return page ? m_page.paper.width() : image.width();
    case kCapPhysicalHeight:
        return page ? m_page.paper.height() : image.height();
    case kCapPhysicalOffsetX:
        return page ? m_page.offset.x() : 0;
    case kCapPhysicalOffsetY:
        return page ? m_page.offset.y() : 0;
    case kCapNumColors:
        return -1;  // more than a palette holds
    case kCapRasterCaps:
        return 0x0001 | 0x0008 | 0x0800;  // bit blits, bitmaps over 64 kB, stretch blits
    case kCapLogPixelsX:
        if (page) {
            return m_page.dpiX;
        }
        return static_cast<int>(std::lround(image.dotsPerMeterX() * 0.0254));
    case kCapLogPixelsY:
        if (page) {
            return m_page.dpiY;
        }
        return static_cast<int>(std::lround(image.dotsPerMeterY() * 0.0254));
    default:
        return 0;
    }
}

POINT DeviceContext::MoveTo(int x, int y)
{
    return std::exchange(m_position, POINT{x, y});
}

void DeviceContext::Prepare(QPainter& painter, bool withPen, bool withBrush) const
{
    if (m_clip) {
        painter.setClipRegion(*m_clip);
    } else {
        painter.setClipping(false);
    }
    if (m_rop2 == kR2XorPen && m_painter == nullptr) {
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    }
    painter.setPen(withPen ? ToQPen(*m_pen) : QPen(Qt::NoPen));
    QBrush brush(Qt::NoBrush);
    if (withBrush) {
        switch (m_brush->kind) {
        case Brush::Kind::Solid:
            brush = QBrush(ToQColor(m_brush->colour));
            break;
        case Brush::Kind::Hatch:
            brush = QBrush(ToQColor(m_brush->colour), HatchPattern(m_brush->hatch));
            break;
        case Brush::Kind::Pattern:
            brush = QBrush(PatternTexture(*m_brush->pattern, m_textColor, m_bkColor));
            break;
        case Brush::Kind::Null:
            break;
        }
    }
    painter.setBrush(brush);
    painter.setBackground(QBrush(ToQColor(m_bkColor)));
    painter.setBackgroundMode(m_bkMode == kOpaque ? Qt::OpaqueMode : Qt::TransparentMode);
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
    return Paint(true, false, [&](QPainter& painter) { DrawLineWithoutEnd(painter, from, to); });
}

bool DeviceContext::Polyline(std::span<const POINT> points)
{
    if (points.size() < 2) {
        return false;
    }
    const std::size_t last = points.size() - 1;
    const QPoint end(points[last].x, points[last].y);
    const QPoint beforeEnd(points[last - 1].x, points[last - 1].y);
    if (m_rop2 == kR2XorPen) {
        // One line per segment, so that no pixel is turned twice.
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

bool DeviceContext::Ellipse(int left, int top, int right, int bottom)
{
    const QRect box = InnerBox(left, top, right, bottom);
    return Paint(true, true, [&](QPainter& painter) { painter.drawEllipse(box); });
}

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
    const int start16 = static_cast<int>(std::lround(start * 16.0));
    const int span16 = static_cast<int>(std::lround(span * 16.0));
    return Paint(true, false, [&](QPainter& painter) { painter.drawArc(box, start16, span16); });
}

bool DeviceContext::PaintRegion(const QRegion& region)
{
    return Paint(false, true, [&](QPainter& painter) {
        for (const QRect& rect : region) {
            painter.drawRect(rect);
        }
    });
}

}  // namespace plat
