#include "comui/fields/AreaField.h"
#include "comui/fields/DistanceField.h"
#include "comui/fields/IntegerField.h"
#include "comui/fields/NumberField.h"
#include "comui/fields/Units.h"
#include "platform/kernel/Unset.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(AreaField, WritesAndReadsInItsUnits)
{
    CtAreaField field(20000.0);
    ASSERT_TRUE(field.SetUnits(3));
    EXPECT_EQ(field.GetText(), QStringLiteral("2.00 ha"));
    ASSERT_TRUE(field.SetUnits(0));
    EXPECT_EQ(field.GetText(), QString::fromUtf8("20000.00 m²"));
    ASSERT_TRUE(field.SetText(field.GetText()));
    EXPECT_EQ(field.GetValue(), 20000.0);
    ASSERT_TRUE(field.SetText(QStringLiteral("1 acre")));
    EXPECT_DOUBLE_EQ(field.GetValue(), 4046.8564224);
    EXPECT_FALSE(field.SetUnits(6));
}

}  // namespace
