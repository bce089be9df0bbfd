#pragma once

#include "graphics/displaylist/IndexQuery.h"
#include "graphics/displaylist/ItemFilter.h"
#include "graphics/displaylist/RangeIterator.h"
#include "graphics/geometry/Extents.h"

#include <cstddef>
#include <memory>

/// The items of a display list, found by the extents they were added under.
/// The collection keeps the union of the extents added since it was made or
/// cleared; removing an item does not shrink it. Used under its display
/// list's lock; it locks nothing itself.
class tItemCollection
{
public:
    tItemCollection() = default;
    virtual ~tItemCollection() = default;
    tItemCollection(const tItemCollection&) = delete;
    tItemCollection& operator=(const tItemCollection&) = delete;

    /// Widens the extents by the item's, then adds the item.
    virtual void Add(void* item, const tExtents& extents);
    /// Removes the item added under these extents.
    virtual void Remove(void* item, const tExtents& extents);
    /// Removes every item; the extents become empty.
    virtual void Clear();
    [[nodiscard]] virtual tExtents GetExtents() const { return m_extents; }
    virtual void SetExtents(const tExtents& extents) { m_extents = extents; }

    [[nodiscard]] virtual std::size_t Count() const = 0;
    /// A walk described by a query this collection made; null for any other
    /// kind of query.
    [[nodiscard]] virtual std::unique_ptr<tRangeIterator> IteratorForQuery(
        const tIndexQuery& query) const = 0;
    /// A walk over the items whose x range meets the extents' and that the
    /// filter accepts (every item without a filter).
    [[nodiscard]] virtual std::unique_ptr<tRangeIterator> IteratorForExtents(
        const tExtents& extents,
        tItemFilter filter,
        void* data) const = 0;
    /// A query for the same walk, to be walked later.
    [[nodiscard]] virtual std::unique_ptr<tIndexQuery> MakeQuery(const tExtents& extents,
                                                                 tItemFilter filter,
                                                                 void* data) const = 0;

protected:
    virtual void DoAdd(void* item, const tExtents& extents) = 0;
    virtual void DoRemove(void* item, const tExtents& extents) = 0;
    virtual void DoClear() = 0;

private:
    tExtents m_extents{1};
};
