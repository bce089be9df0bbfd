#pragma once

#include "data/rvx/FixedRVXRecord.h"
#include "data/rvx/RVXRanges.h"

/// Type 25: three double values with the time of week as a double, then 2
/// bytes carried through. No reader of the program interprets it.
class tRVXThreeDoubleTimeRecord : public tFixedRVXRecord<tRVXThreeDoubleTimeRecord, 25, 34>
{
public:
    [[nodiscard]] bool IsValid() const override
    {
        return IsFiniteAt<double>(0) && IsFiniteAt<double>(8) && IsFiniteAt<double>(16)
               && IsInRange<double>(24, 0.0, rvx::kWeekSeconds);
    }
};
