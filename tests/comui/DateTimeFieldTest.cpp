/*
 * Checks a date and time field that writes and reads its text by a pattern of letters. A field is
 * built from a pattern and a time, and reading starts from that held time: parts that the pattern
 * lacks are taken from it, and a refused text leaves it alone. The tests go from writing, through
 * round trips and single readings, to time zones, spans and the unset state.
 */
#include "comui/fields/DateTimeField.h"

#include <gtest/gtest.h>

namespace {

TEST(DateTimeField, WritesPatterns)
{
    // A tick is 100 ns, so 7890 ticks add 0.000789 s to the 456 ms and give the fraction .4567890.
    // The pattern nnn shows .456 of it, so the fraction is cut off and not rounded to .457.
    const CtTime t = CtTime::FromParts(2024, 3, 5, 14, 7, 9, 456) + CtTimeSpan::FromTicks(7890);
    struct Case
    {
        const char* pattern;
        const char* text;
    };
    // The number of letters picks the form: M is 3, MM is 03, MMM is Mar and MMMM is March. Text
    // between apostrophes is copied as it stands, and two apostrophes in a row write one.
    const Case cases[] = {
        {"dd-MM-yyyy", "05-03-2024"},
        {"d/M/yy", "5/3/24"},
        {"MMddHH", "030514"},
        {"hh:mm:sstt", "02:07:09PM"},
        {"h:mm:ss tt", "2:07:09 PM"},
        {"HH:mm:ss.nnn", "14:07:09.456"},
        {"HH:mm:ss.nnnnnnn", "14:07:09.4567890"},
        {"dddd, dd MMMM yyyy hh:mm tt", "Tuesday, 05 March 2024 02:07 PM"},
        {"dd-MMM-yy HH:mm:ss", "05-Mar-24 14:07:09"},
        {"ddd t", "Tue P"},
        {"'Day' d 'at' H'h'", "Day 5 at 14h"},
        {"yyyy''MM", "2024'03"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        const CtDateTimeField field(QString::fromUtf8(c.pattern), t);
        EXPECT_EQ(field.GetText(), QString::fromUtf8(c.text));
    }
    // The hour after midnight is 12 and not 0 on the twelve-hour clock.
    const CtDateTimeField midnight(QStringLiteral("hh:mm tt"),
                                   CtTime::FromParts(2024, 1, 1, 0, 30));
    EXPECT_EQ(midnight.GetText(), QStringLiteral("12:30 AM"));
}

TEST(DateTimeField, RoundTripsThroughItsPattern)
{
    const char* patterns[] = {"dd-MM-yyyy HH:mm:ss", "MM/dd/yyyy h:mm:ss tt", "yyyy/MM/dd",
                              "dd-MMM-yy HH:mm:ss", "dddd, dd MMMM yyyy hh:mm:ss.nnntt",
                              "HH:mm:ss.nnnnnnn dd.MM.yyyy", "yyyyMMddHHmmss",
                              // A run of more than four y writes four digits.
                              "yyyyyyyy-MM-dd",
                              // A whole mark, then a first letter before a
                              // name that starts with the mark's second letter.
                              "hh:mm tt, tddd dd-MM-yyyy"};
    // The times cover the last millisecond of a year, a leap day at midnight, the hour after noon,
    // and single-digit parts that need leading zeros.
    const CtTime times[] = {
        CtTime::FromParts(1999, 12, 31, 23, 59, 59, 999), CtTime::FromParts(2000, 2, 29, 0, 0, 0),
        CtTime::FromParts(2024, 7, 4, 12, 0, 1, 7), CtTime::FromParts(2024, 7, 1, 9, 30, 5)};
    for (const char* pattern : patterns) {
        for (const CtTime& t : times) {
            SCOPED_TRACE(::testing::Message() << pattern << " " << t.GetFileTime());
            const CtDateTimeField field(QString::fromUtf8(pattern), t);
            // The reading field starts from a date that none of the times has, so a date part that
            // is not taken from the text shows up in the comparison.
            CtDateTimeField back(QString::fromUtf8(pattern), CtTime::FromParts(2010, 6, 15));
            ASSERT_TRUE(back.SetText(field.GetText())) << field.GetText().toStdString();
            EXPECT_EQ(back.GetText(), field.GetText());
            // Patterns with an hour must also give back the date itself. For dd-MMM-yy this means
            // that the two-digit years 99, 00 and 24 land in 1999, 2000 and 2024.
            if (QString::fromUtf8(pattern).contains(u'H')
                || QString::fromUtf8(pattern).contains(u'h')) {
                EXPECT_EQ(back.GetTime().GetDate(), t.GetDate());
            }
        }
    }
}

TEST(DateTimeField, AOneLetterMarkBeforeANameReadsBack)
{
    // "A" and "Mon" written together read as the mark "AM" and "on" first.
    const CtDateTimeField field(QStringLiteral("yyyy-MM-dd tddd"),
                                CtTime::FromParts(2024, 7, 1, 9, 0, 0));
    ASSERT_EQ(field.GetText(), QStringLiteral("2024-07-01 AMon"));
    CtDateTimeField back(QStringLiteral("yyyy-MM-dd tddd"), CtTime::FromParts(2010, 6, 15));
    // Taking AM as the mark leaves "on", which is no day name, so the reader has to settle for the
    // single letter A and then find Mon.
    ASSERT_TRUE(back.SetText(field.GetText()));
    EXPECT_EQ(back.GetText(), QStringLiteral("2024-07-01 AMon"));
    // A whole mark still reads where the pattern has one letter.
    ASSERT_TRUE(back.SetText(QStringLiteral("2024-07-08 AM Mon")));
    // The pattern decides the written form, so the longer mark and the blank that were read do not
    // come back.
    EXPECT_EQ(back.GetText(), QStringLiteral("2024-07-08 AMon"));
}

TEST(DateTimeField, ParsesAndRefuses)
{
    // Texts without a date take 15 June 2020 from here, and a text without a year takes 2020:
    // 123123 under MMddHH becomes 31 December 2020, 23 h.
    const CtTime held = CtTime::FromParts(2020, 6, 15, 8, 0, 0);
    struct Case
    {
        const char* name;
        const char* pattern;
        const char* text;
        bool lenient;
        CtTime expected;  // unset: the text does not parse
    };
    // Separated numbers may have fewer digits than the pattern, but a run such as MMddHH is cut
    // into pairs and needs all of them, so 1231 is refused. Two-digit years fall in both
    // centuries, with 24 read as 2024 and 85 as 1985. Lenient reading accepts a text that ends
    // before its pattern does, and a two-digit year under yyyy. Parts out of range are refused and
    // not carried over, so 31 April does not become 1 May.
    const Case cases[] = {
        {"date", "dd-MM-yyyy", "05-03-2024", false, CtTime::FromParts(2024, 3, 5)},
        {"single digits", "dd-MM-yyyy", "5-3-2024", false, CtTime::FromParts(2024, 3, 5)},
        {"two-digit year 24", "dd-MM-yy", "05-03-24", false, CtTime::FromParts(2024, 3, 5)},
        {"two-digit year 85", "dd-MM-yy", "05-03-85", false, CtTime::FromParts(1985, 3, 5)},
        {"time takes the held date", "HH:mm", "10:30", false,
         CtTime::FromParts(2020, 6, 15, 10, 30)},
        {"month name", "dd-MMM-yy HH:mm:ss", "01-feb-03 04:05:06", false,
         CtTime::FromParts(2003, 2, 1, 4, 5, 6)},
        {"full month name in short field", "dd MMM yyyy", "1 February 2003", false,
         CtTime::FromParts(2003, 2, 1)},
        {"pm", "h:mm tt", "1:15 pm", false, CtTime::FromParts(2020, 6, 15, 13, 15)},
        {"twelve am", "h:mm tt", "12:15 AM", false, CtTime::FromParts(2020, 6, 15, 0, 15)},
        {"no blank before mark", "hh:mm:sstt", "11:00:00PM", false,
         CtTime::FromParts(2020, 6, 15, 23, 0)},
        {"fixed width run", "MMddHH", "123123", false, CtTime::FromParts(2020, 12, 31, 23)},
        {"lenient short text", "dd-MM-yyyy HH:mm:ss", "05-03-2024", true,
         CtTime::FromParts(2024, 3, 5)},
        {"lenient short year", "dd-MM-yyyy", "05-03-24", true, CtTime::FromParts(2024, 3, 5)},
        {"strict short text", "dd-MM-yyyy HH:mm:ss", "05-03-2024", false, CtTime()},
        {"31 April", "dd-MM-yyyy", "31-04-2024", false, CtTime()},
        {"29 Feb 2023", "dd-MM-yyyy", "29-02-2023", false, CtTime()},
        {"month 13", "dd-MM-yyyy", "01-13-2024", false, CtTime()},
        {"hour 24", "HH:mm", "24:00", false, CtTime()},
        {"minute 60", "HH:mm", "10:60", false, CtTime()},
        {"second 60", "HH:mm:ss", "10:00:60", false, CtTime()},
        {"hour 13 pm", "h:mm tt", "13:00 PM", false, CtTime()},
        {"three-digit hour", "HH:mm", "100:00", false, CtTime()},
        {"unknown month", "dd MMM yyyy", "01 Foo 2020", false, CtTime()},
        {"trailing text", "HH:mm", "10:30 x", false, CtTime()},
        {"wrong separator", "dd-MM-yyyy", "05/03/2024", false, CtTime()},
        {"empty", "dd-MM-yyyy", "", false, CtTime()},
        {"year before 1601", "dd-MM-yyyy", "01-01-1500", false, CtTime()},
        {"fixed run too short", "MMddHH", "1231", false, CtTime()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new field for each case keeps an earlier reading from supplying the missing parts.
        CtDateTimeField field(QString::fromUtf8(c.pattern), held);
        field.SetLenient(c.lenient);
        const bool parsed = field.SetText(QString::fromUtf8(c.text));
        // An unset expected time stands for a refusal, so one column gives both the result and the
        // value.
        EXPECT_EQ(parsed, c.expected.IsSet());
        // After a refusal the field must still hold the time it was built with.
        EXPECT_EQ(field.GetTime(), parsed ? c.expected : held);
    }
}

TEST(DateTimeField, ZoneSpanAndUnset)
{
    const CtTime utc = CtTime::FromParts(2024, 1, 1, 23, 30);
    CtDateTimeField field(QStringLiteral("dd.MM.yyyy HH:mm"), utc);
    // The field holds UTC and applies the zone only to its text. 23:30 on 1 January plus one hour
    // is written as 00:30 on 2 January.
    field.SetTimeZone(CtTimeZone(QStringLiteral("CET"), CtTimeSpan::FromParts(0, 1, 0, 0)));
    EXPECT_EQ(field.GetText(), QStringLiteral("02.01.2024 00:30"));
    ASSERT_TRUE(field.SetText(QStringLiteral("02.01.2024 01:00")));
    // Reading takes the zone off again: 01:00 local time is 00:00 UTC.
    EXPECT_EQ(field.GetTime(), CtTime::FromParts(2024, 1, 2, 0, 0));

    CtDateTimeField duration(QStringLiteral("hh:mm:sstt"));
    // A span is written through the same clock pattern, as if it were a time of day: 13 h 5 min
    // gives 01:05:00PM.
    duration.SetSpan(CtTimeSpan::FromParts(0, 13, 5, 0));
    EXPECT_EQ(duration.GetText(), QStringLiteral("01:05:00PM"));
    ASSERT_TRUE(duration.SetText(QStringLiteral("09:15:30AM")));
    EXPECT_EQ(duration.GetSpan(), CtTimeSpan::FromParts(0, 9, 15, 30));

    duration.Clear();
    EXPECT_EQ(duration.GetText(), QStringLiteral("*"));
    // The field is given a real value first, so that the asterisk read next is what makes it
    // unset.
    ASSERT_TRUE(duration.SetText(QStringLiteral("10:00:00 AM")));
    ASSERT_TRUE(duration.SetText(QStringLiteral("*")));
    EXPECT_TRUE(duration.IsUnset());

    CtDateTimeField date(QStringLiteral("dd-MM-yyyy"));
    date.SetDate(CtDate::FromParts(2024, 2, 29));
    EXPECT_EQ(date.GetText(), QStringLiteral("29-02-2024"));
    EXPECT_EQ(date.GetDate(), CtDate::FromParts(2024, 2, 29));
}

}  // namespace
