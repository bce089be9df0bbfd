/*
 * Extends the satellite list with a mode byte, stored behind the base class's part in the stream.
 * Read and Write let the base class go first and then handle the one byte with a reader or writer
 * of their own.
 */
#include "data/entries/PrecisionModeEntry.h"

#include "data/entries/EntryReader.h"
#include "data/entries/EntryWriter.h"
#include "data/rvx/RVXSatelliteModeListRecord.h"

tPrecisionModeEntry::tPrecisionModeEntry(const tRVXSatelliteModeListRecord& record)
    : m_mode(record.GetMode())
{
    SetSatellites(record.GetCount(), record.GetSlots());
}

std::unique_ptr<tStoreEntry> tPrecisionModeEntry::Clone() const
{
    return std::make_unique<tPrecisionModeEntry>(*this);
}

tPrecisionSummary tPrecisionModeEntry::GetSummary() const
{
    // Only the low three bits count: mode 0x0B gives 3, which with 5 satellites makes a summary of
    // flag 1 and mode 1.
    return {m_count, static_cast<std::uint8_t>(m_mode & 7)};
}

tFileStatus tPrecisionModeEntry::Read(tRVXFile& file)
{
    tFileStatus status = tPrecisionEntry::Read(file);
    // The reader made below knows nothing of a failure in the base part, so it has to be returned
    // here.
    if (status.IsError()) {
        return status;
    }
    tEntryReader in(file);
    m_mode = in.Value<std::uint8_t>();
    return in.GetStatus();
}

tFileStatus tPrecisionModeEntry::Write(tRVXFile& file) const
{
    tFileStatus status = tPrecisionEntry::Write(file);
    if (status.IsError()) {
        return status;
    }
    tEntryWriter out(file);
    out.Value(m_mode);
    return out.GetStatus();
}
