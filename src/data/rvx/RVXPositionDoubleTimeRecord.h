#pragma once

#include "data/rvx/FixedRVXRecord.h"
#include "data/rvx/RVXRanges.h"

/// Type 18: a position in single precision with the time of week as a
/// double, then 2 bytes carried through. No reader of the program
/// interprets it.
class tRVXPositionDoubleTimeRecord : public tFixedRVXRecord<tRVXPositionDoubleTimeRecord, 18, 22>
{
public:
    [[nodiscard]] bool IsValid() const override
    {
        return IsInRange<float>(0, -rvx::kHalfPiF, rvx::kHalfPiF)
               && IsInRange<float>(4, -rvx::kPiF, rvx::kPiF)
               && IsInRange<float>(8, -100000.0f, 4800000.0f)
               && IsInRange<double>(12, 0.0, rvx::kWeekSeconds);
    }
};
