#pragma once

#include "data/rvx/FixedRVXRecord.h"

#include <cstdint>
#include <string_view>

/// Type 252: a value with a short text: a float, a value kind (0 to 8), a
/// 16-bit value (0 or 1) and a NUL-terminated text of at most 20 characters
/// in a 28-byte field. No reader of the program interprets it.
class tRVXValueTextRecord : public tFixedRVXRecord<tRVXValueTextRecord, 252, 36>
{
public:
    static constexpr std::size_t kMaxTextLength = 20;

    [[nodiscard]] float GetValue() const { return Get<float>(0); }
    void SetValue(float value) { Set<float>(0, value); }

    [[nodiscard]] std::uint8_t GetValueKind() const { return Get<std::uint8_t>(4); }
    void SetValueKind(std::uint8_t kind) { Set<std::uint8_t>(4, kind); }

    [[nodiscard]] std::int16_t GetFlag() const { return Get<std::int16_t>(6); }
    void SetFlag(std::int16_t flag) { Set<std::int16_t>(6, flag); }

    /// The text up to its NUL, bounded by the body.
    [[nodiscard]] std::string_view GetValueText() const { return GetText(8); }
    /// Stores at most 20 characters and zeroes the rest of the field.
    void SetValueText(std::string_view text) { SetText(8, 28, kMaxTextLength, text); }

    [[nodiscard]] bool IsValid() const override
    {
        const std::int16_t flag = GetFlag();
        return IsFiniteAt<float>(0) && IsInRange<std::uint8_t>(4, 0, 8) && (flag == 0 || flag == 1)
               && TextLength(8) <= kMaxTextLength;
    }
};
