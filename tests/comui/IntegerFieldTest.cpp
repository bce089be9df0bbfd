/*
 * Checks how an integer field reads text in decimal, hexadecimal and octal, and how it writes its
 * value back. Each table row sets the two options, feeds one text to a new field and compares both
 * the result and the value left behind.
 */
#include "comui/fields/IntegerField.h"

#include <gtest/gtest.h>

namespace {

TEST(IntegerField, ReadsThePercentIForms)
{
    struct Case
    {
        const char* name;
        const char* text;
        bool decimalOnly;
        bool unsignedOnly;
        bool parses;
        int value;
    };
    // A leading 0 means octal unless only decimal is allowed: "017" gives 1*8+7 = 15, while "08"
    // is refused because 8 is no octal digit. With decimalOnly the same "08" reads as 8.
    const Case cases[] = {
        {"decimal", "123", false, false, true, 123},
        {"negative", "-45", false, false, true, -45},
        {"hex", "0x1F", false, false, true, 31},
        {"octal", "017", false, false, true, 15},
        {"bad octal", "08", false, false, false, 0},
        {"decimal only reads 08", "08", true, false, true, 8},
        {"decimal only refuses hex", "0x10", true, false, false, 0},
        {"unsigned refuses minus", "-1", false, true, false, 0},
        {"largest", "2147483647", false, false, true, 2147483647},
        {"smallest", "-2147483648", false, false, true, -2147483647 - 1},
        {"overflow", "2147483648", false, false, false, 0},
        {"long overflow", "99999999999999999999", false, false, false, 0},
        {"fraction", "1.5", false, false, false, 0},
        {"empty", "", false, false, false, 0},
        {"hex prefix only", "0x", false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The 7 is in no row's expected values, so finding it afterwards proves that a refused
        // text left the field untouched.
        CtIntegerField field(7);
        field.SetOption(CtIntegerField::kDecimalOnly, c.decimalOnly);
        field.SetOption(CtIntegerField::kUnsigned, c.unsignedOnly);
        EXPECT_EQ(field.SetText(QString::fromUtf8(c.text)), c.parses);
        EXPECT_EQ(field.GetValue(), c.parses ? c.value : 7);
    }
    CtIntegerField field(-12);
    EXPECT_EQ(field.GetText(), QStringLiteral("-12"));
    field.Clear();
    EXPECT_EQ(field.GetText(), QStringLiteral("*"));
}

}  // namespace
