#pragma once

#include "data/rvx/FixedRVXRecord.h"

#include <cstdint>

/// Type 49: closes a feature. Its one 16-bit value is carried through.
class tRVXFeatureEndRecord : public tFixedRVXRecord<tRVXFeatureEndRecord, 49, 2>
{
public:
    [[nodiscard]] std::int16_t GetValue() const { return Get<std::int16_t>(0); }
    void SetValue(std::int16_t value) { Set<std::int16_t>(0, value); }
};
