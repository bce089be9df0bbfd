#pragma once

#include "data/rvx/FixedRVXRecord.h"

#include <cstddef>
#include <cstdint>

/// Type 30: three float values (each from -3e8 to 3e8), a time offset that is
/// not negative and a 16-bit value.
class tRVXTimedThreeValueRecord : public tFixedRVXRecord<tRVXTimedThreeValueRecord, 30, 18>
{
public:
    [[nodiscard]] float GetValue(std::size_t i) const { return Get<float>(4 * i); }
    void SetValue(std::size_t i, float value) { Set<float>(4 * i, value); }

    [[nodiscard]] float GetTimeOffset() const { return Get<float>(12); }
    void SetTimeOffset(double seconds) { Set<float>(12, static_cast<float>(seconds)); }

    [[nodiscard]] std::uint16_t GetWord() const { return Get<std::uint16_t>(16); }
    void SetWord(std::uint16_t value) { Set<std::uint16_t>(16, value); }

    [[nodiscard]] bool IsValid() const override
    {
        return IsInRange<float>(0, -3e8f, 3e8f) && IsInRange<float>(4, -3e8f, 3e8f)
               && IsInRange<float>(8, -3e8f, 3e8f) && IsFiniteAt<float>(12)
               && GetTimeOffset() >= 0.0f;
    }
};
