#include "graphics/geometry/ClipPoint.h"

tClipPoint::tClipPoint(double x, double y, double z)
    : m_x(x)
    , m_y(y)
    , m_z(z)
    , m_left(x)
    , m_right(1.0 - x)
    , m_bottom(y)
    , m_top(1.0 - y)
{
    // Written as "not at or above 0" so that a NaN coordinate is outside on
    // both of its edges and never counts as visible.
    if (!(m_left >= 0.0)) {
        m_outcode |= kLeft;
    }
    if (!(m_right >= 0.0)) {
        m_outcode |= kRight;
    }
    if (!(m_bottom >= 0.0)) {
        m_outcode |= kBottom;
    }
    if (!(m_top >= 0.0)) {
        m_outcode |= kTop;
    }
}

double tClipPoint::EdgeDistance(std::uint8_t edge) const
{
    switch (edge) {
    case kLeft:
        return m_left;
    case kRight:
        return m_right;
    case kBottom:
        return m_bottom;
    case kTop:
        return m_top;
    default:
        return 0.0;
    }
}

tClipPoint tClipPoint::Interpolate(double t, const tClipPoint& other) const
{
    return {m_x + (other.m_x - m_x) * t, m_y + (other.m_y - m_y) * t, 0.0};
}
