#pragma once

#include "data/rvx/RVXSatelliteNumbers.h"
#include "data/rvx/VariableRVXRecord.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

/// Type 42: the satellites in use, up to twelve 16-bit satellite numbers.
/// The count is not stored: it is the body length / 2.
class tRVXSatelliteListRecord final : public tVariableRVXRecord<tRVXSatelliteListRecord, 42>
{
public:
    static constexpr std::size_t kMaxCount = tRVXSatelliteNumbers::kMaxCount;

    tRVXSatelliteListRecord() = default;

    /// Copies count numbers; false (record unchanged) for a count outside
    /// 0 to 12 or fewer numbers than the count.
    [[nodiscard]] bool SetSatellites(int count, std::span<const std::int16_t> numbers)
    {
        return m_numbers.Set(count, numbers);
    }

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

    [[nodiscard]] std::int32_t GetBodySize() const override { return m_numbers.GetByteSize(); }
    [[nodiscard]] std::int32_t ReadBody(tRVXFile& file, std::int32_t length) override;
    [[nodiscard]] std::int32_t WriteBody(tRVXFile& file) override;
    [[nodiscard]] bool IsValid() const override { return m_numbers.IsValid(); }

private:
    tRVXSatelliteNumbers m_numbers;
};
