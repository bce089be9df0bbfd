#pragma once

#include "graphics/displaylist/RangeIterator.h"
#include "graphics/displaylist/SortedRangeQuery.h"
#include "graphics/fastbackdrop/FastBackdropPrimitives.h"
#include "graphics/geometry/Extents.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

/// The primitives of one fast backdrop file, owned, in file order, which is
/// ascending order of their left edges, with the file's extent and the
/// largest width of its objects. Its range walks find the primitives of a
/// window by a binary search on the left edge started at the window's left
/// edge minus the largest width. Used under the lock of the backdrop list
/// that owns it.
class tFBKPrimitiveList
{
public:
    /// Room for `count` primitives; a count beyond what a file could hold
    /// reserves nothing in advance.
    tFBKPrimitiveList(const tExtents& extent, std::uint32_t count, double largestWidth);

    [[nodiscard]] std::size_t GetCount() const { return m_primitives.size(); }
    [[nodiscard]] const tExtents& GetExtent() const { return m_extent; }
    [[nodiscard]] double GetLargestWidth() const { return m_largestWidth; }
    /// The count the list was made for.
    [[nodiscard]] std::uint32_t GetReservedCount() const { return m_reserved; }

    /// Appends in file order; the list owns it. Null is ignored.
    void Add(std::unique_ptr<tFBKPrimitive> primitive);
    /// The extent and largest width after a conversion of the coordinates.
    void SetBounds(const tExtents& extent, double largestWidth);
    /// Stable, by left edge; an edge that is not a number sorts last.
    void SortByLeftEdge();
    /// The greatest right minus left edge of the primitives (finite ones).
    [[nodiscard]] double MeasureLargestWidth() const;

    /// The window query of an extent: its smaller and larger x, and the
    /// list's largest width.
    [[nodiscard]] std::unique_ptr<tSortedRangeQuery> MakeQuery(const tExtents& extent) const;
    [[nodiscard]] std::unique_ptr<tRangeIterator> IteratorForQuery(
        const tSortedRangeQuery& query) const;
    [[nodiscard]] std::unique_ptr<tRangeIterator> IteratorForExtent(const tExtents& extent) const;

    [[nodiscard]] std::span<const std::unique_ptr<tFBKPrimitive>> GetPrimitives() const
    {
        return m_primitives;
    }

private:
    std::vector<std::unique_ptr<tFBKPrimitive>> m_primitives;
    double m_largestWidth;
    tExtents m_extent;
    std::uint32_t m_reserved;
};
