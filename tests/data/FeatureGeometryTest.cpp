/*
 * Fills a test feature store with start, position and end records, lets the host build features
 * from them, and checks the geometry they derive. Covered are averaged point positions, Flagpins
 * placed by time between their neighbouring positions, and positions shifted by an offset.
 * Expected geodesic results come from the rows of geod.txt. Angles are radians in the code under
 * test, while the fixtures give degrees that pass through Rad. The order of the store calls
 * matters, since it sets the order of the entries that a Flagpin searches for neighbours.
 */
#include "data/features/FlagpinFeature.h"
#include "data/features/FlagpinLogBase.h"
#include "data/features/LineFeature.h"
#include "data/features/OffsetGeometry.h"
#include "data/features/OffsetLine.h"
#include "data/features/PointFeature.h"
#include "data/features/PositionAveraging.h"
#include "data/rvx/RVXOffsetRecord.h"
#include "platform/kernel/Services.h"
#include "resources/ResourceIds.h"
#include "support/FeatureStoreFill.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using velmor::test::At;
using velmor::test::Rad;
using velmor::test::tStoreFill;
using velmor::test::tTestFeatureHost;

// The type number given to Start decides which feature class the host builds at the end record;
// the dynamic casts in the tests rely on this.
constexpr std::uint8_t kPointType = 1;
constexpr std::uint8_t kLineType = 2;
constexpr std::uint8_t kFlagpinType = 4;

// Gives null unless the feature has exactly one position and that position answers QueryKind(1)
// with an averaged one. Callers therefore assert on the result before using it.
tAveragedPosition* Averaged(tFeature* feature)
{
    if (!feature || feature->GetPositionCount() != 1) {
        return nullptr;
    }
    return dynamic_cast<tAveragedPosition*>(feature->GetPosition(0)->QueryKind(1));
}

// Fills slots 2, 3 and 5 with the north, east and vertical figures; the other slots keep what
// Reset gives them.
tPrecision Quality(double north, double east, double vertical)
{
    tPrecision quality;
    quality.Reset();
    quality.Set(2, north);
    quality.Set(3, east);
    quality.Set(5, vertical);
    return quality;
}

TEST(PositionAveraging, OnePositionKeepsItsParts)
{
    tTestFeatureHost host;
    tStoreFill s(host.m_file);
    const tPrecision quality = Quality(0.5, 0.25, 0.75);
    const auto satellites = s.Satellites({3, 7, 12});
    const auto point = s.Start(kPointType, At(0));
    s.Position(48, 11, 520.5, At(1), false, satellites, &quality);
    tAveragedPosition* averaged = Averaged(host.GetFeature(s.End(point, At(1))));
    ASSERT_NE(averaged, nullptr);
    EXPECT_EQ(averaged->GetAveragedCount(), 1);
    EXPECT_DOUBLE_EQ(averaged->GetPoint().x, Rad(48));
    EXPECT_DOUBLE_EQ(averaged->GetPoint().y, Rad(11));
    EXPECT_NEAR(averaged->GetPoint().z, 520.5, 1e-6);
    EXPECT_EQ(averaged->GetTime(), At(0));  // the feature's time
    ASSERT_NE(averaged->GetQuality(), nullptr);
    EXPECT_EQ(averaged->GetQuality()->values, quality.values);
    ASSERT_NE(averaged->GetValueList(), nullptr);
    EXPECT_EQ(averaged->GetValueList()->count, 3);
    EXPECT_EQ(averaged->GetValueList()->values[2], 12);
    EXPECT_EQ(averaged->GetSummary(), tPrecisionSummary(3, 3));
}

TEST(PositionAveraging, TwoPositions)
{
    struct Case
    {
        const char* name;
        bool firstList;
        bool secondList;
        const tPrecision* firstQuality;
        const tPrecision* secondQuality;
        double latitude;  // degrees, of the average
        bool valueList;
    };
    // Weights are the inverse squares of the precision. North figures of 1 and 2 weigh 1 and 0.25,
    // so the average moves 0.001 * 0.25 / 1.25 = 0.0002 degrees from the first position, giving
    // 48.0002 instead of the midpoint 48.0005.
    const tPrecision one = Quality(1.0, 0.0, 1.0);
    const tPrecision two = Quality(2.0, 0.0, 1.0);
    const Case cases[] = {
        {"only one has a value list: none", true, false, nullptr, nullptr, 48.0005, false},
        {"both have a list: their union", true, true, nullptr, nullptr, 48.0005, true},
        {"qualities weight the average", false, false, &one, &two, 48.0002, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tTestFeatureHost host;
        tStoreFill s(host.m_file);
        const auto first = s.Satellites({3, 7});
        const auto second = s.Satellites({7, 9});
        const auto point = s.Start(kPointType, At(0));
        // An index of -1 stores the position without a value list, although both lists exist in
        // the file in each case.
        s.Position(48, 11, 500, At(1), false, c.firstList ? first : -1, c.firstQuality);
        s.Position(48.001, 11, 500, At(2), false, c.secondList ? second : -1, c.secondQuality);
        tAveragedPosition* averaged = Averaged(host.GetFeature(s.End(point, At(2))));
        ASSERT_NE(averaged, nullptr);
        EXPECT_EQ(averaged->GetAveragedCount(), 2);
        EXPECT_NEAR(averaged->GetPoint().x, Rad(c.latitude), 1e-9);
        EXPECT_EQ(averaged->GetValueList() != nullptr, c.valueList);
        // {3, 7} and {7, 9} share the 7, which counts once: the union is 3, 7, 9.
        if (c.valueList) {
            EXPECT_EQ(averaged->GetValueList()->count, 3);
            EXPECT_EQ(averaged->GetValueList()->values[2], 9);
        }
        // The scatter becomes the quality block: both positions lie
        // 0.0005 degrees (55.595 m, half of geod's 111.190332 m) from the
        // plain average.
        ASSERT_NE(averaged->GetQuality(), nullptr);
        // The half-distance holds just for the plain average. In the weighted case the average
        // lies nearer to the first position, so the two distances differ.
        if (!c.firstQuality) {
            EXPECT_NEAR(averaged->GetHorizontalPrecision(), 111.190332322 / 2, 1e-2);
            EXPECT_NEAR(averaged->GetVerticalPrecision(), 111.190332322 / 2, 1e-2);
        }
    }
}

TEST(PositionAveraging, UnusablePlacesAreLeftOut)
{
    tTestFeatureHost host;
    tStoreFill s(host.m_file);
    const auto point = s.Start(kPointType, At(0));
    // Neither an unset place nor a NaN may enter the sum: one NaN would turn the whole average
    // into NaN. The one usable position must come out unchanged, with a count of 1.
    s.Position(kUnset, kUnset, kUnset, At(1));
    s.Position(std::nan(""), 11, 500, At(1));
    s.Position(48, 11, 500, At(2));
    tAveragedPosition* averaged = Averaged(host.GetFeature(s.End(point, At(2))));
    ASSERT_NE(averaged, nullptr);
    EXPECT_EQ(averaged->GetAveragedCount(), 1);
    EXPECT_DOUBLE_EQ(averaged->GetPoint().x, Rad(48));
}

/// The log lines a check writes.
class tRecordingLog : public tFlagpinLogBase
{
public:
    struct Line
    {
        int reason;
        QString name;
        CtTime time;
        CtTimeSpan gap;
    };

    void WriteLine(int reason,
                   const QString& name,
                   const CtTime& time,
                   const CtTimeSpan& gap) override
    {
        // Stores copies, because the arguments are references that need not outlive the call.
        m_lines.push_back({reason, name, time, gap});
    }

    std::vector<Line> m_lines;
};

TEST(FlagpinFeature, ResolvesBetweenItsNeighbours)
{
    struct Case
    {
        const char* name;
        double before;  // seconds of the position before, or < 0 for none
        double after;   // seconds of the position after, or < 0 for none
        bool unsetBefore;
        int reason;    // 0: resolved
        double gap;    // seconds, or < 0 for an unset gap
        double share;  // of the way from before to after
    };
    // The Flagpin stands at 15 s and the longest gap allowed is 5 s. Positions at 10 and 20 are
    // exactly 5 s away and pass; those at 9 and 21 are 6 s away, fail, and have that gap logged. A
    // missing neighbour has no gap to report, so its gap is unset.
    const Case cases[] = {
        {"half-way gets the midpoint", 10, 20, false, 0, 0, 0.5},
        {"a gap equal to the maximum passes", 10, 20, false, 0, 0, 0.5},
        {"a position at the Flagpin's time is the one before", 15, 18, false, 0, 0, 0.0},
        {"no position after", 10, -1, false, str::kFlagpinNoPositionAfter, -1, 0},
        {"no position before", -1, 20, false, 7568, -1, 0},
        {"the gap before is too long", 9, 16, false, str::kFlagpinGapBefore, 6, 0},
        {"the gap after is too long", 14, 21, false, str::kFlagpinGapAfter, 6, 0},
        {"a neighbour without a place gives the unset point", 10, 20, true, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tTestFeatureHost host;
        tStoreFill s(host.m_file);
        if (c.before >= 0) {
            if (c.unsetBefore) {
                s.Position(kUnset, kUnset, kUnset, At(c.before));
            } else {
                s.Position(48, 11, 100, At(c.before));
            }
        }
        // Written between the two neighbours, so that the entry order agrees with the time order.
        const auto start = s.Start(kFlagpinType, At(15));
        const auto end = s.End(start, At(15));
        if (c.after >= 0) {
            s.Position(48.002, 11.004, 200, At(c.after));
        }
        auto* flagpin = dynamic_cast<tFlagpinFeature*>(host.GetFeature(end));
        ASSERT_NE(flagpin, nullptr);
        tRecordingLog log;
        // Drops events from building the feature, so that the one counted below comes from
        // Resolve.
        host.m_events.clear();
        flagpin->Resolve(CtTimeSpan::FromSeconds(5), &log);

        // Loads the attribute entry from the file again, which shows that Resolve stored the point
        // and did not just keep it in the feature.
        const auto stored = host.m_file.LoadAttributeEntry(end);
        ASSERT_NE(stored, nullptr);
        const tPoint3 point = stored->GetPoint();
        // A neighbour without a place also ends in the unset point, but it counts as resolved and
        // writes no log line.
        if (c.reason != 0 || c.share < 0) {
            EXPECT_EQ(point.x, kUnset);
            EXPECT_EQ(point.y, kUnset);
        } else {
            // A share of 0.5 gives latitude 48.001, longitude 11.002 and height 150.
            EXPECT_NEAR(point.x, Rad(48 + 0.002 * c.share), 1e-12);
            EXPECT_NEAR(point.y, Rad(11 + 0.004 * c.share), 1e-12);
            EXPECT_NEAR(point.z, 100 + 100 * c.share, 1e-9);
        }
        if (c.reason == 0) {
            EXPECT_TRUE(log.m_lines.empty());
        } else {
            ASSERT_EQ(log.m_lines.size(), 1U);
            EXPECT_EQ(log.m_lines[0].reason, c.reason);
            EXPECT_EQ(log.m_lines[0].time, At(15));
            if (c.gap < 0) {
                EXPECT_TRUE(log.m_lines[0].gap.IsUnset());
            } else {
                EXPECT_DOUBLE_EQ(log.m_lines[0].gap.GetSeconds(), c.gap);
            }
        }
        // The change is announced once whether or not a point was found.
        ASSERT_EQ(host.m_events.size(), 1U);
        EXPECT_EQ(host.m_events[0].code, kFeatureChanged);

        // While the file is read, nothing is announced.
        host.m_events.clear();
        host.m_file.SetReading(true);
        // Also runs the failing cases without a log, so Resolve has to accept a null one.
        flagpin->Resolve(CtTimeSpan::FromSeconds(5), nullptr);
        host.m_file.SetReading(false);
        EXPECT_TRUE(host.m_events.empty());
    }
}

TEST(FlagpinFeature, InterpolationGuards)
{
    const tPoint3 before{0.1, 0.2, 10.0};
    const tPoint3 after{0.3, 0.4, kUnset};
    // Both positions at the Flagpin's time: the point before, never a NaN.
    const tPoint3 same = InterpolateFlagpinPoint(before, At(5), after, At(5), At(5));
    // The time span is zero, so a plain fraction would be 0 / 0.
    EXPECT_EQ(same.x, 0.1);
    EXPECT_EQ(same.y, 0.2);
    EXPECT_EQ(same.z, 10.0);
    // A height unset at one end stays unset.
    const tPoint3 half = InterpolateFlagpinPoint(before, At(0), after, At(10), At(5));
    // The place is still interpolated, (0.1 + 0.3) / 2 = 0.2. Treating kUnset as a number would
    // produce a height that looks real but means nothing.
    EXPECT_DOUBLE_EQ(half.x, 0.2);
    EXPECT_EQ(half.z, kUnset);
    // A neighbour without a place gives the unset point.
    const tPoint3 none =
        InterpolateFlagpinPoint(tPoint3(kUnset, kUnset, 0.0), At(0), after, At(10), At(5));
    EXPECT_EQ(none.x, kUnset);
    EXPECT_EQ(none.y, kUnset);
}

TEST(FlagpinFeature, MovesAfterItsNeighbourOnce)
{
    tTestFeatureHost host;
    tStoreFill s(host.m_file);
    // The Flagpin's records come first in the file although the position at 10 s is earlier. This
    // mismatch between entry order and time order is what the move resolves.
    const auto start = s.Start(kFlagpinType, At(15));
    const auto end = s.End(start, At(15));
    const auto before = s.Position(48, 11, 100, At(10));
    s.Position(48.002, 11.004, 200, At(20));
    auto* flagpin = dynamic_cast<tFlagpinFeature*>(host.GetFeature(end));
    ASSERT_NE(flagpin, nullptr);

    // Appends a new start and end pair behind the neighbour instead of moving records in place.
    // The feature's own indexes, the host's key for it and the link from end to start must then
    // change together, as the checks below require.
    flagpin->MoveAfterNeighbour();
    EXPECT_EQ(host.m_newRuns.size(), 1U);
    EXPECT_GT(flagpin->GetStartEntry(), before);
    EXPECT_EQ(flagpin->GetEndEntry(), flagpin->GetStartEntry() + 1);
    EXPECT_EQ(flagpin->GetEntryIndex(), flagpin->GetEndEntry());
    ASSERT_EQ(host.m_rekeyed.size(), 1U);
    EXPECT_EQ(std::get<1>(host.m_rekeyed[0]), end);
    EXPECT_EQ(std::get<2>(host.m_rekeyed[0]), flagpin->GetEndEntry());
    // The old records are replaced (a save leaves them out); the new ones
    // are live, and the new end names the new start.
    EXPECT_TRUE(host.m_file.IsEntryReplaced(start));
    EXPECT_TRUE(host.m_file.IsEntryReplaced(end));
    EXPECT_FALSE(host.m_file.IsEntryFlagged(flagpin->GetStartEntry()));
    EXPECT_FALSE(host.m_file.IsEntryFlagged(flagpin->GetEndEntry()));
    const auto set = host.m_file.LoadAttributeEntry(flagpin->GetEndEntry());
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetLinkedValue(), flagpin->GetStartEntry());

    // Already after its neighbour: nothing more moves.
    const std::int32_t count = host.m_file.GetEntryCount();
    flagpin->MoveAfterNeighbour();
    // An unchanged entry count shows that the second call appended nothing.
    EXPECT_EQ(host.m_file.GetEntryCount(), count);
}

/// Rows of geod.txt.
std::vector<std::vector<double>> GeodRows(const QString& kind)
{
    QFile file(velmor::test::FixtureDir(QStringLiteral("data")) + QStringLiteral("/geod.txt"));
    // EXPECT, since ASSERT cannot be used in a function that returns a value. If the file does not
    // open, the row counts asserted by the callers stop the test.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    std::vector<std::vector<double>> rows;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split(u' ', Qt::SkipEmptyParts);
        // The size test comes first, so fields[0] is not touched on a blank line.
        if (fields.size() < 2 || fields[0] != kind) {
            continue;
        }
        std::vector<double> row;
        // Leaves out the kind letter, so row[0] is the first number after it.
        for (qsizetype i = 1; i < fields.size(); ++i) {
            row.push_back(fields[i].toDouble());
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(OffsetGeometry, OffsetPointAgainstGeod)
{
    const CtCoordinateSystem wgs84 = CtCoordinateSystem::FromEpsg(4326);
    const auto rows = GeodRows(QStringLiteral("P"));
    ASSERT_EQ(rows.size(), 4U);
    // Columns: latitude, longitude, bearing, zenith angle, distance, then the expected latitude
    // and longitude. The distance is last of the inputs here but first in tOffsetVector.
    for (const auto& row : rows) {
        SCOPED_TRACE(row[0]);
        tPoint3 position(Rad(row[0]), Rad(row[1]), 100.0);
        const tOffsetVector offset{row[4], Rad(row[2]), Rad(row[3])};
        ASSERT_TRUE(OffsetPoint(position, offset, wgs84));
        EXPECT_NEAR(position.x, Rad(row[5]), 1e-11);
        EXPECT_NEAR(position.y, Rad(row[6]), 1e-11);
        // The zenith angle is measured from the vertical, so the height grows by distance *
        // cos(zenith): 10 m at 60 degrees would add 5 m, and 90 degrees adds nothing.
        EXPECT_NEAR(position.z, 100.0 + row[4] * std::cos(Rad(row[3])), 1e-6);
    }
}

TEST(OffsetGeometry, OffsetPointAlongAgainstGeod)
{
    const CtCoordinateSystem wgs84 = CtCoordinateSystem::FromEpsg(4326);
    const auto rows = GeodRows(QStringLiteral("A"));
    ASSERT_EQ(rows.size(), 3U);
    // Columns: both ends of the reference line, the position to move, the bearing relative to that
    // line, the distance, then the expected place.
    for (const auto& row : rows) {
        SCOPED_TRACE(row[6]);
        const tPoint3 from(Rad(row[0]), Rad(row[1]), kUnset);
        const tPoint3 to(Rad(row[2]), Rad(row[3]), kUnset);
        tPoint3 position(Rad(row[4]), Rad(row[5]), kUnset);
        // A zenith angle of pi / 2 makes the offset horizontal, so it works with heights that are
        // unset and leaves them so.
        const tOffsetVector offset{row[7], Rad(row[6]), std::numbers::pi / 2};
        ASSERT_TRUE(OffsetPointAlong(position, offset, from, to, wgs84));
        EXPECT_NEAR(position.x, Rad(row[8]), 1e-11);
        EXPECT_NEAR(position.y, Rad(row[9]), 1e-11);
        EXPECT_EQ(position.z, kUnset);
    }

    // Equal ends give no direction: the position stays.
    const tPoint3 same(Rad(48), Rad(11), kUnset);
    tPoint3 position(Rad(48.5), Rad(11.5), 7.0);
    EXPECT_FALSE(OffsetPointAlong(position, {25, 0, std::numbers::pi / 2}, same, same, wgs84));
    EXPECT_EQ(position.x, Rad(48.5));
    EXPECT_EQ(position.y, Rad(11.5));
    EXPECT_EQ(position.z, 7.0);
}

TEST(OffsetGeometry, SlopeVectorOfAnOffsetRecord)
{
    tRVXOffsetRecord record;
    record.SetSlopeDistance(12.5F);
    record.SetBearing(1.0F);
    record.SetInclination(2.0F);  // pi/2 - 2 is negative: brought into [0, 2pi)
    tOffsetVector vector;
    OffsetRecordToSlopeVector(vector, record);
    // Exact comparison is fine here, because 12.5 and 1.0 convert from float to double without
    // loss.
    EXPECT_EQ(vector.distance, 12.5);
    EXPECT_EQ(vector.relativeBearing, 1.0);
    // 1.5708 - 2 = -0.4292, and one full turn more gives 5.8540.
    EXPECT_NEAR(vector.zenith, std::numbers::pi / 2 - 2.0 + 2 * std::numbers::pi, 1e-12);
}

/// Shifts every position 0.001 radians north.
class tNorthLine : public tOffsetLine
{
public:
    void AddPoint(const tPoint3& p) override { m_points.push_back(p); }
    bool Run() override { return true; }
    bool HasMore() const override { return m_next < m_points.size(); }
    // Hands out the added points in their order, one for each call. The index is not checked, so
    // HasMore must be true before a call. x is the latitude, and the height is passed on as it
    // came.
    tPoint3 NextPoint() override
    {
        tPoint3 p = m_points[m_next++];
        p.x += 0.001;
        return p;
    }

private:
    std::vector<tPoint3> m_points;
    std::size_t m_next = 0;
};

/// Makes north lines, or no line at all when told.
class tNorthLineMaker : public tOffsetLineMaker
{
public:
    explicit tNorthLineMaker(bool makesLines)
        : m_makesLines(makesLines)
    {}

    // Ignores the offset and the coordinate system, so a shift seen in the test can come only from
    // tNorthLine's fixed 0.001.
    std::unique_ptr<tOffsetLine> Make(bool,
                                      const tOffsetVector&,
                                      const CtCoordinateSystem&,
                                      int,
                                      int) override
    {
        return m_makesLines ? std::make_unique<tNorthLine>() : nullptr;
    }

private:
    bool m_makesLines;
};

TEST(OffsetGeometry, FeaturesShowTheirOffsetPositions)
{
    tTestFeatureHost host;
    tStoreFill s(host.m_file);
    tRVXOffsetRecord offset;
    offset.SetSlopeDistance(1000.0F);
    // A bearing of pi / 2 points east.
    offset.SetBearing(static_cast<float>(std::numbers::pi / 2));
    const auto point = s.Start(kPointType, At(0));
    s.Position(48, 11, 100, At(1));
    const auto pointEnd = s.End(point, At(1));
    const auto line = s.Start(kLineType, At(2));
    s.Position(48, 11, 100, At(2));
    s.Position(48.001, 11, 100, At(3));
    const auto lineEnd = s.End(line, At(3));

    auto* p = dynamic_cast<tPointFeature*>(host.GetFeature(pointEnd));
    auto* l = dynamic_cast<tLineFeature*>(host.GetFeature(lineEnd));
    ASSERT_NE(p, nullptr);
    ASSERT_NE(l, nullptr);
    p->SetFeatureRecordValues(offset);
    l->SetFeatureRecordValues(offset);
    EXPECT_TRUE(p->HasOffset());

    // The point moves 1000 m east (the first row of geod.txt).
    double latitude = 0.0;
    double longitude = 0.0;
    double height = 0.0;
    ASSERT_TRUE(
        p->GetFirstPosition()->GetCoordinates().GetLatLongHeight(latitude, longitude, height));
    // The latitude ends slightly below 48 because a geodesic that starts due east in the northern
    // hemisphere bends towards the equator.
    EXPECT_NEAR(latitude, Rad(47.999999218431), 1e-11);
    EXPECT_NEAR(longitude, Rad(11.013400271385), 1e-11);

    {
        // A maker that makes no line leaves the line its own positions.
        tNorthLineMaker none(false);
        const plat::ServiceScope<tOffsetLineMaker> scope(none);
        // The line keeps the positions it has derived, so they must be dropped after a change of
        // maker; otherwise the next read could still show the earlier result.
        l->ForgetDerivedData();
        ASSERT_TRUE(
            l->GetPosition(1)->GetCoordinates().GetLatLongHeight(latitude, longitude, height));
        EXPECT_DOUBLE_EQ(latitude, Rad(48.001));
    }

    // Declared before its scope, so the maker outlives its registration as a service.
    tNorthLineMaker maker(true);
    const plat::ServiceScope<tOffsetLineMaker> scope(maker);
    l->ForgetDerivedData();
    ASSERT_TRUE(l->GetPosition(1)->GetCoordinates().GetLatLongHeight(latitude, longitude, height));
    // Index 1 is the second stored position, 48.001 degrees, plus the 0.001 radians added by
    // tNorthLine.
    EXPECT_DOUBLE_EQ(latitude, Rad(48.001) + 0.001);
    // The stored height was 100 and tNorthLine does not touch z, so the line feature itself gives
    // offset positions no height.
    EXPECT_EQ(height, kUnset);
}

}  // namespace
