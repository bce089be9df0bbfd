#pragma once

#include "graphics/displaylist/ItemCollection.h"
#include "graphics/displaylist/RangeQuery.h"

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <set>
#include <vector>

/// The display list's index of its items by x range: an ordered multiset of
/// (minimum x, maximum x, item) and the width of the widest entry added
/// since the index was made or cleared. A walk over a window [low, high]
/// starts at the first entry whose minimum x is not below low − width (no
/// earlier entry can reach the window) and stops at the first entry whose
/// minimum x lies beyond high, so that it touches only the entries near the
/// window. The width never shrinks on removal, which keeps that start early
/// enough.
///
/// Order: by minimum x, then maximum x, the unset value 1e308 before every
/// set value, then by item address. An x range is stored low end first; a
/// range with a NaN end is stored as unset at both ends. Overlap is tested on x only; the filter
/// does the rest.
class tSpatialIndex : public tItemCollection
{
public:
    struct KeyLess
    {
        bool operator()(const RangeKey& a, const RangeKey& b) const;
    };
    using Keys = std::pmr::multiset<RangeKey, KeyLess>;

    tSpatialIndex() = default;
    ~tSpatialIndex() override = default;

    [[nodiscard]] std::size_t Count() const override { return m_keys.size(); }
    [[nodiscard]] std::unique_ptr<tRangeIterator> IteratorForQuery(
        const tIndexQuery& query) const override;
    [[nodiscard]] std::unique_ptr<tRangeIterator> IteratorForExtents(const tExtents& extents,
                                                                     tItemFilter filter,
                                                                     void* data) const override;
    [[nodiscard]] std::unique_ptr<tIndexQuery> MakeQuery(const tExtents& extents,
                                                         tItemFilter filter,
                                                         void* data) const override;

    /// The widest entry's maximum x − minimum x since the index was made or
    /// cleared.
    [[nodiscard]] double GetWidth() const { return m_width; }

    /// The key under which an item with these extents is stored.
    [[nodiscard]] static RangeKey MakeKey(void* item, const tExtents& extents);

    /// The keys in their order in one block, made again on the first walk
    /// after the set changed: walks read it instead of the tree, whose
    /// nodes lie scattered in memory. Like the set, read and changed only
    /// under the lock of the index's owner.
    [[nodiscard]] const std::vector<RangeKey>& OrderedKeys() const;
    /// Counts the times OrderedKeys was made again: what a caller worked
    /// out from those keys holds while the count stays.
    [[nodiscard]] std::uint64_t GetOrderedVersion() const { return m_orderedVersion; }

protected:
    void DoAdd(void* item, const tExtents& extents) override;
    void DoRemove(void* item, const tExtents& extents) override;
    void DoClear() override;

private:
    // The tree's nodes come from a pool of their own: one allocation per
    // many nodes instead of one per node.
    std::pmr::unsynchronized_pool_resource m_pool;
    Keys m_keys{&m_pool};
    mutable std::vector<RangeKey> m_ordered;
    mutable bool m_orderedValid = false;
    mutable std::uint64_t m_orderedVersion = 0;
    double m_width = 0.0;
};
