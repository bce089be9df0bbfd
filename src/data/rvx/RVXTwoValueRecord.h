#pragma once

#include "data/rvx/FixedRVXRecord.h"

/// Type 28: two floats, the second from -3e8 to 3e8. No reader of the
/// program interprets it.
class tRVXTwoValueRecord : public tFixedRVXRecord<tRVXTwoValueRecord, 28, 8>
{
public:
    [[nodiscard]] bool IsValid() const override
    {
        return IsFiniteAt<float>(0) && IsInRange<float>(4, -3e8f, 3e8f);
    }
};
