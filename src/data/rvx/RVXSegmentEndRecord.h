#pragma once

#include "data/rvx/FixedRVXRecord.h"

#include <cstdint>

/// Type 87: closes a segment opened by type 86. Its 16-bit value is carried
/// through (0 in the end records the program makes itself).
class tRVXSegmentEndRecord : public tFixedRVXRecord<tRVXSegmentEndRecord, 87, 2>
{
public:
    [[nodiscard]] std::int16_t GetValue() const { return Get<std::int16_t>(0); }
    void SetValue(std::int16_t value) { Set<std::int16_t>(0, value); }
};
