#pragma once

#include <cstdint>

/// A point in the normalised space of a viewport, where the unit square
/// 0 <= x, y <= 1 is the visible area, with its signed distances to the
/// four sides and an outcode: bit 1 x < 0, bit 2 1 − x < 0, bit 4 y < 0,
/// bit 8 1 − y < 0. A NaN coordinate sets both bits of its axis. z is
/// carried, not tested. A plain value.
class tClipPoint
{
public:
    static constexpr std::uint8_t kLeft = 1;
    static constexpr std::uint8_t kRight = 2;
    static constexpr std::uint8_t kBottom = 4;
    static constexpr std::uint8_t kTop = 8;

    tClipPoint() = default;
    tClipPoint(double x, double y, double z);

    [[nodiscard]] bool IsInside() const { return m_outcode == 0; }
    /// The point lies on the visible side of the edge of that bit.
    [[nodiscard]] bool IsInsideEdge(std::uint8_t edge) const { return (m_outcode & edge) == 0; }
    [[nodiscard]] std::uint8_t GetOutcode() const { return m_outcode; }
    /// The distance for edge bit 1, 2, 4 or 8 (left, right, bottom, top);
    /// any other value gives 0.
    [[nodiscard]] double EdgeDistance(std::uint8_t edge) const;
    /// The point at parameter t on the way to `other`, with z 0.
    [[nodiscard]] tClipPoint Interpolate(double t, const tClipPoint& other) const;

    [[nodiscard]] double GetX() const { return m_x; }
    [[nodiscard]] double GetY() const { return m_y; }
    [[nodiscard]] double GetZ() const { return m_z; }

private:
    double m_x = 0.0;
    double m_y = 0.0;
    double m_z = 0.0;
    double m_left = 0.0;
    double m_right = 1.0;
    double m_bottom = 0.0;
    double m_top = 1.0;
    std::uint8_t m_outcode = 0;
};
