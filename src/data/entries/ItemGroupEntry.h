#pragma once

#include "data/entries/StoreEntry.h"
#include "data/rvx/RVXSatelliteGroupHeaderRecord.h"
#include "data/rvx/RVXSatelliteItemRecord.h"

#include <array>
#include <cstdint>
#include <memory>

/// A satellite group (entry type 25): the type-80 header and up to twelve
/// type-81 items.
class tItemGroupEntry : public tStoreEntry
{
public:
    static constexpr std::int32_t kType = 25;
    static constexpr std::size_t kSlotCount = 12;
    static constexpr std::size_t kHeaderSize = tRVXSatelliteGroupHeaderRecord::kBodySize;
    static constexpr std::size_t kItemSize = tRVXSatelliteGroupItemRecord::kBodySize;

    /// The header's fields: a 32-bit value whose top byte is the item count,
    /// a 32-bit value and a 16-bit value.
    struct Header
    {
        std::uint32_t first = 0;
        std::uint32_t second = 0;
        std::uint16_t third = 0;
    };

    tItemGroupEntry() = default;
    /// The header kept; the item count is what it announces. A header that
    /// announces more than twelve items keeps twelve and says so.
    explicit tItemGroupEntry(const tRVXSatelliteGroupHeaderRecord& record);

    [[nodiscard]] std::unique_ptr<tStoreEntry> Clone() const override
    {
        return std::make_unique<tItemGroupEntry>(*this);
    }
    [[nodiscard]] std::int32_t GetType() const override { return kType; }
    /// Stream form, 252 bytes: header (10), items (12 x 20), item count (1),
    /// stored count (1). Counts above twelve, or more items stored than
    /// announced, are a read failure.
    tFileStatus Read(tRVXFile& file) override;
    tFileStatus Write(tRVXFile& file) const override;

    /// Stores the next item while fewer than the announced count are stored.
    void AddItem(const tRVXSatelliteGroupItemRecord& record);
    [[nodiscard]] bool GetItem(std::size_t i, tRVXSatelliteGroupItemRecord& record) const;

    [[nodiscard]] Header GetHeader() const;
    [[nodiscard]] const tRVXSatelliteGroupHeaderRecord& GetHeaderRecord() const { return m_header; }
    [[nodiscard]] std::uint8_t GetItemCount() const { return m_itemCount; }
    [[nodiscard]] std::uint8_t GetStoredCount() const { return m_storedCount; }

private:
    tRVXSatelliteGroupHeaderRecord m_header;
    std::array<std::array<std::uint8_t, kItemSize>, kSlotCount> m_items{};
    std::uint8_t m_itemCount = 0;
    std::uint8_t m_storedCount = 0;
};
