#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/PainterPen.h"

#include <QImage>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

// Straight wide lines and solid fills written into a true-colour bitmap's
// pixels, exactly as QPainter would draw them.

namespace plat {

namespace {

// Straight wide lines up to this pen width are written from their learned
// shape; ends farther out than the reach are painted.
constexpr int kMaxStraightPen = 8;
constexpr int kStraightReach = 1 << 14;
constexpr std::size_t kMaxStraightShapes = 256;

/// The pixels QPainter leaves for a straight line in a solid pen of one
/// width and one direction (+x, −x, +y, −y), relative to its start: for
/// each offset across the line from `across` on, the span along it
/// (`first` > `last`: none). A short line has a shape for its length; the
/// long ones share one, whose far end moves with the length.
struct tStraightShape
{
    int width = 0;
    int direction = 0;
    int length = 0;      // 0: the shape of the long lines, made at kLongRef
    bool exact = false;  // false: painted instead
    int across = 0;
    std::vector<std::pair<int, int>> spans;
};

/// Lines at least this long share the long shape of their pen and
/// direction, made at the reference length.
int LongFrom(int width)
{
    return 2 * width + 6;
}
int LongReference(int width)
{
    return 4 * width + 16;
}

QPoint DirectionStep(int direction)
{
    switch (direction) {
    case 0:
        return {1, 0};
    case 1:
        return {-1, 0};
    case 2:
        return {0, 1};
    default:
        return {0, -1};
    }
}

/// The spans QPainter draws for the line of the pen and length in the
/// direction; unset when the drawing blends or a row is not one span.
std::optional<std::pair<int, std::vector<std::pair<int, int>>>> DrawnSpans(const QPen& pen,
                                                                           int width,
                                                                           int direction,
                                                                           int length)
{
    const int margin = width + 4;
    const QPoint step = DirectionStep(direction);
    const bool horizontal = step.y() == 0;
    const QSize size = horizontal ? QSize(length + 2 * margin + 1, 2 * margin + 1)
                                  : QSize(2 * margin + 1, length + 2 * margin + 1);
    // The start lies so that the whole line and its ends fit.
    const QPoint start(step.x() < 0 ? length + margin : margin,
                       step.y() < 0 ? length + margin : margin);
    const auto draw = [&](QRgb ground) {
        QImage canvas(size, QImage::Format_RGB32);
        canvas.fill(ground);
        QPainter painter(&canvas);
        painter.setPen(pen);
        painter.drawLine(start, start + step * length);
        return canvas;
    };
    const QImage black = draw(0xFF000000U);
    const QImage white = draw(0xFFFFFFFFU);
    const QRgb ink = pen.color().rgb();
    const int acrossCount = horizontal ? size.height() : size.width();
    const int alongCount = horizontal ? size.width() : size.height();
    std::vector<std::pair<int, int>> spans(static_cast<std::size_t>(acrossCount), {1, 0});
    for (int c = 0; c < acrossCount; ++c) {
        bool inside = false;
        bool ended = false;
        for (int a = 0; a < alongCount; ++a) {
            const int x = horizontal ? a : c;
            const int y = horizontal ? c : a;
            const QRgb b = black.pixel(x, y);
            const QRgb w = white.pixel(x, y);
            const bool drawn = b == w && b == ink;
            if (!drawn && (b != 0xFF000000U || w != 0xFFFFFFFFU)) {
                return std::nullopt;  // blended
            }
            if (drawn && ended) {
                return std::nullopt;  // not one span
            }
            const int along = a - (horizontal ? start.x() : start.y());
            auto& span = spans[static_cast<std::size_t>(c)];
            if (drawn && !inside) {
                span = {along, along};
                inside = true;
            } else if (drawn) {
                span.second = along;
            } else if (inside) {
                inside = false;
                ended = true;
            }
        }
    }
    return std::make_pair(-(horizontal ? start.y() : start.x()), std::move(spans));
}

/// The shape's span at the index for a line of `length`: a long line's far
/// end moves with its length.
std::pair<int, int> SpanAt(const tStraightShape& shape, std::size_t index, int length)
{
    auto [first, last] = shape.spans[index];
    if (shape.length == 0 && first <= last) {
        const int grown = length - LongReference(shape.width);
        if (shape.direction == 0 || shape.direction == 2) {
            last += grown;
        } else {
            first -= grown;
        }
    }
    return {first, last};
}

std::vector<std::pair<int, int>> SpansAt(const tStraightShape& shape, int length)
{
    std::vector<std::pair<int, int>> spans;
    for (std::size_t i = 0; i < shape.spans.size(); ++i) {
        spans.push_back(SpanAt(shape, i, length));
    }
    return spans;
}

tStraightShape MakeStraightShape(const Pen& pen, int direction, int length)
{
    tStraightShape shape;
    shape.width = pen.width;
    shape.direction = direction;
    shape.length = length;
    const QPen painterPen = ToQPen(Pen{kPsSolid, pen.width, MakeColorRef(255, 0, 0)});
    const auto drawn = DrawnSpans(painterPen, pen.width, direction,
                                  length != 0 ? length : LongReference(pen.width));
    if (!drawn) {
        return shape;
    }
    shape.across = drawn->first;
    shape.spans = drawn->second;
    if (length != 0) {
        shape.exact = true;
        return shape;
    }
    // The long shape holds only if its far end moves with the length and
    // nothing else changes: checked on a few lengths.
    for (const int probe : {LongFrom(pen.width), LongFrom(pen.width) + 1, LongFrom(pen.width) + 7,
                            3 * LongReference(pen.width) + 5}) {
        const auto other = DrawnSpans(painterPen, pen.width, direction, probe);
        if (!other || other->first != shape.across) {
            return shape;
        }
        if (other->second.size() != shape.spans.size() || SpansAt(shape, probe) != other->second) {
            return shape;
        }
    }
    shape.exact = true;
    return shape;
}

/// The learned shape for the pen, direction and length, made once per
/// drawing thread.
const tStraightShape& StraightShape(const Pen& pen, int direction, int length)
{
    const int key = length >= LongFrom(pen.width) ? 0 : length;
    thread_local std::vector<tStraightShape> shapes;
    const auto found = std::find_if(shapes.begin(), shapes.end(), [&](const tStraightShape& s) {
        return s.width == pen.width && s.direction == direction && s.length == key;
    });
    if (found != shapes.end()) {
        return *found;
    }
    if (shapes.size() >= kMaxStraightShapes) {
        shapes.clear();
    }
    shapes.push_back(MakeStraightShape(pen, direction, key));
    return shapes.back();
}

}  // namespace

bool DeviceContext::DrawStraightWideLine(const QPoint& from, const QPoint& to)
{
    QImage& image = m_bitmap->image;
    const int width = m_pen->width;
    const bool horizontal = from.y() == to.y();
    if (m_painter != nullptr || image.format() != QImage::Format_RGB32 || image.isNull()
        || m_pen->style != kPsSolid || width < 2 || width > kMaxStraightPen || m_rop2 != kR2CopyPen
        || (!horizontal && from.x() != to.x())
        || std::max({std::abs(from.x()), std::abs(from.y()), std::abs(to.x()), std::abs(to.y())})
               > kStraightReach) {
        return false;
    }
    const int delta = horizontal ? to.x() - from.x() : to.y() - from.y();
    const int direction = (horizontal ? 0 : 2) + (delta < 0 ? 1 : 0);
    const int length = std::abs(delta);
    const tStraightShape& shape = StraightShape(*m_pen, direction, length);
    if (!shape.exact) {
        return false;
    }
    auto* pixels = reinterpret_cast<QRgb*>(image.bits());
    const qsizetype stride = image.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    const QRgb rgb = ColorRefToQRgb(m_pen->colour);
    const auto draw = [&](const QRect& clip) {
        for (std::size_t i = 0; i < shape.spans.size(); ++i) {
            const auto [first, last] = SpanAt(shape, i, length);
            if (first > last) {
                continue;
            }
            const int across = shape.across + static_cast<int>(i);
            // The span as a rectangle of pixels, then within the clip.
            const QRect run = horizontal ? QRect(QPoint(from.x() + first, from.y() + across),
                                                 QPoint(from.x() + last, from.y() + across))
                                         : QRect(QPoint(from.x() + across, from.y() + first),
                                                 QPoint(from.x() + across, from.y() + last));
            const QRect part = run.intersected(clip);
            for (int y = part.top(); y <= part.bottom(); ++y) {
                std::fill_n(pixels + y * stride + part.left(), part.width(), rgb);
            }
        }
    };
    ForEachClipPart(draw);
    return true;
}

bool DeviceContext::FillSolidRects(std::span<const QRect> rects)
{
    QImage& image = m_bitmap->image;
    if (m_painter != nullptr || image.format() != QImage::Format_RGB32 || image.isNull()
        || m_rop2 != kR2CopyPen || m_brush->kind != Brush::Kind::Solid) {
        return false;
    }
    auto* pixels = reinterpret_cast<QRgb*>(image.bits());
    const qsizetype stride = image.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    const QRgb rgb = ColorRefToQRgb(m_brush->colour);
    const auto fill = [&](const QRect& rect, const QRect& within) {
        const QRect part = rect.intersected(within);
        for (int y = part.top(); y <= part.bottom(); ++y) {
            std::fill_n(pixels + y * stride + part.left(), part.width(), rgb);
        }
    };
    // The rectangles, and those of the clip, do not overlap.
    for (const QRect& rect : rects) {
        ForEachClipPart([&](const QRect& part) { fill(rect, part); });
    }
    return true;
}

}  // namespace plat
