/*
 * Exercises CFeatureManager through a fixture that gives each test a fresh store, records the
 * events the manager raises, and has helpers to open, fill and close features. Open features form
 * a stack at most two deep; a position goes to the innermost one, or to a run of loose positions
 * when none is open. A closed feature is identified by the index of its end entry, which
 * GetFeature turns back into an object. References obtained that way or from CloseFeature are
 * handed back with ReleaseFeature. The later tests cover deleting and restoring, iteration in
 * entry order, and Flagpins that wait for a later position.
 */
#include "core/settings/ProgramSettings.h"
#include "data/entries/FeatureStartEntry.h"
#include "data/entries/PositionEntry.h"
#include "data/entries/RecordEntry.h"
#include "data/features/FeatureIterator.h"
#include "data/features/FeatureManager.h"
#include "data/features/FlagpinFeature.h"
#include "data/features/NotInFeature.h"
#include "data/features/NoteFeature.h"
#include "data/features/OpenFeature.h"
#include "data/features/PendingFeatureList.h"
#include "data/file/RVXDataFile.h"
#include "platform/user/MessageBoxRecorder.h"
#include "support/FeatureStoreFill.h"
#include "support/ProgramStrings.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

using velmor::test::At;
using velmor::test::Rad;

constexpr std::uint8_t kPointType = 1;
constexpr std::uint8_t kLineType = 2;
constexpr std::uint8_t kFlagpinType = 4;

/// A feature manager over a fresh store, recording its events.
class FeatureManagerTest : public ::testing::Test
{
protected:
    // The order matters: the store must exist before anything is written, and the subscription
    // comes before StartNotInFeature so that no event is missed. Tests that compare codes
    // therefore clear m_events first.
    FeatureManagerTest()
        : m_manager(m_settings, nullptr, nullptr, [] { return velmor::test::kBaseTime; })
    {
        const QString path =
            velmor::test::MakeTempDir(QStringLiteral("manager")) + QStringLiteral("/wdvel~db.dat");
        // EXPECT rather than ASSERT, because fatal assertions return from the function and cannot
        // be used in a constructor.
        EXPECT_FALSE(File().GetFeatureStore().CreateStore(path).IsError());
        m_subscription = m_manager.SubscribeScoped(this, &FeatureManagerTest::OnEvent);
        m_manager.StartNotInFeature();
    }

    void OnEvent(std::int32_t code, tFeature* feature, std::int32_t value)
    {
        // The pointer is kept without taking a reference, so it may outlive its feature; the tests
        // compare only the codes.
        m_events.emplace_back(code, feature, value);
    }

    std::vector<std::int32_t> Codes() const
    {
        std::vector<std::int32_t> codes;
        codes.reserve(m_events.size());
        for (const auto& event : m_events) {
            codes.push_back(std::get<0>(event));
        }
        return codes;
    }

    tRVXDataFile& File() { return m_manager.GetDataFile(); }

    // Gives null when the manager refuses to open another feature. On success the manager owns the
    // open feature and the caller gets a plain pointer that is not released.
    tOpenFeature* Open(std::uint8_t kind, double seconds, bool deleted = false)
    {
        auto start = std::make_unique<tFeatureStartEntry>();
        tRVXFeatureStartRecord record;
        record.SetKind(kind);
        start->SetStartRecord(record);
        start->SetTime(At(seconds));
        tOpenFeature* open = m_manager.OpenFeature(std::move(start), deleted);
        if (open) {
            open->SetAttributeRecord(std::make_unique<tFeatureAttributes>());
        }
        return open;
    }

    // Longitude and height are fixed, so test positions differ in latitude and time alone.
    std::int32_t Position(double latitude, double seconds)
    {
        tCapturePosition input;
        input.x = Rad(latitude);
        input.y = Rad(11);
        input.z = 100;
        input.time = At(seconds);
        tPositionEntry entry = tPositionEntry::MakeFromInput(input, 0.0, false);
        m_manager.AddPositionRecord(entry, false);
        // Read after the add, since the entry learns its index in the store from it.
        return entry.GetIndex();
    }

    /// A closed feature of positions at these latitudes; the caller's
    /// reference is released.
    std::int32_t Line(std::uint8_t kind, const std::vector<double>& latitudes, double seconds)
    {
        // All positions of the feature share its start time. The checks are non-fatal because this
        // helper returns a value, which ASSERT does not allow.
        EXPECT_NE(Open(kind, seconds), nullptr);
        for (const double latitude : latitudes) {
            Position(latitude, seconds);
        }
        tFeature* finished = m_manager.CloseFeature();
        EXPECT_NE(finished, nullptr);
        // Taken before the release, which sets the pointer to null. The end entry's index is what
        // GetFeature needs later; -1 stands for a failed close and finds no feature.
        const std::int32_t end = finished ? finished->GetEntryIndex() : -1;
        m_manager.ReleaseFeature(finished);
        return end;
    }

    // Members are built in this order and destroyed in reverse: the settings must exist before the
    // manager that is constructed with them, and the subscription goes first, while the manager
    // and the event list are still there.
    tProgramSettings m_settings;
    CFeatureManager m_manager;
    std::vector<std::tuple<std::int32_t, tFeature*, std::int32_t>> m_events;
    tSubscription m_subscription;
};

TEST_F(FeatureManagerTest, ReleasedFeaturesStayUntilTheListExceedsTheCacheSize)
{
    // With room for two, releasing three notes pushes out the one released first, leaving 3 - 1 =
    // 2 in the released list.
    m_settings.SetFeatureCacheSize(2);
    std::vector<tFeature*> notes;
    std::vector<std::int32_t> entries;
    for (int i = 0; i < 3; ++i) {
        tFeature* note = m_manager.AddNote("n", At(i));
        ASSERT_NE(note, nullptr);
        entries.push_back(note->GetEntryIndex());
        notes.push_back(note);
    }
    for (tFeature*& note : notes) {
        tFeature* kept = note;
        m_manager.ReleaseFeature(note);
        EXPECT_EQ(note, nullptr);
        static_cast<void>(kept);
    }
    EXPECT_EQ(m_manager.GetReleasedCount(), 2U);  // the oldest went
    EXPECT_EQ(m_manager.GetCachedCount(), 0U);

    // Asked for again, a released feature comes back without a reload.
    tFeature* again = m_manager.GetFeature(entries[2]);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetRefCount(), 1);
    // Taking the feature back moves it off the released list, 2 - 1 = 1. The second request below
    // finds the same object and raises its count to 2, so two releases are needed before it
    // returns to the list.
    EXPECT_EQ(m_manager.GetReleasedCount(), 1U);
    tFeature* same = m_manager.GetFeature(entries[2]);
    EXPECT_EQ(same, again);
    EXPECT_EQ(again->GetRefCount(), 2);
    m_manager.ReleaseFeature(same);
    m_manager.ReleaseFeature(again);

    // -1 and indices outside the store give nothing and change no count.
    EXPECT_EQ(m_manager.GetFeature(-1), nullptr);
    EXPECT_EQ(m_manager.GetFeature(File().GetEntryCount()), nullptr);
    EXPECT_EQ(m_manager.GetFeature(-7), nullptr);
    EXPECT_EQ(m_manager.GetReleasedCount(), 2U);
}

// Each case opens and closes one feature, either as if captured live or as if read from a file. A
// captured line raises four events and the same line read back only the final 7; a captured
// Flagpin raises a 7 and one that is read raises nothing.
TEST_F(FeatureManagerTest, OpenAndCloseMarkTheStartAndAnnounceAsTheReadingFlagSays)
{
    struct Case
    {
        const char* name;
        bool reading;
        std::uint8_t kind;
        std::vector<std::int32_t> codes;
    };
    const Case cases[] = {
        {"a line captured", false, kLineType, {8, 10, 10, 7}},
        {"a line read", true, kLineType, {7}},
        {"a Flagpin captured", false, kFlagpinType, {7}},
        {"a Flagpin read", true, kFlagpinType, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_events.clear();
        File().SetReading(c.reading);
        tOpenFeature* open = Open(c.kind, 10);
        ASSERT_NE(open, nullptr);
        const std::int32_t start = open->GetStartEntry();
        // Two bits, 0x10 and 0x02, mark the start entry while its feature is open. Neither makes
        // the entry count as deleted, and closing clears both.
        EXPECT_EQ(File().GetEntryFlags(start), 0x12);
        EXPECT_FALSE(File().IsEntryDeleted(start));
        EXPECT_FALSE(open->IsDeleted());
        if (c.kind == kLineType) {
            Position(48, 11);
            Position(48.001, 12);
        }
        tTypedFeature* finished = m_manager.CloseFeature();
        // Reading mode ends after the close, so that opening, positions and closing all run under
        // the same flag.
        File().SetReading(false);
        ASSERT_NE(finished, nullptr);
        EXPECT_EQ(File().GetEntryFlags(start), 0);
        EXPECT_EQ(finished->GetStartEntry(), start);
        EXPECT_EQ(finished->GetEntryIndex(), finished->GetEndEntry());
        // The end entry's linked value holds the index of the start entry, which lets a feature be
        // found from its end alone.
        EXPECT_EQ(File().LoadAttributeEntry(finished->GetEndEntry())->GetLinkedValue(), start);
        EXPECT_EQ(finished->GetRefCount(), 1);
        // A Flagpin reports one position although none was added while it was open.
        EXPECT_EQ(finished->GetPositionCount(), c.kind == kLineType ? 2 : 1);
        EXPECT_EQ(Codes(), c.codes);
        EXPECT_EQ(m_manager.GetOpenDepth(), 0);
        // ReleaseFeature takes a reference to a tFeature pointer in order to null it, and a
        // pointer to the derived type cannot bind to that, hence the extra variable.
        tFeature* release = finished;
        m_manager.ReleaseFeature(release);
    }
}

// With a line and a point open the stack is full. Depth 0 is the innermost feature, so
// GetOpenFeatureAt(1) is the line.
TEST_F(FeatureManagerTest, AThirdOpenFeatureIsRefused)
{
    tOpenFeature* outer = Open(kLineType, 0);
    tOpenFeature* inner = Open(kPointType, 1);
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(inner, nullptr);
    const std::int32_t count = File().GetEntryCount();
    EXPECT_EQ(Open(kPointType, 2), nullptr);
    EXPECT_EQ(m_manager.GetOpenDepth(), 2);
    EXPECT_EQ(m_manager.GetOpenFeature(), inner);
    EXPECT_EQ(m_manager.GetOpenFeatureAt(1), outer);
    // The refusal comes before anything is written: no start entry is left behind in the store.
    EXPECT_EQ(File().GetEntryCount(), count);

    // The point closes nested in the live line; its positions are not the line's.
    Position(48, 1);
    tTypedFeature* point = m_manager.CloseFeature();
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetNestedState(), tFeatureAttributes::kNestedInLive);
    Position(48.001, 2);
    tTypedFeature* line = m_manager.CloseFeature();
    ASSERT_NE(line, nullptr);
    // The position at 48 arrived while the point was innermost and belongs to it; the line keeps
    // just the one at 48.001.
    EXPECT_EQ(line->GetPositionCount(), 1);
    tFeature* release = point;
    m_manager.ReleaseFeature(release);
    release = line;
    m_manager.ReleaseFeature(release);
}

// A line still open when reading ends is given up: its start entry is marked deleted and its
// positions become loose ones.
TEST_F(FeatureManagerTest, FinishReadingAbandonsWhatWasNeverClosed)
{
    File().SetReading(true);
    const std::int32_t before = Position(47.999, 0);
    tOpenFeature* open = Open(kLineType, 1);
    ASSERT_NE(open, nullptr);
    const std::int32_t start = open->GetStartEntry();
    Position(48, 1);
    const std::int32_t last = Position(48.001, 2);
    File().SetReading(false);
    // Cleared here so that the codes compared below come from FinishReading alone.
    m_events.clear();
    m_manager.FinishReading();

    EXPECT_EQ(m_manager.GetOpenDepth(), 0);
    EXPECT_TRUE(File().IsEntryDeleted(start));
    EXPECT_EQ(File().GetEntryFlags(start) & tRVXDataFile::kOpenStart, 0);
    // The run has to end somewhere, so the last position gets the run end flag, and its index is
    // also the one under which GetFeature finds the run.
    EXPECT_NE(File().GetEntryFlags(last) & tRVXDataFile::kRunEnd, 0);
    EXPECT_EQ(Codes(), (std::vector<std::int32_t>{9, 7}));
    tFeature* run = m_manager.GetFeature(last);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->GetKind(), tFeature::kNotInFeature);
    // The position before the abandoned line joins its two: 47.999, 48 and 48.001 form a single
    // run, since the line never closed and so never split them.
    EXPECT_EQ(run->GetPositionCount(), 3);
    EXPECT_EQ(dynamic_cast<tNotInFeature*>(run)->GetFirstEntry(), before);
    m_manager.ReleaseFeature(run);
}

TEST_F(FeatureManagerTest, DeletingALineMakesARunOfItsPositionsAndUndeletingRemovesIt)
{
    Position(47.9, 0);
    const std::int32_t end = Line(kLineType, {48, 48.001, 48.002}, 1);
    Position(48.1, 5);
    tFeature* line = m_manager.GetFeature(end);
    ASSERT_NE(line, nullptr);
    // Index 2 is the last of the line's three positions. Deleting the line puts the run end flag
    // on this entry, so its index is noted while the line still has its positions.
    const std::int32_t lastOwn = line->GetPosition(2)->GetEntryIndex();
    m_events.clear();

    line->Delete();
    EXPECT_TRUE(line->IsDeleted());
    EXPECT_NE(File().GetEntryFlags(lastOwn) & tRVXDataFile::kRunEnd, 0);
    EXPECT_EQ(m_manager.GetDeletedCount(), 1);
    EXPECT_EQ(m_manager.GetLastDeleteInfo().middle, lastOwn);
    EXPECT_EQ(Codes(), (std::vector<std::int32_t>{0}));
    tFeature* run = m_manager.GetFeature(lastOwn);
    ASSERT_NE(run, nullptr);
    // Only the line's own: the run before it ended when the line closed.
    EXPECT_EQ(run->GetPositionCount(), 3);
    // The run is given back before Undelete clears the run end that it rests on.
    m_manager.ReleaseFeature(run);

    m_events.clear();
    line->Undelete();
    EXPECT_FALSE(line->IsDeleted());
    EXPECT_EQ(File().GetEntryFlags(lastOwn) & tRVXDataFile::kRunEnd, 0);
    EXPECT_EQ(m_manager.GetDeletedCount(), 0);
    // The last delete info is left as the deletion set it; restoring does not reset it.
    EXPECT_EQ(m_manager.GetLastDeleteInfo().middle, lastOwn);
    // The recorded codes are 0 followed by 1, where the deletion raised a single 0.
    EXPECT_EQ(Codes(), (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(line->GetPositionCount(), 3);
    m_manager.ReleaseFeature(line);
}

// The point lies inside the line and has a position of its own. With both deleted, restoring the
// line first would enclose loose positions that belong to the point, so the manager shows a
// message and changes nothing.
TEST_F(FeatureManagerTest, UndeleteThatWouldBreakAnEnclosingFeatureIsRefused)
{
    ASSERT_NE(Open(kLineType, 0), nullptr);
    Position(48, 0);
    ASSERT_NE(Open(kPointType, 1), nullptr);
    Position(48.0005, 1);
    tTypedFeature* point = m_manager.CloseFeature();
    Position(48.001, 2);
    tTypedFeature* line = m_manager.CloseFeature();
    ASSERT_NE(point, nullptr);
    ASSERT_NE(line, nullptr);
    point->Delete();
    line->Delete();
    const velmor::test::tProgramStrings strings;
    // The recorder must be in place before Undelete, so that the message box it raises is captured
    // and can be checked.
    plat::MessageBoxRecorder boxes;
    line->Undelete();
    ASSERT_EQ(boxes.Boxes().size(), 1U);
    EXPECT_EQ(boxes.Boxes()[0].text,
              QStringLiteral("This feature cannot be restored: a deleted feature inside it holds "
                             "positions of its own."));
    EXPECT_TRUE(line->IsDeleted());
    // Still two: the refused call lowered neither the count nor the line's deleted state.
    EXPECT_EQ(m_manager.GetDeletedCount(), 2);
    tFeature* release = point;
    m_manager.ReleaseFeature(release);
    release = line;
    m_manager.ReleaseFeature(release);
}

// The current run has three references at first: the manager's and the two taken here. After
// FinishReading and the first release one is left, and that one must keep the run alive.
TEST_F(FeatureManagerTest, TwoHoldersOfAnUncachedRun)
{
    Position(48, 0);
    tFeature* first = m_manager.AddRefFeature(m_manager.GetNotInFeature());
    tFeature* second = m_manager.AddRefFeature(m_manager.GetNotInFeature());
    m_manager.FinishReading();  // the manager lets go of its own reference
    m_manager.ReleaseFeature(first);
    EXPECT_EQ(first, nullptr);
    // The other holder still reads it.
    EXPECT_EQ(second->GetPositionCount(), 1);
    m_manager.ReleaseFeature(second);
}

TEST_F(FeatureManagerTest, IteratorVisitsFinishedFeaturesInEntryOrder)
{
    Position(47.9, 0);
    const std::int32_t line = Line(kLineType, {48, 48.001}, 1);
    tFeature* note = m_manager.AddNote("n", At(3));
    const std::int32_t noteEntry = note->GetEntryIndex();
    m_manager.ReleaseFeature(note);
    const std::int32_t deleted = Line(kLineType, {48.01}, 4);
    tFeature* toDelete = m_manager.GetFeature(deleted);
    toDelete->Delete();
    m_manager.ReleaseFeature(toDelete);

    tFeatureIterator iterator(m_manager);
    std::vector<std::int32_t> visited;
    for (tFeature* f = iterator.First(); f; f = iterator.Next()) {
        visited.push_back(f->GetEntryIndex());
    }
    // The exact number is left open. Element 0 is the run of the loose position at 47.9, followed
    // by the line and the note; the deleted line has the highest end entry and so comes last.
    ASSERT_GE(visited.size(), 3U);
    EXPECT_EQ(visited[1], line);
    EXPECT_EQ(visited[2], noteEntry);
    EXPECT_EQ(visited.back(), deleted);  // deleted features are visited
    std::vector<std::int32_t> back;
    // Starting from null places the iterator past the last feature, so the first Previous gives
    // the final one and the walk back mirrors the forward one.
    iterator.Start(nullptr);
    for (tFeature* f = iterator.Previous(); f; f = iterator.Previous()) {
        back.push_back(f->GetEntryIndex());
    }
    EXPECT_EQ(back, std::vector<std::int32_t>(visited.rbegin(), visited.rend()));
}

TEST_F(FeatureManagerTest, PendingFlagpins)
{
    // A zero limit keeps every Flagpin; a positive one only those whose last
    // position lies before them within the limit.
    struct Case
    {
        const char* name;
        // For a Flagpin at 10 s and a limit of 5 s, a last position at 6 s is 4 s away and kept,
        // one at 5 s is exactly at the limit and kept, and one at 4 s is 6 s away and refused.
        double limit;
        double last;  // seconds of the last position before the Flagpin at 10 s
        bool kept;
    };
    const Case cases[] = {
        {"no limit", 0, 30, true},
        {"within the limit", 5, 6, true},
        {"at the limit", 5, 5, true},
        {"beyond the limit", 5, 4, false},
        {"the last position later", 5, 11, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(Open(kFlagpinType, 10), nullptr);
        tFeature* flagpin = m_manager.CloseFeature();
        ASSERT_NE(flagpin, nullptr);
        tPendingFeatureList list(m_manager, CtTimeSpan::FromSeconds(c.limit));
        EXPECT_EQ(list.AddPending(flagpin, At(c.last)), c.kept);
        // The list takes over the reference in either case, so the caller's pointer is null even
        // when the Flagpin was refused.
        EXPECT_EQ(flagpin, nullptr);
        EXPECT_EQ(list.GetCount(), c.kept ? 1U : 0U);
        list.Flush(nullptr);
    }

    // Flagpins are taken when a position strictly later arrives.
    Position(48, 9);
    ASSERT_NE(Open(kFlagpinType, 10), nullptr);
    tFeature* flagpin = m_manager.CloseFeature();
    tPendingFeatureList list(m_manager, CtTimeSpan::FromSeconds(0));
    ASSERT_TRUE(list.AddPending(flagpin, At(9)));
    std::vector<tFeature*> resolvable;
    // The call succeeds with nothing to take: 10 s equals the Flagpin's own time and is not later.
    // The position at 11 s is what makes it resolvable.
    EXPECT_TRUE(list.TakeResolvable(At(10), resolvable));
    EXPECT_TRUE(resolvable.empty());
    Position(48.002, 11);
    EXPECT_TRUE(list.TakeResolvable(At(11), resolvable));
    ASSERT_EQ(resolvable.size(), 1U);
    EXPECT_EQ(list.GetCount(), 0U);
    m_manager.ResolveFlagpins(resolvable, nullptr);
    // Resolving empties the vector, so no references are left for the caller to release.
    EXPECT_TRUE(resolvable.empty());
}

}  // namespace
