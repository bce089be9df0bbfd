/*
 * Checks how precision figures are scaled to a confidence level, how the block that holds them is
 * laid out in memory, and how a value object reads them back. The scaling functions are tested on
 * their own first, then through the accessors of a value built from a block and a level. The last
 * test goes the other way and builds a block from figures already scaled. Unset entries must pass
 * through all of this without being multiplied.
 */
#include "core/formats/PrecisionValue.h"
#include "core/settings/ConfidenceFactors.h"
#include "core/values/Precision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

namespace {

class PrecisionValueTest : public ::testing::Test
{
protected:
    // The factors are static state that outlives a test, so they are reset on both sides: before,
    // to start from known factors, and after, to leave none changed for other tests.
    void SetUp() override { tConfidenceFactors::Reset(); }
    void TearDown() override { tConfidenceFactors::Reset(); }
};

TEST_F(PrecisionValueTest, ScalingByLevel)
{
    struct Case
    {
        const char* name;
        double (*scale)(double, int);
        double x;
        int level;
        double expected;
    };
    // Levels 0, 1 and 2 stand for 68%, 95% and 99%. At level 2 the value 2.0 is multiplied by 3,
    // 2.6 or 3.44 depending on the function. 1e308 marks an unset value and comes back as it is,
    // since 1e308 times 3 would overflow to infinity. A level outside the range, such as 7, leaves
    // the value unscaled.
    const Case cases[] = {
        {"positional 99%", &ScalePositionalPrecision, 2.0, 2, 6.0},
        {"horizontal 99%", &ScaleHorizontalPrecision, 2.0, 2, 5.2},
        {"ellipse 99%", &ScaleEllipsePrecision, 2.0, 2, 6.88},
        {"positional 68%", &ScalePositionalPrecision, 2.0, 0, 2.0},
        {"horizontal 95%", &ScaleHorizontalPrecision, 1.0, 1, 1.85},
        {"unset positional", &ScalePositionalPrecision, 1e308, 2, 1e308},
        {"unset horizontal", &ScaleHorizontalPrecision, 1e308, 1, 1e308},
        {"unset ellipse", &ScaleEllipsePrecision, 1e308, 0, 1e308},
        {"level out of range", &ScalePositionalPrecision, 2.0, 7, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(c.scale(c.x, c.level), c.expected);
    }
}

TEST_F(PrecisionValueTest, BlockIsEightyBytesInItsOrder)
{
    tPrecision block;
    block.Reset();
    block.Set(2, 0.5);
    unsigned char expected[80];
    const double unset = std::numeric_limits<double>::max();
    for (int i = 0; i < 9; ++i) {
        // Entries are numbered from 1, so Set(2) lands at index 1, which is byte offset 8. The
        // other eight doubles keep the largest double that Reset stores.
        const double value = i == 1 ? 0.5 : unset;
        std::memcpy(expected + std::ptrdiff_t{8} * i, &value, 8);
    }
    // Nine doubles fill bytes 0 to 71. These three 16-bit words take 72 to 77, and two zero bytes
    // complete the 80.
    const std::int16_t words[3] = {-1, -1, 0};
    std::memcpy(expected + 72, words, 6);
    expected[78] = 0;
    expected[79] = 0;
    unsigned char stored[80];
    std::memcpy(stored, &block, 80);
    EXPECT_EQ(std::memcmp(stored, expected, 80), 0);
    // The largest double's bytes, little-endian.
    const unsigned char largest[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xEF, 0x7F};
    EXPECT_EQ(std::memcmp(expected, largest, 8), 0);
}

TEST_F(PrecisionValueTest, AccessorsScaleTheirValues)
{
    tPrecision block;
    block.Reset();
    block.Set(2, 3.0);
    block.Set(3, 4.0);
    block.Set(5, 1.5);
    block.Set(6, 1.0);
    block.Set(7, 0.5);
    const tPrecisionValue value(block, 1);
    EXPECT_DOUBLE_EQ(value.GetNorthPrecision(), 6.0);
    EXPECT_DOUBLE_EQ(value.GetEastPrecision(), 8.0);
    EXPECT_DOUBLE_EQ(value.GetVerticalPrecision(), 3.0);
    EXPECT_DOUBLE_EQ(value.GetHorizontalPrecision(), 9.25);  // 5 x 1.85
    // The axes have their own factor at level 1: 1.0 x 2.49 and 0.5 x 2.49.
    EXPECT_DOUBLE_EQ(value.GetSemiMajorAxis(), 2.49);
    EXPECT_DOUBLE_EQ(value.GetSemiMinorAxis(), 1.245);

    // A reset block answers 1e308 everywhere, never infinity.
    tPrecision reset;
    reset.Reset();
    const tPrecisionValue none(reset, 2);
    EXPECT_EQ(none.GetNorthPrecision(), 1e308);
    EXPECT_EQ(none.GetVerticalPrecision(), 1e308);
    EXPECT_EQ(none.GetHorizontalPrecision(), 1e308);
    EXPECT_EQ(none.GetSemiMajorAxis(), 1e308);
}

TEST_F(PrecisionValueTest, FromHorizontalAndVertical)
{
    // 1.85 at level 1 is divided by 1.85 to give 1.0, which is shared equally between two
    // directions as 1/√2 each. The vertical 4.0 is divided by 2 and stored as 2.0.
    const tPrecisionValue value = tPrecisionValue::FromHorizontalVertical(1.85, 4.0, 1);
    const tPrecision& block = value.GetPrecision();
    EXPECT_DOUBLE_EQ(block.Get(2), 1.0 / std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(block.Get(7), 1.0 / std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(block.Get(5), 2.0);
    EXPECT_EQ(block.Get(4), 0.0);
    EXPECT_EQ(block.Get(8), 0.0);
    EXPECT_EQ(block.Get(1), std::numeric_limits<double>::max());
    // Shown at the same level, the two precisions come back.
    EXPECT_DOUBLE_EQ(value.GetHorizontalPrecision(), 1.85);
    EXPECT_DOUBLE_EQ(value.GetVerticalPrecision(), 4.0);
}

}  // namespace
