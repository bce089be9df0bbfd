/*
 * Gathers a measurement group from its records and streams it as a block of fixed size. The
 * header's announced count limits how many first parts are stored, and a second part joins the
 * first part stored last, so the records must be added in sequence.
 */
#include "data/entries/DoubleItemGroupEntry.h"

#include "data/entries/EntryReader.h"
#include "data/entries/EntryWriter.h"

#include <cstring>

namespace {

// Follows the four 32-bit fields at offsets 0, 4, 8 and 12.
constexpr std::size_t kCountOffset = 16;

}  // namespace

tDoubleItemGroupEntry::tDoubleItemGroupEntry(const tRVXMeasurementHeaderRecord& record)
    : m_header(record)
    , m_itemCount(record.GetItemCount())
{
    // The count and the header are lowered together: 15 announced becomes 12 in both, which keeps
    // later indexes inside the slot arrays.
    if (m_itemCount > kSlotCount) {
        m_itemCount = static_cast<std::uint8_t>(kSlotCount);
        m_header.SetItemCount(m_itemCount);
    }
}

void tDoubleItemGroupEntry::AddFirstItem(const tRVXMeasurementItemRecord& record)
{
    if (m_storedCount < m_itemCount) {
        std::memcpy(m_first[m_storedCount].data(), record.GetBody().data(), kFirstSize);
        ++m_storedCount;
    }
}

void tDoubleItemGroupEntry::AddSecondItem(const tRVXMeasurementSecondItemRecord& record)
{
    if (m_storedCount > 0) {
        // AddFirstItem has already advanced the count, so with 3 stored the second part belongs in
        // slot 2.
        std::memcpy(m_second[m_storedCount - 1u].data(), record.GetBody().data(), kSecondSize);
    }
}

bool tDoubleItemGroupEntry::GetFirstItem(std::size_t i, tRVXMeasurementItemRecord& record) const
{
    // The bound is the announced count, not the stored one; in a group built from records, an
    // announced item not yet added reads as zeros.
    if (i >= m_itemCount) {
        return false;
    }
    record.SetBody(m_first[i]);
    return true;
}

bool tDoubleItemGroupEntry::GetSecondItem(std::size_t i,
                                          tRVXMeasurementSecondItemRecord& record) const
{
    // The range check must stay first, as it guards the read of m_first[i].
    if (i >= m_itemCount || (m_first[i][1] & 1) == 0) {
        return false;
    }
    record.SetBody(m_second[i]);
    return true;
}

tDoubleItemGroupEntry::Header tDoubleItemGroupEntry::GetHeader() const
{
    Header header;
    for (std::size_t i = 0; i < header.fields.size(); ++i) {
        header.fields[i] = m_header.Get<std::int32_t>(4 * i);
    }
    header.value = m_header.Get<std::int16_t>(kCountOffset);
    return header;
}

tFileStatus tDoubleItemGroupEntry::Read(tRVXFile& file)
{
    tEntryReader in(file);
    in.Bytes(m_header.GetBody());
    for (auto& first : m_first) {
        in.Bytes(first.data(), first.size());
    }
    for (auto& second : m_second) {
        in.Bytes(second.data(), second.size());
    }
    m_itemCount = in.Value<std::uint8_t>();
    m_storedCount = in.Value<std::uint8_t>();
    // Both counts come from the file and later serve as index bounds, so bad ones are zeroed as
    // well as reported.
    if (m_itemCount > kSlotCount || m_storedCount > m_itemCount) {
        in.Fail();
        m_itemCount = 0;
        m_storedCount = 0;
    }
    return in.GetStatus();
}

tFileStatus tDoubleItemGroupEntry::Write(tRVXFile& file) const
{
    tEntryWriter out(file);
    out.Bytes(m_header.GetBody());
    // Unused slots are written too, since Read expects all twelve before the second parts and the
    // counts.
    for (const auto& first : m_first) {
        out.Bytes(first.data(), first.size());
    }
    for (const auto& second : m_second) {
        out.Bytes(second.data(), second.size());
    }
    out.Value(m_itemCount);
    out.Value(m_storedCount);
    return out.GetStatus();
}
