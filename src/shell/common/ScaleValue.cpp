/*
 * Rescales a paper and ground pair to a new length on one side and keeps the ratio: paper 2 and
 * ground 1000, scaled to paper 5, give ground 2500. An unset pair, or one that would divide by
 * zero, comes back unchanged.
 */
#include "shell/common/ScaleValue.h"

tScaleValue tScaleValue::ScaledToPaper(double x) const
{
    if (IsUnset() || m_paper == 0.0) {
        return *this;
    }
    return {x, m_ground * x / m_paper};
}

tScaleValue tScaleValue::ScaledToGround(double x) const
{
    if (IsUnset() || m_ground == 0.0) {
        return *this;
    }
    return {m_paper * x / m_ground, x};
}
