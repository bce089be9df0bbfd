#pragma once

#include "data/rvx/FixedRVXRecord.h"
#include "data/rvx/RVXPositionRecord.h"

/// Type 57: a float, then a position body of type 29 (bytes 4 to 21), then 2
/// bytes carried through. No reader of the program interprets it.
class tRVXOffsetPositionValueRecord : public tFixedRVXRecord<tRVXOffsetPositionValueRecord, 57, 24>
{
public:
    [[nodiscard]] bool IsValid() const override
    {
        return IsFiniteAt<float>(0)
               && tRVXPositionRecord::IsValidBody(
                   GetBody().subspan<4, tRVXPositionRecord::kBodySize>());
    }
};
