/*
 * Changes one side of a map scale to a given amount and works out the other so that the ratio
 * stays the same.
 */
#include "core/values/ScaleValue.h"

#include <cmath>

namespace {

/// Numbers a scale can be worked out with.
bool AreFinite(double a, double b, double c)
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
}

}  // namespace

tScaleValue tScaleValue::ScaledToPaper(double x) const
{
    if (IsUnset() || m_paper == 0.0 || !AreFinite(m_paper, m_ground, x)) {
        return *this;
    }
    // From (1, 500), a paper amount of 2 gives (2, 1000).
    return {x, m_ground * x / m_paper};
}

tScaleValue tScaleValue::ScaledToGround(double x) const
{
    if (IsUnset() || m_ground == 0.0 || !AreFinite(m_paper, m_ground, x)) {
        return *this;
    }
    // From (1, 500), a ground amount of 1000 gives (2, 1000).
    return {m_paper * x / m_ground, x};
}
