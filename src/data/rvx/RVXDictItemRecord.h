#pragma once

#include "data/rvx/FixedRVXRecord.h"
#include "data/rvx/RVXRanges.h"

#include <cstdint>
#include <string>
#include <string_view>

/// Type 52, data dictionary item (94-byte body): a feature type, an
/// attribute of a feature type or a menu value of an attribute.
///
/// | 0 own code (4 chars) | 4 name[22] | 26 text[8] | 34 text[8] | 42 text[42] |
/// | 84 item flags | 85 - | 86 parent code (4 chars; four blanks for a feature
/// type) | 90 - | 91 item level | 92 int16 attribute number |
class tRVXDictItemRecord : public tFixedRVXRecord<tRVXDictItemRecord, 52, 94>
{
public:
    static constexpr std::uint8_t kPointType = 0x01;
    static constexpr std::uint8_t kLineType = 0x02;
    static constexpr std::uint8_t kGeneratedArea = 0x04;
    static constexpr std::uint8_t kFeatureTypeItem = 0x20;
    static constexpr std::uint8_t kAttributeItem = 0x40;

    /// Reads 94 bytes whatever the length (a shorter record then fails its
    /// trailer check); a parent code that starts with 0 becomes four blanks.
    [[nodiscard]] std::int32_t ReadBody(tRVXFile& file, std::int32_t length) override;

    [[nodiscard]] bool IsValid() const override
    {
        return HasCode(0) && TextLength(4) <= 22 && TextLength(26) <= 8 && TextLength(34) <= 8
               && TextLength(42) <= 42;
    }

    /// The own code: the 4 bytes at 0 up to a NUL.
    [[nodiscard]] std::string GetCode() const { return rvx::CodeText(m_body.data()); }
    /// The first 4 characters of code, zero-padded.
    void SetCode(std::string_view code) { SetText(0, 4, 4, code); }

    [[nodiscard]] std::string_view GetName() const { return GetText(4).substr(0, 22); }
    void SetName(std::string_view name) { SetText(4, 22, 21, name); }

    [[nodiscard]] std::string_view GetText26() const { return GetText(26).substr(0, 8); }
    [[nodiscard]] std::string_view GetText34() const { return GetText(34).substr(0, 8); }
    [[nodiscard]] std::string_view GetText42() const { return GetText(42).substr(0, 42); }

    [[nodiscard]] std::uint8_t GetFlags() const { return Get<std::uint8_t>(84); }
    void SetFlags(std::uint8_t flags) { Set<std::uint8_t>(84, flags); }

    [[nodiscard]] std::string GetParentCode() const { return rvx::CodeText(m_body.data() + 86); }
    void SetParentCode(std::string_view code) { SetText(86, 4, 4, code); }

    [[nodiscard]] std::uint8_t GetLevel() const { return Get<std::uint8_t>(91); }
    void SetLevel(std::uint8_t level) { Set<std::uint8_t>(91, level); }

    [[nodiscard]] std::int16_t GetAttributeNumber() const { return Get<std::int16_t>(92); }
    void SetAttributeNumber(std::int16_t number) { Set<std::int16_t>(92, number); }
};
