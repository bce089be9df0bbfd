/*
 * Implements a fill style that draws nothing but can still be queried, cloned and given a value to
 * carry.
 */
#include "graphics/paint/HollowFillStyle.h"

tStyle* tHollowFillStyle::QueryType(std::uint16_t type)
{
    return type == kHollowFillStyle ? this : tFillStyle::QueryType(type);
}

std::unique_ptr<tStyle> tHollowFillStyle::Clone() const
{
    return std::make_unique<tHollowFillStyle>(*this);
}

void tHollowFillStyle::FillPolygon(const std::vector<QPointF>& /*points*/) {}

void tHollowFillStyle::FillPolygon3D(const std::vector<tPoint3>& /*points*/) {}

void tHollowFillStyle::SetFillValue(std::uint32_t first, std::uint32_t second)
{
    m_first = first;
    m_second = second;
    // Records that a value was given, which 0 and 0 alone could not show.
    m_valueSet = true;
}
