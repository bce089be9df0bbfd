/*
 * Checks how a time span field turns spans into text and text into spans. The tests are tables:
 * each row sets up a fresh field with a pattern, a unit text and options, then compares one
 * result. The first table covers writing, the second parsing and refusal, and the last test feeds
 * the written text back into a copy of the field and expects the same span.
 */
#include "comui/fields/TimeSpanField.h"

#include <gtest/gtest.h>

namespace {

// The sign goes on the finished span: -Hm(5, 30) is minus 330 minutes, whereas a negative hours
// argument would leave the minutes positive.
CtTimeSpan Hm(int hours, int minutes)
{
    return CtTimeSpan::FromParts(0, hours, minutes, 0);
}

TEST(TimeSpanField, WritesPatternsOptionsAndUnits)
{
    struct Case
    {
        const char* name;
        CtTimeSpan span;
        // An empty pattern leaves the form to the unit text; with both empty, the field uses its
        // default clock form.
        const char* pattern;
        const char* unit;
        // Unused places are filled with zeros, and the loop below skips them: {4, 2} sets 4 and 2
        // only.
        int options[3];
        const char* text;
    };
    // The largest unit in a pattern takes in everything above it, so 26 h 5 min gives "26:05" and
    // 12000 s stays "12000s". Rounding happens at the smallest unit shown and carries upwards: 5 h
    // 30 min in hours alone gives "6h", and 59.996 s at two decimals becomes 60.00 and so
    // "1:00.00". A sign survives a zero leading unit, as in "-0:30". In quoted text a doubled
    // quote stands for one: 'h''s' gives h's.
    const Case cases[] = {
        {"long form", Hm(1, 5), "h'h'mm'm'", "", {}, "1h05m"},
        {"short form", Hm(26, 5), "h':'mm", "", {}, "26:05"},
        {"padded hours", Hm(5, 45), "hh':'mm", "", {}, "05:45"},
        {"negative offset", -Hm(5, 30), "h':'mm", "", {}, "-5:30"},
        {"hours only rounds", Hm(5, 30), "h'h'", "", {}, "6h"},
        {"seconds total", CtTimeSpan::FromSeconds(12000), "s's'", "", {}, "12000s"},
        {"seconds with fraction", CtTimeSpan::FromSeconds(3.5), "s.nn's'", "", {}, "3.50s"},
        {"minutes carry", CtTimeSpan::FromSeconds(59.996), "m:ss.nn", "", {}, "1:00.00"},
        {"days", CtTimeSpan::FromParts(2, 3, 4, 5), "d'd' hh:mm:ss", "", {}, "2d 03:04:05"},
        {"decimal hours", Hm(5, 30), "", "h", {4, 2}, "5.50"},
        {"decimal hours with unit", Hm(5, 30), "", "h", {}, "5.50 h"},
        {"unit text as a pattern", CtTimeSpan::FromSeconds(0.5), "", "s's'", {}, "0.50 s"},
        {"unit text with a quote", Hm(1, 30), "", "h'h''s'", {}, "1.50 h's"},
        {"negative decimal hours", -Hm(3, 45), "", "h", {4, 2}, "-3.75"},
        {"clock option", Hm(5, 30), "", "h", {4, 3, 2}, "5:30"},
        {"negative clock option", -Hm(0, 30), "", "", {3}, "-0:30"},
        {"default", CtTimeSpan::FromParts(0, 1, 2, 3), "", "", {}, "1:02:03"},
        {"default fraction", CtTimeSpan::FromSeconds(0.1), "", "", {}, "0:00:00.1"},
        {"unset", CtTimeSpan(), "h':'mm", "", {}, "*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CtTimeSpanField field(c.span);
        ASSERT_TRUE(field.SetPattern(QString::fromUtf8(c.pattern)));
        field.SetUnitText(QString::fromUtf8(c.unit));
        for (int option : c.options) {
            if (option != 0) {
                field.SetOption(option);
            }
        }
        EXPECT_EQ(field.GetText(), QString::fromUtf8(c.text));
    }
}

TEST(TimeSpanField, ParsesAndRefuses)
{
    // No row expects 9:09, so a field that still holds it after a refusal was left untouched.
    const CtTimeSpan held = Hm(9, 9);
    struct Case
    {
        const char* name;
        const char* pattern;
        const char* unit;
        bool signedSpans;
        bool separators;  // ".", "," and ":" accepted
        const char* text;
        // This one column also gives the expected return value of SetText: an unset span means
        // refusal.
        CtTimeSpan expected;  // unset: does not parse
    };
    // Parts below the leading one must stay under 60, so "1:60" and "1:00:60" are refused, while a
    // plain "90" is 90 seconds. "1:02:03.5" is 3600 + 120 + 3.5 = 3723.5 s. Letters match in
    // either case, and "2:5" is accepted for mm as 2 h 5 min. Numbers too large for a span, such
    // as "1e300 h", must be refused, not wrapped or clamped.
    const Case cases[] = {
        {"long form", "h'h'mm'm'", "", false, false, "1h30m", Hm(1, 30)},
        {"long form upper case", "h'h'mm'm'", "", false, false, "1H30M", Hm(1, 30)},
        {"short form", "h':'mm", "", false, false, "0:45", Hm(0, 45)},
        {"short form one digit", "h':'mm", "", false, false, "2:5", Hm(2, 5)},
        {"signed pattern", "h':'mm", "", true, false, "-5:30", -Hm(5, 30)},
        {"unsigned pattern", "h':'mm", "", false, false, "-5:30", CtTimeSpan()},
        {"hours mark", "h'h'", "", true, false, "13h", Hm(13, 0)},
        {"hours mark missing", "h'h'", "", true, false, "13", CtTimeSpan()},
        {"minutes 60", "h':'mm", "", false, false, "1:60", CtTimeSpan()},
        {"long form as short", "h'h'mm'm'", "", false, false, "1:30", CtTimeSpan()},
        {"fraction", "s.nn's'", "", false, false, "3.5s", CtTimeSpan::FromSeconds(3.5)},
        {"decimal hours", "", "h", true, true, "5.50", Hm(5, 30)},
        {"decimal hours comma", "", "h", true, true, "5,5", Hm(5, 30)},
        {"hours colon minutes", "", "h", true, true, "5:30", Hm(5, 30)},
        {"negative decimal", "", "h", true, true, "-3.75", -Hm(3, 45)},
        {"comma not accepted", "", "h", true, false, "5,5", CtTimeSpan()},
        {"units", "", "", false, false, "1h 30min", Hm(1, 30)},
        {"seconds unit", "", "", false, false, "0.5 s", CtTimeSpan::FromSeconds(0.5)},
        {"plain seconds", "", "", false, false, "90", CtTimeSpan::FromSeconds(90)},
        {"clock with seconds", "", "", false, false, "1:02:03.5", CtTimeSpan::FromSeconds(3723.5)},
        {"unknown unit", "", "", false, false, "5 fortnights", CtTimeSpan()},
        {"two plain numbers", "", "", false, false, "5 6", CtTimeSpan()},
        {"clock seconds 60", "", "", false, false, "1:00:60", CtTimeSpan()},
        {"clock fraction in the middle", "", "", false, false, "1:30.5:00", CtTimeSpan()},
        {"too many colons", "", "", false, false, "1:2:3:4", CtTimeSpan()},
        {"overflow", "", "", false, false, "1e300 h", CtTimeSpan()},
        {"huge number", "", "h", false, false, "99999999999999999999", CtTimeSpan()},
        {"empty", "", "", false, false, "", CtTimeSpan()},
        {"sign only", "", "", true, false, "-", CtTimeSpan()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CtTimeSpanField field(held);
        ASSERT_TRUE(field.SetPattern(QString::fromUtf8(c.pattern)));
        field.SetUnitText(QString::fromUtf8(c.unit));
        field.SetOption(CtTimeSpanField::kSigned, c.signedSpans);
        if (c.separators) {
            // The list is a single string with one symbol per line. Without the comma in it, "5,5"
            // is refused, as the "comma not accepted" row shows.
            field.SetSymbolList(CtFormatSettings::kAcceptedSeparators, QStringLiteral(".\n,\n:"));
        }
        const bool parsed = field.SetText(QString::fromUtf8(c.text));
        EXPECT_EQ(parsed, c.expected.IsSet());
        EXPECT_EQ(field.GetSpan(), parsed ? c.expected : held);
    }
}

TEST(TimeSpanField, RoundTripsEveryForm)
{
    // Each span is a whole number of minutes and comes out exact in hours with two decimals (5:45
    // is 5.75, 3 days 1:06 is 73.10). A span such as 0:01 would be rounded to 0.02 h and could not
    // come back equal.
    const CtTimeSpan spans[] = {Hm(0, 0), Hm(5, 45), -Hm(12, 0), Hm(13, 30),
                                CtTimeSpan::FromParts(3, 1, 6, 0)};
    struct Form
    {
        const char* pattern;
        const char* unit;
        int option;
    };
    const Form forms[] = {{"h':'mm", "", 0},
                          {"hh':'mm", "", 0},
                          {"h'h'mm'm'", "", 0},
                          {"d.hh:mm:ss", "", 0},
                          {"", "h", 2},
                          {"", "h", 0},
                          {"", "min", 2},
                          {"", "", 3},
                          {"", "", 0},
                          // A longer run than a span has digits.
                          {"hhhhhhhhhhhhhhhhhhhhhhhh':'mm", "", 0}};
    for (const Form& form : forms) {
        for (const CtTimeSpan& span : spans) {
            SCOPED_TRACE(::testing::Message() << form.pattern << "/" << form.unit << "/"
                                              << form.option << " " << span.GetSeconds());
            CtTimeSpanField field(span);
            ASSERT_TRUE(field.SetPattern(QString::fromUtf8(form.pattern)));
            field.SetUnitText(QString::fromUtf8(form.unit));
            field.SetOption(form.option);
            // Needed for the -12:00 span: writing a minus works without this option, but parsing
            // one is refused. It must be set before the copy is made so that the copy has it too.
            field.SetOption(CtTimeSpanField::kSigned);
            CtTimeSpanField back = field;
            // Cleared so that the span brought along by the copy cannot pass for a parsed one.
            back.Clear();
            ASSERT_TRUE(back.SetText(field.GetText())) << field.GetText().toStdString();
            EXPECT_EQ(back.GetSpan(), span);
        }
    }
}

}  // namespace
