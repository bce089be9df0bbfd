/*
 * Exercises positions, their conversion between coordinate systems, averaging, path figures and
 * the store of systems. Positions are mostly built from degrees by At, or from grid coordinates
 * with SetGrid, then handed to the converter, averager or statistics under test, with results
 * compared to known coordinates or to figures worked out in the test. Angles cross these
 * interfaces in radians and a missing value is the marker kUnset, which must come through
 * unchanged. The store tests each work in a temporary folder of their own.
 */
#include "comui/coord/CoordSysStore.h"
#include "comui/coord/CoordinateConverter.h"
#include "comui/coord/CoordinateSystem.h"
#include "comui/coord/Position.h"
#include "comui/coord/PositionAverager.h"
#include "comui/coord/PositionConverter.h"
#include "comui/coord/PositionStatistics.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

namespace {

// Multiply by it to pass degrees in, divide by it to read radians back as degrees.
constexpr double kDegree = std::numbers::pi / 180.0;

// Builds a position from degrees; without a height argument the height stays unset. A refused
// position is reported as a failure but still returned, since a function with a result cannot use
// a fatal assertion.
CtPosition At(const CtCoordinateSystem& system,
              double latDeg,
              double lonDeg,
              double height = kUnset)
{
    CtPosition position(system);
    EXPECT_TRUE(position.SetLatLongHeight(latDeg * kDegree, lonDeg * kDegree, height));
    return position;
}

TEST(Position, FormsAndStatusTests)
{
    const CtCoordinateSystem utm = CtCoordinateSystem::Utm(33, true);
    CtPositionConverter converter(utm);
    // Before the first Set neither test holds, even though the system is already known.
    EXPECT_FALSE(converter.Test(CtPositionConverter::Status::Accepted));
    EXPECT_FALSE(converter.Test(CtPositionConverter::Status::Grid));

    // Grid in, latitude and longitude out, and the other way.
    ASSERT_TRUE(converter.Set(CtPosition::Form::Grid, 5817855.240817, 391390.731340, 35.0));
    EXPECT_TRUE(converter.Test(CtPositionConverter::Status::Accepted));
    EXPECT_TRUE(converter.Test(CtPositionConverter::Status::LatLong));
    EXPECT_TRUE(converter.Test(CtPositionConverter::Status::ValidInSystem));
    EXPECT_TRUE(converter.Test(CtPositionConverter::Status::Grid));
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    // The same three variables serve each form. Grid is northing, easting, height; this form is
    // latitude, longitude, height with the angles in radians.
    ASSERT_TRUE(converter.Get(CtPosition::Form::LatLongHeight, a, b, c));
    EXPECT_NEAR(a / kDegree, 52.5, 1e-10);
    EXPECT_NEAR(b / kDegree, 13.4, 1e-10);
    EXPECT_NEAR(c, 35.0, 1e-9);

    // Unset heights stay unset through every form.
    ASSERT_TRUE(converter.Set(CtPosition::Form::LatLongHeight, 0.9, 0.25, kUnset));
    ASSERT_TRUE(converter.Get(CtPosition::Form::Grid, a, b, c));
    // Compared exactly: the marker must be passed on and not transformed as if it were a height.
    EXPECT_EQ(c, kUnset);
    EXPECT_EQ(converter.GetPosition().GetSecondHeight(), kUnset);

    // A different system sees the same place.
    CtPosition position = converter.GetPosition();
    position.SetCoordinateSystem(CtCoordinateSystem::Utm(32, true));
    double n32 = 0.0;
    double e32 = 0.0;
    ASSERT_TRUE(position.GetGrid(n32, e32, c));
    // The place set last is at 0.25 rad, about 14.3° E, more than 5° east of the 9° meridian,
    // where the easting is 500000.
    EXPECT_GT(e32, 700000.0);  // east of zone 32's central meridian

    // Clearing keeps the system.
    position.Clear();
    EXPECT_FALSE(position.IsSet());
    EXPECT_TRUE(position.GetCoordinateSystem().Equals(CtCoordinateSystem::Utm(32, true)));
    // Without a system only the primary and Earth-centred forms exist.
    CtPosition bare;
    ASSERT_TRUE(bare.SetLatLongHeight(0.5, 0.5, 10.0));
    EXPECT_TRUE(bare.GetCartesian(a, b, c));
    EXPECT_FALSE(bare.HasLatLong());
    EXPECT_FALSE(bare.GetGrid(a, b, c));
}

TEST(Position, CoordinateConverterBetweenSystems)
{
    const CtCoordinateConverter converter(CtCoordinateSystem::Utm(33, true),
                                          CtCoordinateSystem::FromEpsg(4326));
    EXPECT_TRUE(converter.IsValid());
    EXPECT_FALSE(converter.IsIdentity());
    double lat = 0.0;
    double lon = 0.0;
    double h = 0.0;
    ASSERT_TRUE(converter.Convert(CtPosition::Form::Grid, 5817855.240817, 391390.731340, 0.0,
                                  CtPosition::Form::SystemLatLongHeight, lat, lon, h));
    EXPECT_NEAR(lat / kDegree, 52.5, 1e-10);
    EXPECT_NEAR(lon / kDegree, 13.4, 1e-10);
    // A geographic target has no grid.
    EXPECT_FALSE(converter.Convert(CtPosition::Form::Grid, 5817855.0, 391390.0, 0.0,
                                   CtPosition::Form::Grid, lat, lon, h));
    // lat held 52.5° from the conversion above, so this shows that a failed conversion overwrites
    // its outputs.
    EXPECT_EQ(lat, kUnset);
    EXPECT_FALSE(
        CtCoordinateConverter(CtCoordinateSystem(), CtCoordinateSystem::FromEpsg(4326)).IsValid());
    // The same system reached by two routes, its EPSG code and its UTM zone, has to be recognised
    // as equal.
    EXPECT_TRUE(CtCoordinateConverter(CtCoordinateSystem::FromEpsg(32633),
                                      CtCoordinateSystem::Utm(33, true))
                    .IsIdentity());
}

TEST(PositionAverager, WeightedMeanFlagsAndScatter)
{
    const CtCoordinateSystem wgs84 = CtCoordinateSystem::FromEpsg(4326);
    CtPositionAverager averager(wgs84);
    EXPECT_FALSE(averager.GetAverage().IsSet());
    EXPECT_EQ(averager.GetHorizontalPrecision(), kUnset);

    // Two places 0.001 degrees of latitude apart (about 111 m), the second
    // three times as precise, so it weighs nine times as much.
    ASSERT_TRUE(averager.Add(At(wgs84, 45.0, 7.0, 100.0), 0x7, 3.0));
    EXPECT_EQ(averager.GetHorizontalPrecision(), kUnset);  // one position
    ASSERT_TRUE(averager.Add(At(wgs84, 45.001, 7.0, 110.0), 0x5, 1.0));
    EXPECT_FALSE(averager.Add(CtPosition(wgs84), 0x1, 1.0));      // no place
    EXPECT_FALSE(averager.Add(At(wgs84, 45.0, 7.0), 0x1, -1.0));  // bad precision
    EXPECT_EQ(averager.GetCount(), 2);
    // The flags the accepted positions have in common: 0x7 and 0x5 share 0x5. Had a refused
    // position been counted, its 0x1 would have left only 0x1.
    EXPECT_EQ(averager.GetFlags(), 0x5u);
    // The weight is one over the precision squared: 3.0 gives 1/9 and 1.0 gives 1.
    EXPECT_NEAR(averager.GetWeightSum(), 1.0 / 9.0 + 1.0, 1e-15);

    double lat = 0.0;
    double lon = 0.0;
    double h = 0.0;
    ASSERT_TRUE(averager.GetAverage().GetLatLongHeight(lat, lon, h));
    // The second position has 1 / (10/9) = 0.9 of the weight, so the mean lies 0.9 of the way
    // towards it: 45.0009° and 100 + 0.9 · 10 = 109 m.
    EXPECT_NEAR(lat / kDegree, 45.0009, 1e-7);
    EXPECT_NEAR(lon / kDegree, 7.0, 1e-12);
    EXPECT_NEAR(h, 109.0, 1e-9);

    // Scatter: distances d1 = 0.9·D and d2 = 0.1·D from the average.
    double distance = 0.0;
    double azimuth = 0.0;
    ASSERT_TRUE(CtPositionStatistics::Measure(At(wgs84, 45.0, 7.0), At(wgs84, 45.001, 7.0),
                                              distance, azimuth));
    const double w1 = 1.0 / 9.0;
    // The weighted root mean square of the distances. With D for the distance it is the root of
    // (0.09 + 0.01) · 0.9 · D², or 0.3 · D, about 33 m.
    const double expected =
        std::sqrt((w1 * std::pow(0.9 * distance, 2) + std::pow(0.1 * distance, 2)) / (w1 + 1.0));
    EXPECT_NEAR(averager.GetHorizontalPrecision(), expected, 1e-4);
    // The heights lie 9 m and 1 m from the mean of 109 m, hence 81 and 1. This is a mean square,
    // (9 + 1) / (10/9) = 9 m², so it is added to the squared horizontal figure before the root is
    // taken.
    const double vertical = (w1 * 81.0 + 1.0) / (w1 + 1.0);
    EXPECT_NEAR(averager.GetPositionalPrecision(), std::sqrt(expected * expected + vertical), 1e-4);

    averager.Reset();
    EXPECT_EQ(averager.GetCount(), 0);
    EXPECT_EQ(averager.GetFlags(), 0u);
}

TEST(PositionAverager, ScatterOfTwoPositionsIsHalfTheirGeodesicDistance)
{
    // Two positions of equal weight lie each half their distance from the
    // average; short separations take the tangent-plane path, longer ones
    // the geodesic.
    const CtCoordinateSystem wgs84 = CtCoordinateSystem::FromEpsg(4326);
    struct Row
    {
        double lat1, lon1, lat2, lon2;
    };
    // The rows lie on both sides of the switch between the two methods and at places where
    // longitudes are awkward. In the third, the longitudes differ by nearly 360 as numbers though
    // the places are about 2 m apart; near the pole a large step in longitude is a tiny distance.
    const Row rows[] = {
        {45.0, 7.0, 45.00001, 7.00002},     // about 2 m
        {-33.9, 18.4, -33.9003, 18.4051},   // under the short-line bound, both ways
        {0.0, 179.99999, 0.0, -179.99999},  // across the antimeridian
        {89.9999, 10.0, 89.99995, 10.003},  // close to the pole
        {52.0, 4.0, 52.01, 4.0},            // over the bound: geodesic
        {-10.0, -60.0, -10.0, -59.99},      // over the bound in longitude
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << row.lat1 << " " << row.lon1 << " " << row.lat2 << " " << row.lon2);
        CtPositionAverager averager(wgs84);
        // Flags and precision are left at their defaults, the same for both positions, so the
        // weights are equal.
        ASSERT_TRUE(averager.Add(At(wgs84, row.lat1, row.lon1, 0.0)));
        ASSERT_TRUE(averager.Add(At(wgs84, row.lat2, row.lon2, 0.0)));
        const CtPosition average = averager.GetAverage();
        double toFirst = 0.0;
        double toSecond = 0.0;
        double azimuth = 0.0;
        // The distances are measured from the average actually returned, so the expected scatter
        // does not rest on its lying exactly halfway.
        ASSERT_TRUE(CtPositionStatistics::Measure(average, At(wgs84, row.lat1, row.lon1, 0.0),
                                                  toFirst, azimuth));
        ASSERT_TRUE(CtPositionStatistics::Measure(average, At(wgs84, row.lat2, row.lon2, 0.0),
                                                  toSecond, azimuth));
        const double expected = std::sqrt((toFirst * toFirst + toSecond * toSecond) / 2.0);
        // One micrometre plus a ten-millionth of the length, so that the longer geodesic rows are
        // not held to an absolute bound alone.
        EXPECT_NEAR(averager.GetHorizontalPrecision(), expected, 1e-6 + expected * 1e-7);
    }
}

TEST(PositionStatistics, PathFiguresOnTheEllipsoidAndTheGrid)
{
    // A square of 1000 m sides in UTM zone 33, walked counter-clockwise.
    const CtCoordinateSystem utm = CtCoordinateSystem::Utm(33, true);
    const double corners[4][2] = {
        {5800000, 400000}, {5800000, 401000}, {5801000, 401000}, {5801000, 400000}};
    CtPositionStatistics grid(CtPositionStatistics::kGrid, utm);
    CtPositionStatistics ellipsoid(CtPositionStatistics::kEllipsoid, utm);
    EXPECT_EQ(grid.GetDirection(), kUnset);
    EXPECT_FALSE(grid.GetReferencePosition().IsSet());
    for (int i = 0; i < 4; ++i) {
        // One position goes to both objects, so their results differ only by the kind of
        // calculation. The third argument stays unset while the fourth gives 0, 10, 20 and 30 m,
        // from which the slope length comes.
        CtPosition p(utm);
        ASSERT_TRUE(p.SetGrid(corners[i][0], corners[i][1], kUnset, 10.0 * i));
        ASSERT_TRUE(grid.Add(p));
        ASSERT_TRUE(ellipsoid.Add(p));
    }
    EXPECT_FALSE(grid.Add(CtPosition(utm)));
    EXPECT_EQ(grid.GetCount(), 4);
    // The length covers the three legs walked. The perimeter below also includes the closing side
    // back to the first corner, which makes 4000 m.
    EXPECT_NEAR(grid.GetLength(), 3000.0, 1e-6);
    EXPECT_NEAR(grid.GetSlopeLength(), 3.0 * std::hypot(1000.0, 10.0), 1e-6);
    EXPECT_NEAR(grid.GetArea(), 1e6, 1e-3);
    EXPECT_NEAR(grid.GetPerimeter(), 4000.0, 1e-6);
    // The direction is that of the last leg, from the third corner to the fourth, counted
    // clockwise from north: 270° or 3π/2.
    EXPECT_NEAR(grid.GetDirection(), 3.0 * std::numbers::pi / 2.0, 1e-12);  // due west
    double n = 0.0;
    double e = 0.0;
    double h = 0.0;
    // The reference position is the third corner, where the last leg starts, not the position
    // added last.
    ASSERT_TRUE(grid.GetReferencePosition().GetGrid(n, e, h));
    EXPECT_NEAR(n, 5801000.0, 1e-6);
    EXPECT_NEAR(e, 401000.0, 1e-6);

    // On the ellipsoid the grid's scale factor (about 0.9997 here) shows.
    EXPECT_NEAR(ellipsoid.GetLength() / 3000.0, 1.0, 1e-3);
    EXPECT_NE(ellipsoid.GetLength(), grid.GetLength());
    // The ellipsoid's area and direction are read after this call, its length before it. The grid
    // object gave all its figures without an explicit call.
    ellipsoid.Compute();
    EXPECT_NEAR(ellipsoid.GetArea() / 1e6, 1.0, 2e-3);
    // The bound is wide, about 2.9°, because grid west is not true west: some 100 km from the
    // zone's central meridian the two differ by about 1° at this latitude.
    EXPECT_NEAR(ellipsoid.GetDirection(), 3.0 * std::numbers::pi / 2.0, 0.05);

    // No heights: no slope length. Two positions: no area.
    CtPositionStatistics flat(CtPositionStatistics::kEllipsoid, utm);
    CtPosition p(utm);
    ASSERT_TRUE(p.SetGrid(5800000, 400000, kUnset));
    ASSERT_TRUE(flat.Add(p));
    // The same variable is moved on after being added. The length of about 500 m below shows that
    // the first place was kept as it was.
    ASSERT_TRUE(p.SetGrid(5800000, 400500, kUnset));
    ASSERT_TRUE(flat.Add(p));
    EXPECT_EQ(flat.GetSlopeLength(), kUnset);
    EXPECT_EQ(flat.GetArea(), 0.0);
    EXPECT_NEAR(flat.GetLength(), 500.0, 1.0);
    flat.Reset();
    EXPECT_EQ(flat.GetCount(), 0);
    EXPECT_EQ(flat.GetLength(), 0.0);
}

TEST(CoordSysStore, LocalSitesAreKeptAndDamagedFilesRefused)
{
    const QString folder = velmor::test::MakeTempDir(QStringLiteral("store"));
    CtCoordSysStore store;
    QString error;
    ASSERT_TRUE(store.Open(error, folder)) << error.toStdString();
    EXPECT_TRUE(QFile::exists(store.GetDatabaseText()));
    EXPECT_EQ(store.GetFolderText(), folder);
    EXPECT_TRUE(store.GetDefaultSystem().Equals(CtCoordinateSystem::FromEpsg(4326)));

    // X takes the northing and Y the easting here, as the origin values show. SetMapCentre in the
    // next test takes them the other way round, easting first.
    LocalSiteParameters p;
    p.translationX = 10.0;
    p.translationY = 20.0;
    p.rotation = 0.001;
    p.scale = 1.0;
    p.originX = 5800000.0;
    p.originY = 400000.0;
    const CtCoordinateSystem base = CtCoordinateSystem::Utm(33, true);
    CtCoordinateSystem site;
    EXPECT_FALSE(store.HasLocalSite(QStringLiteral("North field")));
    ASSERT_TRUE(store.CreateLocalSite(site, base, p, QStringLiteral("North field")));
    EXPECT_TRUE(site.IsLocalSite());
    // Names are matched without regard to case or surrounding spaces, and the empty name below
    // matches nothing.
    EXPECT_TRUE(store.HasLocalSite(QStringLiteral("  north FIELD ")));
    EXPECT_FALSE(store.HasLocalSite(QString()));
    // Refusals leave the output undefined and store nothing.
    CtCoordinateSystem refused = base;
    // refused starts as a copy of a defined system, so finding it undefined afterwards proves that
    // the call cleared it. A geographic base is refused here, and further down a base that is
    // itself a local site.
    EXPECT_FALSE(
        store.CreateLocalSite(refused, CtCoordinateSystem::FromEpsg(4326), p, QStringLiteral("X")));
    EXPECT_FALSE(refused.IsDefined());
    EXPECT_FALSE(store.CreateLocalSite(refused, site, p, QStringLiteral("On a site")));
    EXPECT_FALSE(store.HasLocalSite(QStringLiteral("On a site")));

    // A second store reads the site back from the file.
    CtCoordSysStore again;
    ASSERT_TRUE(again.Open(error, folder));
    EXPECT_TRUE(again.GetLocalSite(QStringLiteral("North field")).Equals(site));
    const auto entries = again.ListSystems(CtCoordSysStore::ListKind::LocalSites);
    ASSERT_EQ(entries.size(), 1u);
    // The id from the list is enough to rebuild the system, so a caller can keep the id alone.
    EXPECT_TRUE(again.MakeSystem(entries[0].id).Equals(site));
    // Replacing a site of the same name keeps one entry.
    p.translationX = 11.0;
    // The name differs only in case, so this replaces the entry; a comparison by exact spelling
    // would leave two.
    ASSERT_TRUE(again.CreateLocalSite(site, base, p, QStringLiteral("NORTH FIELD")));
    EXPECT_EQ(again.ListSystems(CtCoordSysStore::ListKind::LocalSites).size(), 1u);

    // A damaged file: Open fails with a text and the file stays as it was.
    const QString path = folder + QStringLiteral("/LocalSites.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Well-formed JSON whose only entry is not a system, so the refusal has to come from checking
    // the entry and not from the JSON parser.
    file.write("{\"sites\":[\"not a system\"]}");
    file.close();
    CtCoordSysStore damaged;
    EXPECT_FALSE(damaged.Open(error, folder));
    EXPECT_TRUE(error.contains(path));
    QFile check(path);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    // Compared byte for byte: a store that treated the damaged file as empty and saved it would
    // destroy what might still be recovered.
    EXPECT_EQ(check.readAll(), QByteArray("{\"sites\":[\"not a system\"]}"));
    // A store that failed to open must also refuse new sites, since saving one would replace the
    // damaged file.
    EXPECT_FALSE(damaged.CreateLocalSite(site, base, p, QStringLiteral("Y")));
}

TEST(CoordSysStore, ListsAndTheMapCentre)
{
    CtCoordSysStore store;
    QString error;
    ASSERT_TRUE(store.Open(error, velmor::test::MakeTempDir(QStringLiteral("list"))));
    // With no map centre set, the suggestion falls back to the default system.
    EXPECT_TRUE(store.GetSuggestedSystem().Equals(store.GetDefaultSystem()));

    // Centre in Berlin given as grid coordinates of UTM 33.
    store.SetMapCentre(391390.731340, 5817855.240817, CtCoordinateSystem::Utm(33, true));
    ASSERT_TRUE(store.HasMapCentre());
    // The suggestion is the UTM zone of the centre: (13.4 + 180) / 6 is 32.2, which lies in the
    // 33rd zone counted from 180° W.
    EXPECT_TRUE(store.GetSuggestedSystem().Equals(CtCoordinateSystem::FromEpsg(32633)));
    const auto projected = store.ListSystems(CtCoordSysStore::ListKind::Projected);
    ASSERT_GT(projected.size(), 1000u);
    // Systems that cover the map centre are listed ahead of the others.
    EXPECT_TRUE(projected.front().atMapCentre);
    // Without this flag a list that lacked the entry would pass, as the expectations inside the
    // loop would not run.
    bool found = false;
    for (const auto& entry : projected) {
        if (entry.epsg == 32633) {
            found = true;
            EXPECT_TRUE(entry.atMapCentre);
            EXPECT_TRUE(store.MakeSystem(entry.id).Equals(CtCoordinateSystem::FromEpsg(32633)));
        }
        // A UTM zone in North America, so it cannot cover a centre in Berlin.
        if (entry.epsg == 26914) {
            EXPECT_FALSE(entry.atMapCentre);
        }
    }
    EXPECT_TRUE(found);
    const auto geographic = store.ListSystems(CtCoordSysStore::ListKind::Geographic);
    ASSERT_FALSE(geographic.empty());
    EXPECT_TRUE(geographic.front().geographic);

    // Sydney in geographic display coordinates (x longitude): zone 56 south.
    store.SetMapCentre(151.2 * kDegree, -33.87 * kDegree, CtCoordinateSystem::FromEpsg(4326));
    // (151.2 + 180) / 6 is 55.2, which gives zone 56; the negative latitude selects the southern
    // version.
    EXPECT_TRUE(store.GetSuggestedSystem().Equals(CtCoordinateSystem::Utm(56, false)));
    // Fiji's grid (EPSG:3460) reaches across the antimeridian.
    const struct
    {
        double longitude;
        bool covered;
    } fijiCases[] = {{178.0, true}, {-179.5, true}, {-175.0, false}, {170.0, false}};
    // For an area across the antimeridian the western bound is the larger number, so a plain test
    // for a longitude between the two would match nowhere. The cases take a point on each side
    // inside the area and one on each side outside it.
    for (const auto& c : fijiCases) {
        SCOPED_TRACE(c.longitude);
        store.SetMapCentre(c.longitude * kDegree, -17.5 * kDegree,
                           CtCoordinateSystem::FromEpsg(4326));
        // Three states: 1 for covered, −1 for listed but not covered, 0 for not listed at all. A
        // missing entry therefore fails the covered and the uncovered cases alike.
        int fiji = 0;
        for (const auto& entry : store.ListSystems(CtCoordSysStore::ListKind::Projected)) {
            if (entry.epsg == 3460) {
                fiji = entry.atMapCentre ? 1 : -1;
            }
        }
        EXPECT_EQ(fiji, c.covered ? 1 : -1);
    }
    // An unset coordinate removes the centre left by the loop above instead of being stored as a
    // place.
    store.SetMapCentre(kUnset, 0.0, CtCoordinateSystem::FromEpsg(4326));
    EXPECT_FALSE(store.HasMapCentre());
    // An id with no number after the prefix, or one naming an unknown site, gives an undefined
    // system.
    EXPECT_FALSE(store.MakeSystem(QStringLiteral("EPSG:x")).IsDefined());
    EXPECT_FALSE(store.MakeSystem(QStringLiteral("LOCAL:nothing")).IsDefined());
}

// Each thread converts with its own PROJ context; one system value is
// shared by all of them.
TEST(Position, ConvertsOnSeveralThreadsAtOnce)
{
    const CtCoordinateSystem utm = CtCoordinateSystem::Utm(33, true);
    const CtCoordinateSystem british = CtCoordinateSystem::FromEpsg(27700);
    // The threads only count their failures here; the single expectation runs on the main thread
    // once they have ended.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    threads.reserve(4);
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while the threads run. The rest is
        // captured by reference and stays alive until the joins below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                const double northing = 5800000.0 + 10.0 * i + t;
                CtPosition position(t % 2 == 0 ? utm : british);
                double lat = 0.0;
                double lon = 0.0;
                double h = 0.0;
                double n = 0.0;
                double e = 0.0;
                // Even threads use UTM and odd ones the British grid, so different systems are
                // converted side by side. The British grid gets its own northings around 200000,
                // as 5800000 lies far beyond its area.
                const double gridNorthing = t % 2 == 0 ? northing : 200000.0 + i;
                // The calls run in this order and stop at the first that fails, so n is compared
                // only once it has been filled. It must return within 0.1 mm.
                if (!position.SetGrid(gridNorthing, 400000.0, kUnset, 0.0)
                    || !position.GetLatLongHeight(lat, lon, h) || !position.GetGrid(n, e, h)
                    || std::fabs(n - gridNorthing) > 1e-4) {
                    ++failures;
                }
            }
        });
    }
    // The joins must come before the count is read, and before the vector is destroyed, since
    // destroying a thread that is still joinable ends the program.
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace

TEST(Position, ManyPlacesConvertAtOnceAsOneByOne)
{
    const CtCoordinateSystem utm = CtCoordinateSystem::Utm(33, true);
    // Berlin (a known grid point), one without height, a latitude beyond
    // the pole, one far outside zone 33 and an unset one.
    std::vector<double> first = {52.5 * kDegree, 52.0 * kDegree, 100.0 * kDegree, 52.5 * kDegree,
                                 kUnset};
    std::vector<double> second = {13.4 * kDegree, 14.0 * kDegree, 13.0 * kDegree, 120.0 * kDegree,
                                  13.0 * kDegree};
    std::vector<double> third = {35.0, kUnset, 0.0, 0.0, 0.0};
    // The three vectors are converted in place, with one place spread over the same index of each.
    // The result counts the places converted: the first two here, as a missing height does not
    // make a place invalid.
    EXPECT_EQ(ConvertPlaces(utm, CtPosition::Form::Grid, first, second, third), 2U);
    EXPECT_NEAR(first[0], 5817855.240817, 1e-5);
    EXPECT_NEAR(second[0], 391390.731340, 1e-5);
    EXPECT_NEAR(third[0], 35.0, 1e-9);
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    // The second place has no published figures, so the single conversion serves as its reference.
    ASSERT_TRUE(At(utm, 52.0, 14.0).Get(CtPosition::Form::Grid, a, b, c));
    EXPECT_NEAR(first[1], a, 1e-6);
    EXPECT_NEAR(second[1], b, 1e-6);
    EXPECT_EQ(third[1], kUnset);
    // A place that fails is unset in all three vectors, so no half-converted input is left behind,
    // and its failure does not stop the others.
    for (std::size_t i = 2; i < first.size(); ++i) {
        EXPECT_EQ(first[i], kUnset) << i;
        EXPECT_EQ(second[i], kUnset) << i;
        EXPECT_EQ(third[i], kUnset) << i;
    }

    // On another datum, latitude and longitude as the single conversion
    // gives them; the far place has them too.
    const CtCoordinateSystem ed50 = CtCoordinateSystem::Utm(33, true, 4230);
    first = {52.5 * kDegree, 52.5 * kDegree};
    second = {13.4 * kDegree, 120.0 * kDegree};
    third = {35.0, 10.0};
    // Both places count this time: 120° E is too far from zone 33 for a grid position, but
    // latitude and longitude on the system's datum do not need the projection.
    EXPECT_EQ(ConvertPlaces(ed50, CtPosition::Form::SystemLatLongHeight, first, second, third), 2U);
    ASSERT_TRUE(At(ed50, 52.5, 13.4, 35.0).Get(CtPosition::Form::SystemLatLongHeight, a, b, c));
    EXPECT_NEAR(first[0], a, 1e-12);
    EXPECT_NEAR(second[0], b, 1e-12);
    EXPECT_NEAR(third[0], c, 1e-6);
    // Guards against the datum change being skipped in both the single and the joint conversion,
    // which would still agree. The bound of 1e-7 rad is about 0.6 m on the ground.
    EXPECT_GT(std::fabs(first[0] - 52.5 * kDegree), 1e-7) << "the datum moved it";
    EXPECT_NE(first[1], kUnset);

    // Other forms convert nothing.
    EXPECT_EQ(ConvertPlaces(utm, CtPosition::Form::LatLongHeight, first, second, third), 0U);
    // An unsupported form does not leave the input alone: first[0] held a valid latitude before
    // the call and is unset after it.
    EXPECT_EQ(first[0], kUnset);
}
