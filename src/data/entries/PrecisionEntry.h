#pragma once

#include "data/entries/PrecisionSummary.h"
#include "data/entries/StoreEntry.h"

#include <array>
#include <cstdint>
#include <memory>

class tRVXSatelliteListRecord;

/// The satellites in use (entry type 4): a count of at most twelve and the
/// numbers in the first count of twelve slots. Positions name the precision
/// entry in force when they were recorded.
class tPrecisionEntry : public tStoreEntry
{
public:
    static constexpr std::int32_t kType = 4;
    static constexpr std::size_t kSlotCount = 12;

    tPrecisionEntry() = default;
    /// From a satellite list: its count (0 when outside 0 to 12) and slots.
    explicit tPrecisionEntry(const tRVXSatelliteListRecord& record);

    [[nodiscard]] std::unique_ptr<tStoreEntry> Clone() const override;
    [[nodiscard]] std::int32_t GetType() const override { return kType; }
    /// Stream form: the count n (1), the first n slots (2 x n). A count above
    /// twelve is a read failure.
    tFileStatus Read(tRVXFile& file) override;
    tFileStatus Write(tRVXFile& file) const override;

    /// (count, count).
    [[nodiscard]] virtual tPrecisionSummary GetSummary() const;

    [[nodiscard]] std::uint8_t GetCount() const { return m_count; }
    [[nodiscard]] const std::array<std::int16_t, kSlotCount>& GetSlots() const { return m_slots; }

protected:
    void SetSatellites(int count, const std::array<std::int16_t, kSlotCount>& numbers);

    std::uint8_t m_count = 0;
    std::array<std::int16_t, kSlotCount> m_slots{};
};
