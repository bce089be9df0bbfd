#pragma once

#include "graphics/displaylist/IndexQuery.h"

#include <cstddef>
#include <memory>

/// A walk over the objects of an index whose x range meets a window, in the
/// index's order. Objects are handed out untyped: a display list's index
/// holds its items, a backdrop list's its primitives. Owned by its caller,
/// who uses it under the lock of the list whose index it walks; a change
/// to the index ends its use.
class tRangeIterator
{
public:
    tRangeIterator() = default;
    virtual ~tRangeIterator() = default;
    tRangeIterator(const tRangeIterator&) = delete;
    tRangeIterator& operator=(const tRangeIterator&) = delete;

    /// A new query that walks again from the current object on.
    [[nodiscard]] virtual std::unique_ptr<tIndexQuery> GetQuery() const = 0;
    /// The current object, or null when the walk has ended.
    [[nodiscard]] virtual void* Current() const = 0;
    /// The current object; then moves on.
    virtual void* Next() = 0;
    /// Moves on; then the new current object.
    virtual void* Advance() = 0;

    /// The answer of GetPlace for a walk without places, or at its end.
    static constexpr std::size_t kNoPlace = static_cast<std::size_t>(-1);
    /// The current object's place among the ordered entries of the index,
    /// for a walk over such entries; kNoPlace otherwise.
    [[nodiscard]] virtual std::size_t GetPlace() const { return kNoPlace; }
    /// Moves on to the first object the walk hands out at or after the
    /// place, which lies beyond the current one; then the new current
    /// object. A walk without places moves on by one.
    virtual void* SkipTo(std::size_t /*place*/) { return Advance(); }
};
