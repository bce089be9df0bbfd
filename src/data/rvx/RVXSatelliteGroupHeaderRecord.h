#pragma once

#include "data/rvx/FixedRVXRecord.h"

#include <cstdint>

/// Type 80: the header of a satellite group. Body: 3 bytes carried through,
/// the item count (the most significant byte of the 32-bit word at 0), a
/// value from 0 to 7, a value from 0 to 168 and a float from 0 to 3600. Up to
/// twelve type-81 items follow it.
class tRVXSatelliteGroupHeaderRecord
    : public tFixedRVXRecord<tRVXSatelliteGroupHeaderRecord, 80, 10>
{
public:
    [[nodiscard]] std::uint8_t GetItemCount() const { return Get<std::uint8_t>(3); }
    void SetItemCount(std::uint8_t count) { Set<std::uint8_t>(3, count); }

    [[nodiscard]] bool IsValid() const override
    {
        return IsInRange<std::uint8_t>(4, 0, 7) && IsInRange<std::uint8_t>(5, 0, 168)
               && IsInRange<float>(6, 0.0f, 3600.0f);
    }
};
