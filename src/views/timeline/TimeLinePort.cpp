#include "views/timeline/TimeLinePort.h"

#include "platform/gdi/DeviceContext.h"

#include <QPolygon>
#include <QRegion>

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

void tTimeLinePort::Polygon(const std::vector<plat::POINT>& points)
{
    m_lastBlit.reset();
    // The bars' rectangles: their region without scan-converting a polygon.
    if (const std::optional<QRect> rect = AxisRectangle(points)) {
        plat::DeviceContext* dc = GetHDC();
        if (dc != nullptr && !rect->isEmpty()) {
            const int previous = dc->SetBkMode(plat::kOpaque);
            (void)dc->PaintRegion(QRegion(*rect));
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
