#pragma once

#include "data/rvx/RVXRecord.h"
#include "data/rvx/RVXRecordWriter.h"

#include <cstdint>
#include <memory>

class tRVXFile;

/// Copies a stream of records from a source into a file: subclasses supply
/// the records one at a time (NextRecord) and may give a final record that
/// replaces the first record written (FinalRecord). The survey writer and
/// the dictionary writer are its sources.
///
/// The pump does not close the file: the caller flushes and closes it, and
/// after a stop the file holds the records written so far. One thread at a
/// time.
class tRecordPump : public tRVXRecordWriter
{
public:
    /// The source answered kSourceStop.
    static constexpr std::int32_t kStatusSourceStopped = static_cast<std::int32_t>(0x81060002u);
    /// The source gave an answer that NextRecord does not know.
    static constexpr std::int32_t kStatusUnexpectedAnswer = static_cast<std::int32_t>(0x81060004u);

    /// Answers of NextRecord.
    static constexpr int kSourceRecord = 0;     ///< a record follows, or none this time
    static constexpr int kSourceExhausted = 1;  ///< no record is left
    static constexpr int kSourceStop = 2;       ///< stop the copy

    /// Writes into the sink from its position on, which is also where the
    /// final record goes.
    explicit tRecordPump(tRVXFile& sink);
    ~tRecordPump() override;

    /// Copies every record of the source: 0 on success; kStatusSourceStopped
    /// or kStatusUnexpectedAnswer when the source stopped; the status of a
    /// failed write (the copy stops there); kStatusBadRecord for a final
    /// record whose body size differs from the first record's.
    [[nodiscard]] virtual std::int32_t Run();

    /// Records taken from the source so far.
    [[nodiscard]] std::int32_t GetTakenCount() const { return m_takenCount; }

protected:
    /// Called once before the first record.
    virtual void BeginCopy() {}
    /// Called once at the end, whatever the outcome.
    virtual void EndCopy() {}
    /// Called with each record before it is written.
    virtual void OnRecord(tRVXRecord& /*record*/) {}
    /// The next record and its deleted flag (clear when asked). Answers
    /// kSourceRecord with a record, or with none to be asked again;
    /// kSourceExhausted at the end; kSourceStop to stop; anything else stops
    /// with kStatusUnexpectedAnswer.
    [[nodiscard]] virtual int NextRecord(std::unique_ptr<tRVXRecord>& record, bool& flag) = 0;
    /// A record that replaces the first record written, of the same body
    /// size; none by default.
    [[nodiscard]] virtual std::unique_ptr<tRVXRecord> FinalRecord() { return nullptr; }

private:
    /// Writes the final record at the writer's start position.
    [[nodiscard]] std::int32_t WriteFinalRecord(tRVXRecord& record, bool flag);

    std::int32_t m_takenCount = 0;
};
