#pragma once

#include "data/rvx/FixedRVXRecord.h"

/// Type 56: one float, finite in a valid record. No reader of the program
/// interprets it.
class tRVXSingleValueRecord : public tFixedRVXRecord<tRVXSingleValueRecord, 56, 4>
{
public:
    [[nodiscard]] float GetValue() const { return Get<float>(0); }
    void SetValue(float value) { Set<float>(0, value); }

    [[nodiscard]] bool IsValid() const override { return IsFiniteAt<float>(0); }
};
