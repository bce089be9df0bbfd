#pragma once

#include "data/rvx/FixedRVXRecord.h"

/// Type 72: the second part of a measurement group item. Body: 10 bytes
/// carried through, a double at 10, a float at 18 and a 16-bit value at 20.
class tRVXMeasurementSecondItemRecord
    : public tFixedRVXRecord<tRVXMeasurementSecondItemRecord, 72, 22>
{
public:
    [[nodiscard]] bool IsValid() const override
    {
        return IsFiniteAt<double>(10) && IsFiniteAt<float>(18);
    }
};
