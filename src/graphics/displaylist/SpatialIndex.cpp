/*
 * Keeps items sorted by their x range and hands out walks over those that meet a window. Adding
 * and removing change a multiset; the first walk after a change copies it into one sorted vector,
 * which tIndexWalk reads by a binary search and a forward scan. A walk refers to the index and to
 * that vector without owning them, so the index must outlive it and stay unchanged while it runs.
 * An interrupted walk is saved with GetQuery and taken up again through IteratorForQuery.
 */
#include "graphics/displaylist/SpatialIndex.h"

#include "platform/kernel/Unset.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace {

/// -1, 0 or 1 with the unset value before every set value.
int CompareCoordinate(double a, double b)
{
    // As a plain number 1e308 would sort near the end, so unset is tested first: unset against 5
    // gives -1, two unset values give 0.
    const bool aUnset = !IsSet(a);
    const bool bUnset = !IsSet(b);
    if (aUnset || bUnset) {
        return aUnset == bUnset ? 0 : (aUnset ? -1 : 1);
    }
    return a < b ? -1 : (b < a ? 1 : 0);
}

class tIndexWalk : public tRangeIterator
{
public:
    static constexpr std::ptrdiff_t kPrefetchDistance = 8;

    using Keys = std::vector<RangeKey>;

    tIndexWalk(const tSpatialIndex& index,
               const Keys& keys,
               double low,
               double high,
               tItemFilter filter,
               void* data,
               const std::optional<RangeKey>& start)
        : m_index(index)
        , m_keys(keys)
        , m_low(std::min(low, high))
        , m_high(std::max(low, high))
        , m_filter(filter)
        , m_data(data)
        , m_position(keys.end())
    {
        // The arguments are tested, not the members: std::min and std::max of 5 and NaN both give
        // 5 and would hide it.
        if (std::isnan(low) || std::isnan(high)) {
            return;  // nothing meets a NaN window
        }
        // With the window 10 to 20 and a width of 5, an entry that starts below 5 ends below 10
        // and can be passed over.
        const double first = m_low - index.GetWidth();
        const tSpatialIndex::KeyLess less;
        // An infinite low end less an infinite width is NaN, which has no place in the order, so
        // the scan then starts at the front. Otherwise the probe's equal ends and null item sort
        // it before the entries that start at the same x.
        m_position = std::isnan(first) ? keys.begin()
                                       : std::lower_bound(keys.begin(), keys.end(),
                                                          RangeKey{first, first, nullptr}, less);
        if (start) {
            // A resumed walk goes on at its entry, or where that entry was.
            const auto resume = std::lower_bound(keys.begin(), keys.end(), *start, less);
            // The later of the two positions wins, so a width that has grown since the
            // interruption does not bring back entries already passed.
            if (resume == keys.end() || (m_position != keys.end() && less(*m_position, *resume))) {
                m_position = resume;
            }
        }
        SkipToMatch();
    }

    std::unique_ptr<tIndexQuery> GetQuery() const override
    {
        std::optional<RangeKey> start;
        if (m_position != m_keys.end()) {
            // The key is saved rather than the iterator, which does not survive a rebuild of the
            // vector.
            start = *m_position;
        }
        return std::make_unique<tRangeQuery>(m_low, m_high, m_index.GetWidth(), m_filter, m_data,
                                             start);
    }

    void* Current() const override
    {
        return m_position == m_keys.end() ? nullptr : m_position->item;
    }

    void* Next() override
    {
        void* current = Current();
        Advance();
        return current;
    }

    void* Advance() override
    {
        if (m_position != m_keys.end()) {
            ++m_position;
            SkipToMatch();
        }
        return Current();
    }

    std::size_t GetPlace() const override
    {
        return m_position == m_keys.end() ? kNoPlace
                                          : static_cast<std::size_t>(m_position - m_keys.begin());
    }

    void* SkipTo(std::size_t place) override
    {
        // A place at or behind the current one still moves on by one, so a caller that loops on
        // SkipTo cannot stall.
        if (m_position == m_keys.end() || place <= GetPlace()) {
            return Advance();
        }
        m_position = place >= m_keys.size() ? m_keys.end()
                                            : m_keys.begin() + static_cast<std::ptrdiff_t>(place);
        SkipToMatch();
        return Current();
    }

private:
    bool Meets(const RangeKey& key) const
    {
        // Start inside, end inside, or window spanned. For 10 to 20 these are 18 to 30, 5 to 12
        // and 5 to 30; touching an edge counts.
        return (m_low <= key.minX && key.minX <= m_high)
               || (m_low <= key.maxX && key.maxX <= m_high)
               || (key.minX < m_low && key.maxX > m_high);
    }

    /// Moves forward to the first matching entry; ends the walk at the
    /// first entry that starts beyond the window: entries are stored low
    /// end first, so no later one can meet it. Unset entries sort first and
    /// never end the walk.
    void SkipToMatch()
    {
        for (; m_position != m_keys.end(); ++m_position) {
            const RangeKey& key = *m_position;
            // The filter and the drawing read the items, which lie in memory
            // in the order they were made, not in this one: ask for the
            // item a few entries ahead early.
            if (m_keys.end() - m_position > kPrefetchDistance) {
                // The test above keeps the entry 8 ahead inside the vector: of 20 entries, index
                // 11 still asks for index 19, index 12 asks for none.
                __builtin_prefetch((m_position + kPrefetchDistance)->item);
            }
            if (IsSet(key.minX) && key.minX > m_high) {
                m_position = m_keys.end();
                return;
            }
            if (Meets(key) && (m_filter == nullptr || m_filter(key.item, m_data) != 0)) {
                return;
            }
        }
    }

    const tSpatialIndex& m_index;
    const Keys& m_keys;
    double m_low;
    double m_high;
    tItemFilter m_filter;
    void* m_data;
    Keys::const_iterator m_position;
};

}  // namespace

bool tSpatialIndex::KeyLess::operator()(const RangeKey& a, const RangeKey& b) const
{
    if (const int c = CompareCoordinate(a.minX, b.minX); c != 0) {
        return c < 0;
    }
    if (const int c = CompareCoordinate(a.maxX, b.maxX); c != 0) {
        return c < 0;
    }
    // std::less orders unrelated pointers too, which a plain < does not promise.
    return std::less<const void*>()(a.item, b.item);
}

RangeKey tSpatialIndex::MakeKey(void* item, const tExtents& extents)
{
    double a = extents.x1;
    double b = extents.x2;
    if (std::isnan(a) || std::isnan(b)) {
        // NaN would break the order of the whole set.
        return {kUnset, kUnset, item};
    }
    // Ends 7 and 3 are stored as 3 and 7. An unset end counts as the lower one and becomes minX.
    if (CompareCoordinate(b, a) < 0) {
        std::swap(a, b);
    }
    return {a, b, item};
}

void tSpatialIndex::DoAdd(void* item, const tExtents& extents)
{
    const RangeKey key = MakeKey(item, extents);
    // Two infinite ends of one sign give NaN, which fails the test.
    if (const double width = key.maxX - key.minX; width > m_width) {
        m_width = width;
    }
    m_keys.insert(key);  // after any equal keys
    m_orderedValid = false;
}

void tSpatialIndex::DoRemove(void* item, const tExtents& extents)
{
    // Found only with the extents given when the item was added; other extents miss and change
    // nothing. Of several equal keys one is removed.
    const auto it = m_keys.find(MakeKey(item, extents));
    if (it != m_keys.end()) {
        m_keys.erase(it);
        m_orderedValid = false;
    }
}

void tSpatialIndex::DoClear()
{
    m_keys.clear();
    // No entry is left that needs the old width, so it may start again from zero.
    m_width = 0.0;
    m_orderedValid = false;
}

const std::vector<RangeKey>& tSpatialIndex::OrderedKeys() const
{
    if (!m_orderedValid) {
        // Overwrites the vector that earlier walks hold iterators into, which is why a change to
        // the index ends their use.
        m_ordered.assign(m_keys.begin(), m_keys.end());
        m_orderedValid = true;
        ++m_orderedVersion;
    }
    return m_ordered;
}

std::unique_ptr<tRangeIterator> tSpatialIndex::IteratorForQuery(const tIndexQuery& query) const
{
    if (query.QueryType(tIndexQuery::kRangeQueryType) == nullptr) {
        return nullptr;
    }
    // A sorted-vector query passes the type test as well, but has neither filter nor start entry;
    // the cast turns it away.
    const auto* range = dynamic_cast<const tRangeQuery*>(&query);
    if (range == nullptr) {
        return nullptr;
    }
    // The query's own width is not passed on: the walk reads the index's present one, which covers
    // wider items added since.
    return std::make_unique<tIndexWalk>(*this, OrderedKeys(), range->GetLow(), range->GetHigh(),
                                        range->GetFilter(), range->GetData(), range->GetStart());
}

std::unique_ptr<tRangeIterator> tSpatialIndex::IteratorForExtents(const tExtents& extents,
                                                                  tItemFilter filter,
                                                                  void* data) const
{
    return std::make_unique<tIndexWalk>(*this, OrderedKeys(), extents.x1, extents.x2, filter, data,
                                        std::nullopt);
}

std::unique_ptr<tIndexQuery> tSpatialIndex::MakeQuery(const tExtents& extents,
                                                      tItemFilter filter,
                                                      void* data) const
{
    // Makes no walk and leaves the sorted vector alone; without a start entry the query covers the
    // window from its beginning.
    return std::make_unique<tRangeQuery>(extents.x1, extents.x2, m_width, filter, data);
}
