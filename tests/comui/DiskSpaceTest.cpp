/*
 * Checks how byte counts are written in units of 1024 and how a folder that cannot be asked for
 * its free space is reported.
 */
#include "comui/files/DiskSpace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(DiskSpace, SizesAreShownInTheLargestUnitThatKeepsANumberOfOneAtLeast)
{
    struct Row
    {
        std::uint64_t bytes;
        int decimals;
        const char* text;
    };
    // A unit is taken once the count reaches it: 1023 stays in bytes, 1024 is 1 KB, and 1536 /
    // 1024 gives 1.5 KB. PB is the last unit, so the largest 64-bit count, just under 2^64, gives
    // 2^64 / 2^50 = 16384 PB.
    for (const Row& row : std::vector<Row>{{0, 0, "0 bytes"},
                                           {1023, 0, "1023 bytes"},
                                           {1024, 0, "1 KB"},
                                           {1536, 1, "1.5 KB"},
                                           {5368709120, 0, "5 GB"},
                                           {999ULL << 30, 0, "999 GB"},
                                           {3ULL << 40, 0, "3 TB"},
                                           {~std::uint64_t{0}, 0, "16384 PB"}}) {
        EXPECT_EQ(CtDiskSpace::FormatSize(row.bytes, row.decimals), QLatin1String(row.text))
            << row.bytes;
    }
    // No answer is an empty optional, which a caller can tell from a full disk with 0 bytes free.
    EXPECT_FALSE(CtDiskSpace::GetFreeBytes(QString()).has_value());
    EXPECT_FALSE(CtDiskSpace::GetFreeBytes(QStringLiteral("/no/such/folder")).has_value());
}

}  // namespace
