#pragma once

#include "data/rvx/FixedRVXRecord.h"
#include "data/rvx/RVXRanges.h"

#include <cstdint>

/// Type 74: a satellite record with a time. Body: satellite number (int16),
/// floats at 2, 6, 10 and 14, a time of week (double) at 18.
class tRVXSatelliteTimeRecord : public tFixedRVXRecord<tRVXSatelliteTimeRecord, 74, 26>
{
public:
    [[nodiscard]] std::int16_t GetSatellite() const { return Get<std::int16_t>(0); }
    [[nodiscard]] double GetTimeOfWeek() const { return Get<double>(18); }

    [[nodiscard]] bool IsValid() const override
    {
        return IsInRange<std::int16_t>(0, rvx::kMinSatellite, rvx::kMaxSatellite)
               && IsFiniteAt<float>(2) && IsFiniteAt<float>(6) && IsFiniteAt<float>(10)
               && IsFiniteAt<float>(14) && IsInRange<double>(18, 0.0, rvx::kWeekSeconds);
    }
};
