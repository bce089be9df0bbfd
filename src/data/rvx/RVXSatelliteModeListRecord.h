#pragma once

#include "data/rvx/RVXSatelliteNumbers.h"
#include "data/rvx/VariableRVXRecord.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

/// Type 45: the satellites in use with a mode byte. Body: the mode byte, a
/// byte written 0 and ignored on reading, up to twelve 16-bit satellite
/// numbers. The count is (body length - 2) / 2.
class tRVXSatelliteModeListRecord final : public tVariableRVXRecord<tRVXSatelliteModeListRecord, 45>
{
public:
    static constexpr std::size_t kMaxCount = tRVXSatelliteNumbers::kMaxCount;

    tRVXSatelliteModeListRecord() = default;

    /// Copies the mode and count numbers; false (record unchanged) for a
    /// count outside 0 to 12 or fewer numbers than the count.
    [[nodiscard]] bool SetSatellites(std::uint8_t mode,
                                     int count,
                                     std::span<const std::int16_t> numbers);

    [[nodiscard]] std::uint8_t GetMode() const { return m_mode; }
    /// The count, a signed byte as the record keeps it.
    [[nodiscard]] std::int8_t GetCount() const { return m_numbers.GetCount(); }
    /// Number slot i (0 to 11); slots beyond the count read as stored.
    [[nodiscard]] std::int16_t GetSatellite(std::size_t i) const
    {
        return m_numbers.GetSatellite(i);
    }
    /// All twelve slots.
    [[nodiscard]] std::array<std::int16_t, kMaxCount> GetSlots() const
    {
        return m_numbers.GetSlots();
    }

    [[nodiscard]] std::int32_t GetBodySize() const override { return m_numbers.GetByteSize() + 2; }
    [[nodiscard]] std::int32_t ReadBody(tRVXFile& file, std::int32_t length) override;
    [[nodiscard]] std::int32_t WriteBody(tRVXFile& file) override;
    [[nodiscard]] bool IsValid() const override { return m_numbers.IsValid(); }

private:
    std::uint8_t m_mode = 0;
    tRVXSatelliteNumbers m_numbers;
};
