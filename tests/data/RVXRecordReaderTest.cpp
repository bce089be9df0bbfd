/*
 * Drives tRVXRecordReader over bytes built in memory and checks its status, the records it hands
 * over and the offsets it reports. ReadAll checks the file position, calls BeginRead, hands each
 * record that is not skipped to ProcessRecord and calls EndRead last; RecordingReader overrides
 * these hooks to log the calls and to answer as a test tells it. A record takes its body plus 6
 * bytes, so a leading header record with its 168-byte body ends at 174, where the next one starts.
 * FailingFile puts a device with a failure point under the reader and the writer.
 */
#include "data/rvx/RVXMemoryFile.h"
#include "data/rvx/RVXRecordReader.h"
#include "data/rvx/RVXRecordWriter.h"
#include "data/rvx/RVXStatus.h"
#include "data/rvx/RawRVXRecord.h"
#include "data/support/RvxBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <vector>

namespace {

using velmor::test::Bytes;
using velmor::test::RvxBody;
using velmor::test::RvxBytes;
using velmor::test::RvxFrame;
using velmor::test::Zeros;

// One ProcessRecord call as RecordingReader saw it. The defaulted comparison lets a whole expected
// list be checked against the log at once.
struct Seen
{
    // For a type without a class of its own this is kRawType, not the number in the file.
    std::uint16_t type;  // GetType of the record handed over
    // True for a record marked deleted in the file.
    bool flag;
    // The size the record object reports, which can differ from the stored length: type 52 gives
    // 94 even when 256 body bytes are stored.
    std::int32_t bodySize;
    // File offset of the record's frame, not of its body.
    std::int64_t start;
    bool operator==(const Seen&) const = default;
};

// GoogleTest finds this function by argument-dependent lookup and uses it to print readable fields
// when a comparison fails, so it has to stay in the namespace of Seen.
[[maybe_unused]] void PrintTo(const Seen& seen, std::ostream* out)
{
    *out << "{type " << seen.type << ", flag " << seen.flag << ", body " << seen.bodySize << ", at "
         << seen.start << "}";
}

// Records what ReadAll hands over and answers as told.
class RecordingReader : public tRVXRecordReader
{
public:
    using tRVXRecordReader::tRVXRecordReader;

    std::vector<Seen> seen;
    int beginCalls = 0;
    int endCalls = 0;
    int beginAnswer = kGoOn;
    int endAnswer = kGoOn;
    // The default of -1 matches no record number, so ProcessRecord then answers kGoOn throughout.
    int answerAfter = -1;  // record number (1-based) after which to answer `answer`
    int answer = kStop;

protected:
    int BeginRead() override
    {
        ++beginCalls;
        return beginAnswer;
    }
    int EndRead() override
    {
        ++endCalls;
        return endAnswer;
    }
    int ProcessRecord(tRVXRecord& record, bool flag) override
    {
        // GetRecordStart has to be asked during the call, because it is back at -1 once ReadAll
        // returns. The entry is added before the size is compared, which is why answerAfter counts
        // from 1.
        seen.push_back({record.GetType(), flag, record.GetBodySize(), GetRecordStart()});
        return static_cast<int>(seen.size()) == answerAfter ? answer : kGoOn;
    }
};

constexpr std::uint16_t kHeader = 255;
constexpr std::uint16_t kUnknown = 1000;
constexpr std::uint16_t kRaw = rvx::kRawType;

Bytes HeaderBody()
{
    return Zeros(168);
}

// Forces the trailer word, so that a record can carry one that does not fit it.
RvxFrame Trailer(std::uint16_t word)
{
    RvxFrame frame;
    frame.trailerWord = word;
    return frame;
}

// Forces the length word, so that it can contradict the body.
RvxFrame Length(std::uint16_t word)
{
    RvxFrame frame;
    frame.lengthWord = word;
    return frame;
}

TEST(RVXRecordReader, ReadAllStatusesAndRecords)
{
    RvxFrame deleted;
    deleted.deleted = true;
    RvxFrame cutBody;
    // Fewer bytes than the 168 and 40 of the bodies it is used with, so the data runs out too
    // early.
    cutBody.keepBodyBytes = 10;
    RvxFrame noTrailer;
    noTrailer.omitTrailer = true;
    RvxFrame highBits;
    highBits.highBits = 7;

    // The first record follows rules of its own: its type has to be known, its trailer word is not
    // checked, and a deleted mark does not get it skipped. Cases about later records therefore
    // open with a good header record. In a failing case, seen still lists what was handed over
    // before the bad record.
    struct Case
    {
        const char* name;
        Bytes bytes;
        std::int32_t status;
        std::vector<Seen> seen;
    };
    const std::int32_t ok = 0;
    const std::int32_t bad = rvx::kStatusBadRecord;
    // Offsets add up from the frames: behind the header record and a skipped body of 353 bytes,
    // the next record starts at 174 + 359 = 533. A body that is read may have 256 bytes at most, a
    // skipped one 353. An incomplete frame header is the normal end after a good record but an
    // error when nothing has been read yet. Type 255 refuses a body of 170 bytes, while type 52
    // takes its 94 bytes out of 256 and fails only when there are fewer.
    const Case cases[] = {
        {"empty file", {}, bad, {}},
        {"three bytes", {0xff, 0x00, 0xaa}, bad, {}},
        {"one header record",
         RvxBytes().Record(kHeader, HeaderBody()).Get(),
         ok,
         {{kHeader, false, 168, 0}}},
        {"unknown first record",
         RvxBytes().Record(kUnknown, Zeros(4)).Get(),
         rvx::kStatusBadFirstRecord,
         {}},
        {"unknown record after a known one",
         RvxBytes().Record(kHeader, HeaderBody()).Record(kUnknown, Zeros(4)).Get(),
         ok,
         {{kHeader, false, 168, 0}, {kRaw, false, 4, 174}}},
        {"first trailer not checked",
         RvxBytes().Record(kHeader, HeaderBody(), Trailer(0x1234)).Get(),
         ok,
         {{kHeader, false, 168, 0}}},
        {"later trailer wrong",
         RvxBytes().Record(kHeader, HeaderBody()).Record(kUnknown, Zeros(4), Trailer(13)).Get(),
         bad,
         {{kHeader, false, 168, 0}}},
        {"later trailer zero",
         RvxBytes().Record(kHeader, HeaderBody()).Record(kUnknown, Zeros(4), Trailer(0)).Get(),
         bad,
         {{kHeader, false, 168, 0}}},
        {"body of 256 bytes",
         RvxBytes().Record(kHeader, HeaderBody()).Record(kUnknown, Zeros(256)).Get(),
         ok,
         {{kHeader, false, 168, 0}, {kRaw, false, 256, 174}}},
        {"body of 257 bytes",
         RvxBytes().Record(kHeader, HeaderBody()).Record(kUnknown, Zeros(257)).Get(),
         bad,
         {{kHeader, false, 168, 0}}},
        {"length word 0",
         RvxBytes().Record(kHeader, HeaderBody()).Record(kUnknown, Bytes{}, Length(0)).Get(),
         bad,
         {{kHeader, false, 168, 0}}},
        {"length word 1",
         RvxBytes().Record(kHeader, HeaderBody()).Record(kUnknown, Bytes{}, Length(1)).Get(),
         bad,
         {{kHeader, false, 168, 0}}},
        {"length word 0 in the first record",
         RvxBytes().Record(kHeader, Bytes{}, Length(0)).Get(),
         bad,
         {}},
        {"truncated fixed body", RvxBytes().Record(kHeader, HeaderBody(), cutBody).Get(), bad, {}},
        {"truncated raw body",
         RvxBytes().Record(kHeader, HeaderBody()).Record(kUnknown, Zeros(40), cutBody).Get(),
         bad,
         {{kHeader, false, 168, 0}}},
        {"missing trailer",
         RvxBytes().Record(kHeader, HeaderBody()).Record(kUnknown, Zeros(4), noTrailer).Get(),
         bad,
         {{kHeader, false, 168, 0}}},
        {"half a trailer",
         RvxBytes()
             .Record(kHeader, HeaderBody())
             .Record(kUnknown, Zeros(4), noTrailer)
             .Raw({12})
             .Get(),
         bad,
         {{kHeader, false, 168, 0}}},
        {"file ends inside a later header",
         RvxBytes().Record(kHeader, HeaderBody()).Raw({0x10, 0x00}).Get(),
         ok,
         {{kHeader, false, 168, 0}}},
        {"fixed body of the wrong length", RvxBytes().Record(kHeader, Zeros(170)).Get(), bad, {}},
        {"deleted first record is read",
         RvxBytes().Record(kHeader, HeaderBody(), deleted).Get(),
         ok,
         {{kHeader, true, 168, 0}}},
        {"deleted later records are skipped",
         RvxBytes()
             .Record(kHeader, HeaderBody())
             .Deleted(kHeader, HeaderBody())
             .Record(kUnknown, Zeros(2))
             .Get(),
         ok,
         {{kHeader, false, 168, 0}, {kRaw, false, 2, 174 + 174}}},
        {"deleted body of 353 bytes is skipped",
         RvxBytes()
             .Record(kHeader, HeaderBody())
             .Deleted(kUnknown, Zeros(353))
             .Record(kUnknown, Zeros(2))
             .Get(),
         ok,
         {{kHeader, false, 168, 0}, {kRaw, false, 2, 174 + 359}}},
        {"deleted body of 354 bytes is refused",
         RvxBytes()
             .Record(kHeader, HeaderBody())
             .Deleted(kUnknown, Zeros(354))
             .Record(kUnknown, Zeros(2))
             .Get(),
         bad,
         {{kHeader, false, 168, 0}}},
        {"skipped trailer is not checked",
         RvxBytes()
             .Record(kHeader, HeaderBody())
             .Record(kUnknown, Zeros(4),
                     [] {
                         // Two fields have to be set together, so the frame is built in place. The
                         // odd trailer word changes nothing, because a skipped record is passed
                         // over by its length.
                         RvxFrame frame;
                         frame.deleted = true;
                         frame.trailerWord = 0x7777;
                         return frame;
                     }())
             .Get(),
         ok,
         {{kHeader, false, 168, 0}}},
        {"bits 12-14 of the header word are ignored",
         RvxBytes().Record(kHeader, HeaderBody(), highBits).Get(),
         ok,
         {{kHeader, false, 168, 0}}},
        // The dictionary item reads 94 bytes whatever the length says.
        {"unread rest of a body is skipped",
         RvxBytes().Record(kHeader, HeaderBody()).Record(52, Zeros(256)).Get(),
         ok,
         {{kHeader, false, 168, 0}, {52, false, 94, 174}}},
        {"reading past the body fails",
         RvxBytes().Record(kHeader, HeaderBody()).Record(52, Zeros(90)).Get(),
         bad,
         {{kHeader, false, 168, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tRVXMemoryFile file(c.bytes);
        RecordingReader reader(file);
        EXPECT_EQ(reader.ReadAll(), c.status);
        EXPECT_EQ(reader.GetStatus(), c.status);
        EXPECT_EQ(reader.seen, c.seen);
        EXPECT_EQ(reader.beginCalls, 1);
        // EndRead runs after a failed read as well, so a derived reader can finish there what it
        // began in BeginRead.
        EXPECT_EQ(reader.endCalls, 1);
        // No record is current after ReadAll, whatever the status.
        EXPECT_EQ(reader.GetRecordStart(), -1);
    }
}

TEST(RVXRecordReader, AFailedReadKeepsTheOffsetOfItsRecord)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        std::int64_t offset;
    };
    // The offset is where the bad record starts, not where reading broke off: the wrong trailer
    // word lies at 174 + 8, behind 4 header and 4 body bytes, but 174 is reported. In the case of
    // the third body, the record before it takes 2 + 6 = 8 bytes, which puts the bad one at 182.
    const Case cases[] = {
        {"read to the end", RvxBytes().Record(kHeader, HeaderBody()).Get(), -1},
        {"empty file", {}, 0},
        {"unknown first record", RvxBytes().Record(kUnknown, Zeros(4)).Get(), 0},
        {"second trailer wrong",
         RvxBytes().Record(kHeader, HeaderBody()).Record(kUnknown, Zeros(4), Trailer(13)).Get(),
         174},
        {"third body too long",
         RvxBytes()
             .Record(kHeader, HeaderBody())
             .Record(kUnknown, Zeros(2))
             .Record(kUnknown, Zeros(257))
             .Get(),
         174 + 8},
        {"deleted body too long to skip",
         RvxBytes()
             .Record(kHeader, HeaderBody())
             .Deleted(kUnknown, Zeros(354))
             .Record(kUnknown, Zeros(2))
             .Get(),
         174},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tRVXMemoryFile file(c.bytes);
        RecordingReader reader(file);
        (void)reader.ReadAll();
        // A read that ends normally leaves -1, so an offset of 0 can stand for a failure in the
        // very first record.
        EXPECT_EQ(reader.GetErrorOffset(), c.offset);
    }
}

TEST(RVXRecordReader, FileNotReadableAnswersAtOnce)
{
    const Bytes bytes = RvxBytes().Record(kHeader, HeaderBody()).Get();
    {
        SCOPED_TRACE("position past the end");
        tRVXMemoryFile file(bytes);
        // Seek accepts a position past the end, here 175 in a file of 174 bytes. ReadAll is what
        // refuses it, before either hook is called.
        ASSERT_TRUE(file.Seek(static_cast<std::int64_t>(bytes.size()) + 1));
        RecordingReader reader(file);
        EXPECT_EQ(reader.ReadAll(), rvx::kStatusNotOpenOrPastEnd);
        EXPECT_EQ(reader.beginCalls, 0);
        EXPECT_EQ(reader.endCalls, 0);
    }
    {
        SCOPED_TRACE("closed file");
        tRVXMemoryFile file(bytes);
        ASSERT_TRUE(file.Close());
        RecordingReader reader(file);
        EXPECT_EQ(reader.ReadAll(), rvx::kStatusNotOpenOrPastEnd);
        EXPECT_EQ(reader.beginCalls, 0);
    }
    {
        SCOPED_TRACE("position at the end");
        tRVXMemoryFile file(bytes);
        // The end itself still passes the position check, so BeginRead is called; then the first
        // header is missing, as in an empty file.
        ASSERT_TRUE(file.Seek(static_cast<std::int64_t>(bytes.size())));
        RecordingReader reader(file);
        EXPECT_EQ(reader.ReadAll(), rvx::kStatusBadRecord);
        EXPECT_EQ(reader.beginCalls, 1);
    }
}

TEST(RVXRecordReader, HookAnswersStopTheRead)
{
    // Three good records, so the number seen shows where an answer ended the loop.
    const Bytes bytes = RvxBytes()
                            .Record(kHeader, HeaderBody())
                            .Record(kUnknown, Zeros(2))
                            .Record(kUnknown, Zeros(2))
                            .Get();
    // The answers are plain numbers here: 0 goes on, 1 stops with status 0, and 2 stops with
    // kStatusNotOpenOrPastEnd.
    struct Case
    {
        const char* name;
        int beginAnswer;
        int endAnswer;
        int answerAfter;
        int answer;
        std::int32_t status;
        // Includes the record whose answer stopped the loop: a stop after record 2 gives 2.
        std::size_t records;
    };
    const Case cases[] = {
        {"all go on", 0, 0, -1, 0, 0, 3},
        {"process stops", 0, 0, 2, 1, 0, 2},
        {"process stops with an error", 0, 0, 1, 2, rvx::kStatusNotOpenOrPastEnd, 1},
        {"begin stops", 1, 0, -1, 0, 0, 0},
        {"begin stops with an error", 2, 0, -1, 0, rvx::kStatusNotOpenOrPastEnd, 0},
        // The loop ended at the end of the file with stop value 1 (a failed
        // header read), so the end answer does not count.
        {"end answers an error after a full read", 0, 2, -1, 0, 0, 3},
        {"end answer counts after a loop that went on", 0, 2, 3, 0, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tRVXMemoryFile file(bytes);
        RecordingReader reader(file);
        reader.beginAnswer = c.beginAnswer;
        reader.endAnswer = c.endAnswer;
        reader.answerAfter = c.answerAfter;
        reader.answer = c.answer;
        EXPECT_EQ(reader.ReadAll(), c.status);
        EXPECT_EQ(reader.seen.size(), c.records);
        // A stop from BeginRead leaves out the loop but not EndRead.
        EXPECT_EQ(reader.endCalls, 1);
    }
}

TEST(RVXRecordReader, EndAnswerCountsWhenTheFileEndsExactlyAtARecord)
{
    // The loop ends because the position reaches past the end only when a
    // skip moved it there; then the loop ended without a stop value.
    const Bytes bytes = RvxBytes().Record(kHeader, HeaderBody()).Deleted(kUnknown, Zeros(4)).Get();
    // The deleted record is stored in full, so skipping it lands on the file's end, 174 + 10 =
    // 184, and not past it. The loop therefore tries one more header.
    tRVXMemoryFile file(bytes);
    ASSERT_TRUE(file.Seek(0));
    RecordingReader reader(file);
    reader.endAnswer = tRVXRecordReader::kStopWithError;
    // At the end of the file the header read fails and stops the loop.
    EXPECT_EQ(reader.ReadAll(), 0);

    // A skip that ends past the file's end leaves the loop with stop value 0.
    RvxFrame cut;
    cut.deleted = true;
    // One of 40 body bytes is stored, so the skip to 174 + 46 = 220 overshoots the end of the
    // file.
    cut.keepBodyBytes = 1;
    tRVXMemoryFile cutFile(
        RvxBytes().Record(kHeader, HeaderBody()).Record(kUnknown, Zeros(40), cut).Get());
    RecordingReader cutReader(cutFile);
    cutReader.endAnswer = tRVXRecordReader::kStopWithError;
    // Neither a hook nor a failed read has stopped the loop, so the answer of EndRead decides the
    // status.
    EXPECT_EQ(cutReader.ReadAll(), rvx::kStatusNotOpenOrPastEnd);
}

TEST(RVXRecordReader, ValidityIsCheckedOnlyWhenAsked)
{
    // A GPS time record of week 0 is not valid.
    const Bytes bytes = RvxBytes().Record(kHeader, HeaderBody()).Record(16, Zeros(10)).Get();
    {
        tRVXMemoryFile file(bytes);
        RecordingReader reader(file);
        EXPECT_EQ(reader.ReadAll(), 0);
        EXPECT_EQ(reader.seen.size(), 2u);
    }
    {
        tRVXMemoryFile file(bytes);
        RecordingReader reader(file);
        reader.SetCheckValidity(true);
        EXPECT_EQ(reader.ReadAll(), rvx::kStatusBadRecord);
        // The check comes before the hand-over, so the invalid record never reaches ProcessRecord
        // and the log holds the header record alone.
        EXPECT_EQ(reader.seen.size(), 1u);
    }
}

TEST(RVXRecordReader, ReadsFromTheFilePosition)
{
    const Bytes bytes = RvxBytes()
                            .Record(kHeader, HeaderBody())
                            .Record(kUnknown, Zeros(6))
                            .Record(kUnknown, Zeros(2))
                            .Get();
    tRVXMemoryFile file(bytes);
    // Skips the header record and starts at the second one.
    ASSERT_TRUE(file.Seek(174));
    // The rules for a first record apply to the first one of this read, wherever it lies in the
    // file.
    RecordingReader reader(file);
    // The first record read is of an unknown type: refused as a first record.
    EXPECT_EQ(reader.ReadAll(), rvx::kStatusBadFirstRecord);
    // The refused record is already counted, although it was not handed over.
    EXPECT_EQ(reader.GetRecordCount(), 1);
}

// A device that fails once reading or writing reaches a given offset.
class FailingFile final : public tRVXFile
{
public:
    // failAt is the first offset the device cannot serve; with 0 it fails from the start.
    FailingFile(Bytes bytes, std::int64_t failAt)
        : m_bytes(std::move(bytes))
        , m_failAt(failAt)
    {}
    // Closing has to happen in this destructor: when the base destructor runs, virtual calls no
    // longer reach the device functions of this class.
    ~FailingFile() override { CloseQuietly(); }

protected:
    bool DeviceIsOpen() const override { return true; }
    std::int64_t DeviceLength() override { return static_cast<std::int64_t>(m_bytes.size()); }
    // Returns the bytes up to the failure point and -1 from there on. With failAt at 65536 and
    // more data than that, a request for 1000 bytes at 65000 gets 536, and the next one, at 65536,
    // fails.
    std::int64_t DeviceRead(std::int64_t position, std::uint8_t* data, std::size_t size) override
    {
        const auto end =
            std::min<std::int64_t>(position + static_cast<std::int64_t>(size), m_failAt);
        // Tested before the end of the data, so a failure point that coincides with that end gives
        // -1 and not the 0 of a normal end.
        if (end <= position) {
            return -1;
        }
        const auto available =
            std::min<std::int64_t>(end, static_cast<std::int64_t>(m_bytes.size()));
        // Past the data but short of the failure point: the normal end of the file.
        if (available <= position) {
            return 0;
        }
        std::copy(m_bytes.begin() + position, m_bytes.begin() + available, data);
        return available - position;
    }
    // Stores nothing; the result alone matters. A write that crosses failAt fails as a whole,
    // where a read would still deliver the part before it.
    bool DeviceWrite(std::int64_t position, const std::uint8_t*, std::size_t size) override
    {
        // A write that ends exactly at failAt succeeds.
        return position + static_cast<std::int64_t>(size) <= m_failAt;
    }
    void DeviceClose() override {}

private:
    Bytes m_bytes;
    std::int64_t m_failAt;
};

TEST(RVXRecordReader, DeviceFailureIsNeverTheNormalEnd)
{
    RvxBytes bytes;
    bytes.Record(kHeader, HeaderBody());
    for (int i = 0; i < 20; ++i) {
        bytes.Record(kUnknown, Zeros(250));
    }
    const std::int64_t firstWindow = 64 * 1024;
    {
        SCOPED_TRACE("fails after the first buffer");
        RvxBytes large;
        large.Record(kHeader, HeaderBody());
        // A raw record takes 256 bytes here, so the file has 174 + 400 * 256 = 102574 bytes. 255
        // of these records end at 65454, and the failure at 65536 falls into the body of the next.
        for (int i = 0; i < 400; ++i) {
            large.Record(kUnknown, Zeros(250));
        }
        FailingFile file(large.Get(), firstWindow);
        RecordingReader reader(file);
        EXPECT_EQ(reader.ReadAll(), rvx::kStatusBadRecord);
        EXPECT_FALSE(reader.seen.empty());
        // 401 would be the header record and all 400 others, as if the failure had gone unnoticed.
        EXPECT_LT(reader.seen.size(), 401u);
    }
    {
        SCOPED_TRACE("fails at once");
        // A failure point of 0 makes the first device read fail, so not even the header record
        // arrives.
        FailingFile file(bytes.Get(), 0);
        RecordingReader reader(file);
        EXPECT_EQ(reader.ReadAll(), rvx::kStatusBadRecord);
        EXPECT_TRUE(reader.seen.empty());
    }
}

TEST(RVXRecordReader, WriteFailureReachesTheWriterAndTheClose)
{
    // Four records of 256 bytes already pass the limit of 1000, but the writer learns of it only
    // when buffered bytes go to the device.
    FailingFile file({}, 1000);
    tRVXRecordWriter writer(file);
    tRawRVXRecord record(kUnknown);
    record.SetBody(Zeros(250));
    std::int32_t status = 0;
    // The buffer takes the first records; the failure shows once it is
    // written out and from then on.
    for (int i = 0; i < 400 && status == 0; ++i) {
        // Up to 400 records, or 102400 bytes, are offered, enough to force the buffer out. The
        // loop ends at the first error and keeps its status for the check below.
        status = writer.WriteRecord(&record, false);
    }
    EXPECT_EQ(status, rvx::kStatusBodyWrite);
    // The failure stays with the file: later writes repeat it, and Close reports it to a caller
    // who looked at nothing else.
    EXPECT_EQ(writer.WriteRecord(&record, false), rvx::kStatusBodyWrite);
    EXPECT_FALSE(file.Close());

    FailingFile small({}, 10);
    tRVXRecordWriter smallWriter(small);
    EXPECT_EQ(smallWriter.WriteRecord(&record, false), 0);  // still in the buffer
    // Flush takes the 256 buffered bytes to a device that stops at 10, so a successful WriteRecord
    // alone does not prove that anything was stored.
    EXPECT_FALSE(small.Flush());
    EXPECT_FALSE(small.Close());
}

}  // namespace
