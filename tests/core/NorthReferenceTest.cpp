/*
 * Checks how a north reference gets its declination from a position and uses it to convert
 * bearings both ways. Positions are latitude, longitude and height, with angles in radians, while
 * the model's table holds degrees.
 */
#include "comui/coord/DeclinationTable.h"
#include "core/geo/NorthReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

TEST(NorthReference, PositionsReadTheModelsTable)
{
    // 80° N 0° E: the table's entry there is 1°.
    tNorthReference north(tPoint3(80.0 * kDegree, 0.0, 0.0));
    EXPECT_NEAR(north.GetDeclination(), 1.0 * kDegree, 1e-12);
    // 5° N 5° W: the mean of the entries at 0° and 10° N, 350° and 0° E.
    north.SetPosition(tPoint3(5.0 * kDegree, -5.0 * kDegree, 0.0));
    // Rows run south from 90° N and columns east from 0°, both in steps of 10°, so row 8 is 10° N
    // and column 35 is 350° E. The point lies midway, so the four weights are equal.
    const CtDeclinationTable& table = CtDeclinationTable::Wmm2025();
    const double mean = (table.GetEntry(8, 35) + table.GetEntry(8, 0) + table.GetEntry(9, 35)
                         + table.GetEntry(9, 0))
                        / 4.0;
    // Adding a full turn before the remainder keeps a negative mean within 0 to 2π.
    EXPECT_NEAR(north.ToTrue(0.0),
                std::fmod(mean * kDegree + 2 * std::numbers::pi, 2 * std::numbers::pi), 1e-12);
}

TEST(NorthReference, PositionsThatAreNotFiniteHaveNoDeclination)
{
    tNorthReference north(tPoint3(std::nan(""), 0.0, 0.0));
    EXPECT_EQ(north.GetDeclination(), kUnset);
    north.SetPosition(tPoint3(0.0, INFINITY, 0.0));
    EXPECT_EQ(north.GetDeclination(), kUnset);
    // Without a declination, a bearing cannot be converted either.
    EXPECT_EQ(north.ToReference(1.0), kUnset);
    north.SetPosition(tPoint3());
    EXPECT_EQ(north.GetDeclination(), kUnset);
}

TEST(NorthReference, AnotherTableTakesThePlaceOfTheModels)
{
    const tNorthReference north = [] {
        // The replacement applies only while this object lives. The reference made under it keeps
        // its 10° after the lambda returns, whereas the one created at the end reads the model
        // again.
        const tNorthReference::tTableScope table([](double, double) { return 10.0 * kDegree; });
        return tNorthReference(tPoint3(0.0, 0.0, 0.0));
    }();
    EXPECT_NEAR(north.GetDeclination(), 10.0 * kDegree, 1e-12);
    // With +10° east, a true bearing of 5° shows as 355°, and 355° is 5°.
    EXPECT_NEAR(north.ToReference(5.0 * kDegree), 355.0 * kDegree, 1e-12);
    EXPECT_NEAR(north.ToTrue(355.0 * kDegree), 5.0 * kDegree, 1e-12);
    EXPECT_NEAR(tNorthReference(tPoint3(80.0 * kDegree, 0.0, 0.0)).GetDeclination(), 1.0 * kDegree,
                1e-12);
}

}  // namespace
