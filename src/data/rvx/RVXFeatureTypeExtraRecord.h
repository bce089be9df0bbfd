#pragma once

#include "data/rvx/FixedRVXRecord.h"

#include <cstdint>
#include <span>
#include <string_view>

/// Type 248, extra record of a feature type (92-byte body): version (int16)
/// at 0, the feature type's code (NUL-terminated text) at 2, doubles at 6,
/// 14, 22, 34, 44 and 52, four-byte values at 60 and 64, the rest carried
/// through.
class tRVXFeatureTypeExtraRecord : public tFixedRVXRecord<tRVXFeatureTypeExtraRecord, 248, 92>
{
public:
    tRVXFeatureTypeExtraRecord() = default;
    /// Made from a body: when the doubles at 6 and 14 are both 0, so is the
    /// double at 34.
    explicit tRVXFeatureTypeExtraRecord(std::span<const std::uint8_t, 92> body);

    /// A fixed-size read, then the upgrade of older versions.
    [[nodiscard]] std::int32_t ReadBody(tRVXFile& file, std::int32_t length) override;

    [[nodiscard]] bool IsValid() const override
    {
        return IsFiniteAt<double>(6) && IsFiniteAt<double>(14) && IsFiniteAt<double>(22)
               && IsFiniteAt<double>(34) && IsFiniteAt<double>(44) && IsFiniteAt<double>(52);
    }

    [[nodiscard]] std::int16_t GetVersion() const { return Get<std::int16_t>(0); }
    void SetVersion(std::int16_t version) { Set<std::int16_t>(0, version); }

    /// The feature type's code, read as a text from offset 2.
    [[nodiscard]] std::string_view GetCode() const { return GetText(2); }

    /// The value at 60 (first) or 64 (second) as a 32-bit number, its most
    /// significant byte first.
    [[nodiscard]] std::uint32_t GetFirstValue() const { return ValueAt(60); }
    [[nodiscard]] std::uint32_t GetSecondValue() const { return ValueAt(64); }
    /// Refused (false, the field unchanged) when the number's four bytes are
    /// neither all zero nor all non-zero.
    [[nodiscard]] bool SetFirstValue(std::uint32_t value) { return SetValueAt(60, value); }
    [[nodiscard]] bool SetSecondValue(std::uint32_t value) { return SetValueAt(64, value); }

private:
    void ClearDependentDouble();
    [[nodiscard]] std::uint32_t ValueAt(std::size_t offset) const;
    [[nodiscard]] bool SetValueAt(std::size_t offset, std::uint32_t value);
};
