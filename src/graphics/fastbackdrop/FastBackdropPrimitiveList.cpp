/*
 * Holds a backdrop's primitives in one vector and hands out iterators over those in a horizontal
 * window. A query joins the window's x range with the stored largest width, so both that width and
 * the order of the vector have to fit the primitives. When edges have changed, SortByLeftEdge
 * restores the order, and MeasureLargestWidth returns the width that SetBounds then has to store.
 */
#include "graphics/fastbackdrop/FastBackdropPrimitiveList.h"

#include "graphics/displaylist/SortedRangeIterator.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

/// A header's count is a file's word: room is made in advance for at most
/// this many primitives, the rest as they come.
constexpr std::uint32_t kMostReserved = 1u << 24;

using tElement = std::unique_ptr<tFBKPrimitive>;

}  // namespace

tFBKPrimitiveList::tFBKPrimitiveList(const tExtents& extent,
                                     std::uint32_t count,
                                     double largestWidth)
    : m_largestWidth(largestWidth)
    , m_extent(extent)
    , m_reserved(count)
{
    m_primitives.reserve(std::min(count, kMostReserved));
}

void tFBKPrimitiveList::Add(std::unique_ptr<tFBKPrimitive> primitive)
{
    if (primitive) {
        m_primitives.push_back(std::move(primitive));
    }
}

void tFBKPrimitiveList::SetBounds(const tExtents& extent, double largestWidth)
{
    m_extent = extent;
    m_largestWidth = largestWidth;
}

std::unique_ptr<tSortedRangeQuery> tFBKPrimitiveList::MakeQuery(const tExtents& extent) const
{
    const double low = std::min(extent.x1, extent.x2);
    const double high = std::max(extent.x1, extent.x2);
    return std::make_unique<tSortedRangeQuery>(low, high, m_largestWidth);
}

std::unique_ptr<tRangeIterator> tFBKPrimitiveList::IteratorForQuery(
    const tSortedRangeQuery& query) const
{
    return std::make_unique<tSortedRangeIterator<tElement>>(std::span<const tElement>(m_primitives),
                                                            query);
}

std::unique_ptr<tRangeIterator> tFBKPrimitiveList::IteratorForExtent(const tExtents& extent) const
{
    return IteratorForQuery(*MakeQuery(extent));
}

void tFBKPrimitiveList::SortByLeftEdge()
{
    const auto key = [](const tElement& primitive) {
        const double left = primitive->GetLeft();
        // Comparing a NaN directly would break the strict weak ordering that the sort requires, so
        // it takes part as positive infinity.
        return std::isnan(left) ? std::numeric_limits<double>::infinity() : left;
    };
    const auto before = [&](const tElement& a, const tElement& b) {
        return key(a) < key(b);
    };
    // stable_sort may allocate a buffer, which a list already in order does not need; equal left
    // edges keep their earlier order.
    if (!std::is_sorted(m_primitives.begin(), m_primitives.end(), before)) {
        std::stable_sort(m_primitives.begin(), m_primitives.end(), before);
    }
}

double tFBKPrimitiveList::MeasureLargestWidth() const
{
    double widest = 0.0;
    for (const tElement& primitive : m_primitives) {
        const double width = primitive->GetRight() - primitive->GetLeft();
        // One infinite width would push the start of every finite window to minus infinity. A list
        // without finite widths answers 0.
        if (std::isfinite(width)) {
            widest = std::max(widest, width);
        }
    }
    return widest;
}
