#pragma once

#include "data/rvx/FixedRVXRecord.h"
#include "data/rvx/RVXRanges.h"

#include <cstddef>
#include <cstdint>
#include <span>

/// Type 75: a satellite parameter set of floats and doubles, with a time of
/// week (float) at 42. Its body is also embedded in type 78.
class tRVXSatelliteParameterRecord : public tFixedRVXRecord<tRVXSatelliteParameterRecord, 75, 130>
{
public:
    [[nodiscard]] float GetTimeOfWeek() const { return Get<float>(42); }

    [[nodiscard]] bool IsValid() const override
    {
        for (const std::size_t offset : {2, 6, 18, 30, 42, 58, 70, 82, 86}) {
            if (!IsFiniteAt<float>(offset)) {
                return false;
            }
        }
        for (const std::size_t offset : {10, 22, 34, 50, 62, 74, 90, 98, 106, 114, 122}) {
            if (!IsFiniteAt<double>(offset)) {
                return false;
            }
        }
        return IsInRange<float>(42, 0.0f, rvx::kWeekSecondsF);
    }

    /// The rule applied to a body embedded in another record.
    [[nodiscard]] static bool IsValidBody(std::span<const std::uint8_t, kBodySize> body)
    {
        tRVXSatelliteParameterRecord record;
        record.SetBody(body);
        return record.IsValid();
    }
};
