#pragma once

#include "graphics/paint/Color.h"
#include "graphics/paint/FillStyle.h"

#include <cstdint>

/// A hatched fill: hatch lines in one colour, the gaps between them left
/// untouched (transparent) or painted in the port's background colour.
class tFillStyle43 : public tFillStyle
{
public:
    tFillStyle43() = default;

    [[nodiscard]] tStyle* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override { return kHatchedFillStyle; }
    [[nodiscard]] std::unique_ptr<tStyle> Clone() const override;

    void FillPolygon(const std::vector<QPointF>& points) override;
    void FillPolygon3D(const std::vector<tPoint3>& points) override;

    /// The setters set their attribute here and touch nothing else.
    void SetColor(const tColor& colour);
    /// 1 vertical, 2 forward diagonal, 3 backward diagonal, 4 cross, 5
    /// diagonal cross, any other value horizontal.
    void SetHatch(std::int32_t hatch);
    /// True leaves the gaps untouched.
    void SetTransparent(bool transparent);

    /// Each attribute comes from the nearest style up the chain of hatched
    /// fills that sets it; when none does: black, hatch 0, opaque.
    [[nodiscard]] tColor GetColor() const;
    [[nodiscard]] std::int32_t GetHatch() const;
    [[nodiscard]] bool GetTransparent() const;

private:
    /// Fills the device polygon in the colour of the draw state.
    void FillDevicePolygon(tPort& port, const std::vector<plat::POINT>& polygon);

    static constexpr std::uint8_t kColorSet = 1;
    static constexpr std::uint8_t kHatchSet = 2;
    static constexpr std::uint8_t kTransparentSet = 4;

    /// The nearest style of the chain that sets the attribute; null when none.
    [[nodiscard]] const tFillStyle43* Setter(std::uint8_t flag) const;

    std::uint8_t m_setFlags = 0;
    tColor m_colour;
    std::int32_t m_hatch = 0;
    std::uint8_t m_transparent = 0;
};
