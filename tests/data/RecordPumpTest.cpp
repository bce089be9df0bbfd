/*
 * Runs record pumps from small test sources into a memory file and compares the bytes, the
 * returned status and the order of the hook calls with what is expected. A test queues steps; Run
 * pulls them through NextRecord, announces a record through OnRecord, writes it, and asks
 * FinalRecord once the source is exhausted. Expected files are built separately as raw frames, so
 * record contents are checked by their bytes. The last test feeds a stopped copy to a reader.
 */
#include "data/rvx/RVXMemoryFile.h"
#include "data/rvx/RVXNoteRecord.h"
#include "data/rvx/RVXRecordReader.h"
#include "data/rvx/RVXSegmentStartRecord.h"
#include "data/rvx/RVXStatus.h"
#include "data/rvx/RawRVXRecord.h"
#include "data/rvx/RecordPump.h"
#include "support/RvxBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

using velmor::test::Bytes;
using velmor::test::RvxBody;
using velmor::test::RvxBytes;

struct Step
{
    int answer = tRecordPump::kSourceRecord;
    std::uint32_t value = 0;  // a type-86 record with this value, unless empty
    bool withRecord = true;
    bool flag = false;
};

Step Record(std::uint32_t value, bool flag = false)
{
    return {tRecordPump::kSourceRecord, value, true, flag};
}

// An answer without a record leaves the pump's pointer as it was. With answer 0 the pump simply
// asks again: it writes nothing and does not count the step.
Step Answer(int answer)
{
    return {answer, 0, false, false};
}

std::unique_ptr<tRVXRecord> Segment(std::uint32_t value)
{
    auto record = std::make_unique<tRVXSegmentStartRecord>();
    record->SetValue(value);
    return record;
}

// A source that plays a script of answers and notes every call.
class tScriptedPump : public tRecordPump
{
public:
    tScriptedPump(tRVXFile& sink, std::vector<Step> steps)
        : tRecordPump(sink)
        , m_steps(steps.begin(), steps.end())
    {}

    std::unique_ptr<tRVXRecord> m_final;
    std::vector<std::string> m_calls;
    int m_asked = 0;

protected:
    void BeginCopy() override { m_calls.push_back("begin"); }
    void EndCopy() override { m_calls.push_back("end"); }
    // The count does not include the announced record yet, so the first one is logged as number 0.
    // The cast is unchecked and holds because the script creates segment start records and nothing
    // else.
    void OnRecord(tRVXRecord& record) override
    {
        // Called before the record is written.
        m_calls.push_back(
            "record " + std::to_string(GetRecordCount()) + " "
            + std::to_string(static_cast<tRVXSegmentStartRecord&>(record).GetValue()));
    }
    // The pump must hand in a cleared flag each time: after Record(2, true) a leftover true would
    // show at the following Answer(1).
    int NextRecord(std::unique_ptr<tRVXRecord>& record, bool& flag) override
    {
        ++m_asked;
        EXPECT_FALSE(flag);
        // Calling front on an empty deque is undefined, so an overrun is reported as a failure and
        // answered with a stop, which lets Run return.
        if (m_steps.empty()) {
            ADD_FAILURE() << "asked past the end of the script";
            return kSourceStop;
        }
        const Step step = m_steps.front();
        m_steps.pop_front();
        if (step.withRecord) {
            record = Segment(step.value);
        }
        flag = step.flag;
        return step.answer;
    }
    std::unique_ptr<tRVXRecord> FinalRecord() override
    {
        m_calls.push_back("final");
        return std::move(m_final);
    }

private:
    std::deque<Step> m_steps;
};

// The frame of a record with the trailer word of any record after the first.
velmor::test::RvxFrame SecondTrailer()
{
    velmor::test::RvxFrame frame;
    frame.trailerWord = 12;
    return frame;
}

// Must match what the record made by Segment writes: the value as four bytes at offset 0.
RvxBody SegmentBody(std::uint32_t value)
{
    return RvxBody(4).U32(0, value);
}

TEST(RecordPump, CopiesTheSourceAndAnswersItsStatus)
{
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        std::int32_t status;
        Bytes file;
        int taken;
    };
    // Answer 1 ends the copy with status 0, 2 reports a stopped source, and 3 or -1 an unexpected
    // answer. Records written before the end stay in the file in each case. The flag set on record
    // 2 turns its frame into a deleted one.
    const Case cases[] = {
        {"exhausted at once", {Answer(1)}, 0, {}, 0},
        {"records with empty answers between",
         {Answer(0), Record(1), Answer(0), Answer(0), Record(2, true), Answer(1)},
         0,
         RvxBytes().Record(86, SegmentBody(1)).Deleted(86, SegmentBody(2).Get()).Get(),
         2},
        {"source stops midway",
         {Record(1), Record(2), Answer(2)},
         tRecordPump::kStatusSourceStopped,
         RvxBytes().Record(86, SegmentBody(1)).Record(86, SegmentBody(2)).Get(),
         2},
        {"unexpected answer",
         {Record(5), Answer(3)},
         tRecordPump::kStatusUnexpectedAnswer,
         RvxBytes().Record(86, SegmentBody(5)).Get(),
         1},
        {"negative answer", {Answer(-1)}, tRecordPump::kStatusUnexpectedAnswer, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tRVXMemoryFile sink;
        tScriptedPump pump(sink, c.steps);
        EXPECT_EQ(pump.Run(), c.status);
        EXPECT_EQ(sink.GetBytes(), c.file);
        EXPECT_EQ(pump.GetTakenCount(), c.taken);
        // Equal counts show that the pump neither skipped a step nor asked again after the answer
        // that ended it.
        EXPECT_EQ(pump.m_asked, static_cast<int>(c.steps.size()));
        ASSERT_GE(pump.m_calls.size(), 2u);
        EXPECT_EQ(pump.m_calls.front(), "begin");
        EXPECT_EQ(pump.m_calls.back(), "end");
    }
}

TEST(RecordPump, RecordsAreAnnouncedBeforeTheyAreWritten)
{
    tRVXMemoryFile sink;
    tScriptedPump pump(sink, {Record(7), Record(8), Answer(1)});
    ASSERT_EQ(pump.Run(), 0);
    // The final record is asked for after the last record and before the end, even though this
    // script supplies none.
    EXPECT_EQ(pump.m_calls,
              (std::vector<std::string>{"begin", "record 0 7", "record 1 8", "final", "end"}));
}

// The source never ends by itself, so Run returns here because the writer's status breaks the
// loop. The first record stays in the file and the refused one, with its body of 300 bytes, adds
// nothing.
TEST(RecordPump, AFailedWriteStopsTheCopy)
{
    // A body the reader could not take back is refused by the writer.
    class tFailingPump : public tRecordPump
    {
    public:
        using tRecordPump::tRecordPump;
        int m_asked = 0;

    protected:
        int NextRecord(std::unique_ptr<tRVXRecord>& record, bool& /*flag*/) override
        {
            ++m_asked;
            if (m_asked == 1) {
                record = Segment(1);
            } else {
                auto raw = std::make_unique<tRawRVXRecord>(300);
                raw->SetBody(Bytes(300, 1));
                record = std::move(raw);
            }
            return kSourceRecord;
        }
    };
    tRVXMemoryFile sink;
    tFailingPump pump(sink);
    EXPECT_EQ(pump.Run(), rvx::kStatusBodyTooLong);
    EXPECT_EQ(pump.m_asked, 2);
    EXPECT_EQ(sink.GetBytes(), RvxBytes().Record(86, SegmentBody(1)).Get());
}

TEST(RecordPump, FinalRecordReplacesTheFirstRecord)
{
    // From the start of a file.
    {
        tRVXMemoryFile sink;
        tScriptedPump pump(sink, {Record(1), Record(2), Answer(1)});
        pump.m_final = Segment(9);
        ASSERT_EQ(pump.Run(), 0);
        // The first record is written again in place, as a record after the
        // first one would be; readers do not check the first trailer word.
        const Bytes expected =
            RvxBytes().Record(86, SegmentBody(9), SecondTrailer()).Record(86, SegmentBody(2)).Get();
        EXPECT_EQ(sink.GetBytes(), expected);
        // After going back to the first record the pump returns to the end, so that later writes
        // would follow the second record.
        EXPECT_EQ(sink.GetPosition(), static_cast<std::int64_t>(expected.size()));
    }
    // After existing records: the final record goes where the pump began.
    {
        const Bytes before = RvxBytes().Record(250, RvxBody().Append("x").AppendU8(0)).Get();
        tRVXMemoryFile sink(before);
        // The copy has to start behind the existing record, which must stay untouched when the
        // pump goes back to its own first record.
        ASSERT_TRUE(sink.Seek(static_cast<std::int64_t>(before.size())));
        tScriptedPump pump(sink, {Record(1), Record(2), Answer(1)});
        pump.m_final = Segment(9);
        ASSERT_EQ(pump.Run(), 0);
        Bytes expected = before;
        const Bytes rest =
            RvxBytes().Record(86, SegmentBody(9), SecondTrailer()).Record(86, SegmentBody(2)).Get();
        expected.insert(expected.end(), rest.begin(), rest.end());
        EXPECT_EQ(sink.GetBytes(), expected);
    }
    // A final record of another body size would overwrite the second record.
    {
        tRVXMemoryFile sink;
        tScriptedPump pump(sink, {Record(1), Record(2), Answer(1)});
        auto note = std::make_unique<tRVXNoteRecord>();
        ASSERT_TRUE(note->SetText("a longer record"));
        pump.m_final = std::move(note);
        // The failure comes after the copy itself, so both copied records stay as they were and
        // the status alone tells of it.
        EXPECT_EQ(pump.Run(), rvx::kStatusBadRecord);
        EXPECT_EQ(sink.GetBytes(),
                  RvxBytes().Record(86, SegmentBody(1)).Record(86, SegmentBody(2)).Get());
    }
}

// A stop leaves whole records behind: the reader ends with status 0 after three of them, although
// Run reported a stopped source.
TEST(RecordPump, FileOfAStoppedCopyReadsBack)
{
    tRVXMemoryFile sink;
    tScriptedPump pump(sink, {Record(1), Record(2), Record(3), Answer(2)});
    ASSERT_EQ(pump.Run(), tRecordPump::kStatusSourceStopped);

    class tCountingReader : public tRVXRecordReader
    {
    public:
        using tRVXRecordReader::tRVXRecordReader;
        int m_count = 0;

    protected:
        int ProcessRecord(tRVXRecord& /*record*/, bool /*flag*/) override
        {
            ++m_count;
            return kGoOn;
        }
    };
    tRVXMemoryFile copy(sink.GetBytes());
    tCountingReader reader(copy);
    EXPECT_EQ(reader.ReadAll(), 0);
    EXPECT_EQ(reader.m_count, 3);
}

}  // namespace
