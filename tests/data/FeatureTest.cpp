/*
 * Checks how features read from an entry store list, number, delete and restore their positions,
 * and the lengths, area and precisions they work out from them. A test writes entries through
 * tStoreFill into the file of a tTestFeatureHost, and the host then makes the feature from the
 * entry that identifies it. For a point, line or area that is its end entry. A run between
 * features has no such entry, so RunEndingAt flags its last position first. The table tests give
 * each case its own host, so entries and cached features of one case cannot reach the next.
 */
#include "data/features/AreaFeature.h"
#include "data/features/FeatureEntryIterator.h"
#include "data/features/FeatureFactory.h"
#include "data/features/LineFeature.h"
#include "data/features/NotInFeature.h"
#include "data/features/NoteFeature.h"
#include "data/features/PointFeature.h"
#include "support/FeatureStoreFill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using velmor::test::At;
using velmor::test::tStoreFill;
using velmor::test::tTestFeatureHost;

constexpr std::uint8_t kPointType = 1;
constexpr std::uint8_t kLineType = 2;
constexpr std::uint8_t kAreaType = 3;

// One row of a position list in comparable form. A deleted position bears the number that the next
// live one also bears, so entry and flags are needed to tell the two apart.
struct ListedPosition
{
    std::int32_t entry;
    std::int32_t number;
    bool deleted;
    bool averaged;

    // Compares all four members, so two lists match only with the same rows in the same order.
    bool operator==(const ListedPosition&) const = default;
};

// Lets a failed comparison print readable rows; a flag is written only when it is set.
std::ostream& operator<<(std::ostream& out, const ListedPosition& p)
{
    return out << "{entry " << p.entry << ", number " << p.number << (p.deleted ? ", deleted" : "")
               << (p.averaged ? ", averaged" : "") << "}";
}

// Flattens the feature's current list. Whether a row is averaged is read from the position's kind,
// not from its entry, because an averaged position may bear the entry of a segment marker or of an
// ordinary fix.
std::vector<ListedPosition> Listed(tFeature& feature)
{
    std::vector<ListedPosition> listed;
    for (const auto& position : feature.GetPositions()) {
        listed.push_back({position->GetEntryIndex(), position->GetNumber(), position->IsDeleted(),
                          position->GetKind() == tAveragedPosition::kKind});
    }
    return listed;
}

/// The run of positions that ends at an entry.
tNotInFeature* RunEndingAt(tTestFeatureHost& host, std::int32_t last)
{
    // The flag goes in before the lookup, since it marks this position as the end of a run. The
    // cast gives null if the host answers with nothing or with another kind of feature, so callers
    // assert the result.
    host.m_file.SetEntryFlags(last, tRVXDataFile::kRunEnd);
    return dynamic_cast<tNotInFeature*>(host.GetFeature(last));
}

TEST(FeaturePositions, ListsOfLinesPointsAndRuns)
{
    struct Case
    {
        const char* name;
        // Fills the store and answers the identifying entry of the feature
        // under test and the list it must show.
        std::int32_t (*fill)(tStoreFill&, std::vector<ListedPosition>&);
    };
    const Case cases[] = {
        {"positions of a point inside a line are not the line's",
         [](tStoreFill& s, std::vector<ListedPosition>& want) {
             // The nested point takes no numbers from the line: b is 1 and c, written after the
             // point has ended, is 2.
             const auto line = s.Start(kLineType, At(0));
             const auto a = s.Position(48, 11, 500, At(1));
             const auto b = s.Position(48.001, 11, 500, At(2));
             const auto point = s.Start(kPointType, At(3));
             s.Position(48.002, 11, 500, At(3));
             s.Position(48.002, 11.001, 500, At(4));
             s.End(point, At(4), false, tFeatureAttributes::kNestedInLive);
             const auto c = s.Position(48.003, 11, 500, At(5));
             want = {{a, 0, false, false}, {b, 1, false, false}, {c, 2, false, false}};
             return s.End(line, At(5));
         }},
        {"a segment averages into one vertex; its deleted positions are left out",
         [](tStoreFill& s, std::vector<ListedPosition>& want) {
             const auto line = s.Start(kLineType, At(0));
             const auto a = s.Position(48, 11, 500, At(1));
             // The averaged vertex is listed under the marker's entry, not under that of a fix.
             // The two live fixes and the deleted one become the single number 1, so d is 2.
             const auto marker = s.SegmentStart();
             s.Position(48.001, 11, 500, At(2));
             s.Position(48.001, 11, 500, At(3), true);
             s.Position(48.001, 11, 500, At(4));
             s.SegmentEnd();
             const auto d = s.Position(48.002, 11, 500, At(5));
             want = {{a, 0, false, false}, {marker, 1, false, true}, {d, 2, false, false}};
             return s.End(line, At(6));
         }},
        {"a deleted segment marker lists the run's positions and a deleted vertex",
         [](tStoreFill& s, std::vector<ListedPosition>& want) {
             const auto line = s.Start(kAreaType, At(0));
             const auto a = s.Position(48, 11, 500, At(1));
             // With the marker deleted the fixes stand for themselves: b is 1, and the deleted c
             // shows 2 without using it up, so d is 2 as well. The marker follows its fixes as a
             // deleted averaged row with number 3, which the live e also has.
             const auto marker = s.SegmentStart(true);
             const auto b = s.Position(48.001, 11, 500, At(2));
             const auto c = s.Position(48.001, 11, 500, At(3), true);
             const auto d = s.Position(48.001, 11, 500, At(4));
             s.SegmentEnd(true);
             const auto e = s.Position(48.002, 11, 500, At(5));
             want = {{a, 0, false, false}, {b, 1, false, false},    {c, 2, true, false},
                     {d, 2, false, false}, {marker, 3, true, true}, {e, 3, false, false}};
             return s.End(line, At(6));
         }},
        {"a segment without positions takes no number",
         [](tStoreFill& s, std::vector<ListedPosition>& want) {
             const auto line = s.Start(kLineType, At(0));
             // The empty segment still gives a live averaged row, but the count does not move on:
             // marker and a both show 0.
             const auto marker = s.SegmentStart();
             s.SegmentEnd();
             const auto a = s.Position(48, 11, 500, At(1));
             want = {{marker, 0, false, true}, {a, 0, false, false}};
             return s.End(line, At(2));
         }},
        {"a point lists one averaged position of all its positions",
         [](tStoreFill& s, std::vector<ListedPosition>& want) {
             const auto point = s.Start(kPointType, At(0));
             // The one averaged row bears the entry of a, the point's first position. The deleted
             // fix gets no row of its own.
             const auto a = s.Position(48, 11, 500, At(1));
             s.Position(48.001, 11, 500, At(2), true);
             s.Position(48.002, 11, 500, At(3));
             want = {{a, 0, false, true}};
             return s.End(point, At(3));
         }},
        {"a deleted line lists nothing",
         [](tStoreFill& s, std::vector<ListedPosition>& want) {
             // The position itself is not deleted. The deleted start and end of the line are what
             // empties the list.
             const auto line = s.Start(kLineType, At(0), true);
             s.Position(48, 11, 500, At(1));
             want = {};
             return s.End(line, At(2), true);
         }},
        {"a run counts the positions of a deleted top-level line",
         [](tStoreFill& s, std::vector<ListedPosition>& want) {
             // The run takes in a, then b and c from inside the deleted line, then d, numbered 0
             // to 3. The point nested in that line keeps its position to itself. Returning d, a
             // position entry, tells the loop below to look up a run.
             const auto a = s.Position(48, 11, 500, At(1));
             const auto line = s.Start(kLineType, At(2), true);
             const auto b = s.Position(48.001, 11, 500, At(2));
             const auto point = s.Start(kPointType, At(3));
             s.Position(48.0015, 11, 500, At(3));
             s.End(point, At(3), false, tFeatureAttributes::kNestedInDeleted);
             const auto c = s.Position(48.002, 11, 500, At(4));
             s.End(line, At(4), true);
             const auto d = s.Position(48.003, 11, 500, At(5));
             want = {{a, 0, false, false},
                     {b, 1, false, false},
                     {c, 2, false, false},
                     {d, 3, false, false}};
             return d;
         }},
        {"a run passes over live features and deleted points",
         [](tStoreFill& s, std::vector<ListedPosition>& want) {
             // Neither the live line's position nor the deleted point's is listed. Of the run's
             // own positions the deleted b shows 1 and leaves that number to c.
             const auto a = s.Position(48, 11, 500, At(1));
             const auto line = s.Start(kLineType, At(2));
             s.Position(48.001, 11, 500, At(2));
             s.End(line, At(3));
             const auto point = s.Start(kPointType, At(4), true);
             s.Position(48.002, 11, 500, At(4));
             s.End(point, At(4), true);
             const auto b = s.Position(48.003, 11, 500, At(5), true);
             const auto c = s.Position(48.004, 11, 500, At(6));
             want = {{a, 0, false, false}, {b, 1, true, false}, {c, 1, false, false}};
             return c;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tTestFeatureHost host;
        tStoreFill fill(host.m_file);
        std::vector<ListedPosition> want;
        const std::int32_t entry = c.fill(fill, want);
        // A returned position entry stands for a run and needs its end flag first; any other entry
        // is an end entry that the host can look up directly.
        tFeature* feature = host.m_file.GetEntryType(entry) == tFeature::kEntryPosition
                                ? RunEndingAt(host, entry)
                                : host.GetFeature(entry);
        ASSERT_NE(feature, nullptr);
        EXPECT_EQ(Listed(*feature), want);
        // Forgotten and made again, the list is the same.
        feature->ForgetDerivedData();
        EXPECT_EQ(Listed(*feature), want);
    }
}

TEST(FeaturePositions, NextNumberAndSegmentStarts)
{
    tTestFeatureHost host;
    tStoreFill s(host.m_file);
    const auto line = s.Start(kLineType, At(0));
    s.Position(48, 11, 500, At(1));
    s.Position(48.001, 11, 500, At(2));
    // Two live positions use 0 and 1, so the deleted last one shows 2, which is also the next free
    // number.
    const auto last = s.Position(48.002, 11, 500, At(3), true);
    const auto end = s.End(line, At(4));
    tFeature* feature = host.GetFeature(end);
    ASSERT_NE(feature, nullptr);
    EXPECT_EQ(feature->GetNextPositionNumber(), 2);
    EXPECT_EQ(feature->FindPositionByKey(last), 2);
    // The end entry belongs to the line but is no position, hence -1.
    EXPECT_EQ(feature->FindPositionByKey(end), -1);
    EXPECT_EQ(feature->FindNextSegmentStart(1), 1);
    EXPECT_EQ(feature->FindNextSegmentStart(2), -1);  // number 2 is only the deleted one

    // Number 2 finds the deleted position. Restoring it makes the number a used one, so the next
    // is 3, and clears the flag on its entry in the store.
    feature->UndeletePosition(2);
    EXPECT_EQ(feature->GetNextPositionNumber(), 3);
    EXPECT_FALSE(host.m_file.IsEntryFlagged(last));
}

TEST(FeaturePositions, UndeletingPositionThreeOfTenRenumbersTheRest)
{
    tTestFeatureHost host;
    tStoreFill s(host.m_file);
    const auto line = s.Start(kLineType, At(0));
    std::vector<std::int32_t> entries;
    entries.reserve(10);
    for (int i = 0; i < 10; ++i) {
        // Only the fourth position, index 3, is written as deleted.
        entries.push_back(s.Position(48 + 0.001 * i, 11, 500, At(i + 1), i == 3));
    }
    const auto end = s.End(line, At(11));
    tFeature* feature = host.GetFeature(end);
    ASSERT_NE(feature, nullptr);
    // Reads the list anew at each call, so it shows the numbering after each edit.
    const auto numbers = [feature] {
        std::vector<std::int32_t> listed;
        for (const auto& p : feature->GetPositions()) {
            listed.push_back(p->GetNumber());
        }
        return listed;
    };
    // Ten rows share nine numbers. The first 3 is the deleted position and the second is the live
    // one after it, so the last row is 8.
    EXPECT_EQ(numbers(), (std::vector<std::int32_t>{0, 1, 2, 3, 3, 4, 5, 6, 7, 8}));

    // Drops earlier events, so that the count below covers the undelete alone.
    host.m_events.clear();
    // Two rows bear number 3 here; the undelete has to reach the deleted one, entries[3].
    feature->UndeletePosition(3);
    EXPECT_EQ(numbers(), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_FALSE(host.m_file.IsEntryFlagged(entries[3]));
    ASSERT_EQ(host.m_events.size(), 1U);
    EXPECT_EQ(host.m_events[0].code, kFeatureChanged);

    // Deleting numbers 2 and 5 deletes those positions and moves the rest down.
    feature->DeletePositions({5, 2});
    // Both numbers count in the list as it was before the call, in whatever order they are given.
    // Had 2 gone first and 5 been looked up afterwards, entries[6] would have been deleted in
    // place of entries[5]. Eight live positions remain, numbered 0 to 7.
    EXPECT_EQ(numbers(), (std::vector<std::int32_t>{0, 1, 2, 2, 3, 4, 4, 5, 6, 7}));
    EXPECT_TRUE(host.m_file.IsEntryFlagged(entries[2]));
    EXPECT_TRUE(host.m_file.IsEntryFlagged(entries[5]));
    EXPECT_EQ(feature->GetNextPositionNumber(), 8);

    feature->UndeleteAllPositions();
    EXPECT_EQ(feature->GetNextPositionNumber(), 10);
}

TEST(FeaturePositions, AnAveragedVertexDeletedAndRestoredFoldsItsFixesBack)
{
    // [P0, A, P2] with A averaged from three fixes: deleting A lists the
    // fixes before it; restoring it takes them back, so lengths and counts
    // see three vertices again without a reload.
    tTestFeatureHost host;
    tStoreFill s(host.m_file);
    const auto line = s.Start(kLineType, At(0));
    const auto p0 = s.Position(48, 11, 500, At(1));
    const auto marker = s.SegmentStart();
    const auto f1 = s.Position(48.001, 11, 500, At(2));
    const auto f2 = s.Position(48.001, 11.0001, 500, At(3));
    const auto f3 = s.Position(48.001, 11.0002, 500, At(4));
    s.SegmentEnd();
    const auto p2 = s.Position(48.002, 11, 500, At(5));
    tFeature* feature = host.GetFeature(s.End(line, At(6)));
    ASSERT_NE(feature, nullptr);
    // Pairs each row's entry with its number, so the test sees both which positions are listed and
    // how they count.
    const auto listed = [feature] {
        std::vector<std::pair<std::int32_t, std::int32_t>> entries;
        for (const auto& p : feature->GetPositions()) {
            entries.emplace_back(p->GetEntryIndex(), p->GetNumber());
        }
        return entries;
    };
    using Listed = std::vector<std::pair<std::int32_t, std::int32_t>>;
    EXPECT_EQ(listed(), (Listed{{p0, 0}, {marker, 1}, {p2, 2}}));

    // Number 1 is the averaged vertex. Its fixes take 1, 2 and 3, and the deleted marker shows 4,
    // the number p2 now has too.
    feature->DeletePosition(1, false);
    EXPECT_EQ(listed(), (Listed{{p0, 0}, {f1, 1}, {f2, 2}, {f3, 3}, {marker, 4}, {p2, 4}}));
    // Of the two rows with number 4 the lookup gives the deleted marker, which comes before p2 in
    // the list.
    ASSERT_TRUE(feature->GetPosition(4)->IsDeleted());

    host.m_events.clear();
    // Restoring by the marker's present number, 4, removes the three fix rows again, so the vertex
    // goes back to 1 and p2 to 2. All of that is told in one change event.
    feature->UndeletePosition(4);
    EXPECT_EQ(listed(), (Listed{{p0, 0}, {marker, 1}, {p2, 2}}));
    EXPECT_FALSE(feature->GetPosition(1)->IsDeleted());
    EXPECT_EQ(feature->GetNextPositionNumber(), 3);
    ASSERT_EQ(host.m_events.size(), 1U);
    EXPECT_EQ(host.m_events[0].code, kFeatureChanged);
}

// The fill function returns the last entry of the run and sets first to the entry where walking
// back has to end.
TEST(FeaturePositions, FirstEntryOfARunFoundWalkingBack)
{
    struct Case
    {
        const char* name;
        std::int32_t (*fill)(tStoreFill&, std::int32_t& first);
    };
    const Case cases[] = {
        {"the previous run's end stops the walk",
         [](tStoreFill& s, std::int32_t& first) {
             s.Position(48, 11, 0, At(1));
             const auto previous = s.Position(48, 11, 0, At(1));
             // The flag closes an earlier run at this position. The walk from the last entry
             // passes the whole live line, takes the position at At(2) and stops before this one.
             s.File().SetEntryFlags(previous, tRVXDataFile::kRunEnd);
             first = s.Position(48, 11, 0, At(2));
             const auto line = s.Start(kLineType, At(3));
             s.Position(48, 11, 0, At(3));
             s.End(line, At(3));
             return s.Position(48, 11, 0, At(4));
         }},
        {"a deleted top-level area's positions belong to the run",
         [](tStoreFill& s, std::int32_t& first) {
             // The run starts at the position inside the area, not at the area's start entry,
             // because first must be an entry of a position.
             const auto area = s.Start(kAreaType, At(0), true);
             first = s.Position(48, 11, 0, At(1));
             s.End(area, At(1), true);
             return s.Position(48, 11, 0, At(2));
         }},
        {"the start of the feature the run lies in stops the walk",
         [](tStoreFill& s, std::int32_t& first) {
             s.Position(48, 11, 0, At(0));
             // The line is never ended, so the last position lies inside it. The walk stops at
             // this start and does not reach the position before it.
             s.Start(kLineType, At(1));
             first = s.Position(48, 11, 0, At(1));
             return s.Position(48, 11, 0, At(2));
         }},
        {"marked entries are passed over",
         [](tStoreFill& s, std::int32_t& first) {
             first = s.Position(48, 11, 0, At(0));
             // Start, position and end of the point are all marked as replaced, so the walk goes
             // over the three and reaches the position before them.
             const auto stale = s.Start(kPointType, At(1));
             const auto position = s.Position(48, 11, 0, At(1));
             const auto end = s.End(stale, At(1));
             for (const auto marked : {stale, position, end}) {
                 s.File().SetEntryReplaced(marked);
             }
             return s.Position(48, 11, 0, At(2));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tTestFeatureHost host;
        tStoreFill fill(host.m_file);
        // No entry has index -1, so a case that forgot to set first would fail.
        std::int32_t first = -1;
        const std::int32_t last = c.fill(fill, first);
        auto* run = RunEndingAt(host, last);
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(run->GetFirstEntry(), first);
    }
}

TEST(FeaturePositions, DamagedStoresGiveNoFeatureOrAnEmptyOne)
{
    tTestFeatureHost host;
    tStoreFill s(host.m_file);
    // Type 5 makes no feature, even though its start and end entries match.
    const auto bad = s.Start(5, At(0));
    s.Position(48, 11, 0, At(1));
    const auto badEnd = s.End(bad, At(1));
    // This end names a start entry far outside the store.
    const auto orphanEnd = s.End(9999, At(2));
    // This end names a start that lies after the end itself.
    const auto backwards = s.End(orphanEnd + 5, At(2));
    const auto note = s.Note(At(3));
    // A segment marker identifies no feature, so looking it up gives null.
    const auto marker = s.SegmentStart();
    EXPECT_EQ(host.GetFeature(badEnd), nullptr);
    EXPECT_EQ(host.GetFeature(orphanEnd), nullptr);
    EXPECT_EQ(host.GetFeature(backwards), nullptr);
    EXPECT_EQ(host.GetFeature(marker), nullptr);
    // The two indexes just outside the valid range, -1 here and the entry count below, give null
    // too.
    EXPECT_EQ(host.GetFeature(-1), nullptr);
    EXPECT_EQ(host.GetFeature(host.m_file.GetEntryCount()), nullptr);
    auto* noteFeature = dynamic_cast<tNoteFeature*>(host.GetFeature(note));
    ASSERT_NE(noteFeature, nullptr);
    EXPECT_EQ(noteFeature->GetNoteText(), "note");

    // A run whose entries hold more ends than starts walks at depth 0 and
    // lists the positions outside the finished features.
    const auto a = s.Position(48, 11, 0, At(4));
    // Both ends name a, which is a position and not a start, so nothing was opened that they could
    // close.
    s.End(a, At(4));
    s.End(a, At(4));
    const auto b = s.Position(48, 11, 0, At(5));
    auto* run = RunEndingAt(host, b);
    ASSERT_NE(run, nullptr);
    std::vector<std::int32_t> entries;
    for (const auto& p : run->GetPositions()) {
        entries.push_back(p->GetEntryIndex());
    }
    EXPECT_EQ(entries, (std::vector<std::int32_t>{a, b}));

    // A line whose start is never ended walks to the end of the store.
    const auto open = s.Start(kLineType, At(6));
    s.Position(48, 11, 0, At(6));
    // Set inside the block and usable after it, since the feature itself moves into the host's
    // cache.
    tTypedFeature* line = nullptr;
    {
        auto start = host.m_file.LoadStartEntry(open);
        auto set = std::make_unique<tFeatureAttributes>();
        // With no end entry there is nothing to look the line up by, so it is made straight from
        // its start entry and an empty attribute set.
        auto made = CreateFeature(host, std::move(start), std::move(set));
        ASSERT_NE(made, nullptr);
        line = made.get();
        EXPECT_EQ(line->GetPositionCount(), 1);
        // The host owns the line from here on. The key -100 cannot clash with a real entry index.
        host.m_cache.emplace(-100, std::move(made));
    }
}

TEST(FeaturePositions, LineAndAreaFigures)
{
    tTestFeatureHost host;
    tStoreFill s(host.m_file);
    // Three corners of a square of 0.01 degrees at the equator, and a
    // position without a place that the figures leave out.
    const auto line = s.Start(kLineType, At(0));
    s.Position(0, 0, 0, At(1));
    s.Position(0, 0.01, 0, At(2));
    // The line is measured as if this position were absent: the second position joins straight to
    // the fourth, which gives two legs.
    s.Position(kUnset, kUnset, kUnset, At(3));
    s.Position(0.01, 0.01, 0, At(4));
    const auto lineEnd = s.End(line, At(5));
    const auto area = s.Start(kAreaType, At(6));
    s.Position(0, 0, 0, At(7));
    s.Position(0, 0.01, 0, At(8));
    s.Position(0.01, 0.01, 0, At(9));
    // This corner has a place but no height. It counts for length and area, while the slope length
    // becomes unset.
    s.Position(0.01, 0, kUnset, At(10));
    const auto areaEnd = s.End(area, At(11));

    auto* l = dynamic_cast<tLineFeature*>(host.GetFeature(lineEnd));
    ASSERT_NE(l, nullptr);
    // geod -I +ellps=WGS84: 0 0 -> 0 0.01 is 1113.194907933 m,
    // 0 0.01 -> 0.01 0.01 is 1105.742758329 m.
    EXPECT_NEAR(l->GetLength(), 1113.194907933 + 1105.742758329, 1e-3);
    // All heights are 0, so the slope length equals the flat length.
    EXPECT_NEAR(l->GetSlopeLength(), 1113.194907933 + 1105.742758329, 1e-3);
    EXPECT_EQ(l->GetHorizontalPrecision(), kUnset);

    auto* a = dynamic_cast<tAreaFeature*>(host.GetFeature(areaEnd));
    ASSERT_NE(a, nullptr);
    // The length of an area goes all the way round, back to the first corner: two sides of about
    // 1113.19 m and two of about 1105.74 m.
    EXPECT_NEAR(a->GetLength(), 2 * 1113.194907933 + 2 * 1105.742758329, 1e-2);
    EXPECT_EQ(a->GetSlopeLength(), kUnset);  // a corner without a height
    // About 1.23 million square metres; the tolerance of one thousandth allows some 1231.
    EXPECT_NEAR(a->GetArea(), 1113.19 * 1105.74, 1113.19 * 1105.74 * 1e-3);
}

TEST(FeaturePositions, PrecisionFiguresOfALine)
{
    tTestFeatureHost host;
    tStoreFill s(host.m_file);
    tPrecision q1;
    // Reset comes before the values are set, so slots without a value count as unset.
    q1.Reset();
    q1.Set(2, 3.0);
    q1.Set(3, 4.0);
    q1.Set(5, 2.0);
    tPrecision q2;
    q2.Reset();
    q2.Set(2, 0.0);
    q2.Set(3, 1.0);
    const auto line = s.Start(kLineType, At(0));
    s.Position(0, 0, 0, At(1), false, -1, &q1);
    s.Position(0, 0.001, 0, At(2), false, -1, &q2);
    s.Position(0, 0.002, 0, At(3));
    auto* l = dynamic_cast<tLineFeature*>(host.GetFeature(s.End(line, At(4))));
    ASSERT_NE(l, nullptr);
    // The horizontal value of a position is the root of the squares of slots 2 and 3: 5 for q1 (3
    // and 4) and 1 for q2 (0 and 1). The line shows their root mean square, the root of 13 or
    // about 3.61. The third position has no precision and is not counted in the divisor.
    EXPECT_DOUBLE_EQ(l->GetHorizontalPrecision(), std::sqrt((25.0 + 1.0) / 2.0));
    EXPECT_DOUBLE_EQ(l->GetWorstHorizontalPrecision(), 5.0);
    // Only q1 has a value in slot 5, so mean and worst are both 2.
    EXPECT_DOUBLE_EQ(l->GetVerticalPrecision(), 2.0);
    EXPECT_DOUBLE_EQ(l->GetWorstVerticalPrecision(), 2.0);
}

}  // namespace
