#pragma once

#include "data/rvx/FixedRVXRecord.h"
#include "data/rvx/RVXRanges.h"
#include "data/rvx/RVXSatelliteParameterRecord.h"

#include <cstdint>

/// Type 78: a satellite record with a parameter set. Body: satellite number
/// (int16), a time of week (float, -1 when there is none) at 2, GPS week
/// (int16, 0 to 2080) at 6, 6 bytes at 8, a time of week (float) at 14,
/// floats at 18 to 34 and a type-75 body at 38.
class tRVXSatelliteParameterSetRecord
    : public tFixedRVXRecord<tRVXSatelliteParameterSetRecord, 78, 168>
{
public:
    [[nodiscard]] std::int16_t GetSatellite() const { return Get<std::int16_t>(0); }
    [[nodiscard]] std::int16_t GetWeek() const { return Get<std::int16_t>(6); }

    [[nodiscard]] bool IsValid() const override
    {
        const float firstTime = Get<float>(2);
        const bool firstTimeOk =
            firstTime == -1.0f || IsInRange<float>(2, 0.0f, rvx::kWeekSecondsF);
        return IsInRange<std::int16_t>(0, rvx::kMinSatellite, rvx::kMaxSatellite) && firstTimeOk
               && IsInRange<std::int16_t>(6, 0, rvx::kMaxGpsWeek)
               && IsInRange<float>(14, 0.0f, rvx::kWeekSecondsF) && IsFiniteAt<float>(18)
               && IsFiniteAt<float>(22) && IsFiniteAt<float>(26) && IsFiniteAt<float>(30)
               && IsFiniteAt<float>(34)
               && tRVXSatelliteParameterRecord::IsValidBody(
                   GetBody().subspan<38, tRVXSatelliteParameterRecord::kBodySize>());
    }
};
