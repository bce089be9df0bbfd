/*
 * Checks that an area is held in square metres while its text and GetValueInUnits follow the
 * chosen unit.
 */
#include "comui/fields/AreaField.h"

#include <gtest/gtest.h>

namespace {

TEST(AreaField, WritesAndReadsInItsUnits)
{
    CtAreaField field(20000.0);
    ASSERT_TRUE(field.SetUnits(3));
    EXPECT_EQ(field.GetText(), QStringLiteral("2.00 ha"));
    EXPECT_DOUBLE_EQ(field.GetValueInUnits(), 2.0);
    // 1.5 hectares are held as 1.5 × 10000 square metres.
    field.SetValueInUnits(1.5);
    EXPECT_DOUBLE_EQ(field.GetValue(), 15000.0);
    field.SetValueInUnits(2.0);
    // Changing the unit changes only the text, and the held 20000 stays.
    ASSERT_TRUE(field.SetUnits(0));
    EXPECT_EQ(field.GetText(), QString::fromUtf8("20000.00 m²"));
    ASSERT_TRUE(field.SetText(field.GetText()));
    EXPECT_EQ(field.GetValue(), 20000.0);
    // A unit in the text wins over the field's own, here square metres.
    ASSERT_TRUE(field.SetText(QStringLiteral("1 acre")));
    EXPECT_DOUBLE_EQ(field.GetValue(), 4046.8564224);
    EXPECT_FALSE(field.SetUnits(6));
}

}  // namespace
