#pragma once

#include "data/rvx/FixedRVXRecord.h"
#include "data/rvx/RVXRanges.h"

/// Type 17: a position in single precision: latitude and longitude in
/// radians, height in metres, time of week in seconds. No reader of the
/// program interprets it.
class tRVXSinglePositionRecord : public tFixedRVXRecord<tRVXSinglePositionRecord, 17, 16>
{
public:
    [[nodiscard]] bool IsValid() const override
    {
        return IsInRange<float>(0, -rvx::kHalfPiF, rvx::kHalfPiF)
               && IsInRange<float>(4, -rvx::kPiF, rvx::kPiF)
               && IsInRange<float>(8, -100000.0f, 4800000.0f)
               && IsInRange<float>(12, 0.0f, rvx::kWeekSecondsF);
    }
};
