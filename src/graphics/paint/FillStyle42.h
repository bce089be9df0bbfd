#pragma once

#include "graphics/paint/Color.h"
#include "graphics/paint/FillStyle.h"

/// A solid fill in one colour.
class tFillStyle42 : public tFillStyle
{
public:
    tFillStyle42() = default;

    [[nodiscard]] tStyle* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override { return kSolidFillStyle; }
    [[nodiscard]] std::unique_ptr<tStyle> Clone() const override;

    void FillPolygon(const std::vector<QPointF>& points) override;
    void FillPolygon3D(const std::vector<tPoint3>& points) override;

    /// Sets the colour here; nothing else changes.
    void SetColor(const tColor& colour);
    /// This style's colour when set here, else its parent's when the parent
    /// is a solid fill too; black when the chain ends unset.
    [[nodiscard]] tColor GetColor() const;

private:
    /// Fills the device polygon in the colour of the draw state.
    void FillDevicePolygon(tPort& port, const std::vector<plat::POINT>& polygon);

    static constexpr std::uint8_t kColorSet = 1;

    std::uint8_t m_setFlags = 0;
    tColor m_colour;
};
