#pragma once

#include "data/rvx/FixedRVXRecord.h"

#include <cstdint>

/// Types 243 to 247: one 32-bit value each, always valid. No reader of the
/// program interprets them.
template <std::uint16_t TType>
class tRVXWordValueRecord : public tFixedRVXRecord<tRVXWordValueRecord<TType>, TType, 4>
{
    static_assert(TType >= 243 && TType <= 247);

public:
    [[nodiscard]] std::uint32_t GetValue() const { return this->template Get<std::uint32_t>(0); }
    void SetValue(std::uint32_t value) { this->template Set<std::uint32_t>(0, value); }
};
