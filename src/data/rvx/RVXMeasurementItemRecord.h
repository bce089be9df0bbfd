#pragma once

#include "data/rvx/FixedRVXRecord.h"
#include "data/rvx/RVXRanges.h"

#include <cstdint>

/// Type 71: an item of a measurement group. Body: satellite number (byte),
/// flags (bit 0: the item has a type-72 second part), 8 bytes carried
/// through, doubles at 10 and 18, a float at 26 and a 16-bit value at 28.
class tRVXMeasurementItemRecord : public tFixedRVXRecord<tRVXMeasurementItemRecord, 71, 30>
{
public:
    [[nodiscard]] std::uint8_t GetSatellite() const { return Get<std::uint8_t>(0); }
    [[nodiscard]] std::uint8_t GetFlags() const { return Get<std::uint8_t>(1); }
    /// Bit 0 of the flags: a second part (type 72) follows this item.
    [[nodiscard]] bool HasSecondPart() const { return (GetFlags() & 1) != 0; }

    [[nodiscard]] bool IsValid() const override
    {
        return IsInRange<std::uint8_t>(0, rvx::kMinSatellite, rvx::kMaxSatellite)
               && IsFiniteAt<double>(10) && IsFiniteAt<double>(18) && IsFiniteAt<float>(26);
    }
};
