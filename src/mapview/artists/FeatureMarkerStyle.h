#pragma once

#include "graphics/paint/MarkerStyle.h"
#include "mapview/artists/MapDot.h"

/// The map's vertex marker: a filled dot of a size in pixels, in the
/// marker's colour (taken from a parent when not set here). A pass
/// prepares the dot once in BeginDraw; each point then costs a transform.
class tFeatureMarkerStyle : public tMarkerStyle
{
public:
    static constexpr std::uint16_t kType = 102;

    tFeatureMarkerStyle() = default;

    /// Answers 102, 22, 20 and 0.
    [[nodiscard]] tStyle* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override { return kType; }
    [[nodiscard]] std::unique_ptr<tStyle> Clone() const override;

    void BeginDraw(tPortView* view, int drawMode) override;
    /// When visible: a dot of the style's size in its colour with the
    /// pass's draw state.
    void Draw(double x, double y, double z) override;
    void EndDraw() override;

    /// Pixels.
    void SetPixelSize(int size) { m_pixelSize = size; }
    [[nodiscard]] int GetPixelSize() const { return m_pixelSize; }

private:
    int m_pixelSize = 0;
    tMapDot m_dot;  // prepared for the current pass
    bool m_dotReady = false;
};
