/*
 * Checks how window placements and the list of open windows are read from the store, recorded,
 * written back and used to cycle between windows. A placement is a text of six numbers; the layout
 * holds one for the main frame at number 0 and one for each kind from 1 up, stored under the
 * kind's name. Load combines the stored texts with the frame's own placement and the height the
 * Time Line needs, and RecordOpenWindows sets the open flags, sequence and active kind that Save
 * writes. The cycle tests need only a table of kinds and a test for which are shown.
 */
#include "core/settings/WindowLayout.h"
#include "support/SettingsTestSupport.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

const QString kSection = u"Velmor\\Main Program\\MDI windows"_qs;

using WindowLayoutTest = SettingsTest;

/// The program's window kinds as the layout stores them, and more after
/// them for a count over fourteen.
std::vector<tLayoutKind> Kinds(int count = 14)
{
    // The place in this table gives the number: "Map" is kind 1 and "Enter Attributes" kind 14.
    // The tests use bare numbers, so changing the order would change their meaning.
    static const char16_t* const kNames[] = {
        u"Map",          u"Time Line",       u"Position Properties", u"Edit Feature",
        u"Find Note",    u"Find Feature",    u"Delete Features",     u"Waypoint Properties",
        u"New Waypoint", u"Edit Waypoint",   u"Local Site",          u"Add Vector",
        u"Edit Vector",  u"Enter Attributes"};
    std::vector<tLayoutKind> kinds;
    for (int kind = 1; kind <= count; ++kind) {
        const QString name =
            kind <= 14 ? QString::fromUtf16(kNames[kind - 1]) : QStringLiteral("Kind %1").arg(kind);
        // The flag marks New Waypoint, Edit Waypoint, Add Vector and Edit Vector as the kinds
        // IsDialogKind reports.
        kinds.push_back({kind, name, kind == 9 || kind == 10 || kind == 12 || kind == 13});
    }
    return kinds;
}

tWindowPlacement Placement(std::int32_t left,
                           std::int32_t top,
                           std::int32_t width,
                           std::int32_t height,
                           std::int32_t showState,
                           std::uint8_t wasOpen)
{
    // The values go in unchecked, so a test can also build a placement that FromText would not
    // return, such as one with an open flag of 7.
    return {left, top, width, height, showState, wasOpen};
}

TEST(WindowPlacementText, ReadsTheFormsOfPercentIAndRefusesTheRest)
{
    struct Case
    {
        QString text;
        std::optional<tWindowPlacement> expected;
    };
    // The text must hold exactly six numbers with only spaces between them, and one bad number
    // refuses it all. A leading 0 means octal, so 010 is 8 and 09 is refused. Width and height
    // must be above 0. 2147483648 is one more than 32 bits can hold with a sign, and 0x100000000
    // would become 0 if it were cut to 32 bits.
    const Case cases[] = {
        {u"100 100 200 200 0 0"_qs, Placement(100, 100, 200, 200, 0, 0)},
        {u"  -8 -8 1936 1056 1 1 "_qs, Placement(-8, -8, 1936, 1056, 1, 1)},
        // Hexadecimal (either case of the letters) and octal, signs.
        {u"0x10 010 0X1A +30 2 5"_qs, Placement(16, 8, 26, 30, 2, 1)},
        {u"-2147483648 2147483647 1 1 0 0"_qs, Placement(INT32_MIN, INT32_MAX, 1, 1, 0, 0)},
        // A show state other than 1 or 2 is normal; any flag but 0 is set.
        {u"1 2 3 4 7 -1"_qs, Placement(1, 2, 3, 4, 0, 1)},
        {u"1 2 3 4 -1 0"_qs, Placement(1, 2, 3, 4, 0, 0)},
        {u"1  2   3 4 0 0"_qs, Placement(1, 2, 3, 4, 0, 0)},
        {QString(), std::nullopt},
        {u"1 2 3 4 0"_qs, std::nullopt},
        {u"1 2 3 4 0 0 0"_qs, std::nullopt},
        {u"a b c d e f"_qs, std::nullopt},
        {u"1,2,3,4,0,0"_qs, std::nullopt},
        {u"1 2 3 4 0 0x"_qs, std::nullopt},
        {u"1 2 0 4 0 0"_qs, std::nullopt},
        {u"1 2 3 -4 0 0"_qs, std::nullopt},
        {u"2147483648 2 3 4 0 0"_qs, std::nullopt},
        {u"1 2 0x100000000 4 0 0"_qs, std::nullopt},
        {u"1 2 09 4 0 0"_qs, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tWindowPlacement::FromText(c.text), c.expected) << c.text.toStdString();
    }
    EXPECT_EQ(tWindowPlacement().ToText(), u"100 100 200 200 0 0"_qs);
    // Any open flag but 0 is written as 1, here the 7.
    EXPECT_EQ(Placement(-8, -30, 1936, 1056, 2, 7).ToText(), u"-8 -30 1936 1056 2 1"_qs);
}

TEST_F(WindowLayoutTest, LoadsStoredValuesAndFallsBackOnBadOnes)
{
    // Show state 2 is minimised; the last number is the open flag.
    ASSERT_TRUE(m_registry.SetString(kSection, u"Main"_qs, u"10 20 800 600 2 1"_qs));
    ASSERT_TRUE(m_registry.SetString(kSection, u"Map"_qs, u"0 0 300 200 1 1"_qs));
    ASSERT_TRUE(m_registry.SetString(kSection, u"Time Line"_qs, u"0 200 300 999 0 0"_qs));
    ASSERT_TRUE(m_registry.SetString(kSection, u"Edit Feature"_qs, u"5 5 100 100 0 1"_qs));
    ASSERT_TRUE(m_registry.SetString(kSection, u"Find Note"_qs, u"5 5 100"_qs));
    ASSERT_TRUE(m_registry.SetString(kSection, u"New Waypoint"_qs, u"400 300 0 0 0 0"_qs));
    ASSERT_TRUE(m_registry.SetString(kSection, u"Sequence"_qs, u" 3 3 -1 20 1 "_qs));
    ASSERT_TRUE(m_registry.SetInt(kSection, u"Active"_qs, 9));

    tWindowLayout layout(Kinds());
    // The second argument stands in when "Main" cannot be read, and 87 is the height the Time Line
    // needs now, which replaces the stored 999.
    layout.Load(m_registry, Placement(1, 1, 640, 480, 0, 0), 87);
    // Saved minimised, the main frame opens normal.
    EXPECT_EQ(layout.GetPlacement(0), Placement(10, 20, 800, 600, 0, 1));
    // Child frames keep the maximised state in the store.
    EXPECT_EQ(layout.GetPlacement(1), Placement(0, 0, 300, 200, 1, 1));
    // The Time Line always has the height it needs now.
    EXPECT_EQ(layout.GetPlacement(2), Placement(0, 200, 300, 87, 0, 0));
    EXPECT_EQ(layout.GetPlacement(4), Placement(5, 5, 100, 100, 0, 1));
    // Three numbers are not a placement, so the whole default is taken, not the numbers that could
    // be read.
    EXPECT_EQ(layout.GetPlacement(5), tWindowPlacement());
    // Width and height 0 refuse the text, and the stored position 400, 300 is lost with them.
    EXPECT_EQ(layout.GetPlacement(9), tWindowPlacement());
    EXPECT_EQ(layout.GetPlacement(14), tWindowPlacement());
    // Two kinds were open: two entries, duplicates and non-positive values
    // skipped.
    EXPECT_EQ(layout.GetSequence(), (std::vector<int>{3, 20}));
    // A kind that is never reopened is not the active one.
    EXPECT_EQ(layout.GetActiveKind(), 0);

    struct Case
    {
        QString main;
        QString sequence;
        int active;
        tWindowPlacement expectedMain;
        std::vector<int> expectedSequence;
        int expectedActive;
    };
    // The child frames keep the texts stored above, so the limit stays at two entries. A sequence
    // with one unreadable or too large number is dropped whole: "4 x 1" does not even keep the 4.
    // The active kind need not be in the sequence, as 6 beside {4} shows.
    const Case cases[] = {
        {u"10 20 800 600 1 0"_qs, u"1 4"_qs, 4, Placement(10, 20, 800, 600, 1, 0), {1, 4}, 4},
        // An unreadable main placement keeps the frame's own.
        {u"garbage"_qs, u"4"_qs, 6, Placement(1, 1, 640, 480, 0, 0), {4}, 6},
        {u"1 2 3 4 0 0 0"_qs, u"4 x 1"_qs, -1, Placement(1, 1, 640, 480, 0, 0), {}, 0},
        {QString(), u"9999999999 1"_qs, 7, Placement(1, 1, 640, 480, 0, 0), {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.main.toStdString() + " / " + c.sequence.toStdString());
        ASSERT_TRUE(m_registry.SetString(kSection, u"Main"_qs, c.main));
        ASSERT_TRUE(m_registry.SetString(kSection, u"Sequence"_qs, c.sequence));
        ASSERT_TRUE(m_registry.SetInt(kSection, u"Active"_qs, c.active));
        // The same layout is loaded each time, so nothing from the case before may remain, such as
        // the sequence {1, 4} when the next one is shorter.
        layout.Load(m_registry, Placement(1, 1, 640, 480, 0, 0), 87);
        EXPECT_EQ(layout.GetPlacement(0), c.expectedMain);
        EXPECT_EQ(layout.GetSequence(), c.expectedSequence);
        EXPECT_EQ(layout.GetActiveKind(), c.expectedActive);
    }
}

TEST_F(WindowLayoutTest, RecordsTheOpenWindowsAndWritesThemBack)
{
    tWindowLayout layout(Kinds());
    layout.SetPlacement(0, Placement(-8, -8, 1936, 1056, 1, 0));
    // Kinds 8 and 9 start with the open flag set, so the checks below show that recording clears
    // it.
    layout.SetPlacement(8, Placement(50, 60, 300, 200, 0, 1));
    layout.SetPlacement(9, Placement(400, 300, 250, 180, 0, 1));
    // From the active child down the stacking order: Edit Feature, a frame
    // of no kind, Map, Waypoint Properties, Time Line.
    layout.RecordOpenWindows({4, 0, 1, 8, 2});
    // The order from front to back is kept. The 0 is no kind, and 8 is left out too, so neither
    // its flag nor the sequence would reopen it.
    EXPECT_EQ(layout.GetSequence(), (std::vector<int>{4, 1, 2}));
    EXPECT_EQ(layout.GetActiveKind(), 4);
    EXPECT_EQ(layout.GetPlacement(4).wasOpen, 1);
    EXPECT_EQ(layout.GetPlacement(8).wasOpen, 0);
    EXPECT_EQ(layout.GetPlacement(9).wasOpen, 0);
    ASSERT_TRUE(layout.Save(m_registry));

    EXPECT_EQ(m_registry.GetString(kSection, u"Main"_qs), u"-8 -8 1936 1056 1 0"_qs);
    // Map was given no placement, so the default rectangle is written, with the flag that
    // recording set.
    EXPECT_EQ(m_registry.GetString(kSection, u"Map"_qs), u"100 100 200 200 0 1"_qs);
    EXPECT_EQ(m_registry.GetString(kSection, u"Waypoint Properties"_qs), u"50 60 300 200 0 0"_qs);
    EXPECT_EQ(m_registry.GetString(kSection, u"New Waypoint"_qs), u"400 300 250 180 0 0"_qs);
    EXPECT_EQ(m_registry.GetString(kSection, u"Enter Attributes"_qs), u"100 100 200 200 0 0"_qs);
    EXPECT_EQ(m_registry.GetString(kSection, u"Sequence"_qs), u"4 1 2"_qs);
    // The fallback -5 differs from both 4 and the 0 for none, so a value that was not written
    // could not pass.
    EXPECT_EQ(m_registry.GetInt(kSection, u"Active"_qs, -5), 4);

    tWindowLayout loaded(Kinds());
    loaded.Load(m_registry, tWindowPlacement(), 120);
    EXPECT_EQ(loaded.GetSequence(), (std::vector<int>{4, 1, 2}));
    EXPECT_EQ(loaded.GetActiveKind(), 4);
    EXPECT_EQ(loaded.GetPlacement(0), Placement(-8, -8, 1936, 1056, 1, 0));
    // Only the height differs from what was saved: the 120 passed to Load replaces the default
    // 200.
    EXPECT_EQ(loaded.GetPlacement(2), Placement(100, 100, 200, 120, 0, 1));

    // No child frame: nothing to reopen, none active.
    layout.RecordOpenWindows({});
    EXPECT_TRUE(layout.GetSequence().empty());
    EXPECT_EQ(layout.GetActiveKind(), 0);
    EXPECT_EQ(layout.GetPlacement(4).wasOpen, 0);
}

TEST(WindowLayoutCycle, NextShownKindWrapsBothWays)
{
    const auto shown = [](const std::vector<int>& kinds) {
        // The returned function holds its own copy of the list, so it does not depend on the
        // argument's lifetime.
        return [kinds](int kind) {
            return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
        };
    };
    struct Case
    {
        int from;
        bool forward;
        std::vector<int> shownKinds;
        std::optional<int> expected;
    };
    // The search steps one kind at a time and wraps between 14 and 1. Going back from 3 it passes
    // 2, 1 and then 14 down to 10 before it finds 9. From no kind it starts at 1 or, going back,
    // at 14. The starting kind itself comes last, so {5} gives 5 again, and nothing shown gives no
    // value.
    const Case cases[] = {
        {tWindowLayout::kNoKind, true, {3, 9}, 3},
        {tWindowLayout::kNoKind, false, {3, 9}, 9},
        {3, true, {3, 9}, 9},
        {9, true, {3, 9}, 3},
        {14, true, {1, 14}, 1},
        {1, false, {1, 14}, 14},
        {3, false, {3, 9}, 9},
        // Only the window itself: it stays the active one.
        {5, true, {5}, 5},
        {tWindowLayout::kNoKind, true, {}, std::nullopt},
        {7, false, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(tWindowLayout(Kinds()).NextShownKind(c.from, c.forward, shown(c.shownKinds)),
                  c.expected);
    }
}

// "No active kind" is a number no kind takes, however many kinds there are:
// with a fifteenth kind the cycle from none still starts at either end, and
// the fifteenth is stored by its own name.
TEST_F(WindowLayoutTest, NoKindIsNoneOfTheKindsWithAFifteenth)
{
    tWindowLayout layout(Kinds(15));
    EXPECT_EQ(layout.GetLastKind(), 15);
    EXPECT_FALSE(layout.IsKind(tWindowLayout::kNoKind));
    EXPECT_TRUE(layout.IsKind(15));
    const auto shown = [](int kind) {
        return kind == 3 || kind == 15;
    };
    EXPECT_EQ(layout.NextShownKind(tWindowLayout::kNoKind, true, shown), 3);
    EXPECT_EQ(layout.NextShownKind(tWindowLayout::kNoKind, false, shown), 15);
    // From 15 the search wraps to 1, passes 2 and stops at 3, so the end of the cycle follows the
    // table, not a fixed fourteen.
    EXPECT_EQ(layout.NextShownKind(15, true, shown), 3);
    EXPECT_TRUE(layout.IsDialogKind(9));
    EXPECT_FALSE(layout.IsDialogKind(15));

    layout.SetPlacement(15, Placement(1, 2, 300, 400, 0, 0));
    // Kind 15 becomes the active one, but it gets no open flag and no place in the sequence, as
    // the stored texts below show. Only kind 2 is left to reopen.
    layout.RecordOpenWindows({15, 2});
    EXPECT_EQ(layout.GetActiveKind(), 15);
    ASSERT_TRUE(layout.Save(m_registry));
    EXPECT_EQ(m_registry.GetString(kSection, u"Kind 15"_qs), u"1 2 300 400 0 0"_qs);
    EXPECT_EQ(m_registry.GetString(kSection, u"Map"_qs), u"100 100 200 200 0 0"_qs);
    EXPECT_EQ(m_registry.GetString(kSection, u"Sequence"_qs), u"2"_qs);
}

// A table that skips a number ends the kinds there: each kind keeps its own
// place.
TEST(WindowLayoutKinds, KindsRunFromOneWithoutGaps)
{
    std::vector<tLayoutKind> kinds = Kinds(5);
    // The numbers now run 1, 2, 3, 7, 5. The kinds end at 3, and the 5 after the gap is cut off as
    // well.
    kinds[3].kind = 7;
    const tWindowLayout layout(kinds);
    EXPECT_EQ(layout.GetLastKind(), 3);
    EXPECT_EQ(layout.GetKindName(3), u"Position Properties"_qs);
    EXPECT_TRUE(layout.GetKindName(4).isEmpty());
    // Number 0 has a placement, the main frame's, but no kind name.
    EXPECT_TRUE(layout.GetKindName(0).isEmpty());
}

}  // namespace
