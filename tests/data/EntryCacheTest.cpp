/*
 * Checks a keyed cache of entries with limited capacity: which entry leaves when it is full, who
 * owns the copies, and what a change of capacity drops. The tests put small test entries in and
 * read them back through Held. A lookup there also makes the entry the most recent, so the order
 * of the checks is part of the scenario.
 */
#include "data/file/EntryCache.h"
#include "support/TestRecordFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using velmor::test::tTestEntry;

// The cast is unchecked, so the caches here may hold nothing but tTestEntry. The text is copied
// out before the fetched entry goes out of scope.
std::string Held(tEntryCache& cache, std::int32_t n)
{
    const auto entry = cache.Get(n);
    return entry ? static_cast<const tTestEntry&>(*entry).m_bytes : std::string("miss");
}

TEST(EntryCache, LeastRecentlyUsedGoesFirst)
{
    tEntryCache cache(2);
    cache.Put(1, tTestEntry(1, "one"));
    cache.Put(2, tTestEntry(1, "two"));
    EXPECT_EQ(Held(cache, 1), "one");  // 1 is now the most recent
    cache.Put(3, tTestEntry(1, "three"));
    EXPECT_EQ(Held(cache, 2), "miss");
    EXPECT_EQ(Held(cache, 1), "one");
    EXPECT_EQ(Held(cache, 3), "three");
}

TEST(EntryCache, PutOfACachedEntryReplacesItWithoutEvicting)
{
    tEntryCache cache(2);
    cache.Put(1, tTestEntry(1, "one"));
    cache.Put(2, tTestEntry(1, "two"));
    cache.Put(1, tTestEntry(1, "uno"));
    EXPECT_EQ(cache.GetCount(), 2);
    // 1 moved to the front, so 2 is the one a new entry evicts.
    cache.Put(3, tTestEntry(1, "three"));
    EXPECT_EQ(Held(cache, 1), "uno");
    EXPECT_EQ(Held(cache, 2), "miss");
}

TEST(EntryCache, CopiesBelongToTheCacheAndToTheCaller)
{
    tEntryCache cache(4);
    tTestEntry entry(2, "kept");
    cache.Put(7, entry);
    entry.m_bytes = "changed by the caller";
    auto first = cache.Get(7);
    // Writes to the fetched copy; a second Get must still see "kept".
    static_cast<tTestEntry&>(*first).m_bytes = "changed by a reader";
    EXPECT_EQ(Held(cache, 7), "kept");
    EXPECT_EQ(first->GetType(), 2);
}

TEST(EntryCache, CapacityZeroEmptiesAndTurnsOff)
{
    tEntryCache cache(3);
    cache.Put(1, tTestEntry(1, "one"));
    cache.Put(2, tTestEntry(1, "two"));
    EXPECT_EQ(cache.SetCapacity(0), 3);
    EXPECT_EQ(cache.GetCount(), 0);
    cache.Put(4, tTestEntry(1, "four"));
    EXPECT_EQ(Held(cache, 4), "miss");
    // Caching comes back, the dropped copies do not.
    EXPECT_EQ(cache.SetCapacity(3), 0);
    EXPECT_EQ(Held(cache, 1), "miss");
    cache.Put(5, tTestEntry(1, "five"));
    EXPECT_EQ(Held(cache, 5), "five");
}

TEST(EntryCache, ShrinkingDropsTheOldest)
{
    tEntryCache cache(3);
    cache.Put(1, tTestEntry(1, "one"));
    cache.Put(2, tTestEntry(1, "two"));
    cache.Put(3, tTestEntry(1, "three"));
    // SetCapacity returns the capacity it replaces, here 3, not the number of entries left.
    EXPECT_EQ(cache.SetCapacity(1), 3);
    EXPECT_EQ(cache.GetCount(), 1);
    EXPECT_EQ(Held(cache, 3), "three");
    // A negative capacity acts like zero and drops the last entry.
    EXPECT_EQ(cache.SetCapacity(-5), 1);
    EXPECT_EQ(cache.GetCount(), 0);
}

}  // namespace
