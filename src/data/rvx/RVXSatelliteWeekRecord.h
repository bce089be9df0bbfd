#pragma once

#include "data/rvx/FixedRVXRecord.h"
#include "data/rvx/RVXRanges.h"

#include <cstdint>

/// Type 73: a satellite record with a GPS week and two times of week.
/// Body: satellite number (int16), time of week (float) at 2, GPS week
/// (int16, 1 to 2080) at 6, a float at 8, a second time of week (float) at
/// 12, floats at 16 to 36 and 2 bytes at 40.
class tRVXSatelliteWeekRecord : public tFixedRVXRecord<tRVXSatelliteWeekRecord, 73, 42>
{
public:
    [[nodiscard]] std::int16_t GetSatellite() const { return Get<std::int16_t>(0); }
    [[nodiscard]] std::int16_t GetWeek() const { return Get<std::int16_t>(6); }

    [[nodiscard]] bool IsValid() const override
    {
        if (!IsInRange<std::int16_t>(0, rvx::kMinSatellite, rvx::kMaxSatellite)
            || !IsInRange<std::int16_t>(6, 1, rvx::kMaxGpsWeek)
            || !IsInRange<float>(2, 0.0f, rvx::kWeekSecondsF)
            || !IsInRange<float>(12, 0.0f, rvx::kWeekSecondsF) || !IsFiniteAt<float>(8)) {
            return false;
        }
        for (std::size_t offset = 16; offset <= 36; offset += 4) {
            if (!IsFiniteAt<float>(offset)) {
                return false;
            }
        }
        return true;
    }
};
