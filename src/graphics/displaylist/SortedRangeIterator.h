#pragma once

#include "graphics/displaylist/RangeIterator.h"
#include "graphics/displaylist/SortedRangeQuery.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>

/// A range walk over objects already sorted by start, such as the
/// primitives of a backdrop file in file order. `Element` is a pointer or a
/// smart pointer to an object with GetStart() and GetEnd(); the walk hands
/// out the objects. With the widest object's width w, no object that starts
/// before low − w can reach the window: the walk begins at the first object
/// that starts at or after it (a binary search), hands out those that end at
/// or after low, and ends at the first object that starts beyond high.
/// The vector must outlive the walk and not change during it.
template <typename Element>
class tSortedRangeIterator : public tRangeIterator
{
public:
    tSortedRangeIterator(std::span<const Element> objects, double low, double high, double width)
        : m_objects(objects)
        , m_low(low)
        , m_high(high)
        , m_width(width)
        , m_index(objects.size())
    {
        if (objects.empty() || objects.back()->GetEnd() < low - width) {
            return;
        }
        const auto first = std::partition_point(
            objects.begin(), objects.end(),
            [limit = low - width](const Element& e) { return e->GetStart() < limit; });
        m_index = static_cast<std::size_t>(first - objects.begin());
        SkipToAccepted();
    }

    tSortedRangeIterator(std::span<const Element> objects, const tSortedRangeQuery& query)
        : tSortedRangeIterator(objects, query.GetLow(), query.GetHigh(), query.GetWidth())
    {}

    [[nodiscard]] std::unique_ptr<tIndexQuery> GetQuery() const override
    {
        return std::make_unique<tSortedRangeQuery>(m_low, m_high, m_width);
    }

    [[nodiscard]] void* Current() const override
    {
        return m_index < m_objects.size() ? std::to_address(m_objects[m_index]) : nullptr;
    }

    void* Next() override
    {
        void* current = Current();
        Advance();
        return current;
    }

    void* Advance() override
    {
        if (m_index < m_objects.size()) {
            ++m_index;
            SkipToAccepted();
        }
        return Current();
    }

private:
    void SkipToAccepted()
    {
        for (; m_index < m_objects.size(); ++m_index) {
            const Element& e = m_objects[m_index];
            if (e->GetStart() > m_high) {
                m_index = m_objects.size();
                return;
            }
            if (e->GetEnd() >= m_low) {
                return;
            }
        }
    }

    std::span<const Element> m_objects;
    double m_low;
    double m_high;
    double m_width;
    std::size_t m_index;
};
