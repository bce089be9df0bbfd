/*
 * Checks how a number field turns doubles into text and text into doubles. The tests cover
 * rounding, trailing zeros, significant digits, decimal separators and the text for an unset
 * value. A refused text must leave the old value in place, and neither Qt's default locale nor the
 * C locale may change the result. The locale test changes process-wide state and restores it
 * before it checks anything.
 */
#include "comui/fields/NumberField.h"
#include "platform/kernel/Unset.h"
#include "support/TestEnv.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <string>

namespace {

TEST(NumberField, WritesDecimalsOptionAndSignificantDigits)
{
    struct Case
    {
        const char* name;
        double value;
        int decimals;
        int option;
        bool significant;
        const char* text;
    };
    // Option -1 keeps all decimals; 0 or more is the number of decimals that trailing zeros may be
    // cut down to, so 3 with three decimals and option 2 gives "3.00". Both 2.5 and -0.125 are
    // exact in binary, so these rows really test halves. With significant digits on, larger values
    // get fewer decimals: from a setting of 3, 0.01234 shows three, 12.345 two and 1234.5678 none.
    const Case cases[] = {
        {"fixed", 1234.5678, 2, -1, false, "1234.57"},
        {"half away from zero", 2.5, 0, -1, false, "3"},
        {"negative half", -0.125, 2, -1, false, "-0.13"},
        {"no minus zero", -0.0004, 2, -1, false, "0.00"},
        {"trailing zeros kept", 20, 1, -1, false, "20.0"},
        {"trailing zeros dropped", 20, 1, 0, false, "20"},
        {"trailing zeros to one", 0.5, 3, 1, false, "0.5"},
        {"kept down to two", 3, 3, 2, false, "3.00"},
        {"significant large", 1234.5678, 3, -1, true, "1235"},
        {"significant medium", 12.345, 3, -1, true, "12.35"},
        {"significant small", 0.01234, 3, -1, true, "0.012"},
        {"significant zero", 0, 3, -1, true, "0.000"},
        {"huge", 1e20, 2, -1, false, "100000000000000000000.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CtNumberField field(c.value);
        field.SetDecimals(c.decimals);
        field.SetOption(c.option);
        field.SetSignificantDigits(c.significant);
        EXPECT_EQ(field.GetText(), QString::fromUtf8(c.text));
    }
}

TEST(NumberField, ParsesNumbersAndRefusesTheRest)
{
    struct Case
    {
        const char* name;
        const char* text;
        bool parses;
        double value;
    };
    // The unset text parses successfully and gives kUnset, but the number 1e308 is refused, so
    // typing digits cannot produce an unset field by accident. Values outside the range of a
    // double are refused in both directions: 1e400 does not become infinity, nor 1e-400 zero.
    const Case cases[] = {
        {"plain", "12.5", true, 12.5},
        {"blanks around", "  -3.25 ", true, -3.25},
        {"plus", "+7", true, 7},
        {"leading point", ".5", true, 0.5},
        {"trailing point", "5.", true, 5},
        {"exponent", "1.5e3", true, 1500},
        {"unset text", "*", true, kUnset},
        {"empty", "", false, 0},
        {"blank", "   ", false, 0},
        {"comma not accepted", "1,5", false, 0},
        {"two points", "1.2.3", false, 0},
        {"stray letter", "12a", false, 0},
        {"sign only", "-", false, 0},
        {"point only", ".", false, 0},
        {"inner blank", "1 2", false, 0},
        {"overflow", "1e400", false, 0},
        {"underflow", "1e-400", false, 0},
        {"the unset double", "1e308", false, 0},
        {"unit on a plain number", "5 m", false, 0},
        {"arabic digits", "\u0661\u0662", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CtNumberField field(42.0);
        EXPECT_EQ(field.SetText(QString::fromUtf8(c.text)), c.parses);
        EXPECT_EQ(field.GetValue(), c.parses ? c.value : 42.0);  // a refusal keeps the value
    }
}

TEST(NumberField, AcceptedSeparatorsAndUserSeparators)
{
    CtNumberField field;
    // The list holds one separator per line. All of them are accepted on input, but output uses
    // the point: "2:25" is read as 2.25 and written as "2.25".
    field.SetSymbolList(CtFormatSettings::kAcceptedSeparators, QStringLiteral(".\n,\n:"));
    ASSERT_TRUE(field.SetText(QStringLiteral("1,5")));
    EXPECT_EQ(field.GetValue(), 1.5);
    ASSERT_TRUE(field.SetText(QStringLiteral("2:25")));
    EXPECT_EQ(field.GetValue(), 2.25);
    EXPECT_EQ(field.GetText(), QStringLiteral("2.25"));

    auto settings = std::make_shared<CtFormatSettings>();
    settings->SetUserDecimalSeparator(QStringLiteral(","));
    CtNumberField user(0.75);
    user.SetFormatSettings(settings);
    EXPECT_EQ(user.GetText(), QStringLiteral("0.75"));  // not told to use them
    // The user's separator takes effect only with this switch, for writing and for reading.
    user.SetUseUserSeparators(true);
    EXPECT_EQ(user.GetText(), QStringLiteral("0,75"));
    ASSERT_TRUE(user.SetText(QStringLiteral("3,5")));
    EXPECT_EQ(user.GetValue(), 3.5);
}

TEST(NumberField, IgnoresTheProcessLocale)
{
    // Qt's default locale and the C library's numbers both use a decimal
    // comma here.
    VELMOR_REQUIRE(velmor::test::HasLocale("de_DE.UTF-8"), "The locale de_DE.UTF-8");
    const QLocale previous;
    // Copied into a std::string because a later setlocale call may overwrite the buffer behind the
    // returned pointer.
    const std::string previousC = std::setlocale(LC_NUMERIC, nullptr);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    CtNumberField field(1234.5);
    // The results are kept in locals so that both locales are back in place before the
    // expectations run.
    const QString text = field.GetText();
    const bool parsed = field.SetText(QStringLiteral("2.25"));
    const bool commaParsed = field.SetText(QStringLiteral("2,25"));
    std::setlocale(LC_NUMERIC, previousC.c_str());
    QLocale::setDefault(previous);
    EXPECT_EQ(text, QStringLiteral("1234.50"));
    EXPECT_TRUE(parsed);
    EXPECT_FALSE(commaParsed);
    // This is the value from "2.25"; the refused "2,25" came later and did not replace it.
    EXPECT_EQ(field.GetValue(), 2.25);
}

TEST(NumberField, UnsetTextRoundTrips)
{
    CtNumberField field;
    EXPECT_TRUE(field.IsUnset());
    EXPECT_EQ(field.GetText(), QStringLiteral("*"));
    field.SetUnsetText(QStringLiteral("n/a"));
    EXPECT_EQ(field.GetText(), QStringLiteral("n/a"));
    // A real value is set first, so that the unset state below can only come from SetText. The
    // match ignores case and surrounding blanks.
    field.SetValue(3);
    ASSERT_TRUE(field.SetText(QStringLiteral(" N/A ")));
    EXPECT_TRUE(field.IsUnset());
    field.SetUnsetText(QString());  // an empty unset text does not make "" parse
    EXPECT_FALSE(field.SetText(QString()));
}

}  // namespace
