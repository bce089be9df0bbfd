#pragma once

#include "graphics/paint/WindowPort.h"

#include <optional>

/// The port of a time line's drawing thread: a window port over the time
/// line window's surface whose polygons are painted as regions with the
/// brush and get no outline (the bars' outlines are items of their own).
///
/// Thousands of notes may fall on one pixel: a symbol blitted again at its
/// predecessor's place, with nothing drawn between, reaches the picture
/// once.
class tTimeLinePort : public tWindowPort
{
public:
    explicit tTimeLinePort(std::shared_ptr<plat::WindowSurface> window);

    void Polygon(const std::vector<plat::POINT>& points) override;
    void BlitPortKeyed(const tBitmap& source,
                       const plat::RECT& sourceRect,
                       const plat::RECT& destinationRect,
                       const tColor& key,
                       bool behind,
                       const tPalette* palette) override;
    /// A blit came before in the pass.
    [[nodiscard]] bool MayRepeatKeyedBlits() const override { return m_lastBlit.has_value(); }
    /// The blit is the last one of the pass, with nothing drawn between.
    [[nodiscard]] bool RepeatsKeyedBlit(const tBitmap& source,
                                        const plat::RECT& sourceRect,
                                        const plat::RECT& destinationRect,
                                        const tColor& key,
                                        bool behind,
                                        const tPalette* palette) const override;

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
    std::optional<tBlit> m_lastBlit;  // the drawing thread's, within a pass
};
