/*
 * Checks a store that appends, loads, rewrites, flags and recovers entries in one working file. On
 * disk a 5-byte header, whose last byte says modified, is followed by the entries: each has a
 * frame of a 4-byte little-endian code and a flags byte, then its own form, here a 2-byte length
 * and the bytes. Many tests compare these bytes directly, after a flush or with each change
 * committed. SuspendCache is called where a load has to come from the file. Recovery of a store's
 * own file is tried on a copy or after Leave.
 */
#include "data/file/RecordFile.h"
#include "support/FileSizeLimit.h"
#include "support/TestEnv.h"
#include "support/TestRecordFile.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using velmor::test::ReadFile;
using velmor::test::tFileSizeLimit;
using velmor::test::tTestEntry;
using velmor::test::tTestRecordFile;

QString NewPath()
{
    return velmor::test::MakeTempDir(QStringLiteral("store")) + QStringLiteral("/wdvel~db.dat");
}

// Turns a failed load into the text "failed", so that a test can compare one string; no entry in
// these tests has that content. The cast holds because the tests fill their stores with
// tTestEntry.
std::string Load(tRecordFile& file, std::int32_t n)
{
    std::unique_ptr<tStoreEntry> entry;
    const tFileStatus status = file.LoadEntry(n, entry);
    if (status.IsError() || !entry) {
        return "failed";
    }
    return static_cast<const tTestEntry&>(*entry).m_bytes;
}

// Also checks that a successful append tells the entry its index and its store. The checks are
// EXPECT because ASSERT cannot be used in a function that returns a value.
std::int32_t Add(tRecordFile& file, std::int32_t code, const std::string& bytes)
{
    tTestEntry entry(code, bytes);
    std::int32_t n = -1;
    EXPECT_FALSE(file.Append(entry, n).IsError());
    EXPECT_EQ(entry.GetIndex(), n);
    EXPECT_EQ(entry.GetStore(), &file);
    return n;
}

// Without the flush, bytes still buffered in the store would be missing from what is read through
// the path.
QByteArray Flushed(tRecordFile& file)
{
    EXPECT_FALSE(file.Flush().IsError());
    return velmor::test::ReadFile(file.GetPath());
}

TEST(RecordFile, FramesEntriesAfterTheHeader)
{
    tTestRecordFile file;
    ASSERT_FALSE(file.Create(NewPath()).IsError());
    EXPECT_EQ(Flushed(file), QByteArray::fromHex("5445535400"));
    Add(file, 3, "ab");
    Add(file, 1, "");
    // The first change sets the modified byte in the header.
    EXPECT_EQ(Flushed(file), QByteArray::fromHex("5445535401"
                                                 "0300000000"
                                                 "02006162"
                                                 "0100000000"
                                                 "0000"));
    ASSERT_FALSE(file.SetModified(false).IsError());
    EXPECT_EQ(Flushed(file).left(5), QByteArray::fromHex("5445535400"));
    EXPECT_EQ(file.GetEntryCount(), 2);
    EXPECT_EQ(file.GetEntryCode(0), 3);
    EXPECT_EQ(file.GetEntryCode(2), -1);
}

TEST(RecordFile, SequentialAppendsAndLoadsMakeNoSeek)
{
    tTestRecordFile file;
    ASSERT_FALSE(file.Create(NewPath()).IsError());
    Add(file, 1, "first");
    // Counted after the first append, so the later ones must go on from the position where the one
    // before ended.
    const std::int64_t afterFirst = file.GetSeekCount();
    for (int i = 1; i < 3000; ++i) {
        Add(file, 1 + i % 5, std::string(static_cast<std::size_t>(i % 40), 'x'));
    }
    EXPECT_EQ(file.GetSeekCount(), afterFirst);

    // With the cache on, loads could be answered without touching the file, and the count would
    // show nothing.
    file.SuspendCache();
    EXPECT_EQ(Load(file, 0), "first");  // the one seek to the first entry
    const std::int64_t afterLoad = file.GetSeekCount();
    EXPECT_EQ(afterLoad, afterFirst + 1);
    for (int i = 1; i < 3000; ++i) {
        ASSERT_EQ(Load(file, i), std::string(static_cast<std::size_t>(i % 40), 'x'));
    }
    EXPECT_EQ(file.GetSeekCount(), afterLoad);

    // An append after loads moves to the end once, then runs on.
    Add(file, 2, "end");
    const std::int64_t afterEnd = file.GetSeekCount();
    EXPECT_EQ(afterEnd, afterLoad + 1);
    Add(file, 2, "more");
    EXPECT_EQ(file.GetSeekCount(), afterEnd);
}

TEST(RecordFile, UpdateRewritesInPlaceOnlyAtTheSameSize)
{
    tTestRecordFile file;
    ASSERT_FALSE(file.Create(NewPath()).IsError());
    Add(file, 1, "aaaa");
    Add(file, 2, "bbbb");
    Add(file, 3, "cc");
    const QByteArray before = Flushed(file);

    struct Case
    {
        const char* name;
        std::int32_t n;
        std::string bytes;
        bool written;
    };
    // The rows run in order on one store, and the refused ones must leave it intact for those
    // after. A grown last entry is refused too, though nothing follows it: the size rule does not
    // depend on the position.
    const Case cases[] = {
        {"grown middle entry would overwrite the next", 0, "aaaaa", false},
        {"shrunk middle entry would leave a gap", 1, "bbb", false},
        {"grown last entry", 2, "ccc", false},
        {"same size in the middle", 1, "BBBB", true},
        {"same size at the end", 2, "CC", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<tStoreEntry> entry;
        ASSERT_FALSE(file.LoadEntry(c.n, entry).IsError());
        static_cast<tTestEntry&>(*entry).m_bytes = c.bytes;
        const tFileStatus status = file.UpdateEntry(*entry);
        EXPECT_EQ(status.IsError(), !c.written);
        if (!c.written) {
            EXPECT_EQ(status.GetCode(), tFileStatus::kWriteFailed);
        }
    }
    QByteArray expected = before;
    // Offset 23 skips the header (5), the first entry's frame (5) and form (2 + 4), then the
    // second frame (5) and its length (2).
    expected.replace(5 + 5 + 6 + 5 + 2, 4, "BBBB");
    expected.replace(expected.size() - 2, 2, "CC");
    EXPECT_EQ(Flushed(file), expected);
    file.SuspendCache();
    EXPECT_EQ(Load(file, 0), "aaaa");
    EXPECT_EQ(Load(file, 1), "BBBB");
    EXPECT_EQ(Load(file, 2), "CC");

    // An entry of another store, or none, is not this file's to rewrite.
    tTestEntry stranger(1, "aaaa");
    EXPECT_TRUE(file.UpdateEntry(stranger).IsError());
}

TEST(RecordFile, FlagChangesRewriteTheFrameAndKeepEveryBit)
{
    tTestRecordFile file;
    ASSERT_FALSE(file.Create(NewPath()).IsError());
    Add(file, 1, "a");
    Add(file, 2, "b");
    Add(file, 3, "c");

    // The bits 0x18 do not make an entry flagged. MarkDeleted adds 0x01, giving 0x19, and
    // SetReplaced sets 0x02. The bit 0x04 counts as flagged but not as replaced.
    ASSERT_FALSE(file.SetFlags(0, 0x18).IsError());  // the caller's own bits
    EXPECT_FALSE(file.IsFlagged(0));
    ASSERT_FALSE(file.MarkDeleted(0).IsError());
    EXPECT_TRUE(file.IsFlagged(0));
    EXPECT_EQ(file.GetFlags(0), 0x19);
    ASSERT_FALSE(file.SetReplaced(1).IsError());
    EXPECT_TRUE(file.IsReplaced(1));
    EXPECT_TRUE(file.IsFlagged(1));
    ASSERT_FALSE(file.SetFlags(2, 0x04).IsError());
    EXPECT_TRUE(file.IsFlagged(2));
    EXPECT_FALSE(file.IsReplaced(2));

    // Each entry takes 8 bytes, a 5-byte frame, a 2-byte length and one character, so the flags
    // lie at offsets 9, 17 and 25.
    QByteArray bytes = Flushed(file);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[5 + 4]), 0x19);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[5 + 8 + 4]), 0x02);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[5 + 16 + 4]), 0x04);

    // Each of these calls clears its own bit: 0x19 becomes 0x18, with the caller's bits kept.
    ASSERT_FALSE(file.Undelete(0).IsError());
    ASSERT_FALSE(file.ClearReplaced(1).IsError());
    ASSERT_FALSE(file.ClearFlags(2, 0x04).IsError());
    EXPECT_EQ(file.GetFlags(0), 0x18);
    EXPECT_FALSE(file.IsFlagged(1));
    bytes = Flushed(file);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[5 + 4]), 0x18);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[5 + 8 + 4]), 0x00);

    // The entry asks its store; an entry not stored counts as flagged.
    std::unique_ptr<tStoreEntry> entry;
    ASSERT_FALSE(file.LoadEntry(0, entry).IsError());
    EXPECT_FALSE(entry->IsFlagged());
    EXPECT_TRUE(tTestEntry(1).IsFlagged());
    EXPECT_TRUE(file.MarkDeleted(3).IsError());

    // Appending after a flag change still lands at the end.
    Add(file, 4, "d");
    EXPECT_EQ(Load(file, 3), "d");
    file.SuspendCache();
    EXPECT_EQ(Load(file, 3), "d");
    EXPECT_EQ(Load(file, 2), "c");
}

TEST(RecordFile, CacheHandsOutClones)
{
    tTestRecordFile file(10);
    ASSERT_FALSE(file.Create(NewPath()).IsError());
    Add(file, 1, "one");
    std::unique_ptr<tStoreEntry> first;
    ASSERT_FALSE(file.LoadEntry(0, first).IsError());
    // Changing a loaded entry must not reach what the store holds; that takes an UpdateEntry.
    static_cast<tTestEntry&>(*first).m_bytes = "changed";
    EXPECT_EQ(Load(file, 0), "one");
    EXPECT_EQ(first->GetIndex(), 0);
}

TEST(RecordFile, RecoverGivesBackIndexFlagsAndModifiedByte)
{
    const QString path = NewPath();
    tTestRecordFile file;
    ASSERT_FALSE(file.Create(path).IsError());
    for (int i = 0; i < 300; ++i) {
        Add(file, 1 + i % 5,
            std::string(static_cast<std::size_t>(i % 17), static_cast<char>('a' + i % 26)));
    }
    ASSERT_FALSE(file.MarkDeleted(7).IsError());
    ASSERT_FALSE(file.SetFlags(8, 0x1a).IsError());
    ASSERT_FALSE(file.Flush().IsError());
    const QString copy = velmor::test::MakeTempDir(QStringLiteral("copy")) + "/wdvel~db.dat";
    // The first store still has its file open, so a copy is recovered, and the two can then be
    // compared entry by entry. The flush above puts all the entries into the copy.
    ASSERT_TRUE(QFile::copy(path, copy));

    tTestRecordFile recovered;
    ASSERT_FALSE(recovered.Recover(copy).IsError());
    EXPECT_TRUE(recovered.IsOpen());
    EXPECT_TRUE(recovered.IsModified());
    ASSERT_EQ(recovered.GetEntryCount(), 300);
    ASSERT_EQ(recovered.m_recovered.size(), 300u);
    EXPECT_EQ(recovered.m_recovered[0].offset, 5);
    for (std::int32_t n = 0; n < 300; ++n) {
        ASSERT_EQ(recovered.GetEntryCode(n), file.GetEntryCode(n));
        ASSERT_EQ(recovered.GetFlags(n), file.GetFlags(n));
        ASSERT_EQ(Load(recovered, n), Load(file, n));
    }
    // The recovered file takes further entries at its end.
    Add(recovered, 5, "after");
    EXPECT_EQ(Load(recovered, 300), "after");
    recovered.SuspendCache();
    EXPECT_EQ(Load(recovered, 300), "after");
    EXPECT_EQ(Load(recovered, 299), Load(file, 299));
}

TEST(RecordFile, RecoverCutsAtTheFirstBadEntry)
{
    // The modified byte is 0, and recovery must leave it so; it becomes 1 with the Add at the end
    // of the loop.
    const QByteArray header = QByteArray::fromHex("5445535400");
    // Code 2, no flags, length 3 and three bytes. fromHex skips the blanks.
    const QByteArray good = QByteArray::fromHex("0200000000"
                                                "03006162 63");
    struct Case
    {
        const char* name;
        QByteArray tail;  // after the header and one good entry
        bool readFailure;
    };
    // An unknown code, or one cut short, ends recovery without an error, like the plain end of the
    // file. Once a known code has been read in full, a missing flags byte, length or content is a
    // read failure. In the last row the length ffff promises 65535 bytes and one is there.
    const Case cases[] = {
        {"nothing more", {}, false},
        {"unknown code", QByteArray::fromHex("0900000000 0100 41"), false},
        {"code 0", QByteArray::fromHex("0000000000 0100 41"), false},
        {"frame cut in the code", QByteArray::fromHex("0200"), false},
        {"frame without its flags", QByteArray::fromHex("02000000"), true},
        {"entry cut in its length", QByteArray::fromHex("0200000000 05"), true},
        {"entry cut in its bytes", QByteArray::fromHex("0200000000 0500 4142"), true},
        {"absurd length", QByteArray::fromHex("0200000000 ffff 41"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = NewPath();
        velmor::test::WriteFile(path, header + good + c.tail);
        tTestRecordFile file;
        const tFileStatus status = file.Recover(path);
        EXPECT_EQ(status.IsError(), c.readFailure);
        if (c.readFailure) {
            EXPECT_EQ(status.GetCode(), tFileStatus::kReadFailed);
        }
        // Both outcomes keep the good entry: an error status does not mean that the store is
        // unusable.
        EXPECT_EQ(file.GetEntryCount(), 1);
        EXPECT_EQ(Load(file, 0), "abc");
        ASSERT_FALSE(file.Flush().IsError());
        // The bad tail is cut from the file itself, so the next append directly follows the last
        // good entry.
        EXPECT_EQ(velmor::test::ReadFile(path), header + good);
        Add(file, 4, "z");
        EXPECT_EQ(Flushed(file), QByteArray::fromHex("5445535401") + good
                                     + QByteArray::fromHex("0400000000 0100 7a"));
    }
}

TEST(RecordFile, RecoverPastTheLimitCutsTheRestAndSaysSo)
{
    const QByteArray header = QByteArray::fromHex("5445535400");
    const QByteArray entry = QByteArray::fromHex("0200000000 0300 616263");
    const QString path = NewPath();
    velmor::test::WriteFile(path, header + entry + entry + entry);
    tTestRecordFile file;
    file.LimitEntries(2);
    const tFileStatus status = file.Recover(path);
    EXPECT_EQ(status.GetCode(), tFileStatus::kWriteFailed);
    EXPECT_TRUE(file.IsOverfull());
    EXPECT_EQ(file.GetEntryCount(), 2);
    EXPECT_EQ(Load(file, 1), "abc");
    // The third entry, though well formed, is gone from the disk and not just from the index.
    EXPECT_EQ(velmor::test::ReadFile(path), header + entry + entry);
}

TEST(RecordFile, RecoverOfAHeaderOnlyIsEmpty)
{
    const QString path = NewPath();
    velmor::test::WriteFile(path, QByteArray::fromHex("5445535400"));
    tTestRecordFile file;
    EXPECT_FALSE(file.Recover(path).IsError());
    EXPECT_EQ(file.GetEntryCount(), 0);
    EXPECT_FALSE(file.IsModified());
    EXPECT_EQ(velmor::test::ReadFile(path), QByteArray::fromHex("5445535400"));
}

TEST(RecordFile, RecoverLeavesAnotherFileAlone)
{
    const QString path = NewPath();
    const QByteArray other = QByteArray::fromHex("4e4f5445530200000000");
    velmor::test::WriteFile(path, other);
    tTestRecordFile file;
    const tFileStatus status = file.Recover(path);
    EXPECT_EQ(status.GetCode(), tFileStatus::kReadFailed);
    EXPECT_TRUE(status.IsError());
    EXPECT_FALSE(file.IsOpen());
    // The first bytes do not match the header, so the file is not taken for a store, and the cut
    // at the first bad entry must not happen here.
    EXPECT_EQ(velmor::test::ReadFile(path), other);

    tTestRecordFile missing;
    const tFileStatus none = missing.Recover(path + ".none");
    EXPECT_TRUE(none.IsError());
    EXPECT_EQ(none.GetCode(), tFileStatus::kOpenFailed);
}

TEST(RecordFile, CreateRefusesAFileHeldByAnotherStore)
{
    const QString path = NewPath();
    tTestRecordFile holder;
    ASSERT_FALSE(holder.Create(path).IsError());
    Add(holder, 1, "held");
    const QByteArray held = Flushed(holder);

    tTestRecordFile second;
    const tFileStatus status = second.Create(path);
    EXPECT_TRUE(status.IsError());
    EXPECT_EQ(status.GetCode(), tFileStatus::kOpenFailed);
    EXPECT_FALSE(second.IsOpen());
    // The refused Create must not have truncated or written the file it could not get.
    EXPECT_EQ(velmor::test::ReadFile(path), held);
    EXPECT_EQ(Load(holder, 0), "held");

    // Closing deletes the working file; then the path is free again.
    ASSERT_FALSE(holder.Close().IsError());
    EXPECT_FALSE(QFile::exists(path));
    velmor::test::WriteFile(path, "left behind");
    // A file that no store holds is overwritten, old content and all, and the store refused
    // earlier can be used again.
    ASSERT_FALSE(second.Create(path).IsError());
    EXPECT_EQ(Flushed(second), QByteArray::fromHex("5445535400"));
}

TEST(RecordFile, AFullFileRefusesAnEntryAndSaysSoUntilMadeAnew)
{
    tTestRecordFile file;
    file.LimitEntries(3);
    ASSERT_FALSE(file.Create(NewPath()).IsError());
    for (int i = 0; i < 3; ++i) {
        Add(file, 1, "ab");
    }
    EXPECT_FALSE(file.IsOverfull());
    EXPECT_FALSE(file.HasLostEntries());
    const QByteArray full = Flushed(file);

    tTestEntry entry(2, "cd");
    std::int32_t n = 0;
    EXPECT_EQ(file.Append(entry, n).GetCode(), tFileStatus::kWriteFailed);
    EXPECT_EQ(n, -1);
    // Refused, not failed: nothing was written, and what the file holds can
    // still be read and flagged.
    EXPECT_TRUE(file.IsOverfull());
    EXPECT_TRUE(file.HasLostEntries());
    EXPECT_FALSE(file.HasFailed());
    EXPECT_EQ(file.GetEntryCount(), 3);
    EXPECT_EQ(Flushed(file), full);
    EXPECT_EQ(Load(file, 2), "ab");
    EXPECT_FALSE(file.MarkDeleted(2).IsError());

    // A new file starts with room under the same limit.
    ASSERT_FALSE(file.Create(NewPath()).IsError());
    EXPECT_FALSE(file.IsOverfull());
    EXPECT_EQ(file.GetEntryLimit(), 3);
    Add(file, 1, "ab");

    // The limit only ever lowers the entry index's own capacity.
    file.LimitEntries(std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(file.GetEntryLimit(), tEntryIndex::kCapacity);
    file.LimitEntries(0);
    // 0 is raised to 1, so a store has room for at least one entry.
    EXPECT_EQ(file.GetEntryLimit(), 1);
}

/// A store of the given entries, each change committed, as the open data
/// file keeps its working file.
QString Committed(tTestRecordFile& file, const std::vector<std::string>& entries)
{
    QString path = NewPath();
    EXPECT_FALSE(file.Create(path).IsError());
    // Commits put each change on the disk without a Flush, so tests can read the path directly and
    // a later recovery finds the entries.
    EXPECT_FALSE(file.CommitEachChange(true).IsError());
    for (const std::string& bytes : entries) {
        Add(file, 1, bytes);
    }
    return path;
}

/// What a recovery of the store left at the path reads back.
std::vector<std::string> Recovered(const QString& path)
{
    // The tests call this after Leave, which gives up the file without deleting it as Close does.
    tTestRecordFile file;
    EXPECT_FALSE(file.Recover(path).IsError());
    std::vector<std::string> entries;
    entries.reserve(static_cast<std::size_t>(file.GetEntryCount()));
    for (std::int32_t n = 0; n < file.GetEntryCount(); ++n) {
        // IsFlagged is also true for replaced entries; the suffix fits here because the tests that
        // use this only delete.
        entries.push_back(Load(file, n) + (file.IsFlagged(n) ? "/deleted" : ""));
    }
    return entries;
}

// An append whose write fails (the file may not grow, as on a full disk) is
// undone: no index entry, none of its bytes on the disk, though part of
// them got there. Once the file may grow again, the next append is kept as
// if the failure had never been.
TEST(RecordFile, AFailedAppendIsUndoneAndTheNextOneIsKept)
{
    tTestRecordFile file;
    const QString path = Committed(file, {"first", "second"});
    const QByteArray before = ReadFile(path);
    {
        // Room for the frame and a few bytes of the entry.
        const tFileSizeLimit limit(static_cast<rlim_t>(before.size()) + 8);
        // Of the 47 bytes to append, a 5-byte frame, a 2-byte length and 40 characters, just 8
        // fit, so the write stops in the middle of the entry.
        ASSERT_TRUE(limit.IsSet());
        // The second attempt starts from what the first one undid, so it would show a position or
        // size left wrong.
        for (int attempt = 0; attempt < 2; ++attempt) {
            tTestEntry entry(3, std::string(40, 'x'));
            std::int32_t n = 0;
            EXPECT_EQ(file.Append(entry, n).GetCode(), tFileStatus::kWriteFailed);
            EXPECT_EQ(n, -1);
            EXPECT_EQ(entry.GetStore(), nullptr);
        }
        // EFBIG is what the system gives for a write past the file size limit, and it can still be
        // read after the undo.
        EXPECT_EQ(file.GetSystemError(), EFBIG);
        EXPECT_FALSE(file.HasFailed());
        EXPECT_EQ(file.GetEntryCount(), 2);
        EXPECT_EQ(ReadFile(path), before);
        EXPECT_EQ(Load(file, 1), "second");
    }
    // The limit ended with its scope. The new index is 2, so the failed attempts used up none.
    EXPECT_EQ(Add(file, 2, "third"), 2);
    EXPECT_EQ(Load(file, 2), "third");
    ASSERT_FALSE(file.Leave().IsError());
    EXPECT_EQ(Recovered(path), (std::vector<std::string>{"first", "second", "third"}));
}

// A rewrite in place whose write fails is written back as it was: the
// entry's frame or stream form, and the header whose modified byte the
// change set, though the system took the header before it refused the
// rest.
TEST(RecordFile, AFailedRewriteIsPutBackAndTheNextOneIsKept)
{
    const struct
    {
        const char* name;
        // Run twice on the same store, first under the limit and then without it, so it must be
        // repeatable.
        std::function<tFileStatus(tTestRecordFile&)> change;
        std::vector<std::string> after;
    } cases[] = {
        {"flags",
         [](tTestRecordFile& file) { return file.MarkDeleted(1); },
         {"aaaa", "bbbb/deleted"}},
        {"stream form",
         [](tTestRecordFile& file) {
             tTestEntry entry(1, "cccc");
             // Set by hand instead of by a load, this makes the new entry stand for index 1.
             // "cccc" has the length of "bbbb", so the size rule lets the rewrite go ahead to the
             // write that fails.
             entry.SetOwner(&file, 1);
             return file.UpdateEntry(entry);
         },
         {"aaaa", "cccc"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tTestRecordFile file;
        const QString path = Committed(file, {"aaaa", "bbbb"});
        // With the modified byte cleared, the change has to set it again, which adds a header
        // write to be undone.
        ASSERT_FALSE(file.SetModified(false).IsError());
        const QByteArray before = ReadFile(path);
        {
            // The header and the first entry may be written, the second
            // entry's frame on not.
            const tFileSizeLimit limit(16);
            // The header (5) and the first entry (5 + 2 + 4 = 11) fill bytes 0 to 15, so the limit
            // of 16 falls exactly where the second entry begins. It stops writes from there on
            // although the file is already longer.
            ASSERT_TRUE(limit.IsSet());
            EXPECT_EQ(c.change(file).GetCode(), tFileStatus::kWriteFailed);
            EXPECT_EQ(file.GetSystemError(), EFBIG);
            EXPECT_EQ(ReadFile(path), before);
            EXPECT_FALSE(file.IsModified());
            EXPECT_FALSE(file.IsFlagged(1));
            EXPECT_EQ(Load(file, 1), "bbbb");
        }
        EXPECT_FALSE(c.change(file).IsError());
        EXPECT_TRUE(file.IsModified());
        ASSERT_FALSE(file.Leave().IsError());
        EXPECT_EQ(Recovered(path), c.after);
    }
}

TEST(RecordFile, OperationsOnAClosedFileFail)
{
    tTestRecordFile file;
    tTestEntry entry(1, "x");
    std::int32_t n = 0;
    EXPECT_EQ(file.Append(entry, n).GetCode(), tFileStatus::kWriteFailed);
    EXPECT_EQ(n, -1);
    std::unique_ptr<tStoreEntry> loaded;
    EXPECT_EQ(file.LoadEntry(0, loaded).GetCode(), tFileStatus::kReadFailed);
    EXPECT_TRUE(file.MarkDeleted(0).IsError());
    // Flush has nothing to write on a closed file and so succeeds, unlike the calls above.
    EXPECT_FALSE(file.Flush().IsError());
    EXPECT_EQ(file.GetSeekCount(), 0);
}

}  // namespace
