#include "views/timeline/TimeLinePort.h"

#include "platform/gdi/DeviceContext.h"

#include <QPolygon>

#include <algorithm>
#include <array>
#include <utility>

namespace {

/// The rectangle a polygon of four corners on two columns and two rows
/// covers, as its region does (right and bottom edges left out); unset for
/// any other polygon.
std::optional<QRect> AxisRectangle(const std::vector<plat::POINT>& points)
{
    if (points.size() != 4) {
        return std::nullopt;
    }
    const plat::POINT& a = points[0];
    const plat::POINT& b = points[1];
    const plat::POINT& c = points[2];
    const plat::POINT& d = points[3];
    const bool verticalFirst = a.x == b.x && b.y == c.y && c.x == d.x && d.y == a.y;
    const bool horizontalFirst = a.y == b.y && b.x == c.x && c.y == d.y && d.x == a.x;
    if (!verticalFirst && !horizontalFirst) {
        return std::nullopt;
    }
    const int left = std::min(a.x, c.x);
    const int right = std::max(a.x, c.x);
    const int top = std::min(a.y, c.y);
    const int bottom = std::max(a.y, c.y);
    return QRect(left, top, right - left, bottom - top);
}

}  // namespace

tTimeLinePort::tTimeLinePort(std::shared_ptr<plat::WindowSurface> window)
{
    SetRemembersKeyedBlits(true);
    (void)SetWindow(std::move(window));  // a closed or missing window draws nothing
}

void tTimeLinePort::AttachDC()
{
    m_lastBlit.reset();
    tWindowPort::AttachDC();
    // The back image is the pass's alone until the detach: one painter
    // serves every bar, set up again only when the pen or brush changes.
    if (plat::DeviceContext* dc = GetHDC()) {
        dc->KeepPainter(true);
    }
}

void tTimeLinePort::Drawing(const QRect& pixels)
{
    if (m_lastBlit && pixels.intersects(m_lastBlitted)) {
        m_lastBlit.reset();
    }
}

void tTimeLinePort::Drawing(std::span<const plat::POINT> points)
{
    if (!m_lastBlit || points.empty()) {
        return;
    }
    int left = points.front().x;
    int right = left;
    int top = points.front().y;
    int bottom = top;
    for (const plat::POINT& p : points) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    // A wide pen's round ends reach half its width beyond the points. The
    // test of QRect::intersects, in plain integers: both are valid.
    const int reach = std::max(GetPenWidth(), 1) + 1;
    const QRect& b = m_lastBlitted;
    if (left - reach <= b.right() && b.left() <= right + reach && top - reach <= b.bottom()
        && b.top() <= bottom + reach) {
        m_lastBlit.reset();
    }
}

bool tTimeLinePort::LineTo(int x, int y)
{
    const std::array<plat::POINT, 2> ends{GetCurrentPosition(), plat::POINT{x, y}};
    Drawing(ends);
    return tWindowPort::LineTo(x, y);
}

void tTimeLinePort::Polyline(const std::vector<plat::POINT>& points)
{
    Drawing(points);
    tWindowPort::Polyline(points);
}

void tTimeLinePort::Polygon(const std::vector<plat::POINT>& points)
{
    Drawing(points);
    // The bars' rectangles: their region without scan-converting a polygon.
    if (const std::optional<QRect> rect = AxisRectangle(points)) {
        plat::DeviceContext* dc = GetHDC();
        if (dc != nullptr && !rect->isEmpty()) {
            const int previous = dc->SetBkMode(plat::kOpaque);
            (void)dc->PaintRects({&*rect, 1});
            dc->SetBkMode(previous);
        }
        return;
    }
    FillPolygonRegion(points, false);
}

void tTimeLinePort::BlitPortKeyed(const tBitmap& source,
                                  const plat::RECT& sourceRect,
                                  const plat::RECT& destinationRect,
                                  const tColor& key,
                                  bool behind,
                                  const tPalette* palette)
{
    const tBlit blit{&source, sourceRect, destinationRect, key.ToColorRef(), behind, palette};
    if (m_lastBlit == blit) {
        return;  // the same symbol on the same pixels: already in the picture
    }
    m_lastBlit = blit;
    const plat::RECT& d = destinationRect;
    m_lastBlitted = QRect(QPoint(std::min(d.left, d.right), std::min(d.top, d.bottom)),
                          QPoint(std::max(d.left, d.right), std::max(d.top, d.bottom)));
    tWindowPort::BlitPortKeyed(source, sourceRect, destinationRect, key, behind, palette);
}

bool tTimeLinePort::RepeatsKeyedBlit(const tBitmap& source,
                                     const plat::RECT& sourceRect,
                                     const plat::RECT& destinationRect,
                                     const tColor& key,
                                     bool behind,
                                     const tPalette* palette) const
{
    return m_lastBlit
           == tBlit{&source, sourceRect, destinationRect, key.ToColorRef(), behind, palette};
}

void tTimeLinePort::SetPixel(int x, int y, const tColor& colour)
{
    m_lastBlit.reset();
    tWindowPort::SetPixel(x, y, colour);
}

void tTimeLinePort::SetPenPixel(int x, int y)
{
    m_lastBlit.reset();
    tWindowPort::SetPenPixel(x, y);
}

void tTimeLinePort::Circle(int cx, int cy, int radius, bool filled)
{
    m_lastBlit.reset();
    tWindowPort::Circle(cx, cy, radius, filled);
}

void tTimeLinePort::Dot(int x, int y, int size)
{
    m_lastBlit.reset();
    tWindowPort::Dot(x, y, size);
}

void tTimeLinePort::ClosedPolyline(const std::vector<plat::POINT>& points)
{
    m_lastBlit.reset();
    tWindowPort::ClosedPolyline(points);
}

void tTimeLinePort::Rectangle(int left, int top, int right, int bottom)
{
    m_lastBlit.reset();
    tWindowPort::Rectangle(left, top, right, bottom);
}

void tTimeLinePort::FillPolygonRegion(const std::vector<plat::POINT>& points, bool transparent)
{
    m_lastBlit.reset();
    tWindowPort::FillPolygonRegion(points, transparent);
}

void tTimeLinePort::BlitPort(const tBitmap& source,
                             const plat::RECT& sourceRect,
                             const plat::RECT& destinationRect,
                             const tPalette* palette)
{
    m_lastBlit.reset();
    tWindowPort::BlitPort(source, sourceRect, destinationRect, palette);
}

void tTimeLinePort::BlitPortMasked(const tBitmap& source,
                                   const plat::RECT& sourceRect,
                                   const plat::RECT& destinationRect,
                                   const tPalette* palette)
{
    m_lastBlit.reset();
    tWindowPort::BlitPortMasked(source, sourceRect, destinationRect, palette);
}

void tTimeLinePort::StretchDIB(std::span<const std::uint8_t> packed,
                               const plat::RECT& sourceRect,
                               const plat::RECT& destinationRect,
                               const tPalette* palette)
{
    m_lastBlit.reset();
    tWindowPort::StretchDIB(packed, sourceRect, destinationRect, palette);
}

void tTimeLinePort::DrawTextLines(const QString& text,
                                  const std::vector<int>& starts,
                                  const std::vector<int>& ends,
                                  double spacing)
{
    m_lastBlit.reset();
    tWindowPort::DrawTextLines(text, starts, ends, spacing);
}

void tTimeLinePort::DrawText(const QString& text)
{
    m_lastBlit.reset();
    tWindowPort::DrawText(text);
}
