#pragma once

#include "data/rvx/FixedRVXRecord.h"
#include "data/rvx/RVXRanges.h"

/// Type 20: three float values with the time of week as a double, then 2
/// bytes carried through. No reader of the program interprets it.
class tRVXThreeValueDoubleTimeRecord
    : public tFixedRVXRecord<tRVXThreeValueDoubleTimeRecord, 20, 22>
{
public:
    [[nodiscard]] bool IsValid() const override
    {
        return IsFiniteAt<float>(0) && IsFiniteAt<float>(4) && IsFiniteAt<float>(8)
               && IsInRange<double>(12, 0.0, rvx::kWeekSeconds);
    }
};
