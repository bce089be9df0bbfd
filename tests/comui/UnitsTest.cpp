/*
 * Pins the conversion factors, unit codes and name lookup of the length, velocity and area
 * families against their exact metric definitions.
 */
#include "comui/fields/Units.h"
#include "platform/kernel/Unset.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Units, ExactFactorsAndNames)
{
    using F = CtUnits::Family;
    EXPECT_EQ(CtUnits::GetFactor(F::Length, 1), 0.3048);
    EXPECT_EQ(CtUnits::GetFactor(F::Length, 3), 1200.0 / 3937.0);
    // The international foot and the US survey foot differ by about 2 parts per million, 0.6 m in
    // 300 km, so they must stay separate codes.
    EXPECT_NE(CtUnits::GetFactor(F::Length, 1), CtUnits::GetFactor(F::Length, 3));
    EXPECT_EQ(CtUnits::GetFactor(F::Length, 5), 1609.344);
    EXPECT_EQ(CtUnits::GetFactor(F::Length, 6), 1852.0);
    // Code 11 is a gap in the length family: its factor is 0, and GetCodes skips from 10 to 12.
    EXPECT_EQ(CtUnits::GetFactor(F::Length, 11), 0.0);
    EXPECT_FALSE(CtUnits::IsValid(F::Length, 11));
    EXPECT_EQ(CtUnits::GetCodes(F::Length),
              (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12}));
    EXPECT_EQ(CtUnits::GetCodes(F::Velocity), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(CtUnits::GetCodes(F::Area), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_DOUBLE_EQ(CtUnits::ToUnit(F::Velocity, 2, 10.0), 36.0);
    EXPECT_DOUBLE_EQ(CtUnits::ToUnit(F::Velocity, 4, 1852.0 / 3600.0), 1.0);
    EXPECT_DOUBLE_EQ(CtUnits::FromUnit(F::Area, 2, 1.0), 4046.8564224);
    EXPECT_DOUBLE_EQ(CtUnits::FromUnit(F::Area, 5, 1.0), 2589988.110336);
    EXPECT_EQ(CtUnits::ToUnit(F::Length, 1, kUnset), kUnset);
    EXPECT_EQ(CtUnits::FindUnit(F::Length, u"Feet"), 1);
    EXPECT_EQ(CtUnits::FindUnit(F::Length, u"sft"), 3);
    EXPECT_EQ(CtUnits::FindUnit(F::Velocity, u"kt"), 4);
    EXPECT_EQ(CtUnits::FindUnit(F::Length, u"parsec"), -1);
}

}  // namespace
