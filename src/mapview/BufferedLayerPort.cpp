/*
 * Implements a port whose drawing goes into one buffer of a tBufferedArtistView and reaches the
 * window later, in rectangles. AttachDC takes the buffer and opens a context on its bitmap; each
 * drawing call then runs the tViewPort version and adds the area it touched to m_dirtyRect.
 * AddDirtyRect flushes that area when the clock's second has moved on, and DetachDC shows what is
 * left. Showing takes two steps: ShowBuffer copies from the held buffer into its shown copy, and
 * FlushRect composes the shown copies into the window's picture.
 */
#include "mapview/BufferedLayerPort.h"

#include "graphics/paint/Bitmap.h"
#include "mapview/BufferedArtistView.h"

#include <QPolygon>
#include <QRegion>

#include <algorithm>
#include <utility>

namespace {

// Edges move outwards by the given amount, so the pixel {10, 20, 11, 21} with a pen of 3 becomes
// {7, 17, 14, 24}.
plat::RECT Inflated(plat::RECT rect, int by)
{
    return {rect.left - by, rect.top - by, rect.right + by, rect.bottom + by};
}

}  // namespace

// An empty clock is replaced by SteadySeconds, so m_clock can be called without a check.
tBufferedLayerPort::tBufferedLayerPort(tBufferedArtistView& view,
                                       std::uint32_t bufferIndex,
                                       tSecondsClock clock)
    : tViewPort(view)
    , m_bufferedView(view)
    , m_bufferIndex(bufferIndex)
    , m_clock(clock ? std::move(clock) : tSecondsClock(SteadySeconds))
{}

tBufferedLayerPort::~tBufferedLayerPort()
{
    // A drawing still open has to end here: once this class's part is destroyed, a virtual call
    // from the base destructor no longer reaches this DetachDC, and the buffer would stay locked.
    if (IsDrawing()) {
        EndPortDraw();
    }
}

plat::RECT tBufferedLayerPort::GetClientRect() const
{
    // The view's client record, which any thread may read: the buffers are
    // made at that size, and the buffer held by the drawing thread is that
    // thread's alone.
    const QSize size = m_bufferedView.GetClientRecord();
    // A size with either side at 0 or below gives the empty rectangle, not one with a single
    // usable side.
    return size.isEmpty() ? plat::RECT{} : plat::RECT{0, 0, size.width(), size.height()};
}

void tBufferedLayerPort::AttachDC()
{
    m_buffer = m_bufferedView.AcquireBuffer(static_cast<int>(m_bufferIndex));
    // Set even when the bitmap is null, because the buffer's lock is taken in that case too and
    // DetachDC must give it back.
    m_acquired = true;
    // The second is counted from the attach, so a drawing that ends within it is shown once, by
    // the detach.
    m_lastFlushSecond = m_clock();
    if (m_buffer == nullptr || !m_buffer->GetHandle()) {
        // No buffer (no area, or it could not be made): nothing is drawn.
        m_buffer = nullptr;
        return;
    }
    m_context.emplace();
    // The buffer is this port's alone until the detach: one painter serves
    // every drawing call in between.
    m_context->KeepPainter(true);
    (void)m_context->SelectBitmap(m_buffer->GetHandle());
    // The context is new at each attach, so the port's clip region has to be selected into it
    // every time.
    m_context->SelectClipRegion(GetClipRegion());
    SetDC(&*m_context);
}

tImageStack* tBufferedLayerPort::GetHeldImageStack() const
{
    // The record belongs to whoever holds the buffer, so m_buffer decides here and not the index,
    // which stays valid after the detach.
    return m_buffer != nullptr ? m_bufferedView.GetHeldImageStack(static_cast<int>(m_bufferIndex))
                               : nullptr;
}

void tBufferedLayerPort::DetachDC()
{
    // A detach without an attach, or a second one, must not release a lock this port does not
    // hold.
    if (!m_acquired) {
        return;
    }
    // The port drops its pointer before the context behind it is destroyed, and the context with
    // its kept painter is gone before ShowBuffer reads the bitmap.
    SetDC(nullptr);
    m_context.reset();
    // Also when nothing was drawn: a pass at the new size ends the picture
    // from before a resize.
    const bool replaced = m_bufferedView.ShowBuffer(static_cast<int>(m_bufferIndex), m_dirtyRect);
    m_buffer = nullptr;
    m_acquired = false;
    // Released only after ShowBuffer, which reads the held buffer, but before FlushRect, which
    // needs just the shown copies; another drawing thread can use the buffer during the
    // composition.
    m_bufferedView.ReleaseBuffer(static_cast<int>(m_bufferIndex));
    // After a replaced copy the whole client is owed, so FlushRect is called even with an empty
    // rectangle.
    if (replaced || !m_dirtyRect.IsEmpty()) {
        m_bufferedView.FlushRect(&m_dirtyRect);
    }
}

void tBufferedLayerPort::AddDirtyRect(const plat::RECT& rect)
{
    // An empty rectangle adds nothing, but the clock is still read below, so an area gathered
    // earlier can be shown by this call.
    if (!rect.IsEmpty()) {
        if (m_dirtyRect.IsEmpty()) {
            // Uniting with the empty rectangle would pull in the origin: {0, 0, 0, 0} and {50, 60,
            // 70, 80} would give {0, 0, 70, 80}.
            m_dirtyRect = rect;
        } else {
            m_dirtyRect.left = std::min(m_dirtyRect.left, rect.left);
            m_dirtyRect.top = std::min(m_dirtyRect.top, rect.top);
            m_dirtyRect.right = std::max(m_dirtyRect.right, rect.right);
            m_dirtyRect.bottom = std::max(m_dirtyRect.bottom, rect.bottom);
        }
    }
    const std::int64_t now = m_clock();
    // With the last copy in second 12, drawings in second 12 only gather, and the first one in
    // second 13 shows them all.
    if (now <= m_lastFlushSecond) {
        // The whole second has not changed since the last copy.
        return;
    }
    Flush();
    // This is the time read before the flush, so a flush that itself runs into a later second does
    // not delay the next one.
    m_lastFlushSecond = now;
}

void tBufferedLayerPort::Flush()
{
    if (m_dirtyRect.IsEmpty()) {
        return;
    }
    // The shown copy is what the window is composed from, so the buffer
    // stays held: no other drawing thread reads it.
    if (m_buffer != nullptr) {
        m_bufferedView.ShowBuffer(static_cast<int>(m_bufferIndex), m_dirtyRect);
    }
    // FlushRect empties m_dirtyRect, which starts the next gathering; a rectangle wholly outside
    // the client is left as it was.
    m_bufferedView.FlushRect(&m_dirtyRect);
}

void tBufferedLayerPort::AddPenPixel(int x, int y)
{
    AddDirtyRect(Inflated({x, y, x + 1, y + 1}, GetPenWidth()));
}

void tBufferedLayerPort::AddPolygonBox(const std::vector<plat::POINT>& points)
{
    QPolygon polygon;
    polygon.reserve(static_cast<qsizetype>(points.size()));
    for (const plat::POINT& p : points) {
        polygon.append(QPoint(p.x, p.y));
    }
    // Points that enclose no area give an empty region, and then nothing is added.
    const QRect box = QRegion(polygon, Qt::OddEvenFill).boundingRect();
    if (box.isEmpty()) {
        return;
    }
    // A pen wider than a pixel reaches beyond the region's edge.
    const int by = std::max(1, GetPenWidth());
    // QRect's right and bottom are the last pixels inside, while plat::RECT's are one past them: a
    // box from 10 with width 5 has right() 14, becomes 10 to 15, and 9 to 16 after inflating by 1.
    AddDirtyRect(Inflated({box.left(), box.top(), box.right() + 1, box.bottom() + 1}, by));
}

void tBufferedLayerPort::MeasureDrawn(const QString& text,
                                      const std::vector<int>& starts,
                                      const std::vector<int>& ends,
                                      double spacing,
                                      std::vector<plat::POINT>& corners)
{
    // Text centred vertically is drawn from its top at a position the
    // caller moved to: measured from the top, the box is where it is drawn.
    const int vertical = GetVerticalAlignment();
    if (vertical == 2) {
        SetTextAlignment(GetHorizontalAlignment(), 0);
    }
    (void)MeasureTextLines(text, starts, ends, corners, spacing);
    // The alignment must be back before the caller draws, since the text is drawn after this
    // measuring.
    if (vertical == 2) {
        SetTextAlignment(GetHorizontalAlignment(), 2);
    }
}

void tBufferedLayerPort::MoveTo(int x, int y)
{
    tViewPort::MoveTo(x, y);
    if (GetHDC() != nullptr) {
        AddPenPixel(x, y);
    }
}

bool tBufferedLayerPort::LineTo(int x, int y)
{
    // Drawing comes before the rectangle is added, here and in the other operations: AddDirtyRect
    // may copy the buffer at once and empty the rectangle, and pixels drawn afterwards would miss
    // that copy.
    const bool drawn = tViewPort::LineTo(x, y);
    if (GetHDC() != nullptr) {
        AddPenPixel(x, y);
    }
    return drawn;
}

void tBufferedLayerPort::SetPixel(int x, int y, const tColor& colour)
{
    tViewPort::SetPixel(x, y, colour);
    if (GetHDC() != nullptr) {
        AddDirtyRect({x, y, x + 1, y + 1});
    }
}

void tBufferedLayerPort::SetPenPixel(int x, int y)
{
    tViewPort::SetPenPixel(x, y);
    if (GetHDC() != nullptr) {
        AddDirtyRect({x, y, x + 1, y + 1});
    }
}

void tBufferedLayerPort::Polyline(const std::vector<plat::POINT>& points)
{
    tViewPort::Polyline(points);
    if (GetHDC() == nullptr || points.empty()) {
        return;
    }
    plat::RECT box{points.front().x, points.front().y, points.front().x, points.front().y};
    for (const plat::POINT& p : points) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    const int w = GetPenWidth();
    // The points' box includes its last pixels, hence the extra 1: points (10, 10) and (30, 20)
    // with a pen of 2 give {8, 8, 33, 23}.
    AddDirtyRect({box.left - w, box.top - w, box.right + w + 1, box.bottom + w + 1});
}

void tBufferedLayerPort::Circle(int cx, int cy, int radius, bool filled)
{
    tViewPort::Circle(cx, cy, radius, filled);
    if (GetHDC() != nullptr) {
        // Centre (50, 50), radius 10 and a pen of 1 give {39, 39, 61, 61}, filled or not.
        AddDirtyRect(Inflated({cx - radius, cy - radius, cx + radius, cy + radius}, GetPenWidth()));
    }
}

void tBufferedLayerPort::Dot(int x, int y, int size)
{
    tViewPort::Dot(x, y, size);
    if (GetHDC() != nullptr) {
        const int half = size / 2;
        // For an odd size the spare pixel goes right and down: x 100 with size 5 has half 2 and
        // spans 98 to 103 before the pen width is added.
        AddDirtyRect(
            Inflated({x - half, y - half, x + size - half, y + size - half}, GetPenWidth()));
    }
}

void tBufferedLayerPort::ClosedPolyline(const std::vector<plat::POINT>& points)
{
    tViewPort::ClosedPolyline(points);
    if (GetHDC() != nullptr) {
        AddPolygonBox(points);
    }
}

void tBufferedLayerPort::Polygon(const std::vector<plat::POINT>& points)
{
    tViewPort::Polygon(points);
    if (GetHDC() != nullptr) {
        AddPolygonBox(points);
    }
}

void tBufferedLayerPort::FillPolygonRegion(const std::vector<plat::POINT>& points, bool transparent)
{
    tViewPort::FillPolygonRegion(points, transparent);
    if (GetHDC() != nullptr) {
        AddPolygonBox(points);
    }
}

void tBufferedLayerPort::Rectangle(int left, int top, int right, int bottom)
{
    tViewPort::Rectangle(left, top, right, bottom);
    if (GetHDC() != nullptr) {
        AddDirtyRect({left, top, right, bottom});
    }
}

void tBufferedLayerPort::BlitPort(const tBitmap& source,
                                  const plat::RECT& sourceRect,
                                  const plat::RECT& destinationRect,
                                  const tPalette* palette)
{
    tViewPort::BlitPort(source, sourceRect, destinationRect, palette);
    if (GetHDC() != nullptr) {
        AddDirtyRect(destinationRect);
    }
}

void tBufferedLayerPort::BlitPortMasked(const tBitmap& source,
                                        const plat::RECT& sourceRect,
                                        const plat::RECT& destinationRect,
                                        const tPalette* palette)
{
    tViewPort::BlitPortMasked(source, sourceRect, destinationRect, palette);
    if (GetHDC() != nullptr) {
        AddDirtyRect(destinationRect);
    }
}

void tBufferedLayerPort::BlitPortKeyed(const tBitmap& source,
                                       const plat::RECT& sourceRect,
                                       const plat::RECT& destinationRect,
                                       const tColor& key,
                                       bool behind,
                                       const tPalette* palette)
{
    tViewPort::BlitPortKeyed(source, sourceRect, destinationRect, key, behind, palette);
    if (GetHDC() != nullptr) {
        // The whole destination counts, including pixels the copy left alone; the shown copy takes
        // them from the buffer as they are.
        AddDirtyRect(destinationRect);
    }
}

void tBufferedLayerPort::StretchDIB(std::span<const std::uint8_t> packed,
                                    const plat::RECT& sourceRect,
                                    const plat::RECT& destinationRect,
                                    const tPalette* palette)
{
    tViewPort::StretchDIB(packed, sourceRect, destinationRect, palette);
    if (GetHDC() != nullptr) {
        AddDirtyRect(destinationRect);
    }
}

void tBufferedLayerPort::DrawText(const QString& text)
{
    if (GetHDC() == nullptr) {
        return;
    }
    std::vector<plat::POINT> corners;
    // One line from 0 to the text's length. It is measured before the drawing, while the current
    // position is still the one the text starts from.
    MeasureDrawn(text, {0}, {static_cast<int>(text.size())}, 0.0, corners);
    tViewPort::DrawText(text);
    AddPolygonBox(corners);
}

void tBufferedLayerPort::DrawTextLines(const QString& text,
                                       const std::vector<int>& starts,
                                       const std::vector<int>& ends,
                                       double spacing)
{
    if (GetHDC() == nullptr) {
        return;
    }
    // Turned text too: the box of its corners, so that it reaches the
    // window with this drawing's copy.
    std::vector<plat::POINT> corners;
    MeasureDrawn(text, starts, ends, spacing, corners);
    tViewPort::DrawTextLines(text, starts, ends, spacing);
    // For turned text the corners form a slanted shape, and its upright bounding box is what gets
    // added.
    AddPolygonBox(corners);
}
