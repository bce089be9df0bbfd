/*
 * Checks how a data file of indexed entries announces changes, keeps flags, replaces entries and
 * loads them by type. Each test takes a fresh host and adds entries to its file through a filler,
 * whose calls return the new entry's index; later calls name the entry by that index. The event
 * log is attached only in the first test, where the order of the recorded pairs matters as well as
 * their content.
 */
#include "data/entries/PrecisionModeEntry.h"
#include "data/file/RVXDataFile.h"
#include "support/FeatureStoreFill.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using velmor::test::At;
using velmor::test::tStoreFill;
using velmor::test::tTestFeatureHost;

/// Records the data file's events.
class tEventLog
{
public:
    void OnEvent(std::int32_t code, std::int32_t value) { m_events.emplace_back(code, value); }

    std::vector<std::pair<std::int32_t, std::int32_t>> m_events;
};

using Events = std::vector<std::pair<std::int32_t, std::int32_t>>;

TEST(RVXDataFile, EntryChangesAreAnnouncedUnlessReading)
{
    tTestFeatureHost host;
    tRVXDataFile& file = host.m_file;
    // Declared before the subscription, so the log is destroyed after it and outlives the
    // connection.
    tEventLog log;
    const tSubscription subscription = file.SubscribeScoped(&log, &tEventLog::OnEvent);
    tStoreFill s(file);

    const auto a = s.Position(48, 11, 0, At(0));
    auto entry = file.LoadPositionEntry(a);
    ASSERT_NE(entry, nullptr);
    ASSERT_FALSE(file.UpdateEntry(*entry).IsError());
    file.DeleteEntry(a);
    file.UndeleteEntry(a);
    // Each pair is a code and an entry index: 1 for adding, 2 for updating, 3 for deleting and 4
    // for undeleting.
    EXPECT_EQ(log.m_events, (Events{{1, a}, {2, a}, {3, a}, {4, a}}));

    log.m_events.clear();
    file.SetReading(true);
    const auto b = s.Position(48, 11, 0, At(1), true);
    ASSERT_FALSE(file.UpdateEntry(*entry).IsError());
    file.DeleteEntry(b);
    file.UndeleteEntry(b);
    file.SetReading(false);
    // While reading, adding, updating and deleting are silent, but undeleting still announces
    // itself. The delete took effect without an event, and the undelete cleared it.
    EXPECT_EQ(log.m_events, (Events{{4, b}}));
    EXPECT_FALSE(file.IsEntryFlagged(b));

    // Indices outside the store change nothing and announce nothing.
    log.m_events.clear();
    file.DeleteEntry(-1);
    file.UndeleteEntry(file.GetEntryCount());
    file.SetEntryFlags(99, tRVXDataFile::kRunEnd);
    EXPECT_TRUE(log.m_events.empty());
    EXPECT_EQ(file.GetEntryType(99), -1);
    EXPECT_EQ(file.GetEntryFlags(99), 0);
}

TEST(RVXDataFile, FlagsBeyondTheStoresOwnDoNotFlag)
{
    tTestFeatureHost host;
    tRVXDataFile& file = host.m_file;
    tStoreFill s(file);
    const auto a = s.Position(48, 11, 0, At(0));
    file.SetEntryFlags(a, tRVXDataFile::kRunEnd | tRVXDataFile::kOpenStart);
    EXPECT_FALSE(file.IsEntryFlagged(a));
    // The two flags together are 0x18, and clearing kOpenStart further down leaves 0x08, so
    // kRunEnd is 0x08 and kOpenStart 0x10. Neither counts as flagged; the replaced mark does,
    // without making the entry deleted.
    EXPECT_EQ(file.GetEntryFlags(a), 0x18);
    file.SetEntryReplaced(a);
    EXPECT_TRUE(file.IsEntryFlagged(a));
    EXPECT_TRUE(file.HasSecondMark(a));
    EXPECT_FALSE(file.IsEntryDeleted(a));
    file.ClearEntryReplaced(a);
    file.ClearEntryFlags(a, tRVXDataFile::kOpenStart);
    EXPECT_EQ(file.GetEntryFlags(a), 0x08);
}

TEST(RVXDataFile, ReplaceEntryAppendsAndRetiresTheOldOne)
{
    struct Case
    {
        const char* name;
        bool deleted;
    };
    for (const Case& c : {Case{"live", false}, Case{"deleted", true}}) {
        SCOPED_TRACE(c.name);
        tTestFeatureHost host;
        tRVXDataFile& file = host.m_file;
        tStoreFill s(file);
        const auto start = s.Start(2, At(0), c.deleted);
        auto entry = file.LoadStartEntry(start);
        ASSERT_NE(entry, nullptr);
        ASSERT_FALSE(file.ReplaceEntry(*entry).IsError());
        // The store held one entry, so the new one lands right behind it, and the entry object
        // passed in takes over the new index. The deleted state goes along to the new entry, while
        // the replaced mark stays on the old one.
        EXPECT_EQ(entry->GetIndex(), start + 1);
        EXPECT_TRUE(file.IsEntryReplaced(start));
        // Only the deleted case tests anything here: the old entry must stay deleted after it is
        // replaced.
        EXPECT_TRUE(file.IsEntryDeleted(start) || !c.deleted);
        EXPECT_EQ(file.IsEntryDeleted(start + 1), c.deleted);
        EXPECT_FALSE(file.IsEntryReplaced(start + 1));
    }
}

TEST(RVXDataFile, TypedLoadersAnswerOnlyTheirType)
{
    tTestFeatureHost host;
    tRVXDataFile& file = host.m_file;
    tStoreFill s(file);
    const auto position = s.Position(48, 11, 0, At(0));
    const auto satellites = s.Satellites({1, 2});
    tPrecisionModeEntry mode;
    const auto modeEntry = s.Add(mode);
    EXPECT_NE(file.LoadPositionEntry(position), nullptr);
    EXPECT_EQ(file.LoadStartEntry(position), nullptr);
    EXPECT_EQ(file.LoadAttributeEntry(position), nullptr);
    EXPECT_EQ(file.LoadOffsetEntry(position), nullptr);
    // LoadOffsetEntry takes more than one type: satellites and precision mode entries both load
    // through it, but a position does not.
    EXPECT_NE(file.LoadOffsetEntry(satellites), nullptr);
    EXPECT_NE(file.LoadOffsetEntry(modeEntry), nullptr);
    EXPECT_EQ(file.LoadPositionEntry(-1), nullptr);
    EXPECT_EQ(file.LoadPositionEntry(file.GetEntryCount()), nullptr);
}

}  // namespace
