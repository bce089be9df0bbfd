#pragma once

#include "data/rvx/FixedRVXRecord.h"
#include "data/rvx/RVXRanges.h"

/// Type 26: an angle from -pi to pi, an angle from -2pi to 2pi, a float and a
/// float that is not negative. No reader of the program interprets it.
class tRVXAngleValueRecord : public tFixedRVXRecord<tRVXAngleValueRecord, 26, 16>
{
public:
    [[nodiscard]] bool IsValid() const override
    {
        return IsInRange<float>(0, -rvx::kPiF, rvx::kPiF)
               && IsInRange<float>(4, -rvx::kTwoPiF, rvx::kTwoPiF) && IsFiniteAt<float>(8)
               && IsFiniteAt<float>(12) && Get<float>(12) >= 0.0f;
    }
};
