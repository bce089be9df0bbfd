/*
 * Tests tFeatureStore, the file that entries are appended to, and the summary of times, counts and
 * positions it keeps alongside them. Entries get consecutive indices from 0, and flags such as
 * deleted can change later without removing an entry. Several tests flush a store, copy its file
 * and recover the copy in a second store, then compare the two. The copy is needed because the
 * first store holds its file and removes it on Close. The last test kills a writing child process
 * and checks that every entry it reported can be recovered.
 */
#include "data/entries/DoubleItemGroupEntry.h"
#include "data/entries/HeaderEntry.h"
#include "data/entries/HeightOffsetEntry.h"
#include "data/entries/NoteEntry.h"
#include "data/entries/PositionEntry.h"
#include "data/features/FeatureAttributes.h"
#include "data/file/FeatureStore.h"
#include "data/rvx/RVXHeightOffsetRecord.h"
#include "support/EntryBytes.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>

namespace {

// Fixed and years after the data times used below, so a summary that falls back to the current
// time cannot be mistaken for one taken from entries.
const CtTime kNow = CtTime::FromParts(2030, 6, 1, 12);

// Names a file that does not exist yet, in a temporary directory; one test relies on that to check
// a missing file.
QString NewPath()
{
    return velmor::test::MakeTempDir(QStringLiteral("store")) + QStringLiteral("/wdvel~db.dat");
}

std::unique_ptr<tFeatureStore> MakeStore(std::int32_t cacheSize = 500)
{
    return std::make_unique<tFeatureStore>(cacheSize, [] { return kNow; });
}

tFeatureAttributes Set(const CtTime& time, std::int32_t linked = -1)
{
    tFeatureAttributes set;
    set.SetTime(time);
    set.SetLinkedValue(linked);
    return set;
}

// Takes an rvalue so that tests can pass temporaries, while AddEntry itself gets an lvalue. The
// index starts at -1, which no stored entry has, so a failed add does not look like entry 0.
std::int32_t Add(tFeatureStore& store, tStoreEntry&& entry, bool deleted = false)
{
    std::int32_t n = -1;
    EXPECT_FALSE(store.AddEntry(entry, n, deleted).IsError());
    return n;
}

TEST(FeatureStore, HeaderAndModifiedByte)
{
    const auto store = MakeStore();
    const QString path = NewPath();
    ASSERT_FALSE(store->CreateStore(path).IsError());
    ASSERT_FALSE(store->Flush().IsError());
    // Nine bytes with no entries. The last one is the modified byte, 00 until something is added;
    // the flush brings the file on disk up to date before it is read.
    EXPECT_EQ(velmor::test::ReadFile(path), QByteArray::fromHex("db6c6172756e040200"));
    Add(*store, Set(kNow));
    ASSERT_FALSE(store->Flush().IsError());
    // Adding one entry turns the modified byte to 01. Only the header is compared, because the
    // entry's own bytes now follow it.
    EXPECT_EQ(velmor::test::ReadFile(path).left(9), QByteArray::fromHex("db6c6172756e040201"));
    EXPECT_TRUE(tFeatureStore::IsWorkingFile(path) == false);  // held by the store
    ASSERT_FALSE(store->Close().IsError());
    // Closing removes the working file, so its presence later means that a store was not closed.
    EXPECT_FALSE(QFile::exists(path));
}

// Checks the answer for several headers and that asking leaves the file's bytes and the store's
// state as they were.
TEST(FeatureStore, IsWorkingFileOnlyReads)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        bool working;
    };
    // The spaces merely set the header apart, as fromHex skips characters that are not hex digits.
    // The first two cases differ in one header byte, 04 against 03: with the low byte first,
    // 0x0204 is 516 and 0x0203 is 515. The short header has 8 of its 9 bytes.
    const Case cases[] = {
        {"version 516", QByteArray::fromHex("db6c6172756e040201 0900000000"), true},
        {"version 515, modified", QByteArray::fromHex("db6c6172756e030201 0900000000"), false},
        {"other signature", QByteArray::fromHex("dc6c6172756e040200"), false},
        {"header cut short", QByteArray::fromHex("db6c6172756e0402"), false},
        {"empty", QByteArray(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = NewPath();
        velmor::test::WriteFile(path, c.bytes);
        const auto store = MakeStore();
        EXPECT_EQ(store->IsWorkingFile(path), c.working);
        EXPECT_EQ(velmor::test::ReadFile(path), c.bytes);
        EXPECT_FALSE(store->IsModified());
        EXPECT_FALSE(store->IsOpen());
    }
    // A path with no file is answered with false rather than an error.
    EXPECT_FALSE(tFeatureStore::IsWorkingFile(NewPath()));
}

// An older version is refused before anything is written, so the file stays byte for byte the same
// and the store does not count as modified.
TEST(FeatureStore, RecoverRefusesVersion515)
{
    const QString path = NewPath();
    const QByteArray bytes = QByteArray::fromHex("db6c6172756e030201");
    velmor::test::WriteFile(path, bytes);
    const auto store = MakeStore();
    EXPECT_TRUE(store->RecoverStore(path, nullptr).IsError());
    EXPECT_FALSE(store->IsModified());
    EXPECT_EQ(velmor::test::ReadFile(path), bytes);
}

TEST(FeatureStore, SummaryOfAttributeSets)
{
    const auto store = MakeStore();
    ASSERT_FALSE(store->CreateStore(NewPath()).IsError());
    // With nothing added the times are now.
    EXPECT_EQ(store->GetStartTime(), kNow);
    EXPECT_EQ(store->GetEndTime(), kNow);
    EXPECT_EQ(store->GetDataStartTime(), kNow);
    EXPECT_EQ(store->GetFirstFeatureEntry(), -1);

    const CtTime t1 = CtTime::FromParts(2024, 3, 1, 10);
    const CtTime t2 = CtTime::FromParts(2024, 3, 1, 11);
    const CtTime t0 = CtTime::FromParts(2024, 3, 1, 9);
    EXPECT_EQ(Add(*store, Set(t1)), 0);
    EXPECT_EQ(Add(*store, Set(t2)), 1);
    EXPECT_EQ(Add(*store, Set(CtTime())), 2);  // an unset time leaves the range
    // Added as deleted, yet it still widens the range: the start moves from 10:00 back to 9:00.
    EXPECT_EQ(Add(*store, Set(t0), true), 3);
    EXPECT_EQ(store->GetStartTime(), t0);
    EXPECT_EQ(store->GetEndTime(), t2);
    // Three of the four, because the deleted one is left out. The last feature entry is still 3,
    // as that index covers deleted entries too.
    EXPECT_EQ(store->GetFeatureCount(), 3);
    EXPECT_EQ(store->GetFirstFeatureEntry(), 0);
    EXPECT_EQ(store->GetLastFeatureEntry(), 3);
    EXPECT_TRUE(store->IsFlagged(3));

    // The count follows the deleted bit, once per change.
    ASSERT_FALSE(store->MarkDeleted(0).IsError());
    // The repeated call must not count again: 3 goes to 2 once, and the two Undelete calls on
    // entry 3 bring it back to 3 once.
    ASSERT_FALSE(store->MarkDeleted(0).IsError());
    EXPECT_EQ(store->GetFeatureCount(), 2);
    ASSERT_FALSE(store->Undelete(3).IsError());
    ASSERT_FALSE(store->Undelete(3).IsError());
    EXPECT_EQ(store->GetFeatureCount(), 3);
    ASSERT_FALSE(store->SetReplaced(1).IsError());
    // Marking an entry as replaced does not take it out of the count.
    EXPECT_EQ(store->GetFeatureCount(), 3);

    // Recreating resets the summary.
    ASSERT_FALSE(store->CreateStore(NewPath()).IsError());
    // The same object is reused, so counts and times left from the first file would show here.
    EXPECT_EQ(store->GetFeatureCount(), 0);
    EXPECT_EQ(store->GetStartTime(), kNow);
}

TEST(FeatureStore, CopiedAfterAFlushRecoversTheSameStore)
{
    const QString path = NewPath();
    const auto store = MakeStore();
    ASSERT_FALSE(store->CreateStore(path).IsError());
    for (int i = 0; i < 40; ++i) {
        tFeatureAttributes set = Set(CtTime::FromParts(2024, 5, 1, 8, i), i);
        // Deletes entries 3, 10, 17, 24, 31 and 38, six in all, which gives the 40 - 6 = 34
        // features expected after recovery.
        Add(*store, std::move(set), i % 7 == 3);
    }
    // These flags and the replaced mark leave the feature count alone; they are here so that
    // recovery has more than the deleted bit to bring back.
    ASSERT_FALSE(store->SetFlags(5, 0x18).IsError());
    ASSERT_FALSE(store->SetReplaced(6).IsError());
    std::unique_ptr<tStoreEntry> entry;
    ASSERT_FALSE(store->LoadEntry(9, entry).IsError());
    static_cast<tFeatureAttributes&>(*entry).SetLinkedValue(900);
    // UpdateEntry gets no index, so the entry must be one loaded from the store, which knows its
    // place. Recovery has to give the new linked value 900 and not the 9 written first.
    ASSERT_FALSE(store->UpdateEntry(*entry).IsError());
    ASSERT_FALSE(store->Flush().IsError());
    const QString copy = velmor::test::MakeTempDir(QStringLiteral("copy")) + "/wdvel~db.dat";
    // Copied after the flush and while the store is still open, since Close would delete the
    // original.
    ASSERT_TRUE(QFile::copy(path, copy));

    const auto recovered = MakeStore();
    ASSERT_FALSE(recovered->RecoverStore(copy, nullptr).IsError());
    ASSERT_EQ(recovered->GetEntryCount(), 40);
    for (std::int32_t n = 0; n < 40; ++n) {
        ASSERT_EQ(recovered->GetEntryCode(n), 9);
        ASSERT_EQ(recovered->GetFlags(n), store->GetFlags(n));
        std::unique_ptr<tStoreEntry> a;
        std::unique_ptr<tStoreEntry> b;
        ASSERT_FALSE(store->LoadEntry(n, a).IsError());
        ASSERT_FALSE(recovered->LoadEntry(n, b).IsError());
        // Compares the serialized bytes, so a difference in a field that has no check of its own
        // is found as well.
        ASSERT_EQ(velmor::test::StreamOf(*a), velmor::test::StreamOf(*b));
    }
    // A recovered store counts as modified at once, without an entry being added to it.
    EXPECT_TRUE(recovered->IsModified());
    EXPECT_EQ(recovered->GetFeatureCount(), store->GetFeatureCount());
    EXPECT_EQ(recovered->GetFeatureCount(), 34);
    EXPECT_EQ(recovered->GetStartTime(), store->GetStartTime());
    EXPECT_EQ(recovered->GetEndTime(), store->GetEndTime());
    EXPECT_EQ(recovered->GetFirstFeatureEntry(), store->GetFirstFeatureEntry());
    EXPECT_EQ(recovered->GetLastFeatureEntry(), store->GetLastFeatureEntry());
    std::unique_ptr<tStoreEntry> updated;
    ASSERT_FALSE(recovered->LoadEntry(9, updated).IsError());
    EXPECT_EQ(static_cast<tFeatureAttributes&>(*updated).GetLinkedValue(), 900);
}

tDoubleItemGroupEntry Group(double timeOfWeekMs)
{
    tRVXMeasurementHeaderRecord header;
    // The group's time goes into the header at offset 0, in milliseconds, without a week number.
    header.Set<double>(0, timeOfWeekMs);
    header.SetItemCount(1);
    return tDoubleItemGroupEntry(header);
}

TEST(FeatureStore, SummaryOfHeaderPositionsAndGroups)
{
    const QString path = NewPath();
    const auto store = MakeStore();
    ASSERT_FALSE(store->CreateStore(path).IsError());
    // The file starts in GPS week 2000, 100 s before its end.
    const CtTime start = CtTime::FromGps(2000, 604700.0);
    tRVXFileHeaderRecord header;
    header.SetStartTime(static_cast<rvx::FileTime>(start.GetFileTime()));
    // Entries are numbered in the order added: header 0, height 1, positions 2 and 3, groups 4 and
    // 5, note 6. The index checks below depend on it.
    Add(*store, tHeaderEntry(header));
    EXPECT_EQ(store->GetDataStartTime(), start);
    EXPECT_EQ(store->GetStartTime(), start);

    tRVXHeightOffsetRecord height;
    height.SetHeightValue(2.5);
    height.SetReferenceCode("MS");
    height.SetKindLetter('V');
    Add(*store, tHeightOffsetEntry(height));
    EXPECT_EQ(store->GetHeightValue(), 2.5);

    tPositionEntry position;
    position.SetPoint(tPoint3(1.0, 2.0, 3.0));
    position.SetTime(start + CtTimeSpan::FromSeconds(10.0));
    EXPECT_EQ(Add(*store, std::move(position)), 2);
    tPositionEntry second;
    second.SetPoint(tPoint3(4.0, 5.0, 6.0));
    second.SetTime(start + CtTimeSpan::FromSeconds(20.0));
    EXPECT_EQ(Add(*store, std::move(second), true), 3);
    // The second position is deleted and not counted, but it remains the last position entry and
    // its time, 20 s after the start, sets the end of the data.
    EXPECT_EQ(store->GetPositionCount(), 1);
    EXPECT_EQ(store->GetFirstPositionEntry(), 2);
    EXPECT_EQ(store->GetLastPositionEntry(), 3);
    EXPECT_EQ(store->GetFirstPosition().z, 3.0);
    EXPECT_EQ(store->GetDataEndTime(), start + CtTimeSpan::FromSeconds(20.0));

    // Groups carry only a time of week; one that goes back starts a new week.
    Add(*store, Group(604790000.0));
    // 604790000 ms is 604790 s, later than the last position at 604720 s, so it stays in week
    // 2000.
    EXPECT_EQ(store->GetDataEndTime(), CtTime::FromGps(2000, 604790.0));
    Add(*store, Group(5000.0));
    // 5 s is less than 604790 s, so the week moves on to 2001, as a week has 604800 s.
    EXPECT_EQ(store->GetDataEndTime(), CtTime::FromGps(2001, 5.0));
    EXPECT_EQ(store->GetEndTime(), CtTime::FromGps(2001, 5.0));

    tNoteEntry note;
    ASSERT_TRUE(note.SetText("a note"));
    note.SetTime(start - CtTimeSpan::FromSeconds(1.0));
    EXPECT_EQ(Add(*store, std::move(note)), 6);
    // The note is timed one second before the header's start and pulls the overall start time back
    // with it.
    EXPECT_EQ(store->GetStartTime(), start - CtTimeSpan::FromSeconds(1.0));
    EXPECT_EQ(store->GetLastFeatureEntry(), 6);

    ASSERT_FALSE(store->Flush().IsError());
    const QString copy = velmor::test::MakeTempDir(QStringLiteral("copy")) + "/wdvel~db.dat";
    ASSERT_TRUE(QFile::copy(path, copy));
    const auto recovered = MakeStore();
    ASSERT_FALSE(recovered->RecoverStore(copy, nullptr).IsError());
    EXPECT_EQ(recovered->GetEntryCount(), 7);
    EXPECT_EQ(recovered->GetPositionCount(), 1);
    EXPECT_EQ(recovered->GetHeightValue(), 2.5);
    EXPECT_EQ(recovered->GetDataStartTime(), store->GetDataStartTime());
    // Recovery must rebuild the week change from the order of the groups, because the file holds
    // just their times of week.
    EXPECT_EQ(recovered->GetDataEndTime(), store->GetDataEndTime());
    EXPECT_EQ(recovered->GetStartTime(), store->GetStartTime());
    EXPECT_EQ(recovered->GetEndTime(), store->GetEndTime());
    EXPECT_EQ(recovered->GetFirstPosition().y, 2.0);
    std::unique_ptr<tStoreEntry> loaded;
    ASSERT_FALSE(recovered->LoadEntry(2, loaded).IsError());
    EXPECT_EQ(recovered->GetEntryTime(*loaded), start + CtTimeSpan::FromSeconds(10.0));
}

TEST(FeatureStore, CreateEntryKnowsItsCodes)
{
    const auto store = MakeStore();
    const auto set = store->CreateEntry(9);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetType(), 9);
    // Codes without an entry type, negative and large ones included, give null instead of an
    // entry.
    for (const int code : {0, 22, -1, 29, 1000}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(store->CreateEntry(code), nullptr);
    }
}

// The child appends with commit-as-you-go on and reports every entry once
// AddEntry has returned; it runs until the parent kills it.
TEST(FeatureStore, CommitAsYouGoSurvivesAKill)
{
    // The test runs in two processes: the parent starts the same test again by name, and this
    // branch is the child's part. Without a path in the environment there is nothing to write to,
    // so it skips.
    if (velmor::test::IsChildProcess()) {
        const QString path = qEnvironmentVariable("VELMOR_STORE_PATH");
        if (path.isEmpty()) {
            GTEST_SKIP();
        }
        tFeatureStore store(500, [] { return kNow; });
        ASSERT_FALSE(store.CreateStore(path).IsError());
        ASSERT_FALSE(store.SetCommitAsYouGo(true).IsError());
        for (int i = 0; i < 1000000; ++i) {
            tFeatureAttributes set =
                Set(CtTime::FromParts(2024, 5, 1) + CtTimeSpan::FromSeconds(i), i);
            std::int32_t n = -1;
            ASSERT_FALSE(store.AddEntry(set, n, false).IsError());
            // Printed once AddEntry has returned, and endl flushes, so the parent does not wait on
            // a buffered pipe. Each line is a promise that the entry survives a kill.
            std::cout << "added " << n << std::endl;
        }
        std::string line;
        // Blocks if the loop should ever finish, so that the child ends by the kill and not by a
        // normal exit.
        std::getline(std::cin, line);  // the parent kills the child before this ends
        return;
    }
    const QString path = NewPath();
    QProcessEnvironment env;
    env.insert(QStringLiteral("VELMOR_STORE_PATH"), path);
    const auto child = velmor::test::StartChildTest(
        QStringLiteral("FeatureStore.CommitAsYouGoSurvivesAKill"), env);
    ASSERT_TRUE(child->waitForStarted());
    int reported = -1;
    QByteArray pending;
    while (reported < 300) {
        ASSERT_TRUE(child->waitForReadyRead(60000)) << "the child stopped reporting";
        // A read can stop in the middle of a line. The tail stays in pending until its newline
        // comes; otherwise "added 300" cut after the 3 would be taken as entry 3.
        pending += child->readAllStandardOutput();
        qsizetype end = 0;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            // The test framework prints to the same output, so other lines are passed over. The
            // prefix is 6 characters long, which is where the number starts.
            if (line.startsWith("added ")) {
                reported = line.mid(6).toInt();
            }
        }
    }
    ::kill(static_cast<pid_t>(child->processId()), SIGKILL);
    ASSERT_TRUE(child->waitForFinished(60000));
    // Confirms that the signal ended the child. SIGKILL cannot be caught, so no destructor or
    // Close ran and the working file is still there.
    EXPECT_EQ(child->exitStatus(), QProcess::CrashExit);

    ASSERT_TRUE(tFeatureStore::IsWorkingFile(path));
    const auto store = MakeStore();
    // A kill in the middle of an entry leaves it cut; that one was not reported.
    static_cast<void>(store->RecoverStore(path, nullptr));
    // The result of the recovery is ignored because a cut last entry may make it an error; what
    // matters is that the store is open with the entries before the cut.
    ASSERT_TRUE(store->IsOpen());
    // Indices start at 0, so a reported 300 means at least 301 entries. There may be more, added
    // before the kill but not yet read by the parent.
    EXPECT_GT(store->GetEntryCount(), reported);
    EXPECT_TRUE(store->IsModified());
    for (std::int32_t n = 0; n <= reported; ++n) {
        std::unique_ptr<tStoreEntry> entry;
        ASSERT_FALSE(store->LoadEntry(n, entry).IsError());
        // The child stored each entry's index as its linked value, so a match shows that the
        // content is whole and in its place.
        ASSERT_EQ(static_cast<tFeatureAttributes&>(*entry).GetLinkedValue(), n);
    }
}

}  // namespace
