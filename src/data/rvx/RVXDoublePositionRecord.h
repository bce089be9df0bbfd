#pragma once

#include "data/rvx/FixedRVXRecord.h"
#include "data/rvx/RVXRanges.h"

#include <cstdint>

/// Types 21 and 23: a position in double precision: latitude and longitude
/// in radians, height in metres, time of week in seconds, then 2 bytes
/// carried through. The two types share layout and rule; no reader of the
/// program interprets them.
template <std::uint16_t TType>
class tRVXDoublePositionRecord : public tFixedRVXRecord<tRVXDoublePositionRecord<TType>, TType, 34>
{
public:
    [[nodiscard]] bool IsValid() const override
    {
        return this->template IsInRange<double>(0, -rvx::kHalfPi, rvx::kHalfPi)
               && this->template IsInRange<double>(8, -rvx::kPi, rvx::kPi)
               && this->template IsInRange<double>(16, -100000.0, 4800000.0)
               && this->template IsInRange<double>(24, 0.0, rvx::kWeekSeconds);
    }
};

using tRVXDoublePosition21Record = tRVXDoublePositionRecord<21>;
using tRVXDoublePosition23Record = tRVXDoublePositionRecord<23>;
