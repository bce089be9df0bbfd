/*
 * Checks the spatial index and the sorted range iterator against plain scans that test every
 * interval. Both keep x ranges ordered by their low end and know a width, which bounds how far
 * left of a window a walk has to begin. The helpers sort the expected items in the index's own
 * order, so the comparisons cover the order as well as the set of items found. Further tests use
 * small, hand-made sets for window edges, unset extents, and queries that resume a walk after the
 * index has changed.
 */
#include "graphics/displaylist/SortedRangeIterator.h"
#include "graphics/displaylist/SpatialIndex.h"
#include "graphics/support/Geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

namespace {

using velmor::test::Box;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/// Items are addresses in this array; the index never reads through them.
struct Items
{
    explicit Items(std::size_t n)
        : cells(n)
    {}
    void* operator[](std::size_t i) { return &cells[i]; }
    std::size_t IndexOf(const void* item) const
    {
        return static_cast<std::size_t>(static_cast<const int*>(item) - cells.data());
    }
    std::vector<int> cells;
};

std::vector<void*> Walk(tRangeIterator& it)
{
    std::vector<void*> items;
    // Next returns the current item and then moves on; null marks the end of the walk.
    while (void* item = it.Next()) {
        items.push_back(item);
    }
    return items;
}

std::vector<void*> Walk(const tSpatialIndex& index,
                        const tExtents& window,
                        tItemFilter filter = nullptr,
                        void* data = nullptr)
{
    auto it = index.IteratorForExtents(window, filter, data);
    return Walk(*it);
}

/// An item's x range as the full scan sees it, low end first.
struct Interval
{
    double a;
    double b;
    void* item;
};

/// The intervals in the index's order (low end, high end, address).
std::vector<Interval> Sorted(std::vector<Interval> intervals)
{
    std::sort(intervals.begin(), intervals.end(), [](const Interval& x, const Interval& y) {
        return std::tie(x.a, x.b) != std::tie(y.a, y.b) ? std::tie(x.a, x.b) < std::tie(y.a, y.b)
                                                        : std::less<const void*>()(x.item, y.item);
    });
    return intervals;
}

std::vector<void*> Scan(const std::vector<Interval>& sorted,
                        double low,
                        double high,
                        const std::function<bool(void*)>& accept)
{
    std::vector<void*> found;
    for (const Interval& i : sorted) {
        // Both ends count as inside: a range from 5 to 10 meets a window from 10 to 20. The scan
        // looks at every interval and uses no width, so it cannot share a mistake in where a walk
        // begins.
        if (i.b >= low && i.a <= high && accept(i.item)) {
            found.push_back(i.item);
        }
    }
    return found;
}

// A nonzero result keeps the item. The data pointer must be the Items array that the item came
// from.
int EvenOnly(void* item, void* data)
{
    return static_cast<Items*>(data)->IndexOf(item) % 2 == 0 ? 1 : 0;
}

TEST(SpatialIndex, MatchesAFullScan)
{
    constexpr std::size_t kCount = 10000;
    Items items(kCount);
    // A fixed seed makes the generator produce the same sequence in every run.
    std::mt19937 random(20261214);
    std::uniform_real_distribution<double> start(0.0, 1000.0);
    std::exponential_distribution<double> length(0.2);
    std::vector<Interval> intervals;
    tSpatialIndex index;
    for (std::size_t i = 0; i < kCount; ++i) {
        Interval interval{0, 0, items[i]};
        if (i % 10 == 9) {
            // Same extents as the one before: both are kept.
            interval.a = intervals.back().a;
            interval.b = intervals.back().b;
        } else {
            interval.a = start(random);
            interval.b = interval.a + length(random);
        }
        if (i == 5000) {
            interval = {-200.0, 1500.0, items[i]};  // the widest, spans everything
        }
        intervals.push_back(interval);
        // Half are added with their x ends swapped: stored low end first.
        index.Add(interval.item, i % 2 == 0 ? Box(interval.a, 0, interval.b, 1)
                                            : Box(interval.b, 0, interval.a, 1));
    }
    ASSERT_EQ(index.Count(), kCount);

    // Sorts the intervals anew at each call, so they must be changed together with the index
    // beforehand. The generator runs on between calls, so each stage gets other windows.
    const auto check = [&](const char* stage) {
        SCOPED_TRACE(stage);
        const std::vector<Interval> sorted = Sorted(intervals);
        std::uniform_real_distribution<double> windowLength(0.0, 100.0);
        for (int w = 0; w < 200; ++w) {
            const double low = start(random) - 50.0;
            const double high = low + windowLength(random);
            SCOPED_TRACE(low);
            ASSERT_EQ(Walk(index, Box(low, 0, high, 1)),
                      Scan(sorted, low, high, [](void*) { return true; }));
            ASSERT_EQ(Walk(index, Box(low, 0, high, 1), &EvenOnly, &items),
                      Scan(sorted, low, high,
                           [&items](void* item) { return items.IndexOf(item) % 2 == 0; }));
        }
    };
    check("all items");

    // Removing the widest keeps the width, so walks still start early enough
    // for the long ones that remain.
    const double width = index.GetWidth();
    // The widest item runs from -200 to 1500, which gives 1500 + 200 = 1700. For a window starting
    // at 100, a walk then has to look back as far as 100 - 1700 = -1600.
    EXPECT_EQ(width, 1700.0);
    index.Remove(items[5000], Box(-200, 0, 1500, 1));
    intervals.erase(intervals.begin() + 5000);
    EXPECT_EQ(index.GetWidth(), width);
    EXPECT_EQ(index.Count(), kCount - 1);
    check("widest removed");

    // Of two items with the same extents, removing one leaves the other.
    const Interval twin = intervals[19];
    ASSERT_EQ(twin.a, intervals[18].a);
    // Item 19 was added with its x ends swapped, but is removed with the low end first. The entry
    // is found all the same, because it is stored that way.
    index.Remove(twin.item, Box(twin.a, 0, twin.b, 1));
    intervals.erase(intervals.begin() + 19);
    EXPECT_EQ(index.Count(), kCount - 2);
    // A window of no width, right on the low end of the twins; it still meets both, as edges
    // count.
    const std::vector<void*> found = Walk(index, Box(twin.a, 0, twin.a, 1));
    EXPECT_EQ(std::count(found.begin(), found.end(), twin.item), 0);
    EXPECT_EQ(std::count(found.begin(), found.end(), intervals[18].item), 1);
    check("one twin removed");

    // Removing an entry that is not there changes nothing.
    index.Remove(items[1], Box(-5, 0, -4, 1));
    EXPECT_EQ(index.Count(), kCount - 2);
}

TEST(SpatialIndex, EdgesOfTheWindow)
{
    Items items(8);
    tSpatialIndex index;
    // An empty index still gives an iterator, one whose current item is null.
    EXPECT_EQ(index.IteratorForExtents(Box(0, 0, 10, 10), nullptr, nullptr)->Current(), nullptr);
    EXPECT_TRUE(index.GetExtents().IsEmpty());

    index.Add(items[0], Box(-20, 0, 5, 1));     // starts left, ends inside
    index.Add(items[1], Box(-100, 0, 100, 1));  // spans the window
    index.Add(items[2], Box(10, 0, 30, 1));     // starts on the high edge
    index.Add(items[3], Box(10.5, 0, 30, 1));   // beyond
    index.Add(items[4], tExtents(1));           // empty extents: unset
    index.Add(items[5], Box(kNaN, 0, 3, 1));    // NaN: stored as unset
    index.Add(items[6], Box(-30, 0, -0.5, 1));  // ends left of it
    // The two unset items count as entries, but add nothing to the width or the extents. Item 1
    // alone sets both: 100 + 100 = 200.
    EXPECT_EQ(index.Count(), 7u);
    EXPECT_EQ(index.GetWidth(), 200.0);
    EXPECT_EQ(index.GetExtents(), Box(-100, 0, 100, 1));

    // By low end the order is item 1 at -100, item 6 at -30, item 0 at -20 and item 2 at 10. Item
    // 6 lies between the matches and is skipped, since it ends at -0.5.
    const std::vector<void*> expected = {items[1], items[0], items[2]};
    EXPECT_EQ(Walk(index, Box(0, 0, 10, 10)), expected);
    EXPECT_EQ(Walk(index, Box(10, 0, 0, 10)), expected);  // swapped window
    EXPECT_TRUE(Walk(index, Box(kNaN, 0, 10, 10)).empty());

    auto it = index.IteratorForExtents(Box(0, 0, 10, 10), nullptr, nullptr);
    EXPECT_EQ(it->Current(), items[1]);
    // Advance moves first and returns the new item, while Next returns the item it leaves. Past
    // the end, Advance keeps returning null.
    EXPECT_EQ(it->Advance(), items[0]);
    EXPECT_EQ(it->Next(), items[0]);
    EXPECT_EQ(it->Current(), items[2]);
    EXPECT_EQ(it->Advance(), nullptr);
    EXPECT_EQ(it->Advance(), nullptr);

    // Unset entries can be removed with the extents they were added with, even NaN, which compares
    // unequal to itself.
    index.Remove(items[5], Box(kNaN, 0, 3, 1));
    index.Remove(items[4], tExtents(1));
    EXPECT_EQ(index.Count(), 5u);

    index.Clear();
    EXPECT_EQ(index.Count(), 0u);
    // Clearing resets the width to 0, whereas removing items leaves it as it was.
    EXPECT_EQ(index.GetWidth(), 0.0);
    EXPECT_TRUE(index.GetExtents().IsEmpty());
}

TEST(SpatialIndex, QueriesCompareAndResumeAtTheirItem)
{
    Items items(10);
    tSpatialIndex index;
    for (std::size_t i = 0; i < 10; ++i) {
        index.Add(items[i], Box(static_cast<double>(i), 0, i + 0.5, 1));
    }
    const tExtents window = Box(0, 0, 100, 1);
    const auto made = index.MakeQuery(window, &EvenOnly, &items);
    // Equality covers the window and the filter as well as the kind of query: changing the high
    // end from 100 to 99 or dropping the filter is enough to differ.
    EXPECT_TRUE(made->Equals(*index.MakeQuery(window, &EvenOnly, &items)));
    EXPECT_FALSE(made->Equals(*index.MakeQuery(window, nullptr, &items)));
    EXPECT_FALSE(made->Equals(*index.MakeQuery(Box(0, 0, 99, 1), &EvenOnly, &items)));
    EXPECT_FALSE(made->Equals(tSortedRangeQuery(0, 100, 0.5)));
    EXPECT_EQ(made->QueryType(10), made.get());
    EXPECT_EQ(made->QueryType(0), made.get());
    EXPECT_EQ(made->QueryType(11), nullptr);
    // The index gives no iterator for a query of another kind, so callers have to check for null.
    EXPECT_EQ(index.IteratorForQuery(tSortedRangeQuery(0, 100, 0.5)), nullptr);

    // Walk to the fourth even item and take the query of the rest.
    auto it = index.IteratorForQuery(*made);
    ASSERT_NE(it, nullptr);
    it->Advance();
    it->Advance();
    it->Advance();
    ASSERT_EQ(it->Current(), items[6]);
    // The query of the rest remembers where the walk stands, so it differs from the one that began
    // it. It remains usable after its iterator is gone.
    const auto rest = it->GetQuery();
    EXPECT_FALSE(rest->Equals(*made));
    EXPECT_TRUE(rest->Equals(*it->GetQuery()));
    it.reset();

    // Meanwhile an item that was drawn goes, another moves behind: the rest
    // still starts at item 6, where skipping a drawn count would not.
    index.Remove(items[0], Box(0, 0, 0.5, 1));
    index.Remove(items[2], Box(2, 0, 2.5, 1));
    index.Add(items[2], Box(20, 0, 21, 1));
    auto resumed = index.IteratorForQuery(*rest);
    // The even items are now in the order 4, 6, 8, 2. Skipping the three already walked would
    // leave item 2 alone, while resuming at item 6 gives 6, 8, 2.
    const std::vector<void*> expected = {items[6], items[8], items[2]};
    EXPECT_EQ(Walk(*resumed), expected);

    // The item itself removed: the walk goes on with the next one.
    index.Remove(items[6], Box(6, 0, 6.5, 1));
    auto after = index.IteratorForQuery(*rest);
    const std::vector<void*> next = {items[8], items[2]};
    EXPECT_EQ(Walk(*after), next);
}

// The smallest type the iterator accepts here: it has a start and an end, read through the two
// getters.
struct Span
{
    double start;
    double end;
    [[nodiscard]] double GetStart() const { return start; }
    [[nodiscard]] double GetEnd() const { return end; }
};

TEST(SortedRangeIterator, MatchesAFullScan)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> start(0.0, 1000.0);
    std::uniform_real_distribution<double> length(0.0, 30.0);
    std::vector<std::unique_ptr<Span>> objects;
    double width = 0.0;
    for (int i = 0; i < 2000; ++i) {
        const double a = start(random);
        const double w = length(random);
        // The width must be at least the longest length. With a smaller one, a walk could begin
        // too late and miss a long span that reaches into the window.
        width = std::max(width, w);
        objects.push_back(std::make_unique<Span>(Span{a, a + w}));
    }
    // The iterator relies on ascending starts. Spans with equal starts may end up in either order,
    // as the scan below goes through this same vector.
    std::sort(objects.begin(), objects.end(),
              [](const auto& x, const auto& y) { return x->start < y->start; });
    const std::span<const std::unique_ptr<Span>> view(objects);
    for (int w = 0; w < 200; ++w) {
        const double low = start(random) - 20.0;
        const double high = low + length(random) * 3;
        std::vector<void*> expected;
        for (const auto& o : objects) {
            if (o->end >= low && o->start <= high) {
                expected.push_back(o.get());
            }
        }
        tSortedRangeIterator it(view, low, high, width);
        ASSERT_EQ(Walk(it), expected);
        // The walk has already reached its end, yet the query equals one made from the bare range:
        // unlike the index's query, it holds no place to resume at.
        const auto query = it.GetQuery();
        EXPECT_TRUE(query->Equals(tSortedRangeQuery(low, high, width)));
        tSortedRangeIterator again(view, tSortedRangeQuery(low, high, width));
        ASSERT_EQ(Walk(again), expected);
    }

    // Starts lie below 1000 and lengths below 30, so this window is to the right of every span.
    tSortedRangeIterator right(view, 2000.0, 3000.0, width);
    EXPECT_EQ(right.Current(), nullptr);
    const std::vector<Span*> none;
    // Raw pointers serve as elements just as the unique_ptr ones above do, and an empty span ends
    // the walk at once.
    tSortedRangeIterator empty(std::span<Span* const>(none), 0.0, 10.0, 1.0);
    EXPECT_EQ(empty.Current(), nullptr);
}

}  // namespace
