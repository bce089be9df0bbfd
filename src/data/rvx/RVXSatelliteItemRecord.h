#pragma once

#include "data/rvx/FixedRVXRecord.h"
#include "data/rvx/RVXRanges.h"

#include <cstdint>

/// Types 81 and 82: a satellite item. Body: satellite number (byte), 3 bytes,
/// a double at 4 and floats at 12 and 16. Type 81 is an item of a satellite
/// group (type 80); type 82 has the same layout and no reader of the program
/// interprets it.
template <std::uint16_t TType>
class tRVXSatelliteItemRecord : public tFixedRVXRecord<tRVXSatelliteItemRecord<TType>, TType, 20>
{
public:
    [[nodiscard]] std::uint8_t GetSatellite() const { return this->template Get<std::uint8_t>(0); }

    [[nodiscard]] bool IsValid() const override
    {
        return this->template IsInRange<std::uint8_t>(0, rvx::kMinSatellite, rvx::kMaxSatellite)
               && this->template IsFiniteAt<double>(4) && this->template IsFiniteAt<float>(12)
               && this->template IsFiniteAt<float>(16);
    }
};

using tRVXSatelliteGroupItemRecord = tRVXSatelliteItemRecord<81>;
using tRVXSatelliteItem82Record = tRVXSatelliteItemRecord<82>;
