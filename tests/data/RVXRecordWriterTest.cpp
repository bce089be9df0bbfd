/*
 * Compares the bytes tRVXRecordWriter produces with streams built by RvxBytes and sends some of
 * them back through tRVXRecordReader. A writer takes its start from the file position at the
 * moment it is made, so a test that appends has to seek first. WriteRecord then puts one record
 * behind the other, and RewriteFirstRecord goes back to that start, replaces the record there and
 * returns to the end. CopyingReader links both classes by writing each record as it is read, so
 * that equal input and output vouch for the pair.
 */
#include "data/rvx/RVXDiskFile.h"
#include "data/rvx/RVXFileHeaderRecord.h"
#include "data/rvx/RVXMemoryFile.h"
#include "data/rvx/RVXRecordReader.h"
#include "data/rvx/RVXRecordWriter.h"
#include "data/rvx/RVXStatus.h"
#include "data/rvx/RawRVXRecord.h"
#include "data/support/RvxBytes.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using velmor::test::Bytes;
using velmor::test::RvxBody;
using velmor::test::RvxBytes;
using velmor::test::RvxFrame;
using velmor::test::Zeros;

// The writer puts this type number into the file, not the kRawType that GetType answers, so a
// copied record keeps its type.
std::unique_ptr<tRawRVXRecord> Raw(std::uint16_t type, const Bytes& body)
{
    auto record = std::make_unique<tRawRVXRecord>(type);
    record->SetBody(body);
    return record;
}

// Writes every record it reads, deleted ones included, with its flag.
class CopyingReader : public tRVXRecordReader
{
public:
    // Holds a reference only, so the writer and its file have to outlive the reader.
    CopyingReader(tRVXFile& file, tRVXRecordWriter& writer)
        : tRVXRecordReader(file)
        , m_writer(writer)
    {}

protected:
    int ProcessRecord(tRVXRecord& record, bool flag) override
    {
        // A failed write ends the read with an error. The writer's own status is not passed on:
        // ReadAll answers kStopWithError with kStatusNotOpenOrPastEnd.
        return m_writer.WriteRecord(&record, flag) == 0 ? kGoOn : kStopWithError;
    }
    // By default, deleted records after the first are skipped and would be missing from the copy.
    // Answering false gets them read and handed over with their flag.
    bool SkipRecord(std::uint16_t, bool) override { return false; }

private:
    tRVXRecordWriter& m_writer;
};

TEST(RVXRecordWriter, FramesRecordsOnAnEmptyFile)
{
    tRVXMemoryFile file;
    tRVXRecordWriter writer(file);
    tRVXFileHeaderRecord header;
    EXPECT_EQ(writer.WriteRecord(&header, false), 0);
    // The deleted mark comes from the flag given to WriteRecord; the record itself knows nothing
    // of it here.
    auto unknown = Raw(1000, {1, 2, 3});
    EXPECT_EQ(writer.WriteRecord(unknown.get(), true), 0);
    // A record without a body is still written, as a frame of 6 bytes.
    auto empty = Raw(7, {});
    EXPECT_EQ(writer.WriteRecord(empty.get(), false), 0);
    EXPECT_EQ(writer.GetRecordCount(), 3);

    RvxFrame deleted;
    deleted.deleted = true;
    const Bytes expected = RvxBytes()
                               .Record(255, Zeros(168))
                               .Record(1000, Bytes{1, 2, 3}, deleted)
                               .Record(7, Bytes{})
                               .Get();
    EXPECT_EQ(file.GetBytes(), expected);
}

TEST(RVXRecordWriter, AppendingWritesRealTrailersFromTheFirstRecord)
{
    const Bytes existing = RvxBytes().Record(255, Zeros(168)).Get();
    tRVXMemoryFile file(existing);
    // Has to come before the writer is made, which takes 174 as its start from here.
    ASSERT_TRUE(file.Seek(static_cast<std::int64_t>(existing.size())));
    tRVXRecordWriter writer(file);
    EXPECT_EQ(writer.GetStartPosition(), 174);
    auto record = Raw(300, {9, 9});
    EXPECT_EQ(writer.WriteRecord(record.get(), false), 0);

    // Both records are expected as one continuous stream: the appended one has to look as if it
    // had been written together with the first.
    const Bytes expected = RvxBytes().Record(255, Zeros(168)).Record(300, Bytes{9, 9}).Get();
    EXPECT_EQ(file.GetBytes(), expected);
}

TEST(RVXRecordWriter, RefusesWhatItCannotWrite)
{
    auto record = Raw(300, {1});
    {
        SCOPED_TRACE("file not open");
        tRVXMemoryFile file;
        ASSERT_TRUE(file.Close());
        tRVXRecordWriter writer(file);
        EXPECT_EQ(writer.WriteRecord(record.get(), false), rvx::kStatusWriterNotOpen);
        EXPECT_EQ(writer.RewriteFirstRecord(record.get()), rvx::kStatusWriterNotOpen);
    }
    {
        SCOPED_TRACE("no record");
        tRVXMemoryFile file;
        tRVXRecordWriter writer(file);
        EXPECT_EQ(writer.WriteRecord(nullptr, false), rvx::kStatusBadRecord);
        // A null record is refused by both calls, with nothing written and nothing counted.
        EXPECT_EQ(writer.RewriteFirstRecord(nullptr), rvx::kStatusBadRecord);
        EXPECT_EQ(writer.GetRecordCount(), 0);
        EXPECT_TRUE(file.GetBytes().empty());
    }
    {
        SCOPED_TRACE("body the reader would refuse");
        tRVXMemoryFile file;
        tRVXRecordWriter writer(file);
        auto longRecord = Raw(300, Zeros(257));
        // The reader accepts 256 body bytes at most. The size is checked before the frame is
        // begun, so no part of it is left in the file.
        EXPECT_EQ(writer.WriteRecord(longRecord.get(), false), rvx::kStatusBodyTooLong);
        EXPECT_TRUE(file.GetBytes().empty());
        // The count is untouched: the next record is still the first.
        EXPECT_EQ(writer.WriteRecord(record.get(), false), 0);
        EXPECT_EQ(file.GetBytes(), RvxBytes().Record(300, Bytes{1}).Get());
    }
    {
        SCOPED_TRACE("first record rewritten with another body size");
        tRVXMemoryFile file;
        tRVXRecordWriter writer(file);
        auto first = Raw(300, {1, 2});
        ASSERT_EQ(writer.WriteRecord(first.get(), false), 0);
        ASSERT_EQ(writer.WriteRecord(record.get(), false), 0);
        const Bytes written = file.GetBytes();
        // One byte shorter and one byte longer than the first body. Either would no longer fit the
        // gap before the second record.
        for (const Bytes& body : {Bytes{1}, Bytes{1, 2, 3}}) {
            auto other = Raw(301, body);
            EXPECT_EQ(writer.RewriteFirstRecord(other.get()), rvx::kStatusBadRecord);
        }
        EXPECT_EQ(file.GetBytes(), written);
        // After a refused rewrite the position is still at the end and the count still 2, so
        // writing can go on.
        EXPECT_EQ(file.GetPosition(), static_cast<std::int64_t>(written.size()));
        EXPECT_EQ(writer.GetRecordCount(), 2);
    }
}

TEST(RVXRecordWriter, RewriteFirstRecordReplacesItInPlace)
{
    // The writer's first record is the file's first (trailer word 0) or
    // follows existing records (a real trailer word, or the file would end
    // there for every reader).
    struct Case
    {
        const char* name;
        Bytes existing;
    };
    const Case cases[] = {
        {"at the start of the file", {}},
        {"after existing records", RvxBytes().Record(255, Zeros(168)).Record(1000, Bytes{9}).Get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tRVXMemoryFile file(c.existing);
        // With no existing bytes this seeks to 0, so both cases take the same path.
        ASSERT_TRUE(file.Seek(static_cast<std::int64_t>(c.existing.size())));
        tRVXRecordWriter writer(file);
        tRVXFileHeaderRecord header;
        ASSERT_EQ(writer.WriteRecord(&header, false), 0);
        auto second = Raw(300, {5, 6});
        ASSERT_EQ(writer.WriteRecord(second.get(), false), 0);
        const std::int64_t end = file.GetPosition();

        // Changes the content of the header but not its size, as the rewrite demands. The count is
        // stored twice in the body: in 16 bits at offset 94 and in 32 bits at offset 134.
        header.SetPositionCount(42);
        EXPECT_EQ(writer.RewriteFirstRecord(&header), 0);
        // Without the return to the end, the next record would overwrite the second one.
        EXPECT_EQ(file.GetPosition(), end);
        // The count drops from 2 to 1: after a rewrite it no longer tells how many records were
        // written. It must not be 0 either, or the next record would be framed as a first one.
        EXPECT_EQ(writer.GetRecordCount(), 1);

        // Records written after the rewrite carry real trailer words.
        auto third = Raw(301, {7});
        ASSERT_EQ(writer.WriteRecord(third.get(), false), 0);

        RvxBytes expected;
        if (!c.existing.empty()) {
            expected.Record(255, Zeros(168)).Record(1000, Bytes{9});
        }
        expected.Record(255, RvxBody(168).U16(94, 42).U32(134, 42))
            .Record(300, Bytes{5, 6})
            .Record(301, Bytes{7});
        EXPECT_EQ(file.GetBytes(), expected.Get());
    }
}

TEST(RVXRecordWriter, RecordsPassThroughAReadAndAWriteUnchanged)
{
    RvxFrame deleted;
    deleted.deleted = true;
    // Brings the limits together: 4095, the highest type in 12 bits, with the longest body of 256
    // bytes, type 0 with no body, and a deleted record at the end that a skipping reader would
    // lose.
    const Bytes original = RvxBytes()
                               .Record(255, RvxBody(168).Chars(4, "Waypoint file from test"))
                               .Record(1000, Bytes{1, 2, 3, 4, 5})
                               .Record(4095, Zeros(256))
                               .Record(0, Bytes{})
                               .Record(52, RvxBody(94).Chars(0, "ABCD").Chars(86, "    "))
                               .Record(16, RvxBody(10).F32(0, 1.5f).I16(4, 1000), deleted)
                               .Get();
    tRVXMemoryFile in(original);
    tRVXMemoryFile out;
    tRVXRecordWriter writer(out);
    CopyingReader reader(in, writer);
    EXPECT_EQ(reader.ReadAll(), 0);
    EXPECT_EQ(out.GetBytes(), original);
}

TEST(RVXRecordWriter, DiskFileRoundTrip)
{
    const QString path =
        velmor::test::MakeTempDir(QStringLiteral("rvx")) + QStringLiteral("/a.rvx");
    const Bytes expected = RvxBytes()
                               .Record(255, Zeros(168))
                               .Record(1000, Bytes{1, 2, 3})
                               .Record(1001, Zeros(200))
                               .Get();
    {
        tRVXDiskFile file;
        ASSERT_TRUE(file.Open(path, plat::FileAccess::Write, plat::FileShare::DenyWrite,
                              plat::FileDisposition::CreateAlways));
        tRVXRecordWriter writer(file);
        tRVXFileHeaderRecord header;
        ASSERT_EQ(writer.WriteRecord(&header, false), 0);
        auto a = Raw(1000, {1, 2, 3});
        ASSERT_EQ(writer.WriteRecord(a.get(), false), 0);
        auto b = Raw(1001, Zeros(200));
        ASSERT_EQ(writer.WriteRecord(b.get(), false), 0);
        // Buffered bytes may reach the disk only now, so the result of Close belongs to the check
        // of the writes.
        EXPECT_TRUE(file.Close());
    }
    tRVXDiskFile file;
    ASSERT_TRUE(file.Open(path, plat::FileAccess::Read));
    // 174 + 9 + 206 = 389 bytes for the three records.
    EXPECT_EQ(file.GetLength(), static_cast<std::int64_t>(expected.size()));
    Bytes bytes(expected.size());
    EXPECT_EQ(file.Read(bytes.data(), bytes.size()), bytes.size());
    EXPECT_EQ(bytes, expected);

    // Read back through a copying reader into memory.
    ASSERT_TRUE(file.Seek(0));
    tRVXMemoryFile out;
    tRVXRecordWriter writer(out);
    // Starts at the current position, hence the seek back to 0: the plain read above left it at
    // the end.
    CopyingReader reader(file, writer);
    EXPECT_EQ(reader.ReadAll(), 0);
    EXPECT_EQ(out.GetBytes(), expected);
}

TEST(RVXRecordWriter, LargeFileThroughTheBufferOnDisk)
{
    // Records of varied sizes well past the file buffer, then a rewrite of
    // the first record from the end, so that reads, writes and seeks cross
    // buffer windows.
    const QString path =
        velmor::test::MakeTempDir(QStringLiteral("rvx")) + QStringLiteral("/b.rvx");
    RvxBytes expected;
    // Holds the header as it is after the rewrite, with 7 in both count fields, although the first
    // write still puts zeros there.
    expected.Record(255, RvxBody(168).U16(94, 7).U32(134, 7));
    {
        tRVXDiskFile file;
        ASSERT_TRUE(file.Open(path, plat::FileAccess::ReadWrite, plat::FileShare::DenyWrite,
                              plat::FileDisposition::CreateAlways));
        tRVXRecordWriter writer(file);
        tRVXFileHeaderRecord header;
        ASSERT_EQ(writer.WriteRecord(&header, false), 0);
        for (int i = 0; i < 5000; ++i) {
            // Body sizes run from 0 to 256 and start over, so both limits occur. The whole file
            // comes to 661984 bytes.
            Bytes body(static_cast<std::size_t>(i % 257));
            for (std::size_t k = 0; k < body.size(); ++k) {
                // The cast keeps the low 8 bits: for i = 300 the body has 43 bytes and starts with
                // 44.
                body[k] = static_cast<std::uint8_t>(i + k);
            }
            // Types 256 to 3255 lie above the highest type with a class of its own, 255, and fit
            // into 12 bits, so they come back as raw records.
            auto record = Raw(static_cast<std::uint16_t>(256 + i % 3000), body);
            ASSERT_EQ(writer.WriteRecord(record.get(), false), 0);
            expected.Record(static_cast<std::uint16_t>(256 + i % 3000), body);
        }
        header.SetPositionCount(7);
        ASSERT_EQ(writer.RewriteFirstRecord(&header), 0);
        EXPECT_TRUE(file.Close());
    }
    tRVXDiskFile file;
    ASSERT_TRUE(file.Open(path, plat::FileAccess::Read));
    tRVXMemoryFile out;
    tRVXRecordWriter writer(out);
    CopyingReader reader(file, writer);
    EXPECT_EQ(reader.ReadAll(), 0);
    // The header record and 5000 others; the rewrite replaced a record and added none.
    EXPECT_EQ(reader.GetRecordCount(), 5001);
    EXPECT_TRUE(out.GetBytes() == expected.Get());
}

}  // namespace
