// The offset line of a path: directions of travel, the move of each
// position, the cut of inner-corner loops and the plane segment crossing.

#include "comui/coord/CoordinateSystem.h"
#include "data/features/OffsetLineBuilder.h"
#include "platform/kernel/Unset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

// Positions in these tests hold latitude in x and longitude in y, both in radians, so figures
// given in degrees are multiplied by kDegree before use.
constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180.0;

const CtCoordinateSystem& Wgs84()
{
    static const CtCoordinateSystem system = CtCoordinateSystem::FromEpsg(4326);
    return system;
}

tOffsetVector Right(double metres)
{
    // The second value is the angle from the direction of travel, clockwise: a quarter turn is
    // right, and three quarters, as in Left, is left. With the third at pi/2 the straight path
    // test expects the height to stay as it was.
    return {metres, kPi / 2.0, kPi / 2.0};
}

tOffsetVector Left(double metres)
{
    return {metres, 3.0 * kPi / 2.0, kPi / 2.0};
}

// A loop limit of -1 gives the offset line with its loops still in it, which the tests use as the
// raw result to compare against. Weighting 0 counts segments plainly; other values weight them by
// distance.
std::vector<tPoint3> Build(const std::vector<tPoint3>& path,
                           const tOffsetVector& offset,
                           bool closed = false,
                           int loopLimit = 100,
                           int weighted = 1)
{
    tOffsetLineBuilder builder(closed, offset, Wgs84());
    builder.SetLoopLimit(loopLimit);
    builder.SetWeightedDirection(weighted);
    for (const tPoint3& point : path) {
        builder.AddPoint(point);
    }
    // EXPECT and not ASSERT, because a Google Test ASSERT can only return from a void function.
    // After a failed run the loop below still collects whatever the builder offers.
    EXPECT_TRUE(builder.Run());
    EXPECT_EQ(builder.GetStatus(), tOffsetLineBuilder::kStatusBuilt);
    std::vector<tPoint3> out;
    while (builder.HasMore()) {
        out.push_back(builder.NextPoint());
    }
    return out;
}

double Metres(const tPoint3& a, const tPoint3& b)
{
    double distance = 0.0;
    double azimuth = 0.0;
    double back = 0.0;
    EXPECT_TRUE(Wgs84().GeodeticInverse(a.x, a.y, b.x, b.y, distance, azimuth, back));
    return distance;
}

// The direction walk as the rule states it, segment by segment: the
// reference for the prefix sums.
double NaiveDirection(const std::vector<tPoint3>& path,
                      std::size_t i,
                      double half,
                      bool closed,
                      bool weighted)
{
    const std::size_t n = path.size();
    // A ring of n positions has n segments, the last running from position n - 1 back to 0 through
    // the modulo below. An open path has one fewer, so a single position gives no segment and the
    // direction 0.
    const std::size_t count = closed ? n : n - 1;
    std::vector<tSegmentVector> segments;
    for (std::size_t k = 0; k < count; ++k) {
        segments.push_back(MakeSegmentVector(path[k], path[(k + 1) % n]));
    }
    if (count == 0) {
        return 0.0;
    }
    double east = 0.0;
    double north = 0.0;
    // Adds up the pieces within half on one side of position i. Pieces behind keep their own
    // direction of travel and are not reversed, so both walks add to one mean direction.
    const auto walk = [&](bool ahead) {
        double covered = 0.0;
        std::size_t steps = 0;
        // Segment i leaves position i and segment i - 1 arrives there. Adding count before the
        // modulo keeps the unsigned value from wrapping below zero: at position 0 of a ring it
        // picks count - 1, the closing segment.
        std::size_t k = ahead ? i : (i + count - 1) % count;
        // Nothing lies behind the first position of an open path. Without this return the modulo
        // above would hand it the last segment.
        if (!ahead && !closed && i == 0) {
            return;
        }
        // The step count stops the walk after one round of a ring, even when the segments together
        // are shorter than half.
        while (covered < half && steps < count) {
            if (!closed && ahead && k >= count) {
                return;
            }
            tSegmentVector s = segments[k];
            bool partial = false;
            // The segment that overshoots is cut to what is left. With half 10, 6 covered and a
            // segment of 8, the scale is 0.5 and a piece of 4 is taken.
            if (covered + s.length > half) {
                const double scale = (half - covered) / s.length;
                s = {s.east * scale, s.north * scale, s.length * scale};
                partial = true;
            }
            double factor = 1.0;
            if (weighted) {
                // The weight falls in a straight line from 1 at the position to 0 at half, read at
                // the middle of the piece. For that piece of 4 after 6 covered it is 1 - (2 + 6) /
                // 10 = 0.2; the 6 before it, as one segment, had 0.7.
                factor = 1.0 - (s.length / 2.0 + covered) / half;
            }
            east += s.east * factor;
            north += s.north * factor;
            covered += s.length;
            ++steps;
            // Rounding can leave covered a hair below half after a cut, so the cut itself ends the
            // walk instead of the loop condition.
            if (partial) {
                return;
            }
            if (ahead) {
                k = closed ? (k + 1) % count : k + 1;
            } else {
                // k is unsigned, and stepping back from 0 would wrap to the last segment. That is
                // right for a ring only, so an open path stops here.
                if (!closed && k == 0) {
                    return;
                }
                k = (k + count - 1) % count;
            }
        }
    };
    walk(false);
    walk(true);
    // Without any displacement the direction is north. The comparison also catches a negative
    // zero, for which atan2 could answer pi.
    if (east == 0.0 && north == 0.0) {
        return 0.0;
    }
    // East comes first so that the angle runs clockwise from north: due east gives pi/2. Due west
    // gives -pi/2, which is lifted to 3 pi/2.
    const double direction = std::atan2(east, north);
    return direction < 0.0 ? direction + 2.0 * kPi : direction;
}

}  // namespace

TEST(SegmentIntersection, AnswersByKind)
{
    struct Case
    {
        tPoint3 a, b, c, d;
        int result;
        tPoint3 point;
    };
    const Case cases[] = {
        {{0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}, 1, {1, 1, 0}},   // crossing
        {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, 2, {9, 9, 0}},   // parallel
        {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}, 3, {9, 9, 0}},   // one line
        {{0, 0, 0}, {1, 1, 0}, {0, 4, 0}, {4, 0, 0}, 0, {2, 2, 0}},   // lines meet outside
        {{0, 0, 0}, {2, 0, 0}, {2, -1, 0}, {2, 1, 0}, 1, {2, 0, 0}},  // at an end
    };
    for (const Case& c : cases) {
        // The 9, 9 shows whether the call wrote the point. Parallel segments and segments on one
        // line leave it alone, but result 0 still stores where the extended lines meet, so a
        // caller must go by the result and not by the point.
        tPoint3 point{9, 9, 0};
        EXPECT_EQ(SegmentIntersection(c.a, c.b, c.c, c.d, point), c.result);
        EXPECT_DOUBLE_EQ(point.x, c.point.x);
        EXPECT_DOUBLE_EQ(point.y, c.point.y);
    }
}

TEST(SegmentVector, PlaneComponentsAndUnsetEnds)
{
    const tSegmentVector v = MakeSegmentVector({0.9, 0.1, 0}, {0.9001, 0.1002, 0});
    // The radius is 6370000 m, so 0.0001 of latitude is 637 m north. East is shortened by the
    // cosine of the mean latitude, 0.90005, which makes 0.0002 of longitude about 792 m.
    EXPECT_NEAR(v.north, 0.0001 * 6370000.0, 1e-9);
    EXPECT_NEAR(v.east, std::cos(0.90005) * 0.0002 * 6370000.0, 1e-9);
    EXPECT_NEAR(v.length, std::hypot(v.east, v.north), 1e-9);
    // An unset or NaN coordinate gives a zero vector, so such a segment adds neither direction nor
    // length to a sum.
    for (const tPoint3& bad : {tPoint3{kUnset, 0.1, 0}, tPoint3{0.9, NAN, 0}}) {
        const tSegmentVector u = MakeSegmentVector(bad, {0.9, 0.1, 0});
        EXPECT_EQ(u.east, 0.0);
        EXPECT_EQ(u.north, 0.0);
        EXPECT_EQ(u.length, 0.0);
    }
}

// Five positions north along 5 E from 52 N, 0.001 degree apart, each moved
// 10 m to the right (east). The figures come from GeographicLib:
//   for k in 0 1 2 3 4; do echo "52.00$k 5 90 10"; done | GeodSolve -p 12
TEST(OffsetLineBuilder, StraightPathLiesTenMetresRightAsGeodSolveHasIt)
{
    const double expected[5][2] = {
        {51.999999999910010, 5.000145607001642}, {52.000999999910000, 5.000145610246191},
        {52.001999999910012, 5.000145613490931}, {52.002999999910003, 5.000145616735860},
        {52.003999999910000, 5.000145619980978},
    };
    std::vector<tPoint3> path;
    path.reserve(5);
    for (int k = 0; k < 5; ++k) {
        path.push_back({(52.0 + 0.001 * k) * kDegree, 5.0 * kDegree, 20.0});
    }
    // On a straight path the weights change only the length of the summed vector, not its
    // direction, so both methods must meet the same figures.
    for (const int weighted : {0, 1}) {
        const std::vector<tPoint3> out = Build(path, Right(10.0), false, 100, weighted);
        ASSERT_EQ(out.size(), 5U);
        for (int k = 0; k < 5; ++k) {
            const tPoint3 want{expected[k][0] * kDegree, expected[k][1] * kDegree, 20.0};
            EXPECT_LT(Metres(out[static_cast<std::size_t>(k)], want), 0.001) << k;
            EXPECT_NEAR(out[static_cast<std::size_t>(k)].z, 20.0, 1e-9);
        }
    }
}

TEST(OffsetLineBuilder, EdgeCases)
{
    const double lat = 52.0 * kDegree;
    const double lon = 5.0 * kDegree;
    const double step = 1e-5;  // about 64 m north, 39 m east

    {
        SCOPED_TRACE("an inner corner: the crossing offset segments meet at one point");
        // 100 m east, a left turn, 100 m north, with positions 5 m before
        // and after the corner; offset 20 m left (inside). The offset legs
        // cross about 20 m from both.
        const double east = 1.0 / (6370000.0 * std::cos(lat));
        const double north = 1.0 / 6370000.0;
        const std::vector<tPoint3> path = {
            {lat, lon - 100 * east, 0}, {lat, lon - 5 * east, 0},    {lat, lon, 0},
            {lat + 5 * north, lon, 0},  {lat + 100 * north, lon, 0},
        };
        const std::vector<tPoint3> loose = Build(path, Left(20.0), false, -1);
        const std::vector<tPoint3> cut = Build(path, Left(20.0));
        // Cutting a loop keeps the number of positions: those inside it are moved onto the
        // crossing, not removed, so output index i still belongs to path position i.
        ASSERT_EQ(cut.size(), path.size());
        tPoint3 crossing;
        bool crossed = false;
        for (std::size_t p = 0; p + 3 < loose.size() && !crossed; ++p) {
            // Starts two segments on, since neighbours share an end and SegmentIntersection would
            // report that as a crossing. Both loops stop at the first hit, because a further call
            // could overwrite the point even with result 0.
            for (std::size_t m = p + 2; m + 1 < loose.size(); ++m) {
                if (SegmentIntersection(loose[p], loose[p + 1], loose[m], loose[m + 1], crossing)
                    == 1) {
                    crossed = true;
                    break;
                }
            }
        }
        ASSERT_TRUE(crossed) << "the loose offset line should loop";
        int atCrossing = 0;
        for (const tPoint3& point : cut) {
            // 1e-12 radians is about 6 micrometres on the ground, which leaves room for rounding
            // only.
            if (std::fabs(point.x - crossing.x) < 1e-12
                && std::fabs(point.y - crossing.y) < 1e-12) {
                ++atCrossing;
            }
        }
        EXPECT_EQ(atCrossing, 3);  // the three positions of the loop
        EXPECT_EQ(cut.front().x, loose.front().x);
        EXPECT_EQ(cut.back().y, loose.back().y);
    }
    {
        SCOPED_TRACE("three positions are offset but never cleaned");
        const std::vector<tPoint3> path = {
            {lat, lon, 0}, {lat, lon + 8 * step, 0}, {lat + step, lon, 0}};
        // Two segments share the middle position, so there is no separate pair that could cross.
        // The results with and without a loop limit must therefore be equal to the last bit, while
        // the 29 m check below shows that the points did move.
        const std::vector<tPoint3> a = Build(path, Left(30.0));
        const std::vector<tPoint3> b = Build(path, Left(30.0), false, -1);
        ASSERT_EQ(a.size(), 3U);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(a[i].x, b[i].x);
            EXPECT_EQ(a[i].y, b[i].y);
            EXPECT_GT(Metres(a[i], path[i]), 29.0);
        }
    }
    {
        SCOPED_TRACE("a ring takes its closing segment for its ends' directions");
        // A square run anticlockwise: east, north, west, south.
        const std::vector<tPoint3> ring = {
            {lat, lon, 0}, {lat, lon + step, 0}, {lat + step, lon + step, 0}, {lat + step, lon, 0}};
        const std::vector<tPoint3> out = Build(ring, Right(1.0), true, -1, 0);
        // Within half a metre of the first corner the path runs east and,
        // round the ring, south: the direction is south-east, the offset
        // south-west. The open path has no closing segment: due south.
        tPoint3 want = ring[0];
        // The point is moved in place, so it starts as a copy of the corner. Direction 3 pi/4 plus
        // the quarter turn to the right gives 5 pi/4, south-west.
        ASSERT_TRUE(OffsetPointWithAzimuth(want, Right(1.0), 3.0 * kPi / 4.0, Wgs84()));
        EXPECT_LT(Metres(out[0], want), 1e-6);
        tPoint3 wantLast = ring[3];  // west, then south: south-west
        ASSERT_TRUE(OffsetPointWithAzimuth(wantLast, Right(1.0), 5.0 * kPi / 4.0, Wgs84()));
        EXPECT_LT(Metres(out[3], wantLast), 1e-6);
        const std::vector<tPoint3> open = Build(ring, Right(1.0), false, -1, 0);
        // South-west and due south are 45 degrees apart, so the two points, each 1 m from the
        // corner, lie about 0.77 m from each other.
        EXPECT_GT(Metres(out[0], open[0]), 0.3);
    }
    {
        SCOPED_TRACE("OffsetPointAlong between one place fails and moves nothing");
        tPoint3 point{lat, lon, 3.0};
        EXPECT_FALSE(OffsetPointAlong(point, Right(5.0), {lat, lon, 0}, {lat, lon, 0}, Wgs84()));
        EXPECT_EQ(point.x, lat);
        EXPECT_EQ(point.y, lon);
    }
}

TEST(OffsetLineBuilder, PrefixSumDirectionsEqualTheSegmentWalk)
{
    // The fixed seed repeats the same number sequence on each run. A latitude step lies between
    // -1e-6 and 3e-6, so the path can also turn back on itself.
    std::mt19937 random(62);
    std::uniform_real_distribution<double> jitter(-2e-6, 2e-6);
    for (const bool closed : {false, true}) {
        for (const int weighted : {0, 1}) {
            // The three offsets reach different cases: 3 m mostly stays within one segment, 40 m
            // spans several, and 5000 m is longer than the whole path, so that the path's length
            // sets the limit.
            for (const double metres : {3.0, 40.0, 5000.0}) {
                std::vector<tPoint3> path;
                double lat = 0.9;
                double lon = 0.1;
                for (int i = 0; i < 60; ++i) {
                    lat += 1e-6 + jitter(random);
                    lon += jitter(random);
                    path.push_back({lat, lon, 5.0});
                }
                const tOffsetVector offset = Right(metres);
                // Loop cutting is off, as it would move positions away from the plain offset that
                // the reference computes.
                const std::vector<tPoint3> out = Build(path, offset, closed, -1, weighted);
                double total = 0.0;
                const std::size_t count = closed ? path.size() : path.size() - 1;
                for (std::size_t k = 0; k < count; ++k) {
                    total += MakeSegmentVector(path[k], path[(k + 1) % path.size()]).length;
                }
                // Without weights only half the path length counts. For a 600 m path and an offset
                // of 5000 m, half is then 150 m instead of 300 m; for an offset of 40 m it is 20 m
                // either way.
                if (weighted == 0) {
                    total /= 2.0;
                }
                const double half = std::min(total, metres) / 2.0;
                ASSERT_EQ(out.size(), path.size());
                for (std::size_t i = 0; i < path.size(); ++i) {
                    tPoint3 want = path[i];
                    ASSERT_TRUE(OffsetPointWithAzimuth(
                        want, offset, NaiveDirection(path, i, half, closed, weighted != 0),
                        Wgs84()));
                    // The tolerance grows with the offset because an error in direction moves the
                    // point in proportion: 3 micrometres at 3 m, 5 mm at 5000 m.
                    EXPECT_LT(Metres(out[i], want), 1e-6 * metres)
                        << "closed " << closed << " weighted " << weighted << " at " << i;
                }
            }
        }
    }
}

TEST(OffsetLineBuilder, FailuresAndOddParameters)
{
    const double lat = 0.9;
    {
        SCOPED_TRACE("a latitude past the pole: the geodesic fails");
        tOffsetLineBuilder builder(false, Right(10.0), Wgs84());
        builder.AddPoint({lat, 0.1, 0});
        // AddPoint reports nothing about the bad latitude; the failure shows in the result of Run
        // and in the status.
        builder.AddPoint({kPi / 2.0 + 0.1, 0.1, 0});
        EXPECT_FALSE(builder.Run());
        EXPECT_EQ(builder.GetStatus(), tOffsetLineBuilder::kStatusFailed);
    }
    {
        SCOPED_TRACE("an offset that is not finite reaches no geodesic");
        tOffsetLineBuilder builder(false, {NAN, kPi / 2.0, kPi / 2.0}, Wgs84());
        builder.AddPoint({lat, 0.1, 0});
        builder.AddPoint({lat + 1e-5, 0.1, 0});
        EXPECT_FALSE(builder.Run());
        EXPECT_FALSE(builder.HasMore());
        EXPECT_EQ(builder.GetStatus(), tOffsetLineBuilder::kStatusFailed);
    }
    {
        SCOPED_TRACE("any method other than 0 weights the segments");
        // A bend: the methods give different directions near it.
        std::vector<tPoint3> bend;
        bend.reserve(10);
        for (int i = 0; i < 10; ++i) {
            // Positions 0 to 5 run due north, and from 6 on each step also goes east, so only
            // positions near index 5 see both directions.
            bend.push_back({lat + 1e-6 * i, 0.1 + (i > 5 ? 1e-6 * (i - 5) : 0.0), 0});
        }
        const auto through = [&](int method) {
            tOffsetLineBuilderMaker maker;
            // The loop limit is the same for all three runs, so a difference between the lines can
            // come only from the method.
            auto line = maker.Make(false, Right(30.0), Wgs84(), -5, method);
            for (const tPoint3& p : bend) {
                line->AddPoint(p);
            }
            EXPECT_TRUE(line->Run());
            std::vector<tPoint3> out;
            while (line->HasMore()) {
                out.push_back(line->NextPoint());
            }
            return out;
        };
        const std::vector<tPoint3> seven = through(7);
        const std::vector<tPoint3> one = through(1);
        const std::vector<tPoint3> plain = through(0);
        ASSERT_EQ(seven.size(), one.size());
        bool differs = false;
        for (std::size_t i = 0; i < one.size(); ++i) {
            EXPECT_EQ(seven[i].x, one[i].x);
            EXPECT_EQ(seven[i].y, one[i].y);
            // Longitude is enough to tell the methods apart, and one differing position will do:
            // far from the bend both give due north.
            differs = differs || plain[i].y != one[i].y;
        }
        EXPECT_TRUE(differs);
    }
}
