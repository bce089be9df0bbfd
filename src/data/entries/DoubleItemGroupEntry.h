#pragma once

#include "data/entries/StoreEntry.h"
#include "data/rvx/RVXMeasurementHeaderRecord.h"
#include "data/rvx/RVXMeasurementItemRecord.h"
#include "data/rvx/RVXMeasurementSecondItemRecord.h"

#include <array>
#include <cstdint>
#include <memory>

/// A measurement group (entry type 17): the type-70 header and up to twelve
/// items, each a type-71 first part and, when bit 0 of the first part's
/// byte 1 says so, a type-72 second part.
class tDoubleItemGroupEntry : public tStoreEntry
{
public:
    static constexpr std::int32_t kType = 17;
    static constexpr std::size_t kSlotCount = 12;
    static constexpr std::size_t kHeaderSize = tRVXMeasurementHeaderRecord::kBodySize;
    static constexpr std::size_t kFirstSize = tRVXMeasurementItemRecord::kBodySize;
    static constexpr std::size_t kSecondSize = tRVXMeasurementSecondItemRecord::kBodySize;

    /// The header's four 32-bit fields and its 16-bit value.
    struct Header
    {
        std::array<std::int32_t, 4> fields{};
        std::int16_t value = 0;
    };

    tDoubleItemGroupEntry() = default;
    /// The header kept; the item count is what it announces. A header that
    /// announces more than twelve items keeps twelve and says so, so that
    /// the group written back reads back.
    explicit tDoubleItemGroupEntry(const tRVXMeasurementHeaderRecord& record);

    [[nodiscard]] std::unique_ptr<tStoreEntry> Clone() const override
    {
        return std::make_unique<tDoubleItemGroupEntry>(*this);
    }
    [[nodiscard]] std::int32_t GetType() const override { return kType; }
    /// Stream form, 644 bytes: header (18), first parts (12 x 30), second
    /// parts (12 x 22), item count (1), stored count (1). Counts above twelve,
    /// or more items stored than announced, are a read failure.
    tFileStatus Read(tRVXFile& file) override;
    tFileStatus Write(tRVXFile& file) const override;

    /// Stores the first part of the next item while fewer than the announced
    /// count are stored.
    void AddFirstItem(const tRVXMeasurementItemRecord& record);
    /// Stores the second part of the item whose first part came last; none
    /// without a first part.
    void AddSecondItem(const tRVXMeasurementSecondItemRecord& record);

    [[nodiscard]] bool GetFirstItem(std::size_t i, tRVXMeasurementItemRecord& record) const;
    /// Succeeds when the first part of item i says it has a second part.
    [[nodiscard]] bool GetSecondItem(std::size_t i, tRVXMeasurementSecondItemRecord& record) const;

    [[nodiscard]] Header GetHeader() const;
    [[nodiscard]] const tRVXMeasurementHeaderRecord& GetHeaderRecord() const { return m_header; }
    [[nodiscard]] std::uint8_t GetItemCount() const { return m_itemCount; }
    [[nodiscard]] std::uint8_t GetStoredCount() const { return m_storedCount; }

private:
    tRVXMeasurementHeaderRecord m_header;
    std::array<std::array<std::uint8_t, kFirstSize>, kSlotCount> m_first{};
    std::array<std::array<std::uint8_t, kSecondSize>, kSlotCount> m_second{};
    std::uint8_t m_itemCount = 0;
    std::uint8_t m_storedCount = 0;
};
