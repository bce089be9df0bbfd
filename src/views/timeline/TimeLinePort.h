#pragma once

#include "graphics/paint/WindowPort.h"

#include <QRect>

#include <optional>
#include <span>

/// The port of a time line's drawing thread: a window port over the time
/// line window's surface whose polygons are painted as regions with the
/// brush and get no outline (the bars' outlines are items of their own).
///
/// Thousands of notes may fall on one pixel: a symbol blitted again at its
/// predecessor's place, while nothing drawn since reached the pixels of
/// that blit, reaches the picture once.
class tTimeLinePort : public tWindowPort
{
public:
    explicit tTimeLinePort(std::shared_ptr<plat::WindowSurface> window);

    bool LineTo(int x, int y) override;
    void Polyline(const std::vector<plat::POINT>& points) override;
    void Polygon(const std::vector<plat::POINT>& points) override;
    void BlitPortKeyed(const tBitmap& source,
                       const plat::RECT& sourceRect,
                       const plat::RECT& destinationRect,
                       const tColor& key,
                       bool behind,
                       const tPalette* palette) override;
    /// A blit came before in the pass.
    [[nodiscard]] bool MayRepeatKeyedBlits() const override { return m_lastBlit.has_value(); }
    /// The blit is the last one of the pass, and nothing drawn since reached
    /// its pixels.
    [[nodiscard]] bool RepeatsKeyedBlit(const tBitmap& source,
                                        const plat::RECT& sourceRect,
                                        const plat::RECT& destinationRect,
                                        const tColor& key,
                                        bool behind,
                                        const tPalette* palette) const override;

    // The time line's bars draw only lines, polygons and symbols; anything
    // else drawn forgets the last blit.
    void SetPixel(int x, int y, const tColor& colour) override;
    void SetPenPixel(int x, int y) override;
    void Circle(int cx, int cy, int radius, bool filled) override;
    void Dot(int x, int y, int size) override;
    void ClosedPolyline(const std::vector<plat::POINT>& points) override;
    void Rectangle(int left, int top, int right, int bottom) override;
    void FillPolygonRegion(const std::vector<plat::POINT>& points, bool transparent) override;
    void BlitPort(const tBitmap& source,
                  const plat::RECT& sourceRect,
                  const plat::RECT& destinationRect,
                  const tPalette* palette) override;
    void BlitPortMasked(const tBitmap& source,
                        const plat::RECT& sourceRect,
                        const plat::RECT& destinationRect,
                        const tPalette* palette) override;
    void StretchDIB(std::span<const std::uint8_t> packed,
                    const plat::RECT& sourceRect,
                    const plat::RECT& destinationRect,
                    const tPalette* palette) override;
    void DrawTextLines(const QString& text,
                       const std::vector<int>& starts,
                       const std::vector<int>& ends,
                       double spacing) override;
    void DrawText(const QString& text) override;

protected:
    /// A pass starts: no blit came before. The pass's drawing calls share
    /// one painter.
    void AttachDC() override;

private:
    struct tBlit
    {
        const tBitmap* source;
        plat::RECT sourceRect;
        plat::RECT destinationRect;
        std::uint32_t key;
        bool behind;
        const tPalette* palette;
        bool operator==(const tBlit&) const = default;
    };
    /// Drawing within the pixels (the pen's reach around the points): the
    /// last blit is forgotten when they may meet its pixels.
    void Drawing(std::span<const plat::POINT> points);
    void Drawing(const QRect& pixels);

    std::optional<tBlit> m_lastBlit;  // the drawing thread's, within a pass
    QRect m_lastBlitted;              // its pixels, while it is set
};
