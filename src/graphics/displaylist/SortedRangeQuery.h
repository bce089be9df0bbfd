#pragma once

#include "graphics/displaylist/IndexQuery.h"

/// A walk over a vector of objects sorted by start: the window low … high
/// and the widest object's width. Type id 10.
class tSortedRangeQuery : public tIndexQuery
{
public:
    tSortedRangeQuery(double low, double high, double width)
        : m_low(low)
        , m_high(high)
        , m_width(width)
    {}

    [[nodiscard]] const tIndexQuery* QueryType(int id) const override
    {
        return id == 0 || id == kRangeQueryType ? this : nullptr;
    }

    /// A sorted query with the same three values.
    [[nodiscard]] bool Equals(const tIndexQuery& other) const override
    {
        const auto* sorted = dynamic_cast<const tSortedRangeQuery*>(&other);
        return sorted != nullptr && sorted->m_low == m_low && sorted->m_high == m_high
               && sorted->m_width == m_width;
    }

    [[nodiscard]] double GetLow() const { return m_low; }
    [[nodiscard]] double GetHigh() const { return m_high; }
    [[nodiscard]] double GetWidth() const { return m_width; }

private:
    double m_low;
    double m_high;
    double m_width;
};
