/*
 * These tests drive a tVector through its setters, then read it back through its getters or
 * through the record from ToOffsetRecord. Two values carry the geometry, and the slope form
 * decides their meaning: with 1 they are an inclination in degrees and a slope distance, with 0 a
 * horizontal and a vertical distance. Reset comes first in each test, since it sets the form and
 * kind and clears the rest.
 */
#include "data/capture/Vector.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(Vector, ToggleSlopeFormBothWays)
{
    tVector vector;
    vector.Reset(1, tVector::kKindBearing);
    vector.SetFirst(30.0);
    vector.SetSecond(10.0);

    // The toggle converts the stored pair as well as the flag: 10 at 30 degrees becomes 10 * cos
    // 30 = 8.660254 across and 10 * sin 30 = 5 up.
    vector.ToggleSlopeForm();
    EXPECT_EQ(vector.GetSlopeForm(), 0);
    EXPECT_NEAR(vector.GetFirst(), 8.660254, 1e-6);
    EXPECT_NEAR(vector.GetSecond(), 5.0, 1e-12);
    EXPECT_NEAR(vector.GetHorizontal(), 8.660254, 1e-6);
    EXPECT_NEAR(vector.GetVertical(), 5.0, 1e-12);

    // Toggling back must restore 30 and 10 from the converted pair, so the round trip may lose no
    // more than rounding.
    vector.ToggleSlopeForm();
    EXPECT_EQ(vector.GetSlopeForm(), 1);
    EXPECT_NEAR(vector.GetInclination(), 30.0, 1e-12);
    EXPECT_NEAR(vector.GetSlopeDistance(), 10.0, 1e-12);
}

TEST(Vector, HorizontalFormOfNothingHasNoInclinationOrDistance)
{
    tVector vector;
    vector.Reset(0, tVector::kKindLine);
    // With both components zero the angle has no direction; it must come out as 0, not as NaN from
    // a division.
    EXPECT_EQ(vector.GetInclination(), 0.0);
    EXPECT_EQ(vector.GetSlopeDistance(), 0.0);
    EXPECT_FALSE(vector.IsNonZero());

    // In this form one non-zero component is enough, whichever one it is.
    vector.SetFirst(3.0);
    EXPECT_TRUE(vector.IsNonZero());
    vector.SetSecond(-4.0);
    // The sign of the vertical part goes into the inclination only: 3 and -4 give a length of 5
    // and an angle of -53.13 degrees.
    EXPECT_DOUBLE_EQ(vector.GetSlopeDistance(), 5.0);
    EXPECT_NEAR(vector.GetInclination(), -53.13010235415598, 1e-12);
}

TEST(Vector, SlopeFormIsNonZeroOnlyByItsDistance)
{
    tVector vector;
    vector.Reset(1, tVector::kKindBearing);
    // An inclination without a distance spans nothing, so 12 degrees alone still counts as zero.
    vector.SetFirst(12.0);
    EXPECT_FALSE(vector.IsNonZero());
    vector.SetSecond(2.0);
    EXPECT_TRUE(vector.IsNonZero());
}

TEST(Vector, ResetZeroesSideAndComponents)
{
    tVector vector;
    vector.Reset(0, tVector::kKindArea);
    vector.SetRight(1);
    vector.SetFirst(4.0);
    vector.SetSecond(2.0);
    // The second Reset runs on a filled vector, so the zeros below prove clearing rather than
    // fresh construction.
    vector.Reset(1, tVector::kKindBearing);
    EXPECT_EQ(vector.GetOffsetKind(), tVector::kKindBearing);
    EXPECT_EQ(vector.GetSlopeForm(), 1);
    EXPECT_EQ(vector.GetBearing(), 0.0);
    EXPECT_EQ(vector.GetFirst(), 0.0);
    EXPECT_EQ(vector.GetSecond(), 0.0);
}

TEST(Vector, AnySideButZeroIsRight)
{
    struct Case
    {
        std::int32_t side;
        bool right;
    };
    for (const Case c : {Case{0, false}, Case{1, true}, Case{-1, true}, Case{7, true}}) {
        tVector vector;
        vector.Reset(1, tVector::kKindLine);
        vector.SetRight(c.side);
        EXPECT_EQ(vector.IsRight(), c.right) << c.side;
    }
}

TEST(Vector, OffsetRecords)
{
    struct Case
    {
        const char* name;
        std::int32_t kind;
        std::int32_t side;  // -2: a bearing of 45 degrees
        // Expected value in radians: right is 90 degrees (1.5708), left is 270 (4.7124), and the
        // explicit 45 is 0.7854.
        float bearing;
        std::int16_t form;
    };
    const Case cases[] = {
        {"right of a line", tVector::kKindLine, 1, 1.5707963267948966f, 2},
        {"left of an area", tVector::kKindArea, 0, 4.71238898038469f, 2},
        {"side of a point", tVector::kKindPointSide, 1, 1.5707963267948966f, 2},
        {"bearing of a point", tVector::kKindBearing, -2, 0.7853981633974483f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tVector vector;
        vector.Reset(1, c.kind);
        // -2 only selects the bearing setter and is never passed on as a side.
        if (c.side == -2) {
            vector.SetBearing(45.0);
        } else {
            vector.SetRight(c.side);
        }
        vector.SetFirst(30.0);
        vector.SetSecond(10.0);

        const tRVXOffsetRecord record = vector.ToOffsetRecord();
        EXPECT_EQ(record.GetVectorMark(), 1);
        EXPECT_FLOAT_EQ(record.GetHorizontalDistance(), 8.660254f);
        EXPECT_EQ(record.GetBearing(), c.bearing);
        EXPECT_FLOAT_EQ(record.GetInclination(), 0.5235987755982988f);
        EXPECT_EQ(record.GetSlopeDistance(), 10.0f);
        EXPECT_EQ(record.GetKind(), c.form);
        const auto body = record.GetBody();
        // These bytes must be zero in every case, so leftover memory in the body would fail here.
        // The last index read is 45.
        EXPECT_EQ(body[0], 0);
        EXPECT_EQ(body[1], 0);
        for (std::size_t at = 20; at < 32; ++at) {
            EXPECT_EQ(body[at], 0) << at;
        }
        for (std::size_t at = 34; at < 46; ++at) {
            EXPECT_EQ(body[at], 0) << at;
        }
    }
}

TEST(Vector, HorizontalFormWritesItsSlopeValues)
{
    tVector vector;
    vector.Reset(0, tVector::kKindLine);
    vector.SetFirst(3.0);
    vector.SetSecond(4.0);
    // The record holds slope values even for a horizontal vector: 3 and 4 give a distance of 5 and
    // atan(4/3) = 0.9273 radians.
    const tRVXOffsetRecord record = vector.ToOffsetRecord();
    EXPECT_EQ(record.GetHorizontalDistance(), 3.0f);
    EXPECT_EQ(record.GetSlopeDistance(), 5.0f);
    EXPECT_FLOAT_EQ(record.GetInclination(), 0.9272952180016122f);
}

}  // namespace
