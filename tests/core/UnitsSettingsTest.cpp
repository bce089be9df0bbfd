/*
 * Checks how the unit settings load from the store, save to it and tell subscribers of changes.
 * Most tests write raw values under one store section or call setters, then compare the getters;
 * the change tests collect the notified bits in a tEvents object. Loading also sets the confidence
 * factors read through tConfidenceFactors::Current(), which belong to no single settings object,
 * so the order of saves and loads matters there.
 */
#include "core/settings/UnitsSettings.h"
#include "support/SettingsTestSupport.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

const QString kUnits = QStringLiteral("Common\\Units");

using UnitsSettingsTest = SettingsTest;

TEST_F(UnitsSettingsTest, AnEmptyStoreGivesTheDefaults)
{
    tUnitsSettings units;
    tEvents events;
    // Subscribed before Load, so a notification sent during loading would be caught. The
    // subscription is declared last and therefore goes first, while the events and units objects
    // still exist.
    auto subscription = units.SubscribeScoped(&events, &tEvents::On);
    units.Load(m_registry);
    EXPECT_EQ(units.GetCoordinateUnits(), 0);
    EXPECT_EQ(units.GetDistanceUnits(), 4);
    EXPECT_EQ(units.GetAreaUnits(), 3);
    EXPECT_EQ(units.GetHeightUnits(), 0);
    EXPECT_EQ(units.GetVelocityUnits(), 2);
    EXPECT_EQ(units.GetNorthReference(), 0);
    EXPECT_EQ(units.GetMagneticDeclination(), 0.0);
    EXPECT_TRUE(units.GetAutoMagneticDeclination());
    EXPECT_EQ(units.GetConfidenceInterval(), 0);
    EXPECT_FALSE(units.GetLoadError().IsSet());
    EXPECT_TRUE(events.bits.empty());  // loading never notifies
}

TEST_F(UnitsSettingsTest, StoredValuesAreReadWithTheirRules)
{
    ASSERT_TRUE(m_registry.SetInt(kUnits, QStringLiteral("Auto magnetic declination"), 2));
    ASSERT_TRUE(m_registry.SetString(kUnits, QStringLiteral("Distance"), QStringLiteral("many")));
    // Degrees, minutes and seconds: 4 30 00 is 4.5 degrees, which the getter returns in radians.
    ASSERT_TRUE(m_registry.SetString(kUnits, QStringLiteral("Magnetic declination"),
                                     QStringLiteral("4 30 00")));
    ASSERT_TRUE(m_registry.SetInt(kUnits, QStringLiteral("Area"), 5));
    tUnitsSettings units;
    units.Load(m_registry);
    EXPECT_FALSE(units.GetAutoMagneticDeclination());  // only 1 is on
    EXPECT_EQ(units.GetDistanceUnits(), 4);            // a value of the wrong type
    EXPECT_NEAR(units.GetMagneticDeclination(), 4.5 * M_PI / 180.0, 1e-12);
    EXPECT_EQ(units.GetAreaUnits(), 5);

    // A declination that does not parse loads as unset.
    ASSERT_TRUE(m_registry.SetString(kUnits, QStringLiteral("Magnetic declination"),
                                     QStringLiteral("north-ish")));
    // The same object is loaded again, so the unreadable text must replace the earlier 4.5
    // degrees; neither that value nor the default 0.0 may remain.
    units.Load(m_registry);
    EXPECT_EQ(units.GetMagneticDeclination(), 1e308);
}

TEST_F(UnitsSettingsTest, FactorsComeFromTheStoreOnlyWhenAsked)
{
    // The switch "Use Registry Scale Factors" is not stored yet, so this 2.5 must be ignored and
    // the table's 2.0 stay in force.
    ASSERT_TRUE(m_registry.SetDouble(kUnits, QStringLiteral("Positional 95% Factor"), 2.5));
    ASSERT_TRUE(m_registry.SetDouble(kUnits, QStringLiteral("Ellipse 99% Factor"),
                                     std::numeric_limits<double>::quiet_NaN()));
    tUnitsSettings units;
    units.Load(m_registry);
    // Index 0 is the 68% factor, 1 the 95% and 2 the 99%.
    EXPECT_EQ(tConfidenceFactors::Current().positional[1], 2.0);

    // Saving still writes the nine values of the tables.
    ASSERT_TRUE(units.Save(m_registry));
    EXPECT_EQ(m_registry.GetDouble(kUnits, QStringLiteral("Horizontal 99% Factor"), 0), 2.6);
    EXPECT_EQ(m_registry.GetDouble(kUnits, QStringLiteral("Ellipse 68% Factor"), 0), 1.52);
    // Save must not create the switch, or the next load would start to take factors from the
    // store.
    EXPECT_FALSE(m_registry.ValueExists(kUnits, QStringLiteral("Use Registry Scale Factors")));

    // The save has just written its own values over both entries, so they are stored again before
    // the switch is turned on.
    ASSERT_TRUE(m_registry.SetDouble(kUnits, QStringLiteral("Positional 95% Factor"), 2.5));
    ASSERT_TRUE(m_registry.SetDouble(kUnits, QStringLiteral("Ellipse 99% Factor"),
                                     std::numeric_limits<double>::infinity()));
    ASSERT_TRUE(m_registry.SetInt(kUnits, QStringLiteral("Use Registry Scale Factors"), 1));
    units.Load(m_registry);
    EXPECT_EQ(tConfidenceFactors::Current().positional[1], 2.5);
    EXPECT_EQ(tConfidenceFactors::Current().horizontal[0], 1.04);
    // A factor that is not finite takes its default.
    EXPECT_EQ(tConfidenceFactors::Current().ellipse[2], 3.44);
}

TEST_F(UnitsSettingsTest, SavedValuesLoadAgain)
{
    tUnitsSettings units;
    // Each value set here differs from its default, so a setting lost on the way to the store or
    // back would show.
    units.SetDistanceUnits(1);
    units.SetVelocityUnits(4);
    units.SetNorthReference(1);
    units.SetAutoMagneticDeclination(false);
    units.SetMagneticDeclination(-0.1);
    units.SetOffsetFormat(1);
    units.SetConfidenceInterval(2);
    ASSERT_TRUE(units.Save(m_registry));
    tUnitsSettings loaded;
    loaded.Load(m_registry);
    EXPECT_EQ(loaded.GetDistanceUnits(), 1);
    EXPECT_EQ(loaded.GetVelocityUnits(), 4);
    EXPECT_EQ(loaded.GetNorthReference(), 1);
    EXPECT_FALSE(loaded.GetAutoMagneticDeclination());
    // The declination is stored as text to two decimals of a second.
    EXPECT_NEAR(loaded.GetMagneticDeclination(), -0.1, 1e-7);
    EXPECT_EQ(loaded.GetOffsetFormat(), 1);
    EXPECT_EQ(loaded.GetConfidenceInterval(), 2);
}

TEST_F(UnitsSettingsTest, SettersNotifyTheirBitOnlyOnAChange)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough, since the lambdas capture nothing.
        void (*set)(tUnitsSettings&);
        // The notified bits in the order they arrive; an empty list means that no notification may
        // come.
        std::vector<std::uint16_t> expected;
    };
    // Each bit is a power of two, from 1 for the coordinates to 2048 for the confidence level.
    // Offset units and offset format share 512, and two changes give two events, not one merged
    // event. The "held" cases set the value the object already has, such as 4 for the distance.
    const Case cases[] = {
        {"coordinates", [](tUnitsSettings& u) { u.SetCoordinateUnits(1); }, {1}},
        {"distance held", [](tUnitsSettings& u) { u.SetDistanceUnits(4); }, {}},
        {"distance", [](tUnitsSettings& u) { u.SetDistanceUnits(0); }, {2}},
        {"area", [](tUnitsSettings& u) { u.SetAreaUnits(0); }, {4}},
        {"height", [](tUnitsSettings& u) { u.SetHeightUnits(1); }, {8}},
        {"velocity", [](tUnitsSettings& u) { u.SetVelocityUnits(0); }, {16}},
        {"altitude", [](tUnitsSettings& u) { u.SetAltitudeReference(1); }, {32}},
        {"north", [](tUnitsSettings& u) { u.SetNorthReference(1); }, {64}},
        {"declination", [](tUnitsSettings& u) { u.SetMagneticDeclination(0.2); }, {128}},
        {"declination held", [](tUnitsSettings& u) { u.SetMagneticDeclination(0.0); }, {}},
        {"auto", [](tUnitsSettings& u) { u.SetAutoMagneticDeclination(false); }, {256}},
        {"offset units and format",
         [](tUnitsSettings& u) {
             u.SetOffsetUnits(1);
             u.SetOffsetFormat(1);
         },
         {512, 512}},
        {"precision", [](tUnitsSettings& u) { u.SetPrecisionUnits(12); }, {1024}},
        {"confidence", [](tUnitsSettings& u) { u.SetConfidenceInterval(1); }, {2048}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, because the expected bits assume that every setting still
        // has its default.
        tUnitsSettings units;
        tEvents events;
        auto subscription = units.SubscribeScoped(&events, &tEvents::On);
        c.set(units);
        EXPECT_EQ(events.bits, c.expected);
    }
}

TEST_F(UnitsSettingsTest, ConfidenceTextIds)
{
    tUnitsSettings units;
    // The ids do not rise with the level: 0 gives 5782 but 1 gives 5779, so they cannot be
    // computed from a base. One object serves all cases, so the 0 for level 3 also shows that the
    // id of level 2 does not linger.
    const std::pair<int, int> cases[] = {{0, 5782}, {1, 5779}, {2, 5780}, {3, 0}, {-1, 0}};
    for (const auto& [level, id] : cases) {
        units.SetConfidenceInterval(level);
        EXPECT_EQ(units.GetConfidenceTextId(), id) << level;
    }
}

}  // namespace
