/*
 * Checks coordinate classification, conversion between geographic and grid systems, and the
 * settings object that holds the program's current system. The free-standing tests compare
 * conversions with known figures and check that a failed conversion leaves its input alone. The
 * fixture adds resource modules, a temporary registry and a default-system store, from which a
 * settings object is created before use. Setting a system then updates the transform first and
 * notifies subscribers second, and the fixture's callback converts a point to prove that order.
 * Positions pass through the same settings to and from display coordinates.
 */
#include "comui/ModuleState.h"
#include "comui/ResourceModules.h"
#include "comui/app/Registry.h"
#include "comui/coord/CoordSysStore.h"
#include "comui/coord/CoordinateSystem.h"
#include "core/geo/CoordTransform.h"
#include "core/settings/CoordSysSettings.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

// The conversions here take geographic coordinates in radians, so figures in degrees are
// multiplied by this first: 13.4 degrees become about 0.2339.
constexpr double kDegree = std::numbers::pi / 180.0;

// The result is 2 for radians, 1 for degrees and 3 for neither. Radians must lie strictly inside
// 2.2 pi for x and 0.55 pi for y, which are 396 and 99 degrees. So (3.1, 1.5) gives 2, (179, 45)
// is too large for radians and gives 1, and a y of 99.1 fits neither and gives 3.
TEST(ClassifyLatLon, EdgeCases)
{
    struct Case
    {
        double x;
        double y;
        int expected;
    };
    const Case cases[] = {
        {3.1, 1.5, 2},
        {179.0, 45.0, 1},
        {400.0, 10.0, 3},
        {6.911503837897546, 0.0, 1},  // the radian limit itself is not radians
        {0.0, 1.7278759594743864, 1},
        {-6.9, -1.72, 2},
        {395.9, -98.9, 1},
        {0.0, 99.1, 3},
        {std::numeric_limits<double>::quiet_NaN(), 0.0, 3},
        {1e308, 0.0, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClassifyLatLon(c.x, c.y), c.expected) << c.x << ", " << c.y;
    }
    // Both pairs must fit one unit. (1, 1) alone would pass as radians, but (100, 10) fits degrees
    // only, so the two together give 1. A y of 500 in the second pair fits nothing and gives 3.
    EXPECT_EQ(ClassifyLatLonPairs(1.0, 1.0, 100.0, 10.0), 1);
    EXPECT_EQ(ClassifyLatLonPairs(1.0, 1.0, 1.0, 500.0), 3);
    double a = 180.0;
    double b = -90.0;
    DegreesToRadians2(a, b);
    EXPECT_DOUBLE_EQ(a, std::numbers::pi);
    EXPECT_DOUBLE_EQ(b, -std::numbers::pi / 2);
}

// Figures from PROJ's own tool:
//   echo "52.5 13.4" | cs2cs -f "%.4f" EPSG:4326 EPSG:32633  -> 391390.7313 5817855.2408
//   echo "45 -75" | cs2cs -f "%.4f" EPSG:4326 EPSG:32618     -> 500000.0000 4982950.4002
//   echo "52.5 13.4" | cs2cs -f "%.4f" EPSG:4326 EPSG:32632  -> 798609.5209 5825756.2421
TEST(CoordTransform, ConvertsLikeCs2cs)
{
    const CtCoordinateSystem wgs = CtCoordinateSystem::FromEpsg(4326);
    struct Case
    {
        int epsg;
        double latitude;
        double longitude;
        double easting;
        double northing;
    };
    const Case cases[] = {
        {32633, 52.5, 13.4, 391390.7313, 5817855.2408},
        {32618, 45.0, -75.0, 500000.0000, 4982950.4002},
        {32632, 52.5, 13.4, 798609.5209, 5825756.2421},
    };
    for (const Case& c : cases) {
        const CtCoordinateSystem utm = CtCoordinateSystem::FromEpsg(c.epsg);
        // x takes the longitude and y the latitude, the reverse of the order in the cs2cs input
        // above. The call overwrites both, so x comes back as the easting and y as the northing.
        double x = c.longitude * kDegree;
        double y = c.latitude * kDegree;
        ASSERT_TRUE(ConvertToSystemCoords(utm, x, y)) << c.epsg;
        EXPECT_NEAR(x, c.easting, 1e-3);
        EXPECT_NEAR(y, c.northing, 1e-3);

        tCoordTransform toGrid(wgs, utm);
        double tx = c.longitude * kDegree;
        double ty = c.latitude * kDegree;
        double tz = 0.0;
        ASSERT_TRUE(toGrid.TransformPosition(tx, ty, tz));
        EXPECT_NEAR(tx, c.easting, 1e-3);
        EXPECT_NEAR(ty, c.northing, 1e-3);

        // The way back starts from the computed grid point, not from the table, so it tests a true
        // round trip. The tolerance of 1e-10 radian is less than a millimetre on the ground.
        tCoordTransform back(utm, wgs);
        ASSERT_TRUE(back.TransformPoint(tx, ty));
        EXPECT_NEAR(tx, c.longitude * kDegree, 1e-10);
        EXPECT_NEAR(ty, c.latitude * kDegree, 1e-10);
    }
}

TEST(CoordTransform, FailuresLeaveThePointAlone)
{
    const CtCoordinateSystem wgs = CtCoordinateSystem::FromEpsg(4326);
    const CtCoordinateSystem utm = CtCoordinateSystem::Utm(33, true);
    tCoordTransform transform(utm, wgs);
    // 1e308 is finite, so a check for NaN and infinity alone would let it through; it must be
    // refused for its size.
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(), 1e308};
    for (const double value : bad) {
        double x = value;
        double y = 5817855.0;
        EXPECT_FALSE(transform.CanTransformPoint(x, y));
        EXPECT_FALSE(transform.TransformPoint(x, y));
        // Only y is compared, because x may be NaN, which is unequal even to itself. An unchanged
        // y shows that no half-converted point was written back.
        EXPECT_EQ(y, 5817855.0);
        double cx = 0.1;
        double cy = value;
        EXPECT_FALSE(ConvertToSystemCoords(utm, cx, cy));
        // Here the good value is x, so the two checks together cover a bad value in either
        // coordinate.
        EXPECT_EQ(cx, 0.1);
        EXPECT_FALSE(IsPointValidInSystem(utm, 391390.0, value));
    }
    // A grid result beyond 2.5e8 is a failure: an easting of 2.6e8.
    EXPECT_FALSE(IsGridWithinLimit(5817855.0, 2.6e8));
    // The limit itself still counts as inside, on the negative side as well as the positive.
    EXPECT_TRUE(IsGridWithinLimit(-2.5e8, 2.5e8));
    double x = 2.6e8;
    double y = 1000.0;
    EXPECT_FALSE(transform.TransformPoint(x, y));
    EXPECT_EQ(x, 2.6e8);

    // An undefined system on one side makes the whole transform invalid instead of acting as a
    // pass-through.
    EXPECT_FALSE(tCoordTransform(CtCoordinateSystem(), wgs).IsValid());
    // The two systems are separate objects made from the same code, so identity is decided by what
    // they describe and not by their addresses.
    EXPECT_TRUE(tCoordTransform(wgs, CtCoordinateSystem::FromEpsg(4326)).IsIdentity());
}

TEST(CoordTransform, MapPointsConvertWhereTheyAreValid)
{
    const CtCoordinateSystem utm = CtCoordinateSystem::Utm(33, true);
    // Source and target are the same grid, so the point has to come back as it went in, within a
    // micrometre.
    tCoordTransform transform(utm, utm);
    double x = 391390.7313;
    double y = 5817855.2408;
    EXPECT_TRUE(IsPointValidInSystem(utm, x, y));
    transform.SourcePointToGrid(x, y);
    EXPECT_NEAR(x, 391390.7313, 1e-6);
    EXPECT_NEAR(y, 5817855.2408, 1e-6);
    EXPECT_TRUE(transform.CanTransformRect(391000.0, 5817000.0, 392000.0, 5818000.0));

    // A geographic source leaves the point as it is.
    const CtCoordinateSystem wgs = CtCoordinateSystem::FromEpsg(4326);
    tCoordTransform geographic(wgs, utm);
    double gx = 0.2;
    double gy = 0.9;
    geographic.SourcePointToGrid(gx, gy);
    EXPECT_EQ(gx, 0.2);
    EXPECT_EQ(gy, 0.9);
    // Longitude comes first, and these figures are degrees, unlike the radians given to the
    // conversions above. A longitude of 400 is out of range.
    EXPECT_TRUE(IsPointValidInSystem(wgs, 13.4, 52.5));
    EXPECT_FALSE(IsPointValidInSystem(wgs, 400.0, 52.5));
}

// Supplies what a settings object needs and records the notifications it sends. Tests that
// subscribe must point m_settings at their own object first, because the callback reads the
// current system and the transform through it.
class CoordSysSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The variable has to be set before Load, which looks for the module's data there;
        // TearDown takes it away again so that it does not carry over into other tests.
        qputenv("VELMOR_RESOURCE_DIR", qgetenv("VELMOR_SOURCE_DIR") + "/src/resources/data");
        ASSERT_TRUE(m_modules.Load(CtResourceModules::kProgram, QStringLiteral("WDVelRes.dll"),
                                   &CtModuleState::Application()));
    }
    void TearDown() override { qunsetenv("VELMOR_RESOURCE_DIR"); }

public:
    // Public because a TEST_F body belongs to a derived class, and C++ does not let such a class
    // form a pointer to a protected member through the base class name.
    void OnChanged(std::uint8_t kindChanged)
    {
        m_events.push_back(kindChanged);
        // A subscriber that converts sees the new system on both sides.
        tCoordTransform* transform = m_settings->GetTransform();
        m_bothSidesNew = transform->GetSource().Equals(*m_settings->GetCurrentSystem())
                         && transform->GetTarget().Equals(*m_settings->GetCurrentSystem());
        // A point of the new system converts to itself; with one side still
        // on the old system it would fail or move.
        const bool geographic = m_settings->GetCurrentSystem()->IsGeographic();
        // The start point must suit the new system: radians for a geographic one, metres in zone
        // 33 for a grid.
        const double startX = geographic ? 13.4 * kDegree : 391390.7313;
        const double startY = geographic ? 52.5 * kDegree : 5817855.2408;
        double x = startX;
        double y = startY;
        // TransformPoint overwrites x and y, so the start values are kept apart for the
        // comparison. It stands first in the condition because the differences mean something only
        // after it has succeeded.
        m_convertedInCallback = transform->TransformPoint(x, y) && std::fabs(x - startX) < 1e-3
                                && std::fabs(y - startY) < 1e-3;
    }

protected:
    CtResourceModules m_modules;
    plat::RegistryStore m_store{velmor::test::MakeTempDir() + QStringLiteral("/registry.txt")};
    CtRegistry m_registry{QStringLiteral("Wendelmoor"), QString(), m_store};
    CtCoordSysStore m_coordStore;
    // Not owned. OnChanged uses it without a null check, so it must be set before a notification
    // can arrive.
    tCoordSysSettings* m_settings = nullptr;
    std::vector<std::uint8_t> m_events;
    bool m_bothSidesNew = false;
    bool m_convertedInCallback = false;
};

TEST_F(CoordSysSettingsTest, StartUpWritesTheDefaultAndReadsItBackUnderCommon)
{
    // A key path other than Common is set on purpose, to show that Create works under Common and
    // then puts the caller's path back.
    m_registry.SetKeyPath(QStringLiteral("Velmor"));
    {
        tCoordSysSettings settings(m_registry);
        ASSERT_TRUE(settings.Create(m_coordStore));
        ASSERT_NE(settings.GetCurrentSystem(), nullptr);
        EXPECT_TRUE(settings.GetCurrentSystem()->Equals(m_coordStore.GetDefaultSystem()));
        EXPECT_NE(settings.GetTransform(), nullptr);
        EXPECT_EQ(m_registry.GetKeyPath(), QStringLiteral("Velmor"));
        settings.SetCoordinateSystem(
            std::make_unique<CtCoordinateSystem>(CtCoordinateSystem::Utm(33, true)));
        ASSERT_TRUE(settings.Save());
    }
    // The value is read straight from the registry under Common, so the check does not lean on the
    // settings object that wrote it.
    m_registry.SetKeyPath(QStringLiteral("Common"));
    CtCoordinateSystem stored;
    ASSERT_TRUE(m_registry.ReadCoordinateSystem(
        QString(), QStringLiteral("Current Coordinate System"), stored));
    EXPECT_TRUE(stored.Equals(CtCoordinateSystem::Utm(33, true)));

    // A value that does not read gives the store's default, written back.
    ASSERT_TRUE(m_registry.SetString(QString(), QStringLiteral("Current Coordinate System"),
                                     QStringLiteral("{garbled")));
    // With the path emptied, Create has to find the Common key by itself.
    m_registry.SetKeyPath(QString());
    tCoordSysSettings again(m_registry);
    ASSERT_TRUE(again.Create(m_coordStore));
    EXPECT_TRUE(again.GetCurrentSystem()->Equals(m_coordStore.GetDefaultSystem()));
    m_registry.SetKeyPath(QStringLiteral("Common"));
    ASSERT_TRUE(m_registry.ReadCoordinateSystem(
        QString(), QStringLiteral("Current Coordinate System"), stored));
    // This variable held UTM zone 33 from the read above, so equality with the default shows that
    // the garbled text was really replaced in the registry.
    EXPECT_TRUE(stored.Equals(m_coordStore.GetDefaultSystem()));
}

// The event value tells how far the change goes: 1 when the system switches between geographic and
// grid, 0 when it stays within one kind. Equal, undefined and null systems send nothing and leave
// the current one in place.
TEST_F(CoordSysSettingsTest, SettingASystemNotifiesOnlyRealChanges)
{
    tCoordSysSettings settings(m_registry);
    m_settings = &settings;
    ASSERT_TRUE(settings.Create(m_coordStore));
    // Declared after the settings so that it is destroyed before them.
    auto subscription = settings.SubscribeScoped(this, &CoordSysSettingsTest::OnChanged);

    struct Case
    {
        const char* name;
        CtCoordinateSystem system;
        std::vector<std::uint8_t> events;
        int currentEpsg;
    };
    // The cases run in order and each starts from the system the one before left behind. From
    // 4326, zone 33 changes the kind and gives 1, zone 32 stays a grid and gives 0, and 4326
    // changes the kind back and gives 1 again. Reordering them would change the expected events.
    const std::vector<Case> cases = {
        {"equal", CtCoordinateSystem::FromEpsg(4326), {}, 4326},
        {"undefined", CtCoordinateSystem(), {}, 4326},
        {"other kind", CtCoordinateSystem::Utm(33, true), {1}, 32633},
        {"same kind", CtCoordinateSystem::Utm(32, true), {0}, 32632},
        {"back to geographic", CtCoordinateSystem::FromEpsg(4326), {1}, 4326},
    };
    for (const Case& c : cases) {
        // Events and the conversion flag are cleared for each case, so a result from an earlier
        // one cannot satisfy the checks.
        m_events.clear();
        m_convertedInCallback = false;
        settings.SetCoordinateSystem(std::make_unique<CtCoordinateSystem>(c.system));
        EXPECT_EQ(m_events, c.events) << c.name;
        EXPECT_EQ(settings.GetCurrentSystem()->GetEpsgCode(), c.currentEpsg) << c.name;
        if (!c.events.empty()) {
            EXPECT_TRUE(m_bothSidesNew) << c.name;
            EXPECT_TRUE(m_convertedInCallback) << c.name;
        }
    }
    // Null is ignored in the same way as an undefined system; the last case's 4326 stays.
    settings.SetCoordinateSystem(nullptr);
    EXPECT_EQ(settings.GetCurrentSystem()->GetEpsgCode(), 4326);
}

TEST_F(CoordSysSettingsTest, DisplayConversions)
{
    tCoordSysSettings settings(m_registry);
    ASSERT_TRUE(settings.Create(m_coordStore));
    settings.SetCoordinateSystem(
        std::make_unique<CtCoordinateSystem>(CtCoordinateSystem::FromEpsg(32633)));

    // Unset inputs give unset outputs.
    EXPECT_EQ(settings.PositionToDisplay(nullptr), tPoint3());
    CtPosition empty(CtCoordinateSystem::FromEpsg(32633));
    EXPECT_EQ(settings.PositionToDisplay(&empty), tPoint3());
    // Latitude and longitude are good here; a missing height alone is enough to make the whole
    // result unset.
    EXPECT_EQ(settings.PointToDisplay(tPoint3(52.5 * kDegree, 13.4 * kDegree, kUnset)), tPoint3());

    // The geographic point carries latitude in x and longitude in y, while the display point
    // carries easting in x and northing in y. Swapping the two inputs would describe another
    // place.
    const tPoint3 grid = settings.PointToDisplay(tPoint3(52.5 * kDegree, 13.4 * kDegree, 0.0));
    EXPECT_NEAR(grid.x, 391390.7313, 1e-3);
    EXPECT_NEAR(grid.y, 5817855.2408, 1e-3);

    // The height goes in only with altitude reference 0.
    const CtPosition withHeight = settings.DisplayToPosition(tPoint3(grid.x, grid.y, 50.0), 0);
    ASSERT_TRUE(withHeight.IsSet());
    EXPECT_NE(withHeight.GetSecondHeight(), kUnset);
    const CtPosition noHeight = settings.DisplayToPosition(tPoint3(grid.x, grid.y, 50.0), 1);
    ASSERT_TRUE(noHeight.IsSet());
    EXPECT_EQ(noHeight.GetHeight(), kUnset);
    EXPECT_EQ(noHeight.GetSecondHeight(), kUnset);
    // Only x and y are compared, since this position was made without a height.
    const tPoint3 back = settings.PositionToDisplay(&noHeight);
    EXPECT_NEAR(back.x, grid.x, 1e-6);
    EXPECT_NEAR(back.y, grid.y, 1e-6);

    // A coordinate that cannot be converted gives an unset position, so callers have to test IsSet
    // before they use the result.
    const CtPosition bad = settings.DisplayToPosition(
        tPoint3(std::numeric_limits<double>::quiet_NaN(), grid.y, 0.0), 1);
    EXPECT_FALSE(bad.IsSet());

    settings.SetCoordinateSystem(
        std::make_unique<CtCoordinateSystem>(CtCoordinateSystem::FromEpsg(4326)));
    // The position was entered through the grid but follows the system now in force: the same
    // point comes out as longitude in x and latitude in y, in radians.
    const tPoint3 lonLat = settings.PositionToDisplay(&noHeight);
    EXPECT_NEAR(lonLat.x, 13.4 * kDegree, 1e-10);
    EXPECT_NEAR(lonLat.y, 52.5 * kDegree, 1e-10);
    // In a geographic system too, z is the height above mean sea level.
    const CtPosition geographic =
        settings.DisplayToPosition(tPoint3(7.09 * kDegree, 50.7 * kDegree, 50.0), 0);
    ASSERT_TRUE(geographic.IsSet());
    EXPECT_DOUBLE_EQ(geographic.GetSecondHeight(), 50.0);
    // GetHeight counts from the ellipsoid and GetSecondHeight from mean sea level, so 50 m plus
    // about 47.4 m gives 97.4 m. The check runs only where geoid data is available.
    if (CtPosition::IsGeoidAvailable()) {
        // The geoid lies about 47 m above the ellipsoid there.
        EXPECT_NEAR(geographic.GetHeight(), 97.4, 0.5);
    }
}

// An undefined system gives an empty text. The EPSG part appears for the two WGS 84 systems and is
// left out for zone 33 South on NAD83, which ends with its datum.
TEST_F(CoordSysSettingsTest, Descriptions)
{
    struct Case
    {
        CtCoordinateSystem system;
        const char* expected;
    };
    const Case cases[] = {
        {CtCoordinateSystem(), ""},
        {CtCoordinateSystem::FromEpsg(4326), "Latitude/Longitude, WGS 84, EPSG:4326"},
        {CtCoordinateSystem::Utm(33, true), "UTM, Zone 33 North, WGS 84, EPSG:32633"},
        {CtCoordinateSystem::Utm(33, false, 4269), "UTM, Zone 33 South, NAD83"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DescribeCoordinateSystem(c.system).toStdString(), c.expected);
    }
    // With the slopes and the plane origin at zero, the vertical shift is the only parameter that
    // differs from zero.
    LocalSiteParameters shift;
    shift.verticalShift = 1.0;
    shift.slopeX = 0.0;
    shift.slopeY = 0.0;
    shift.planeOriginX = 0.0;
    shift.planeOriginY = 0.0;
    const CtCoordinateSystem site = CtCoordinateSystem::LocalSite(CtCoordinateSystem::Utm(33, true),
                                                                  shift, QStringLiteral("Quarry"));
    ASSERT_TRUE(site.IsDefined());
    // A local site puts its own name first, followed by the projection and zone of the system
    // below it; the datum and the EPSG code are dropped.
    EXPECT_EQ(DescribeCoordinateSystem(site).toStdString(), "Quarry, UTM, Zone 33 North");
}

}  // namespace
