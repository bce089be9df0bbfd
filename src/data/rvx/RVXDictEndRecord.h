#pragma once

#include "data/rvx/FixedRVXRecord.h"

#include <cstdint>

/// Type 53, end of the data dictionary (2-byte body): one int16, written 0.
class tRVXDictEndRecord : public tFixedRVXRecord<tRVXDictEndRecord, 53, 2>
{
public:
    [[nodiscard]] std::int16_t GetValue() const { return Get<std::int16_t>(0); }
};
