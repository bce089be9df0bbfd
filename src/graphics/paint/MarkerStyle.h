#pragma once

#include "graphics/paint/Color.h"
#include "graphics/paint/PointStyle.h"

/// A marker with a coordinate space, colour, size and angle, each taken from
/// the parent marker when not set here. The library's marker draws the
/// point's pixel; the program's markers derive from it to draw shapes.
class tMarkerStyle : public tPointStyle
{
public:
    tMarkerStyle() = default;

    [[nodiscard]] tStyle* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override { return kMarkerStyle; }
    [[nodiscard]] std::unique_ptr<tStyle> Clone() const override;

    /// The square of the size around the point in the marker's space,
    /// mapped back to world coordinates.
    [[nodiscard]] tExtents Extents(const tViewTransform& transform,
                                   double x,
                                   double y,
                                   double z,
                                   bool symbolExtents) const override;
    /// The point's pixel, when it lies in the port's client rectangle: in
    /// the marker's colour, or the port's background colour in modes 1 to 3.
    void Draw(double x, double y, double z) override;

    /// The space the size is measured in, a kind of tViewTransform::GetForward:
    /// 0 device, 1 view, 2 world.
    void SetSpace(int space);
    /// 0 when none sets it.
    [[nodiscard]] int GetSpace() const;
    void SetColor(const tColor& colour);
    /// Black when none sets it.
    [[nodiscard]] tColor GetColor() const;
    /// Half the marker's width in its space.
    void SetSize(double size);
    [[nodiscard]] double GetSize() const;
    /// Radians.
    void SetAngle(double angle);
    [[nodiscard]] double GetAngle() const;

private:
    static constexpr std::uint8_t kSpaceSet = 1;
    static constexpr std::uint8_t kColorSet = 2;
    static constexpr std::uint8_t kSizeSet = 4;
    static constexpr std::uint8_t kAngleSet = 8;

    [[nodiscard]] const tMarkerStyle* Setter(std::uint8_t bit) const;

    int m_space = 0;
    tColor m_colour;
    double m_size = 0.0;
    double m_angle = 0.0;
};
