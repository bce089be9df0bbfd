/*
 * Checks a field that selects one of a list of items, by code or by name.
 */
#include "comui/fields/EnumField.h"

#include <gtest/gtest.h>

namespace {

TEST(EnumField, SelectsByCodeAndByName)
{
    CtEnumField field;
    field.AddItem(0, QStringLiteral("Metres"));
    field.AddItem(1, QStringLiteral("Feet"));
    field.AddItem(12, QStringLiteral("Centimetres"));
    // A code can be listed once. The second item with code 1 is dropped, and Feet stays.
    field.AddItem(1, QStringLiteral("Duplicate"));
    EXPECT_EQ(field.GetItemCount(), 3);
    EXPECT_TRUE(field.IsUnset());
    EXPECT_EQ(field.GetValue(), -1);

    ASSERT_TRUE(field.SetValue(12));
    EXPECT_EQ(field.GetText(), QStringLiteral("Centimetres"));
    // Names match without regard to case or surrounding blanks.
    ASSERT_TRUE(field.SetText(QStringLiteral("  feet ")));
    EXPECT_EQ(field.GetValue(), 1);
    EXPECT_FALSE(field.SetText(QStringLiteral("Yards")));
    EXPECT_FALSE(field.SetText(QString()));
    // A name that is not found keeps the selection, unlike the unknown code below, which clears
    // it.
    EXPECT_EQ(field.GetValue(), 1);

    EXPECT_FALSE(field.SetValue(11));  // not an item: selects nothing
    EXPECT_TRUE(field.IsUnset());
    EXPECT_EQ(field.GetText(), QStringLiteral("*"));
    EXPECT_EQ(field.GetName(0), QStringLiteral("Metres"));
    // GetItemCode takes a position in the list while GetName takes a code. A position past the end
    // gives -1, the same value as no selection.
    EXPECT_EQ(field.GetItemCode(2), 12);
    EXPECT_EQ(field.GetItemCode(3), -1);
}

}  // namespace
