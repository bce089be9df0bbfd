#pragma once

#include "data/rvx/FixedRVXRecord.h"

#include <cstdint>

/// Type 86: opens a segment of a line or area feature whose positions are
/// averaged into one vertex. Its 32-bit value (0 in new records) is carried
/// through.
class tRVXSegmentStartRecord : public tFixedRVXRecord<tRVXSegmentStartRecord, 86, 4>
{
public:
    [[nodiscard]] std::uint32_t GetValue() const { return Get<std::uint32_t>(0); }
    void SetValue(std::uint32_t value) { Set<std::uint32_t>(0, value); }
};
