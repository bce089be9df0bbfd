/*
 * Pulls records one at a time from NextRecord and writes them to the sink until the source ends,
 * stops, or a write fails. Only a regular end asks for a final record, which goes back to the
 * start position. EndCopy follows each way out of the loop.
 */
#include "data/rvx/RecordPump.h"

#include "data/rvx/RVXFile.h"
#include "data/rvx/RVXRecord.h"
#include "data/rvx/RVXStatus.h"

tRecordPump::tRecordPump(tRVXFile& sink)
    : tRVXRecordWriter(sink)
{}

tRecordPump::~tRecordPump() = default;

std::int32_t tRecordPump::Run()
{
    BeginCopy();
    std::int32_t status = 0;
    for (;;) {
        std::unique_ptr<tRVXRecord> record;
        bool flag = false;
        const int answer = NextRecord(record, flag);
        if (answer == kSourceRecord) {
            if (!record) {
                // An empty answer is neither counted nor written; the source is simply asked
                // again.
                continue;
            }
            // Counted before the write, so a record whose write fails is still included.
            ++m_takenCount;
            OnRecord(*record);
            status = WriteRecord(record.get(), flag);
            if (status < 0) {
                break;
            }
        } else if (answer == kSourceExhausted) {
            if (const std::unique_ptr<tRVXRecord> finalRecord = FinalRecord()) {
                // The flag is the one left by the call that answered kSourceExhausted.
                status = WriteFinalRecord(*finalRecord, flag);
            }
            break;
        } else if (answer == kSourceStop) {
            status = kStatusSourceStopped;
            break;
        } else {
            status = kStatusUnexpectedAnswer;
            break;
        }
    }
    EndCopy();
    return status;
}

std::int32_t tRecordPump::WriteFinalRecord(tRVXRecord& record, bool flag)
{
    // A record of another size would overwrite the records after the first.
    if (GetFirstBodySize() >= 0 && record.GetBodySize() != GetFirstBodySize()) {
        return rvx::kStatusBadRecord;
    }
    tRVXFile& sink = GetFile();
    const std::int64_t end = sink.GetPosition();
    if (!sink.Seek(GetStartPosition())) {
        return rvx::kStatusBodyWrite;
    }
    const std::int32_t status = WriteRecord(&record, flag);
    // Back to the end, so that whatever the caller writes next is appended.
    if (sink.GetPosition() < end && !sink.Seek(end)) {
        return rvx::kStatusBodyWrite;
    }
    return status;
}
