/*
 * Holds the satellite numbers and their count, taken from a satellite list record or from the
 * stream. Only the slots in use are written, so the stream length varies: three satellites take 1
 * + 3 x 2 = 7 bytes.
 */
#include "data/entries/PrecisionEntry.h"

#include "data/entries/EntryReader.h"
#include "data/entries/EntryWriter.h"
#include "data/rvx/RVXSatelliteListRecord.h"

tPrecisionEntry::tPrecisionEntry(const tRVXSatelliteListRecord& record)
{
    SetSatellites(record.GetCount(), record.GetSlots());
}

void tPrecisionEntry::SetSatellites(int count, const std::array<std::int16_t, kSlotCount>& numbers)
{
    // A count of 13 becomes 0, not 12. The slots are copied whole either way, so only m_count
    // tells which are valid.
    m_count =
        count >= 0 && count <= static_cast<int>(kSlotCount) ? static_cast<std::uint8_t>(count) : 0;
    m_slots = numbers;
}

std::unique_ptr<tStoreEntry> tPrecisionEntry::Clone() const
{
    return std::make_unique<tPrecisionEntry>(*this);
}

tPrecisionSummary tPrecisionEntry::GetSummary() const
{
    return {m_count, m_count};
}

tFileStatus tPrecisionEntry::Read(tRVXFile& file)
{
    tEntryReader in(file);
    const auto count = in.Value<std::uint8_t>();
    if (count > kSlotCount) {
        in.Fail();
    }
    m_slots.fill(0);
    // Does not run after a refused count, which keeps i inside the twelve slots.
    for (std::size_t i = 0; in.IsOk() && i < count; ++i) {
        m_slots[i] = in.Value<std::int16_t>();
    }
    // A failed read leaves a count of 0, so a partly filled list is not taken as valid.
    m_count = in.IsOk() ? count : 0;
    return in.GetStatus();
}

tFileStatus tPrecisionEntry::Write(tRVXFile& file) const
{
    tEntryWriter out(file);
    out.Value(m_count);
    for (std::size_t i = 0; i < m_count && i < kSlotCount; ++i) {
        out.Value(m_slots[i]);
    }
    return out.GetStatus();
}
