#pragma once

#include "mapview/SecondsClock.h"
#include "mapview/ViewPort.h"

#include <atomic>
#include <cstdint>
#include <optional>

class tBitmap;
class tBufferedArtistView;
class tImageStack;

/// The port of a layer of a buffered artist view: it draws into one of the
/// view's buffers, holding the buffer from the attach to the detach, and
/// keeps the rectangle it has drawn and not yet shown. Once the clock's
/// whole second has changed since the last copy, a drawing operation shows
/// that rectangle in the window (the view composes its buffers there); the
/// rest is shown when the drawing ends. Drawing into a buffer never
/// brackets the view's overlays: the plain pair is the quiet one.
///
/// Every drawing operation adds what it touched (w is the pen width, a
/// rectangle inflated by w grows by w on every side):
/// - move, line end: the pixel, inflated by w;
/// - pixel: the pixel;
/// - polyline: the points' box, grown by w and one more pixel to the right
///   and bottom;
/// - circle or arc: the radius's box inflated by w;
/// - dot: its box (integer halves) inflated by w;
/// - closed outline, polygon, polygon fill: the box of the polygon's region
///   (alternate fill) inflated by 1 pixel, or by w for a wider pen; nothing
///   for a region without area;
/// - rectangle: itself;
/// - bitmap copies: the destination rectangle;
/// - text, also turned and in several lines: the box of its four corners,
///   as for a polygon.
class tBufferedLayerPort : public tViewPort
{
public:
    tBufferedLayerPort(tBufferedArtistView& view,
                       std::uint32_t bufferIndex,
                       tSecondsClock clock = SteadySeconds);
    ~tBufferedLayerPort() override;
    tBufferedLayerPort(const tBufferedLayerPort&) = delete;
    tBufferedLayerPort& operator=(const tBufferedLayerPort&) = delete;

    void BeginDraw() override { BeginDrawQuiet(); }
    void EndDraw() override { EndDrawQuiet(); }

    [[nodiscard]] std::uint32_t GetBufferIndex() const { return m_bufferIndex; }
    /// Drawn and not yet shown, client pixels.
    [[nodiscard]] const plat::RECT& GetDirtyRect() const { return m_dirtyRect; }
    /// Grows the unshown rectangle; once the clock's second changed since
    /// the last copy, shows it in the window and empties it.
    void AddDirtyRect(const plat::RECT& rect);

    /// The place of the port's layer in the view's list (0 first), which
    /// the view sets on the user-interface thread; an image drawn through
    /// the port stacks by it over the images of later layers in the same
    /// buffer, whichever draws first. Any thread.
    void SetLayerPlace(int place) { m_layerPlace.store(place); }
    [[nodiscard]] int GetLayerPlace() const { return m_layerPlace.load(); }
    /// The held buffer's image record while attached, else null.
    [[nodiscard]] tImageStack* GetHeldImageStack() const;

    /// From (0, 0), the buffer's size while drawing, else the view's client
    /// size.
    [[nodiscard]] plat::RECT GetClientRect() const override;

    void MoveTo(int x, int y) override;
    bool LineTo(int x, int y) override;
    void SetPixel(int x, int y, const tColor& colour) override;
    void SetPenPixel(int x, int y) override;
    void Polyline(const std::vector<plat::POINT>& points) override;
    void Circle(int cx, int cy, int radius, bool filled) override;
    void Dot(int x, int y, int size) override;
    void ClosedPolyline(const std::vector<plat::POINT>& points) override;
    void Polygon(const std::vector<plat::POINT>& points) override;
    void FillPolygonRegion(const std::vector<plat::POINT>& points, bool transparent) override;
    void Rectangle(int left, int top, int right, int bottom) override;
    void BlitPort(const tBitmap& source,
                  const plat::RECT& sourceRect,
                  const plat::RECT& destinationRect,
                  const tPalette* palette) override;
    void BlitPortMasked(const tBitmap& source,
                        const plat::RECT& sourceRect,
                        const plat::RECT& destinationRect,
                        const tPalette* palette) override;
    void BlitPortKeyed(const tBitmap& source,
                       const plat::RECT& sourceRect,
                       const plat::RECT& destinationRect,
                       const tColor& key,
                       bool behind,
                       const tPalette* palette) override;
    void StretchDIB(std::span<const std::uint8_t> packed,
                    const plat::RECT& sourceRect,
                    const plat::RECT& destinationRect,
                    const tPalette* palette) override;
    void DrawText(const QString& text) override;
    void DrawTextLines(const QString& text,
                       const std::vector<int>& starts,
                       const std::vector<int>& ends,
                       double spacing) override;

protected:
    /// Holds the buffer (AcquireBuffer) and opens a device context on it.
    void AttachDC() override;
    /// Closes the device context, lets the buffer go and shows what is
    /// left of the unshown rectangle; a pass that drew nothing still ends
    /// the buffer's picture from before a resize (ShowBuffer).
    void DetachDC() override;

private:
    /// The pixel (x, y) inflated by the pen width.
    void AddPenPixel(int x, int y);
    /// The box of the polygon's region inflated as the outline reaches.
    void AddPolygonBox(const std::vector<plat::POINT>& points);
    /// The four corners of the text as it is drawn from the current
    /// position.
    void MeasureDrawn(const QString& text,
                      const std::vector<int>& starts,
                      const std::vector<int>& ends,
                      double spacing,
                      std::vector<plat::POINT>& corners);
    /// The unshown rectangle to the buffer's shown copy and the window.
    void Flush();

    tBufferedArtistView& m_bufferedView;
    const std::uint32_t m_bufferIndex;
    const tSecondsClock m_clock;
    plat::RECT m_dirtyRect;
    std::int64_t m_lastFlushSecond = 0;
    bool m_acquired = false;
    tBitmap* m_buffer = nullptr;  // the held buffer's bitmap
    std::atomic<int> m_layerPlace{0};
    std::optional<plat::DeviceContext> m_context;  // present while attached
};
