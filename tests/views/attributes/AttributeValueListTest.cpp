/*
 * Tests the attribute value list and the string history without a user interface. A list is loaded
 * from a feature type, with or without a source feature, changed through its Store methods and
 * written to another feature. The history is a separate object keyed by attribute number:
 * AppendHistory passes strings from the list to it, and FillHistory brings them back into the
 * nodes. A fixed clock makes default dates and times comparable.
 */
#include "data/features/FeatureAttributes.h"
#include "views/attributes/AttributeHistory.h"
#include "views/attributes/AttributeValueList.h"
#include "views/attributes/MarkDictionary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using velmor::test::AddMarkType;
using velmor::test::AddTestType;
using velmor::test::tMarkAttribute;

const CtTime kNow = CtTime::FromParts(2026, 3, 14, 15, 9, 26);

tLocalClock FixedClock()
{
    return [] {
        return kNow;
    };
}

// The list starts out unloaded, because the tests differ in the source they pass and in whether
// the feature counts as new. The dictionary is declared first, as AddMarkType fills it and it owns
// the type that m_mark points to.
class AttributeValueList : public ::testing::Test
{
protected:
    tDataDictionary m_dictionary;
    tDictionaryFeatureType* m_mark = AddMarkType(m_dictionary);
    tAttributeValueList m_list{FixedClock()};
};

// The definition's word6 is read by type: 8 and 64 are the text lengths, 2 makes the date start at
// the current day, and for Colour it is the default item counted from 1, hence the first item's
// index plus 1. The time has 0 there and stays empty; a menu without items gives -1.
TEST_F(AttributeValueList, DefaultsFollowEachAttributeType)
{
    m_list.LoadFromFeature(*m_mark, nullptr, true);
    ASSERT_EQ(m_list.GetCount(), 8);
    const auto value = [&](int i) {
        return m_list.GetNode(i).value;
    };
    EXPECT_EQ(value(0).GetKind(), tAttributeValue::kNone);
    EXPECT_EQ(value(1).GetKind(), tAttributeValue::kText);
    EXPECT_EQ(value(1).GetText(), "Stake");
    EXPECT_EQ(value(1).GetMaximumLength(), 8);
    EXPECT_EQ(value(2).GetKind(), tAttributeValue::kNumber);
    EXPECT_DOUBLE_EQ(value(2).GetNumber(), 2.5);
    EXPECT_EQ(value(3).GetKind(), tAttributeValue::kDate);
    EXPECT_EQ(value(3).GetDate(), kNow.GetDate());
    EXPECT_EQ(value(4).GetKind(), tAttributeValue::kTime);
    EXPECT_TRUE(value(4).IsEmpty());
    EXPECT_EQ(value(5).GetMaximumLength(), 64);
    const tDictionaryAttribute* colour = m_list.GetNode(6).attribute;
    EXPECT_EQ(value(6).GetMenuItem(), colour->GetFirstValue()->GetIndex() + 1);
    EXPECT_EQ(value(7).GetKind(), tAttributeValue::kMenuItem);
    EXPECT_EQ(value(7).GetMenuItem(), -1);
    for (int i = 0; i < m_list.GetCount(); ++i) {
        EXPECT_EQ(value(i).GetAttribute(), m_list.GetNode(i).attribute->GetIndex());
        EXPECT_TRUE(m_list.GetNode(i).history.empty());
    }
}

// A NaN default becomes an unset number, default item 4 of two items becomes none, and a text of
// length 0 loses its default. Decimals are held to 0 to 15, so 40 gives 15 and -3 gives 0.
// Numbering starts at 32760, so the sixth attribute gets 32765, still within 16 bits.
TEST_F(AttributeValueList, BadDefinitionsGiveSoundValues)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    tDictionaryFeatureType* odd =
        AddTestType(m_dictionary, "ODD1", "Odd",
                    {
                        tMarkAttribute("No number", 1).Default(nan),
                        tMarkAttribute("Past items", 3).Word6(4).Items({"A", "B"}),
                        tMarkAttribute("No room", 2).Word6(0).Default("lost"),
                        tMarkAttribute("Too precise", 1).Decimals(40),
                        tMarkAttribute("Negative", 1).Decimals(-3),
                        tMarkAttribute("Now", 4).Word6(3),
                    },
                    32760);
    m_list.LoadFromFeature(*odd, nullptr, false);
    ASSERT_EQ(m_list.GetCount(), 6);
    EXPECT_TRUE(m_list.GetNode(0).value.IsEmpty());
    EXPECT_EQ(m_list.GetNode(0).value.GetNumber(), kUnset);
    EXPECT_EQ(m_list.GetNode(1).value.GetMenuItem(), -1);
    EXPECT_EQ(m_list.GetNode(2).value.GetText(), "");
    EXPECT_EQ(tAttributeValueList::GetDecimals(*m_list.GetNode(3).attribute), 15);
    EXPECT_EQ(tAttributeValueList::GetDecimals(*m_list.GetNode(4).attribute), 0);
    EXPECT_EQ(m_list.GetNode(5).value.GetTime(), kNow);
    EXPECT_EQ(tAttributeValueList::GetNumber(*m_list.GetNode(5).attribute), 32765);
}

TEST_F(AttributeValueList, SourceValuesAreCopiedAndNewFeaturesTakeTheCurrentTime)
{
    tFeatureAttributes source(m_dictionary, m_mark->GetIndex());
    const std::int32_t first = source.GetFirstAttributeNumber();
    source.SetValue(first + 1, tAttributeValue::MakeText("Old", 8, first + 1));
    source.SetValue(first + 3, tAttributeValue::MakeDate(CtDate::FromParts(2001, 2, 3), first + 3));

    // Loaded as an existing feature, the date from the source is kept. An attribute that the
    // source has no value for, such as the first, comes out as kNone.
    m_list.LoadFromFeature(*m_mark, &source, false);
    EXPECT_EQ(m_list.GetNode(1).value.GetText(), "Old");
    EXPECT_EQ(m_list.GetNode(3).value.GetDate(), CtDate::FromParts(2001, 2, 3));
    EXPECT_EQ(m_list.GetNode(0).value.GetKind(), tAttributeValue::kNone);

    // Loaded as a new feature, the same source still supplies the text, but the date, whose
    // definition asks for the current time, comes from the clock instead of 2001.
    m_list.LoadFromFeature(*m_mark, &source, true);
    EXPECT_EQ(m_list.GetNode(1).value.GetText(), "Old");
    EXPECT_EQ(m_list.GetNode(3).value.GetDate(), kNow.GetDate());

    tFeatureAttributes target(m_dictionary, m_mark->GetIndex());
    m_list.StoreToFeature(target);
    EXPECT_EQ(target.GetValue(first + 1).GetText(), "Old");
    EXPECT_EQ(target.GetValue(first + 3).GetDate(), kNow.GetDate());
}

TEST_F(AttributeValueList, StoringTakesEachKindAndItsHistory)
{
    m_list.LoadFromFeature(*m_mark, nullptr, false);
    // The value is cut to the attribute's 8 characters, "Café and", while the history keeps the
    // string as it was given.
    m_list.StoreText(1, QString::fromLatin1("Caf\xe9 and more"));
    m_list.StoreNumber(2, 7.5, QStringLiteral("7.5"));
    m_list.StoreDate(3, CtDate::FromParts(2020, 5, 6), QStringLiteral("06-05-2020"));
    // Two o'clock is 50400 seconds after midnight. Only the time of day is passed, and the list
    // joins it to the clock's date to make a full time.
    const CtTimeSpan twoPm = CtTimeSpan::FromSeconds(14 * 3600.0);
    m_list.StoreTimeOfDay(4, twoPm, QStringLiteral("14:00:00"));
    // The index counts from 0 among the items and is stored as an index into the dictionary: the
    // first item's plus 2, which is Blue. Menus keep no history.
    m_list.StoreMenuIndex(6, 2);
    m_list.StoreMenuIndex(7, 0);  // no items: none
    // A store into a node of another kind changes nothing.
    m_list.StoreNumber(1, 3, QStringLiteral("3"));

    EXPECT_EQ(m_list.GetNode(1).value.GetText(), "Caf\xe9 and");
    EXPECT_EQ(m_list.GetNode(1).history.front(), QString::fromLatin1("Caf\xe9 and more"));
    EXPECT_EQ(m_list.GetNode(1).history.size(), 1U);
    EXPECT_DOUBLE_EQ(m_list.GetNode(2).value.GetNumber(), 7.5);
    EXPECT_EQ(m_list.GetNode(3).value.GetDate(), CtDate::FromParts(2020, 5, 6));
    EXPECT_EQ(m_list.GetNode(4).value.GetTime(),
              CtTime::FromDateAndTimeOfDay(kNow.GetDate(), twoPm));
    EXPECT_EQ(m_list.GetNode(6).value.GetMenuItem(),
              m_list.GetNode(6).attribute->GetFirstValue()->GetIndex() + 2);
    EXPECT_EQ(m_list.GetNode(7).value.GetMenuItem(), -1);
    EXPECT_TRUE(m_list.GetNode(6).history.empty());

    // An empty time is unset and keeps its history.
    m_list.StoreTimeOfDay(4, std::nullopt, QString());
    EXPECT_TRUE(m_list.GetNode(4).value.IsEmpty());
    EXPECT_EQ(m_list.GetNode(4).history.size(), 1U);
    // A number that is no number is unset.
    m_list.StoreNumber(2, std::nan(""), QStringLiteral("nan"));
    EXPECT_TRUE(m_list.GetNode(2).value.IsEmpty());
}

TEST_F(AttributeValueList, HistoryRecordsTheNewestStringOfValueTypes)
{
    tAttributeHistory history;
    // The first attribute is of type 0. A string is put under its number by hand to show that
    // filling reads it like others, while AppendHistory adds nothing for it.
    history.Append(m_dictionary.GetAttributeAt(0)->GetRecord().GetAttributeNumber(),
                   QStringLiteral("never read"));
    m_list.LoadFromFeature(*m_mark, nullptr, false);
    m_list.FillHistory(history);
    EXPECT_EQ(m_list.GetNode(0).history, std::vector<QString>{QStringLiteral("never read")});

    m_list.StoreText(1, QStringLiteral("first"));
    // The node now has two strings, but AppendHistory passes on only the newest, so "first" does
    // not reach the history.
    m_list.StoreText(1, QStringLiteral("second"));
    m_list.StoreNumber(2, 1, QStringLiteral("1.0"));
    m_list.StoreMenuIndex(6, 1);
    m_list.AppendHistory(history);

    const auto number = [&](int i) {
        return tAttributeValueList::GetNumber(*m_list.GetNode(i).attribute);
    };
    EXPECT_EQ(history.GetCopy(number(1)), std::vector<QString>{QStringLiteral("second")});
    EXPECT_EQ(history.GetCopy(number(2)), std::vector<QString>{QStringLiteral("1.0")});
    EXPECT_TRUE(history.GetCopy(number(6)).empty());
    // Type 0 never records, whatever its history holds.
    EXPECT_EQ(history.GetCopy(number(0)), std::vector<QString>{QStringLiteral("never read")});
}

TEST(AttributeHistory, KeepsTwelveNormalisedStringsPerNumber)
{
    tAttributeHistory history;
    EXPECT_TRUE(history.GetCopy(5).empty());
    // Numbers are used out of order, 7 before 3, and must not disturb each other. A number without
    // strings, or a negative one, gives an empty list.
    history.Append(7, QStringLiteral("seven"));
    history.Append(3, QStringLiteral("three"));
    EXPECT_EQ(history.GetCopy(7), std::vector<QString>{QStringLiteral("seven")});
    EXPECT_EQ(history.GetCopy(3), std::vector<QString>{QStringLiteral("three")});
    EXPECT_TRUE(history.GetCopy(4).empty());
    EXPECT_TRUE(history.GetCopy(-1).empty());
    // A negative number has no place in the history; the call has to be ignored.
    history.Append(-1, QStringLiteral("nowhere"));

    history.Append(7, QStringLiteral("  seven "));  // equal to the newest once stripped
    EXPECT_EQ(history.GetCopy(7), std::vector<QString>{QStringLiteral("seven")});
    history.Append(7, QStringLiteral("eight"));
    history.Append(7, QStringLiteral("seven"));  // not adjacent: both stay
    // The newest string comes first. Only a string equal to the newest one is left out, so "seven"
    // may return once "eight" has come between.
    EXPECT_EQ(history.GetCopy(7),
              (std::vector<QString>{QStringLiteral("seven"), QStringLiteral("eight"),
                                    QStringLiteral("seven")}));
    history.Append(7, QStringLiteral("   "));  // blank: dropped
    EXPECT_EQ(history.GetCopy(7).size(), 3U);

    // Thirteen strings, "0" to "12", go into room for twelve: the oldest, "0", falls out, leaving
    // "12" in front and "1" at the end.
    for (int i = 0; i < 13; ++i) {
        history.Append(9, QString::number(i));
    }
    const std::vector<QString> kept = history.GetCopy(9);
    ASSERT_EQ(kept.size(), 12U);
    EXPECT_EQ(kept.front(), QStringLiteral("12"));
    EXPECT_EQ(kept.back(), QStringLiteral("1"));

    // The largest 16-bit attribute number must still have a place of its own.
    history.Append(32767, QStringLiteral("last"));
    EXPECT_EQ(history.GetCopy(32767), std::vector<QString>{QStringLiteral("last")});
}

}  // namespace
