/*
 * Grows a paged index of entry records and checks the page counts and cell contents around each
 * page boundary, then at full capacity and after a clear. Record derives the fields from the
 * record number, so a record found in the wrong cell shows up. Fill extends an index up to a given
 * count.
 */
#include "data/file/EntryIndex.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// For n = 128 this gives code 3, offset 1673 and flags 128. The flags repeat after 256 records,
// the offsets do not.
tEntryIndexRecord Record(std::int32_t n)
{
    tEntryIndexRecord record;
    record.code = n % 7 + 1;
    record.offset = 9 + std::int64_t{n} * 13;
    record.flags = static_cast<std::uint8_t>(n & 0xff);
    return record;
}

// Starts at the present count, so repeated calls extend one index. A failed ASSERT leaves this
// helper, not the calling test.
void Fill(tEntryIndex& index, std::int32_t count)
{
    for (std::int32_t n = index.Count(); n < count; ++n) {
        ASSERT_TRUE(index.Append(Record(n)));
    }
}

// The page boundaries: 128 records a leaf page, 128 leaf pages a middle page.
TEST(EntryIndex, PagesFillAtTheirBoundaries)
{
    struct Case
    {
        std::int32_t count;
        std::int32_t leaves;
        std::int32_t middles;
    };
    // Counts must ascend, because one index grows through the cases. For example, 32769 is 2 *
    // 16384 + 1: 257 leaf pages under 3 middle pages.
    const Case cases[] = {
        {0, 0, 0},       {1, 1, 1},       {127, 1, 1},     {128, 1, 1},     {129, 2, 1},
        {16383, 128, 1}, {16384, 128, 1}, {16385, 129, 2}, {32769, 257, 3},
    };
    tEntryIndex index;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        Fill(index, c.count);
        EXPECT_EQ(index.Count(), c.count);
        EXPECT_EQ(index.GetLeafPageCount(), c.leaves);
        EXPECT_EQ(index.GetMiddlePageCount(), c.middles);
    }
    // Every record sits in its own cell, across both kinds of boundary.
    for (const std::int32_t n : {0, 126, 127, 128, 129, 16383, 16384, 16385, 32768}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(index.At(n).offset, 9 + std::int64_t{n} * 13);
        EXPECT_EQ(index.At(n).code, n % 7 + 1);
        EXPECT_EQ(index.At(n).flags, n & 0xff);
    }
    index.At(128).flags = 0x55;
    EXPECT_EQ(index.At(127).flags, 127);
    EXPECT_EQ(index.At(128).flags, 0x55);
}

TEST(EntryIndex, FullIndexRefusesAndClearStartsOver)
{
    tEntryIndex index;
    Fill(index, tEntryIndex::kCapacity);
    EXPECT_TRUE(index.IsFull());
    // 128 * 128 * 128 records.
    EXPECT_EQ(index.Count(), 2097152);
    EXPECT_FALSE(index.Append(Record(1)));
    EXPECT_EQ(index.Count(), 2097152);
    EXPECT_EQ(index.At(2097151).offset, Record(2097151).offset);

    index.Clear();
    EXPECT_EQ(index.Count(), 0);
    EXPECT_EQ(index.GetLeafPageCount(), 0);
    ASSERT_TRUE(index.Append(Record(5)));
    EXPECT_EQ(index.At(0).offset, Record(5).offset);
}

TEST(EntryIndex, RecordsAreHeldInSixteenBytes)
{
    EXPECT_LE(sizeof(tEntryIndexRecord), 16u);
}

}  // namespace
