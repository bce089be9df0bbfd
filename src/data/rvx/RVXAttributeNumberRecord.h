#pragma once

#include "data/rvx/FixedRVXRecord.h"
#include "data/rvx/RVXRanges.h"

#include <cstdint>
#include <string>
#include <string_view>

/// Type 251: the value of an attribute of the current feature as a number,
/// by the attribute's code. Body: code (4 characters, no terminator), time
/// offset (float), value kind (8 for a number), a byte taken from the
/// attribute's definition, the value (double).
class tRVXAttributeNumberRecord : public tFixedRVXRecord<tRVXAttributeNumberRecord, 251, 18>
{
public:
    /// The value kind of a number; readers take the value only with it.
    static constexpr std::uint8_t kNumberKind = 8;

    tRVXAttributeNumberRecord() = default;

    /// The code (first four characters, zero-padded), the offset as a float,
    /// value kind 8, the definition byte and the value.
    tRVXAttributeNumberRecord(std::string_view code,
                              double timeOffset,
                              std::uint8_t definitionByte,
                              double value)
    {
        rvx::StoreCode(m_body.data(), code);
        Set<float>(4, static_cast<float>(timeOffset));
        Set<std::uint8_t>(8, kNumberKind);
        Set<std::uint8_t>(9, definitionByte);
        Set<double>(10, value);
    }

    [[nodiscard]] std::string GetCode() const { return rvx::CodeText(m_body.data()); }
    [[nodiscard]] float GetTimeOffset() const { return Get<float>(4); }
    [[nodiscard]] std::uint8_t GetValueKind() const { return Get<std::uint8_t>(8); }
    [[nodiscard]] std::uint8_t GetDefinitionByte() const { return Get<std::uint8_t>(9); }
    [[nodiscard]] double GetValue() const { return Get<double>(10); }

    [[nodiscard]] bool IsValid() const override
    {
        return HasCode(0) && IsFiniteAt<float>(4) && IsInRange<std::uint8_t>(8, 0, 8);
    }
};
