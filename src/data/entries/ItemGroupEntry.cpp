/*
 * Collects a satellite group: the header announces how many items follow, then AddItem fills the
 * slots in order of arrival. The code keeps stored count <= announced count <= kSlotCount, which
 * is what keeps the slot index in range. Read checks the same rule on counts from the stream.
 */
#include "data/entries/ItemGroupEntry.h"

#include "data/entries/EntryReader.h"
#include "data/entries/EntryWriter.h"

#include <cstring>

tItemGroupEntry::tItemGroupEntry(const tRVXSatelliteGroupHeaderRecord& record)
    : m_header(record)
    , m_itemCount(record.GetItemCount())
{
    // The header is changed along with the count so that both agree: 15 announced becomes 12 in
    // each.
    if (m_itemCount > kSlotCount) {
        m_itemCount = static_cast<std::uint8_t>(kSlotCount);
        m_header.SetItemCount(m_itemCount);
    }
}

void tItemGroupEntry::AddItem(const tRVXSatelliteGroupItemRecord& record)
{
    // Items beyond the announced count are dropped without notice.
    if (m_storedCount < m_itemCount) {
        std::memcpy(m_items[m_storedCount].data(), record.GetBody().data(), kItemSize);
        ++m_storedCount;
    }
}

bool tItemGroupEntry::GetItem(std::size_t i, tRVXSatelliteGroupItemRecord& record) const
{
    // The bound is the announced count, not the stored one: with 5 announced and 3 stored, index 4
    // still succeeds and gives that slot as it stands.
    if (i >= m_itemCount) {
        return false;
    }
    record.SetBody(m_items[i]);
    return true;
}

tItemGroupEntry::Header tItemGroupEntry::GetHeader() const
{
    return {m_header.Get<std::uint32_t>(0), m_header.Get<std::uint32_t>(4),
            m_header.Get<std::uint16_t>(8)};
}

tFileStatus tItemGroupEntry::Read(tRVXFile& file)
{
    tEntryReader in(file);
    in.Bytes(m_header.GetBody());
    // All twelve slots are in the stream, used or not, because the counts come only after them.
    for (auto& item : m_items) {
        in.Bytes(item.data(), item.size());
    }
    m_itemCount = in.Value<std::uint8_t>();
    m_storedCount = in.Value<std::uint8_t>();
    if (m_itemCount > kSlotCount || m_storedCount > m_itemCount) {
        in.Fail();
        m_itemCount = 0;
        m_storedCount = 0;
    }
    return in.GetStatus();
}

tFileStatus tItemGroupEntry::Write(tRVXFile& file) const
{
    tEntryWriter out(file);
    out.Bytes(m_header.GetBody());
    for (const auto& item : m_items) {
        out.Bytes(item.data(), item.size());
    }
    out.Value(m_itemCount);
    out.Value(m_storedCount);
    return out.GetStatus();
}
