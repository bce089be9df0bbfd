/*
 * Compares coordinate conversions with outside results (cs2cs rows, a published geodesic test set,
 * PROJ definitions), then checks names, local sites and the two saved forms. A CtPosition holds
 * one place and answers in whichever CtCoordinateSystem it currently has, so setting it in one
 * form and reading it in another exercises a conversion. Angles pass through the API in radians
 * and grid values in metres, northing first. Failure shows as a false return, an undefined system
 * or unset outputs, and several tests start from a good value so that a leftover cannot pass for a
 * result.
 */
#include "comui/coord/CoordinateSystem.h"
#include "comui/coord/Position.h"
#include "support/TestEnv.h"

#include <QDataStream>
#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace {

// The fixture and the tables give degrees while the API takes radians, so inputs are multiplied by
// this and results divided by it.
constexpr double kDegree = std::numbers::pi / 180.0;
constexpr double kUsFoot = 1200.0 / 3937.0;

// Turns the fixture's system column into a system. mid(5) cuts off "EPSG:", so "EPSG:2263" gives
// 2263; text that is no number gives 0, which FromEpsg refuses, and the caller's IsDefined check
// then stops the test. UTM zone 19 south on NAD83 is built from its parts since it has no EPSG
// code.
CtCoordinateSystem SystemOf(const QString& name)
{
    if (name == QLatin1String("UTM19S-NAD83")) {
        return CtCoordinateSystem::Utm(19, false, 4269);
    }
    return CtCoordinateSystem::FromEpsg(name.mid(5).toInt());
}

// Every row of the cs2cs fixture (see its README) against our conversions,
// both ways for the grid rows.
TEST(CoordinateSystem, ConversionsMatchCs2cs)
{
    QFile file(velmor::test::FixtureDir(QStringLiteral("coord")) + QStringLiteral("/cs2cs.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&file);
    int rows = 0;
    while (!in.atEnd()) {
        // Columns are row kind, system, latitude and longitude in degrees, then the values for
        // that kind. Runs of spaces count as one separator.
        const QStringList f = in.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Shorter lines are passed over and not counted. Rows of kind F, P, D and G must reach
        // f[5], and C rows f[7], because the branches index these columns directly.
        if (f.size() < 5) {
            continue;
        }
        ++rows;
        SCOPED_TRACE(f.join(QLatin1Char(' ')).toStdString());
        const CtCoordinateSystem system = SystemOf(f[1]);
        ASSERT_TRUE(system.IsDefined());
        const double lat = f[2].toDouble() * kDegree;
        const double lon = f[3].toDouble() * kDegree;
        CtPosition position(system);
        double a = 0.0;
        double b = 0.0;
        double c = 0.0;
        if (f[0] == QLatin1String("F") || f[0] == QLatin1String("P")) {
            const double unit = f[1] == QLatin1String("EPSG:2263") ? kUsFoot : 1.0;
            const double easting = f[4].toDouble() * unit;
            const double northing = f[5].toDouble() * unit;
            if (f[0] == QLatin1String("F")) {
                ASSERT_TRUE(position.SetLatLongHeight(lat, lon, 0.0));
            } else {
                ASSERT_TRUE(position.SetSystemLatLongHeight(lat, lon, 0.0));
            }
            // Every row lies in its system's area, poles included.
            EXPECT_TRUE(position.IsValidInSystem());
            // A datum's own latitude and longitude pass through WGS 84 in a
            // position; PROJ's inverse Helmert shift is good to about 0.1 mm.
            const double tolerance = f[0] == QLatin1String("F") ? 2e-6 : 1e-4;
            ASSERT_TRUE(position.GetGrid(a, b, c));
            // GetGrid returns northing first, whereas the fixture lists easting first, hence the
            // crossed columns.
            EXPECT_NEAR(a, northing, tolerance);
            EXPECT_NEAR(b, easting, tolerance);
            // And back from cs2cs's grid values, with the height the place
            // has on the system's datum.
            ASSERT_TRUE(position.SetGrid(northing, easting, kUnset, c));
            const bool ok = f[0] == QLatin1String("F") ? position.GetLatLongHeight(a, b, c)
                                                       : position.GetSystemLatLongHeight(a, b, c);
            ASSERT_TRUE(ok);
            EXPECT_NEAR(a / kDegree, f[2].toDouble(), 1e-8);
            if (std::fabs(f[2].toDouble()) != 90.0) {  // at a pole any longitude will do
                // The remainder takes out whole turns, so 180 against -180 differs by 360 and
                // counts as 0.
                EXPECT_NEAR(std::remainder(b / kDegree - f[3].toDouble(), 360.0), 0.0, 1e-8);
            }
        } else if (f[0] == QLatin1String("D")) {
            ASSERT_TRUE(position.SetLatLongHeight(lat, lon, 0.0));
            EXPECT_TRUE(position.IsValidInSystem());
            ASSERT_TRUE(position.GetSystemLatLongHeight(a, b, c));
            // D rows hold the latitude and longitude on the system's datum. 2e-10 degree is about
            // 0.02 mm, far tighter than the return below, where 3e-8 degree allows about 3 mm.
            EXPECT_NEAR(a / kDegree, f[4].toDouble(), 2e-10);
            EXPECT_NEAR(b / kDegree, f[5].toDouble(), 2e-10);
            // And back to WGS 84 from the datum's figures (the inverse of a
            // datum shift is good to a few millimetres).
            ASSERT_TRUE(position.SetSystemLatLongHeight(f[4].toDouble() * kDegree,
                                                        f[5].toDouble() * kDegree, 0.0));
            ASSERT_TRUE(position.GetLatLongHeight(a, b, c));
            EXPECT_NEAR(a / kDegree, f[2].toDouble(), 3e-8);
            EXPECT_NEAR(b / kDegree, f[3].toDouble(), 3e-8);
        } else if (f[0] == QLatin1String("C")) {
            ASSERT_TRUE(position.SetLatLongHeight(lat, lon, f[4].toDouble()));
            ASSERT_TRUE(position.GetCartesian(a, b, c));
            EXPECT_NEAR(a, f[5].toDouble(), 2e-6);
            EXPECT_NEAR(b, f[6].toDouble(), 2e-6);
            EXPECT_NEAR(c, f[7].toDouble(), 2e-6);
            ASSERT_TRUE(position.SetCartesian(f[5].toDouble(), f[6].toDouble(), f[7].toDouble()));
            ASSERT_TRUE(position.GetLatLongHeight(a, b, c));
            EXPECT_NEAR(a / kDegree, f[2].toDouble(), 1e-10);
            EXPECT_NEAR(b / kDegree, f[3].toDouble(), 1e-10);
            EXPECT_NEAR(c, f[4].toDouble(), 2e-6);
        } else if (f[0] == QLatin1String("G")) {
            ASSERT_TRUE(position.SetLatLongHeight(lat, lon, f[4].toDouble()));
            // G rows pair an ellipsoidal height with the height above sea level, which needs a
            // geoid model. Without one the second height must be unset, since passing off the
            // ellipsoidal height as sea level could be wrong by tens of metres.
            if (CtPosition::IsGeoidAvailable()) {
                EXPECT_NEAR(position.GetSecondHeight(), f[5].toDouble(), 2e-6);
                // Given only above sea level, the ellipsoidal height follows.
                ASSERT_TRUE(position.SetLatLongHeight(lat, lon, kUnset, f[5].toDouble()));
                EXPECT_NEAR(position.GetHeight(), f[4].toDouble(), 2e-6);
            } else {
                EXPECT_FALSE(IsSet(position.GetSecondHeight()));
            }
        }
    }
    // Guards against an empty or cut-off fixture, which would otherwise pass without comparing
    // anything. Adding or removing rows means changing this number.
    EXPECT_EQ(rows, 42);
}

// Rows of Karney's geodesic test set (GeodTest, WGS 84): distance and both
// azimuths of the inverse, end point of the direct problem.
TEST(CoordinateSystem, GeodesicsMatchPublishedValues)
{
    struct Row
    {
        double lat1, lon1, azi1, lat2, lon2, azi2, s12;
    };
    const Row rows[] = {
        {35.60777, -139.44815, 111.098748429560326, -11.17491, -69.95921, 129.289270889708762,
         8935244.5604818305},
        {55.52454, 106.05087, 22.020059880982801, 77.03196, 197.18234, 109.112041110671519,
         4105086.1713924406},
        {-21.97856, 142.59065, -32.44456876433189, 41.84138, 98.56635, -41.84359951440466,
         8394328.894657671},
    };
    const CtCoordinateSystem wgs84 = CtCoordinateSystem::FromEpsg(4326);
    ASSERT_TRUE(wgs84.IsDefined());
    for (const Row& r : rows) {
        SCOPED_TRACE(r.s12);
        double s = 0.0;
        double az1 = 0.0;
        double az2 = 0.0;
        ASSERT_TRUE(wgs84.GeodeticInverse(r.lat1 * kDegree, r.lon1 * kDegree, r.lat2 * kDegree,
                                          r.lon2 * kDegree, s, az1, az2));
        EXPECT_NEAR(s, r.s12, 1e-8);
        // Results lie in 0 to 360 degrees, the table's azimuths in -180 to 180: -32.44457 becomes
        // 327.55543 before comparing.
        const auto wrap = [](double degrees) {
            return std::fmod(degrees + 360.0, 360.0);
        };
        EXPECT_NEAR(az1 / kDegree, wrap(r.azi1), 1e-12);
        EXPECT_NEAR(az2 / kDegree, wrap(r.azi2), 1e-12);

        double lat = 0.0;
        double lon = 0.0;
        double azi = 0.0;
        ASSERT_TRUE(wgs84.GeodeticForward(r.lat1 * kDegree, r.lon1 * kDegree, r.azi1 * kDegree,
                                          r.s12, lat, lon, azi));
        EXPECT_NEAR(lat / kDegree, r.lat2, 1e-12);
        EXPECT_NEAR(std::remainder(lon / kDegree - r.lon2, 360.0), 0.0, 1e-12);
        EXPECT_NEAR(azi / kDegree, wrap(r.azi2), 1e-12);
    }

    // Setting off a hair west of north arrives a hair west of north too:
    // that azimuth is 0 after wrapping, never 2π.
    double lat = 0.0;
    double lon = 0.0;
    double azi = 0.0;
    // Doubles near 2π are about 9e-16 apart, so adding 2π to -1e-17 gives exactly 2π. A wrap by
    // addition alone would therefore return a value outside the half-open range.
    ASSERT_TRUE(wgs84.GeodeticForward(0.5, 0.1, -1e-17, 1000.0, lat, lon, azi));
    EXPECT_GE(azi, 0.0);
    EXPECT_LT(azi, 2.0 * std::numbers::pi);

    // Planimeter cases of the same test set.
    double area = 0.0;
    double perimeter = 0.0;
    // Latitudes and longitudes come as two parallel lists, and the last point joins back to the
    // first. Four points at 89 degrees north surround the pole. The sides are geodesics, making
    // nearly a square with half-diagonals of 111.7 km: 2 x 111.7 x 111.7 is about 24,950 square
    // kilometres.
    ASSERT_TRUE(wgs84.GeodeticPolygon({89 * kDegree, 89 * kDegree, 89 * kDegree, 89 * kDegree},
                                      {0.0, 90 * kDegree, 180 * kDegree, 270 * kDegree}, area,
                                      perimeter));
    EXPECT_NEAR(perimeter, 631819.8745, 1e-4);
    EXPECT_NEAR(area, 24952305678.0, 1.0);
    // A diamond around the point where the equator meets the zero meridian, so signs change in
    // both coordinates. Like the polar case it runs anticlockwise and has a positive area.
    ASSERT_TRUE(wgs84.GeodeticPolygon({0.0, -1 * kDegree, 0.0, 1 * kDegree},
                                      {-1 * kDegree, 0.0, 1 * kDegree, 0.0}, area, perimeter));
    EXPECT_NEAR(perimeter, 627598.2731, 1e-4);
    EXPECT_NEAR(area, 24619419146.0, 1.0);
}

TEST(CoordinateSystem, BadInputFailsInsteadOfGivingNumbers)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(CtCoordinateSystem::FromEpsg(0).IsDefined());
    EXPECT_FALSE(CtCoordinateSystem::FromEpsg(999999).IsDefined());
    EXPECT_FALSE(CtCoordinateSystem::FromEpsg(5773).IsDefined());  // a vertical system
    // UTM zones run from 1 to 60, so 0 and 61 are the nearest numbers outside.
    EXPECT_FALSE(CtCoordinateSystem::Utm(0, true).IsDefined());
    EXPECT_FALSE(CtCoordinateSystem::Utm(61, true).IsDefined());
    EXPECT_FALSE(CtCoordinateSystem::Utm(10, true, 5773).IsDefined());

    const CtCoordinateSystem utm = CtCoordinateSystem::Utm(33, true);
    ASSERT_TRUE(utm.IsDefined());
    CtPosition position(utm);
    // What a, b and c hold depends on form: latitude and longitude in radians with a height,
    // northing and easting with a height, or geocentric X, Y and Z.
    struct Case
    {
        const char* name;
        double a, b, c;
        CtPosition::Form form;
    };
    // Each row spoils one value of an otherwise usable triple. Latitude 1.6 lies just past the
    // pole at about 1.5708 radians; 1e12 is finite but far beyond any northing on Earth, so
    // testing for NaN and infinity alone would miss it.
    const Case cases[] = {
        {"NaN latitude", nan, 0.2, 0.0, CtPosition::Form::LatLongHeight},
        {"infinite longitude", 0.9, inf, 0.0, CtPosition::Form::LatLongHeight},
        {"latitude beyond the pole", 1.6, 0.2, 0.0, CtPosition::Form::LatLongHeight},
        {"unset latitude", kUnset, 0.2, 0.0, CtPosition::Form::LatLongHeight},
        {"NaN height", 0.9, 0.2, nan, CtPosition::Form::LatLongHeight},
        {"NaN northing", nan, 500000.0, 0.0, CtPosition::Form::Grid},
        {"huge northing", 1e12, 500000.0, 0.0, CtPosition::Form::Grid},
        {"infinite easting", 5e6, inf, 0.0, CtPosition::Form::Grid},
        {"NaN cartesian", 6.4e6, nan, 0.0, CtPosition::Form::Cartesian},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A good place is set anew for each row, so that the refused call has something to wipe:
        // after a failure the position must be unset, not still hold the earlier place.
        ASSERT_TRUE(position.SetLatLongHeight(0.9, 0.2, 0.0));
        EXPECT_FALSE(position.Set(c.form, c.a, c.b, c.c));
        EXPECT_FALSE(position.IsSet());
        double a = 0.0;
        double b = 0.0;
        double h = 0.0;
        EXPECT_FALSE(position.GetGrid(a, b, h));
        EXPECT_EQ(a, kUnset);
    }

    // Far outside its zone a projection is not valid, though it may convert.
    ASSERT_TRUE(position.SetLatLongHeight(50 * kDegree, 15 * kDegree, 0.0));
    EXPECT_TRUE(position.IsValidInSystem());
    ASSERT_TRUE(position.SetLatLongHeight(50 * kDegree, 120 * kDegree, 0.0));
    EXPECT_FALSE(position.IsValidInSystem());
    // A geographic system has no grid.
    CtPosition geographic(CtCoordinateSystem::FromEpsg(4326));
    ASSERT_TRUE(geographic.SetLatLongHeight(0.5, 0.5, 0.0));
    double a = 0.0;
    double b = 0.0;
    double h = 0.0;
    EXPECT_FALSE(geographic.GetGrid(a, b, h));
    EXPECT_TRUE(geographic.HasLatLong());

    const CtCoordinateSystem wgs84 = CtCoordinateSystem::FromEpsg(4326);
    double s = 0.0;
    double az1 = 0.0;
    double az2 = 0.0;
    EXPECT_FALSE(wgs84.GeodeticInverse(nan, 0.0, 0.1, 0.1, s, az1, az2));
    EXPECT_FALSE(wgs84.GeodeticInverse(2.0, 0.0, 0.1, 0.1, s, az1, az2));
    EXPECT_FALSE(wgs84.GeodeticForward(0.1, 0.1, 0.0, inf, s, az1, az2));
    EXPECT_FALSE(CtCoordinateSystem().GeodeticInverse(0.0, 0.0, 0.1, 0.1, s, az1, az2));
}

TEST(CoordinateSystem, NamesAndCodes)
{
    struct Case
    {
        CtCoordinateSystem system;
        bool geographic;
        int epsg;
        const char* system_name;
        const char* zone;
        const char* datum;
    };
    // Systems built from UTM parts find their own code, so zone 14 north on NAD83 gives 26914,
    // while zone 19 south on NAD83 has none and gives 0. Their names split into "UTM" and the
    // zone; the British grid puts its projection method in the zone name instead.
    const Case cases[] = {
        {CtCoordinateSystem::FromEpsg(4326), true, 4326, "", "", "WGS 84"},
        {CtCoordinateSystem::Utm(33, true), false, 32633, "UTM", "Zone 33 North", "WGS 84"},
        {CtCoordinateSystem::Utm(33, false), false, 32733, "UTM", "Zone 33 South", "WGS 84"},
        {CtCoordinateSystem::Utm(14, true, 4269), false, 26914, "UTM", "Zone 14 North", "NAD83"},
        {CtCoordinateSystem::Utm(19, false, 4269), false, 0, "UTM", "Zone 19 South", "NAD83"},
        {CtCoordinateSystem::FromEpsg(27700), false, 27700, "OSGB36 / British National Grid",
         "Transverse Mercator", "OSGB36"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system_name);
        ASSERT_TRUE(c.system.IsDefined());
        EXPECT_EQ(c.system.IsGeographic(), c.geographic);
        EXPECT_EQ(c.system.GetEpsgCode(), c.epsg);
        EXPECT_EQ(c.system.GetSystemName(), QString::fromUtf8(c.system_name));
        EXPECT_EQ(c.system.GetZoneName(), QString::fromUtf8(c.zone));
        EXPECT_EQ(c.system.GetDatumName(), QString::fromUtf8(c.datum));
        EXPECT_EQ(c.system.IsFifthTextShown(), c.epsg != 0);
        EXPECT_TRUE(c.system.GetName().isEmpty());
    }
    EXPECT_EQ(CtCoordinateSystem::FromEpsg(32633).GetFifthText(), QStringLiteral("EPSG:32633"));
    EXPECT_NEAR(CtCoordinateSystem::FromEpsg(2263).GetGridUnitInMetres(), kUsFoot, 1e-15);
    EXPECT_EQ(CtCoordinateSystem::FromEpsg(2263).GetCoordinateUnits(), 3);  // US survey feet
    EXPECT_EQ(CtCoordinateSystem::FromEpsg(2222).GetCoordinateUnits(), 1);  // international feet
    EXPECT_EQ(CtCoordinateSystem::FromEpsg(32633).GetCoordinateUnits(), 0);
    EXPECT_TRUE(CtCoordinateSystem::Utm(33, true).Equals(CtCoordinateSystem::FromEpsg(32633)));
    EXPECT_FALSE(CtCoordinateSystem::Utm(33, true).Equals(CtCoordinateSystem::Utm(33, false)));
    EXPECT_FALSE(
        CtCoordinateSystem::Utm(19, false, 4269).Equals(CtCoordinateSystem::Utm(19, false)));
    EXPECT_TRUE(CtCoordinateSystem().Equals(CtCoordinateSystem()));
}

// Builds a calibration with both a horizontal and a vertical part, with differing nonzero values
// so that a swapped or dropped parameter shows. X is northing and Y easting. The rotation is about
// 0.71 degrees and the scale adds 12.3 mm per kilometre. The origin lies near the test point,
// which keeps the rotated offsets to hundreds of metres, not millions.
LocalSiteParameters SampleSite()
{
    LocalSiteParameters p;
    p.translationX = 120.5;
    p.translationY = -80.25;
    p.rotation = 0.0123456789;
    p.scale = 1.0000123;
    p.originX = 5817000.0;
    p.originY = 391000.0;
    p.verticalShift = 2.5;
    p.slopeX = 1e-5;
    p.slopeY = -2e-5;
    p.planeOriginX = 5817100.0;
    p.planeOriginY = 390900.0;
    return p;
}

TEST(CoordinateSystem, LocalSiteAppliesTheCalibrationBothWays)
{
    const CtCoordinateSystem base = CtCoordinateSystem::Utm(33, true);
    const LocalSiteParameters p = SampleSite();
    const CtCoordinateSystem site =
        CtCoordinateSystem::LocalSite(base, p, QStringLiteral(" Quarry "));
    ASSERT_TRUE(site.IsDefined());
    EXPECT_TRUE(site.IsLocalSite());
    EXPECT_EQ(site.GetName(), QStringLiteral("Quarry"));
    EXPECT_TRUE(site.GetBase().Equals(base));

    // A place in the base grid, by hand through the formulas of the site.
    const double x = 5817855.240817;
    const double y = 391390.731340;
    const double z = 40.0;
    // Rotation and scale fold into two factors, applied to offsets from the origin rather than to
    // full grid values. Here the offsets are 855.241 and 390.731, giving xs of about 5817970.862
    // and ys of about 391321.015.
    const double c = p.scale * std::cos(p.rotation);
    const double s = p.scale * std::sin(p.rotation);
    const double xs = p.translationX + p.originX + c * (x - p.originX) - s * (y - p.originY);
    const double ys = p.translationY + p.originY + c * (y - p.originY) + s * (x - p.originX);
    // The height plane is evaluated at the already transformed xs and ys, not at x and y. The
    // slopes add about 0.0087 and take away about 0.0084, so zs is about 42.5003.
    const double zs =
        z + p.verticalShift + p.slopeX * (xs - p.planeOriginX) + p.slopeY * (ys - p.planeOriginY);

    CtPosition position(base);
    ASSERT_TRUE(position.SetGrid(x, y, kUnset, z));
    // Changing the system keeps the place and changes how it is expressed, so the grid read next
    // has gone through the calibration. Setting the grid after the switch would take x and y as
    // site coordinates.
    position.SetCoordinateSystem(site);
    double n = 0.0;
    double e = 0.0;
    double h = 0.0;
    ASSERT_TRUE(position.GetGrid(n, e, h));
    EXPECT_NEAR(n, xs, 1e-6);
    EXPECT_NEAR(e, ys, 1e-6);
    EXPECT_NEAR(h, zs, 1e-6);

    // And back: the site's grid gives the base place again.
    CtPosition back(site);
    ASSERT_TRUE(back.SetGrid(xs, ys, kUnset, zs));
    back.SetCoordinateSystem(base);
    ASSERT_TRUE(back.GetGrid(n, e, h));
    EXPECT_NEAR(n, x, 1e-6);
    EXPECT_NEAR(e, y, 1e-6);
    EXPECT_NEAR(h, z, 1e-6);

    // Refusals.
    EXPECT_FALSE(CtCoordinateSystem::LocalSite(base, p, QStringLiteral("  ")).IsDefined());
    // The calibration moves grid coordinates, so a geographic base, which has no grid, cannot
    // carry one. A local site is refused as base as well, which keeps sites one level deep.
    EXPECT_FALSE(
        CtCoordinateSystem::LocalSite(CtCoordinateSystem::FromEpsg(4326), p, QStringLiteral("A"))
            .IsDefined());
    EXPECT_FALSE(CtCoordinateSystem::LocalSite(site, p, QStringLiteral("B")).IsDefined());
    EXPECT_FALSE(CtCoordinateSystem::LocalSite(base, LocalSiteParameters(), QStringLiteral("C"))
                     .IsDefined());
    LocalSiteParameters zeroScale = p;
    zeroScale.scale = 0.0;
    zeroScale.verticalShift = kUnset;
    EXPECT_FALSE(CtCoordinateSystem::LocalSite(base, zeroScale, QStringLiteral("D")).IsDefined());
    LocalSiteParameters nanRotation = p;
    nanRotation.rotation = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(CtCoordinateSystem::LocalSite(base, nanRotation, QStringLiteral("E")).IsDefined());
    LocalSiteParameters halfVertical = p;
    // The vertical values stand or fall together: one unset slope spoils the site, and is not read
    // as a slope of 0.
    halfVertical.slopeY = kUnset;
    EXPECT_FALSE(
        CtCoordinateSystem::LocalSite(base, halfVertical, QStringLiteral("F")).IsDefined());
    // Only a vertical part: the grid stays the base grid, heights move.
    LocalSiteParameters verticalOnly;
    verticalOnly.verticalShift = 1.5;
    verticalOnly.slopeX = 0.0;
    verticalOnly.slopeY = 0.0;
    verticalOnly.planeOriginX = x;
    verticalOnly.planeOriginY = y;
    const CtCoordinateSystem level =
        CtCoordinateSystem::LocalSite(base, verticalOnly, QStringLiteral("G"));
    ASSERT_TRUE(level.IsDefined());
    position.SetCoordinateSystem(level);
    ASSERT_TRUE(position.GetGrid(n, e, h));
    EXPECT_NEAR(n, x, 1e-6);
    EXPECT_NEAR(e, y, 1e-6);
    EXPECT_NEAR(h, z + 1.5, 1e-9);
}

TEST(CoordinateSystem, RegistryTextRestoresTheSystemExactly)
{
    // Order matters: the text of systems[5], the local site, is damaged further down. Its name
    // holds quotes, a semicolon and a letter outside ASCII, to exercise escaping. UTM 19 south on
    // NAD83 has no code and must be saved by its parts.
    const CtCoordinateSystem systems[] = {
        CtCoordinateSystem::FromEpsg(4326),
        CtCoordinateSystem::FromEpsg(4269),
        CtCoordinateSystem::Utm(33, false),
        CtCoordinateSystem::Utm(19, false, 4269),
        CtCoordinateSystem::FromEpsg(2263),
        CtCoordinateSystem::LocalSite(CtCoordinateSystem::Utm(33, true), SampleSite(),
                                      QStringLiteral("Site \"A\" ; ünïcode")),
    };
    for (const CtCoordinateSystem& system : systems) {
        ASSERT_TRUE(system.IsDefined());
        const QString text = system.ToRegistryText();
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(text.contains(QLatin1Char('\n')));
        CtCoordinateSystem restored;
        ASSERT_TRUE(CtCoordinateSystem::FromRegistryText(text, restored));
        EXPECT_TRUE(restored.Equals(system));
        EXPECT_EQ(restored.ToRegistryText(), text);
        EXPECT_EQ(restored.GetLocalSiteParameters(), system.GetLocalSiteParameters());
    }
    EXPECT_TRUE(CtCoordinateSystem().ToRegistryText().isEmpty());

    const QString good = systems[5].ToRegistryText();
    // Covers text that does not parse, another version, a kind that contradicts the code, codes
    // that are negative, fractional or unknown, zone 99, a geographic base, and a site list of 4
    // numbers where 11 belong. The replacement turns the nested base into a local one.
    const QString damaged[] = {
        QString(),
        QStringLiteral("garbage"),
        QStringLiteral("[]"),
        good.left(good.size() / 2),
        QStringLiteral(R"({"v":2,"kind":"projected","epsg":32633})"),
        QStringLiteral(R"({"v":1,"kind":"projected","epsg":4326})"),
        QStringLiteral(R"({"v":1,"kind":"geographic","epsg":-4326})"),
        QStringLiteral(R"({"v":1,"kind":"projected","epsg":32633.5})"),
        QStringLiteral(R"({"v":1,"kind":"projected","epsg":999999})"),
        QStringLiteral(R"({"v":1,"kind":"projected","datum":4269,"utm":99,"north":true})"),
        QStringLiteral(
            R"({"v":1,"kind":"local","name":"x","base":{"v":1,"kind":"geographic","epsg":4326},"site":[0,0,0,1,0,0,0,0,0,0,0]})"),
        QStringLiteral(
            R"({"v":1,"kind":"local","name":"x","base":{"v":1,"kind":"projected","epsg":32633},"site":[0,0,0,1]})"),
        QString(good).replace(QStringLiteral("\"kind\":\"projected\""),
                              QStringLiteral("\"kind\":\"local\"")),
        QString(20000, QLatin1Char(' ')),
    };
    for (const QString& text : damaged) {
        SCOPED_TRACE(text.left(120).toStdString());
        CtCoordinateSystem restored = CtCoordinateSystem::FromEpsg(4326);
        EXPECT_FALSE(CtCoordinateSystem::FromRegistryText(text, restored));
        EXPECT_FALSE(restored.IsDefined());
    }
}

// False origins as PROJ's definitions give them (projinfo -o PROJ: x_0 and
// y_0), in metres whatever the system's unit, and the kind of heights.
TEST(CoordinateSystem, OriginOffsetsAndAltitudeReference)
{
    LocalSiteParameters horizontalOnly = SampleSite();
    horizontalOnly.verticalShift = kUnset;
    horizontalOnly.slopeX = kUnset;
    horizontalOnly.slopeY = kUnset;
    horizontalOnly.planeOriginX = kUnset;
    horizontalOnly.planeOriginY = kUnset;
    const CtCoordinateSystem utm33 = CtCoordinateSystem::Utm(33, true);
    const struct
    {
        const char* name;
        CtCoordinateSystem system;
        // Metres even where the grid unit is feet: the Long Island system defines 984,250 US
        // survey feet, which is 300,000 m. A local site reports the false origin of its base grid,
        // not its own translation.
        double falseNorthing;
        double falseEasting;
        // 1 for the three-dimensional WGS 84 and for a site with a height plane, 0 in the other
        // rows, including the site without one.
        int altitudeReference;
    } cases[] = {
        {"WGS 84", CtCoordinateSystem::FromEpsg(4326), 0.0, 0.0, 0},
        {"WGS 84 3-D", CtCoordinateSystem::FromEpsg(4979), 0.0, 0.0, 1},
        {"UTM 33 N", utm33, 0.0, 500000.0, 0},
        {"UTM 33 S", CtCoordinateSystem::Utm(33, false), 10000000.0, 500000.0, 0},
        {"UTM 19 S on NAD 83", CtCoordinateSystem::Utm(19, false, 4269), 10000000.0, 500000.0, 0},
        {"British National Grid", CtCoordinateSystem::FromEpsg(27700), -100000.0, 400000.0, 0},
        {"New York Long Island, US feet", CtCoordinateSystem::FromEpsg(2263), 0.0, 300000.0, 0},
        {"NTF (Paris) Lambert zone II", CtCoordinateSystem::FromEpsg(27572), 2200000.0, 600000.0,
         0},
        {"MGI (Ferro) Austria GK East", CtCoordinateSystem::FromEpsg(31253), -5000000.0, 0.0, 0},
        {"Swiss LV95, at the projection centre", CtCoordinateSystem::FromEpsg(2056), 1200000.0,
         2600000.0, 0},
        {"Antarctic polar stereographic", CtCoordinateSystem::FromEpsg(3031), 0.0, 0.0, 0},
        {"Site with a height plane",
         CtCoordinateSystem::LocalSite(utm33, SampleSite(), QStringLiteral("S")), 0.0, 500000.0, 1},
        {"Site without one",
         CtCoordinateSystem::LocalSite(utm33, horizontalOnly, QStringLiteral("S")), 0.0, 500000.0,
         0},
        {"undefined", CtCoordinateSystem(), 0.0, 0.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Wrapped in std::string because comparing two C strings with != would compare addresses.
        // The undefined row shows that the getters answer 0 without a system.
        EXPECT_EQ(c.system.IsDefined(), std::string(c.name) != "undefined");
        EXPECT_NEAR(c.system.GetFalseNorthing(), c.falseNorthing, 1e-6);
        EXPECT_NEAR(c.system.GetFalseEasting(), c.falseEasting, 1e-6);
        EXPECT_EQ(c.system.GetAltitudeReference(), c.altitudeReference);
        EXPECT_EQ(c.system.GetHeightKind(), c.altitudeReference);
    }
}

// Where a place counts as valid in a system: poles and the antimeridian are
// ordinary places, a place far outside the system's area is not.
TEST(CoordinateSystem, ValidityAtPolesAntimeridianAndOutsideTheArea)
{
    // Latitude and longitude are in degrees. EPSG:32601 is the UTM zone starting at 180 west and
    // EPSG:32660 the one ending at 180 east, so both signs of 180 must be accepted as the same
    // meridian. At a pole the longitude has no meaning, hence differing longitudes with the same
    // answer.
    const struct
    {
        int epsg;
        double latitude;
        double longitude;
        bool valid;
    } cases[] = {
        {3413, 90.0, 0.0, true},       {3413, 90.0, 135.0, true},      {3413, -90.0, 0.0, false},
        {3031, -90.0, 180.0, true},    {3031, -90.0, -45.0, true},     {3031, 90.0, 0.0, false},
        {32661, 90.0, 0.0, true},      {32661, 55.0, 0.0, false},      {32761, -90.0, 90.0, true},
        {32601, 10.0, 180.0, true},    {32601, 10.0, -180.0, true},    {32660, -0.0, 180.0, true},
        {32660, 10.0, 0.0, false},     {27572, 48.8566, 2.3522, true}, {27572, 40.75, -73.9, false},
        {4807, 48.8566, 2.3522, true}, {27700, 52.5, 13.4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "EPSG:" << c.epsg << " " << c.latitude << " " << c.longitude);
        CtPosition position(CtCoordinateSystem::FromEpsg(c.epsg));
        ASSERT_TRUE(position.SetLatLongHeight(c.latitude * kDegree, c.longitude * kDegree, 0.0));
        EXPECT_EQ(position.IsValidInSystem(), c.valid);
    }
}

// Writes one system's record followed by a known number. A reader that stops too early or too late
// gets something other than -7 next, which shows whether the record knows its own length.
QByteArray Archived(const CtCoordinateSystem& system)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    system.Serialize(out);
    out << qint32(-7);  // what the archive holds next
    return bytes;
}

// The archive record brings back every kind of system and leaves the stream
// right after itself; a damaged record is refused, never read as another
// system.
TEST(CoordinateSystem, ArchiveRecordRoundTripsAndRefusesDamage)
{
    const CtCoordinateSystem systems[] = {
        CtCoordinateSystem(),
        CtCoordinateSystem::FromEpsg(4326),
        CtCoordinateSystem::FromEpsg(4807),
        CtCoordinateSystem::FromEpsg(27572),
        CtCoordinateSystem::FromEpsg(2263),
        CtCoordinateSystem::Utm(33, true),
        CtCoordinateSystem::Utm(33, false),
        CtCoordinateSystem::Utm(19, false, 4269),
        CtCoordinateSystem::LocalSite(CtCoordinateSystem::Utm(33, true), SampleSite(),
                                      QStringLiteral("Site \"A\" ; ünïcode")),
    };
    for (const CtCoordinateSystem& system : systems) {
        SCOPED_TRACE(system.ToRegistryText().toStdString());
        const QByteArray bytes = Archived(system);
        QDataStream in(bytes);
        in.setByteOrder(QDataStream::LittleEndian);  // the record keeps its own order
        CtCoordinateSystem restored = CtCoordinateSystem::FromEpsg(3857);
        ASSERT_TRUE(CtCoordinateSystem::Deserialize(in, restored));
        EXPECT_TRUE(restored.Equals(system));
        EXPECT_EQ(restored.GetLocalSiteParameters(), system.GetLocalSiteParameters());
        EXPECT_EQ(restored.GetName(), system.GetName());
        // The reader must hand the stream back with the caller's byte order. The marker was
        // written in QDataStream's default big-endian order, so the order is switched before
        // reading it.
        EXPECT_EQ(in.byteOrder(), QDataStream::LittleEndian);
        in.setByteOrder(QDataStream::BigEndian);
        qint32 next = 0;
        in >> next;
        EXPECT_EQ(next, -7);
        EXPECT_EQ(in.status(), QDataStream::Ok);
        EXPECT_TRUE(in.atEnd());
    }

    // The record of UTM zone 33 north, as written: magic, version, length,
    // the registry text, and its CRC-16/X-25 (0x5472, worked out apart).
    const QByteArray utm33 = Archived(systems[5]).chopped(4);
    EXPECT_EQ(utm33.left(10).toHex(), QByteArray("56435359000100000027"));
    EXPECT_EQ(utm33.mid(10, 39), QByteArray(R"({"epsg":32633,"kind":"projected","v":1})"));
    EXPECT_EQ(utm33.mid(49).toHex(), QByteArray("5472"));

    // A refusal needs three things at once: a false return, a target that was defined and no
    // longer is, and a stream status other than Ok, so that later reads from the archive notice
    // the failure as well.
    const auto refused = [](const QByteArray& bytes) {
        QDataStream in(bytes);
        CtCoordinateSystem restored = CtCoordinateSystem::FromEpsg(4326);
        const bool read = CtCoordinateSystem::Deserialize(in, restored);
        return !read && !restored.IsDefined() && in.status() != QDataStream::Ok;
    };
    for (qsizetype length = 0; length < utm33.size(); ++length) {
        EXPECT_TRUE(refused(utm33.left(length))) << "truncated to " << length;
    }
    // Changes the lowest bit, the highest bit or the whole byte at each position. In the text the
    // checksum catches this; the header lies outside the checksum, as the record built below
    // shows, so changes there have to be caught in other ways.
    for (qsizetype i = 0; i < utm33.size(); ++i) {
        for (const char flip : {'\x01', '\x80', '\xff'}) {
            QByteArray altered = utm33;
            altered[i] = static_cast<char>(altered[i] ^ flip);
            EXPECT_TRUE(refused(altered)) << "byte " << i << " changed";
        }
    }
    // A newer version, and a length beyond any real record.
    QByteArray newer = utm33;
    newer[5] = 2;
    EXPECT_TRUE(refused(newer));
    EXPECT_TRUE(refused(QByteArray::fromHex("5643535900017fffffff")));
    // A record whose text is sound and checked but names no system.
    QByteArray unknown;
    QDataStream out(&unknown, QIODevice::WriteOnly);
    const QByteArray text = R"({"epsg":999999,"kind":"projected","v":1})";
    out << quint32(0x56435359) << quint16(1) << quint32(text.size());
    // Written raw because streaming a QByteArray with << would put a second length in front of the
    // text.
    out.writeRawData(text.constData(), static_cast<int>(text.size()));
    // With its defaults qChecksum computes CRC-16/X-25, so the checksum passes and the refusal has
    // to come from the unknown code in the text.
    out << qChecksum(text);
    EXPECT_TRUE(refused(unknown));
}

}  // namespace
