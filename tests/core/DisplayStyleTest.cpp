/*
 * Checks that the display style loads with defaults, survives a save and reload, and reports
 * changes to subscribers. The tests share the fixture's m_registry and the section kStyle, so a
 * value written straight to the registry is what the next Load reads. Where notifications matter,
 * the recorder is subscribed before the calls under test and compared afterwards.
 */
#include "core/settings/DisplayStyle.h"
#include "support/SettingsTestSupport.h"

#include <cstdint>
#include <vector>

namespace {

const QString kStyle = QStringLiteral("Common\\Style Of Display");

using DisplayStyleTest = SettingsTest;

TEST_F(DisplayStyleTest, LoadsWithDefaultsAndRules)
{
    tDisplayStyle style;
    tEvents events;
    auto subscription = style.SubscribeScoped(&events, &tEvents::On);
    style.Load(m_registry);
    EXPECT_EQ(style.GetAngleFormat(), 0);
    EXPECT_EQ(style.GetScaleFormat(), 0);
    EXPECT_FALSE(style.IsCoordinateOrderSwapped());
    EXPECT_EQ(style.GetNullString(), QStringLiteral("-"));
    EXPECT_EQ(style.GetTimeReference(), 1);
    EXPECT_EQ(style.GetFileNameLetter(), QLatin1Char('R'));
    EXPECT_EQ(style.GetWaypointNameLetter(), QLatin1Char('W'));

    // 2 is neither of the two expected orders and must load as not swapped.
    ASSERT_TRUE(m_registry.SetInt(kStyle, QStringLiteral("Coordinate order"), 2));
    ASSERT_TRUE(m_registry.SetString(kStyle, QStringLiteral("File name start character"),
                                     QStringLiteral("r")));
    ASSERT_TRUE(
        m_registry.SetString(kStyle, QStringLiteral("WP File name start character"), QString()));
    // An empty null string is a legitimate value and is kept, while the empty letter above falls
    // back to W.
    ASSERT_TRUE(m_registry.SetString(kStyle, QStringLiteral("Null string"), QString()));
    style.Load(m_registry);
    EXPECT_FALSE(style.IsCoordinateOrderSwapped());  // only 1 swaps
    EXPECT_EQ(style.GetFileNameLetter(), QLatin1Char('R'));
    EXPECT_EQ(style.GetWaypointNameLetter(), QLatin1Char('W'));  // an empty letter
    EXPECT_EQ(style.GetNullString(), QString());
    // The second Load changed the null string from "-" to empty, yet loading sends no bits.
    EXPECT_TRUE(events.bits.empty());
}

TEST_F(DisplayStyleTest, SavedValuesLoadAgain)
{
    tDisplayStyle style;
    // Each value set here differs from its default, so a Load that read nothing would fail below.
    style.SetAngleFormat(2);
    style.SetScaleFormat(1);
    style.SetCoordinateOrderSwapped(true);
    style.SetNullString(QStringLiteral("n/a"));
    style.SetWaypointNameLetter(QLatin1Char('Q'));
    ASSERT_TRUE(style.Save(m_registry));
    tDisplayStyle loaded;
    loaded.Load(m_registry);
    EXPECT_EQ(loaded.GetAngleFormat(), 2);
    EXPECT_EQ(loaded.GetScaleFormat(), 1);
    EXPECT_TRUE(loaded.IsCoordinateOrderSwapped());
    EXPECT_EQ(loaded.GetNullString(), QStringLiteral("n/a"));
    EXPECT_EQ(loaded.GetWaypointNameLetter(), QLatin1Char('Q'));
    // Nothing set the time reference, so Save must have written its default of 1; a missing entry
    // would return the fallback 0.
    EXPECT_EQ(m_registry.GetInt(kStyle, QStringLiteral("Time reference"), 0), 1);
}

TEST_F(DisplayStyleTest, SettersNotifyTheirBitOnlyOnAChange)
{
    struct Case
    {
        const char* name;
        void (*set)(tDisplayStyle&);
        // Bits in the order they arrive; an empty list means no notification.
        std::vector<std::uint16_t> expected;
    };
    const Case cases[] = {
        {"angle", [](tDisplayStyle& s) { s.SetAngleFormat(1); }, {1}},
        {"angle held", [](tDisplayStyle& s) { s.SetAngleFormat(0); }, {}},
        {"scale", [](tDisplayStyle& s) { s.SetScaleFormat(1); }, {2}},
        {"order", [](tDisplayStyle& s) { s.SetCoordinateOrderSwapped(true); }, {4}},
        {"null text", [](tDisplayStyle& s) { s.SetNullString(QStringLiteral("?")); }, {8}},
        {"null text held", [](tDisplayStyle& s) { s.SetNullString(QStringLiteral("-")); }, {}},
        {"null then empty",
         [](tDisplayStyle& s) {
             // Qt compares a null and an empty QString as equal, so only the first call is a
             // change and 8 arrives once.
             s.SetNullString(QString());
             s.SetNullString(QStringLiteral(""));
         },
         {8}},
        {"letter", [](tDisplayStyle& s) { s.SetWaypointNameLetter(QLatin1Char('A')); }, {128}},
        {"letter held", [](tDisplayStyle& s) { s.SetWaypointNameLetter(QLatin1Char('W')); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object for each case, so the "held" cases set exactly the default value.
        tDisplayStyle style;
        tEvents events;
        auto subscription = style.SubscribeScoped(&events, &tEvents::On);
        c.set(style);
        EXPECT_EQ(events.bits, c.expected);
    }
}

}  // namespace
