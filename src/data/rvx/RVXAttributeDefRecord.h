#pragma once

#include "data/rvx/FixedRVXRecord.h"

#include <cstdint>
#include <string_view>

/// Type 54, attribute definition (110-byte body), following its attribute
/// item: attribute number (int16) at 0, definition flags at 2 (0xCB in new
/// records; 0x20 marks a text that names a file), value kind (signed byte, 0
/// to 6) at 3, the word at 6 (a text's length; a menu's default item counted
/// from 1; for times and dates, bit 0 a time's 24-hour clock and bit 1 the
/// current-time default; a number attribute keeps its default as a double
/// from 6), int16 at 8, the maximum at 14 and the minimum at 22 (doubles),
/// the decimals (int16) at 30 and the default text from 32.
///
/// Reading accepts the older, shorter bodies (36 to 109 bytes) and a 112-byte
/// body, and brings them up to date.
class tRVXAttributeDefRecord : public tFixedRVXRecord<tRVXAttributeDefRecord, 54, 110>
{
public:
    static constexpr std::uint8_t kNewFlags = 0xCB;

    enum Kind : std::int8_t
    {
        kNone = 0,
        kNumber = 1,
        kText = 2,
        kMenu = 3,
        kTime = 4,
        kDate = 5,
    };

    tRVXAttributeDefRecord() { SetFlags(kNewFlags); }

    /// Lengths 36 to 110 and 112; any other answers kStatusBodyRead.
    [[nodiscard]] std::int32_t ReadBody(tRVXFile& file, std::int32_t length) override;

    [[nodiscard]] bool IsValid() const override { return IsInRange<std::int8_t>(3, 0, 6); }

    [[nodiscard]] std::int16_t GetAttributeNumber() const { return Get<std::int16_t>(0); }
    void SetAttributeNumber(std::int16_t number) { Set<std::int16_t>(0, number); }
    [[nodiscard]] std::uint8_t GetFlags() const { return Get<std::uint8_t>(2); }
    void SetFlags(std::uint8_t flags) { Set<std::uint8_t>(2, flags); }
    [[nodiscard]] std::int8_t GetKind() const { return Get<std::int8_t>(3); }
    void SetKind(std::int8_t kind) { Set<std::int8_t>(3, kind); }
    [[nodiscard]] std::int16_t GetWord6() const { return Get<std::int16_t>(6); }
    void SetWord6(std::int16_t value) { Set<std::int16_t>(6, value); }
    /// The int16 at 8: 1 or 2, any other value reads as 0.
    [[nodiscard]] std::int16_t GetWord8() const
    {
        const auto value = Get<std::int16_t>(8);
        return value == 1 || value == 2 ? value : std::int16_t{0};
    }
    void SetWord8(std::int16_t value) { Set<std::int16_t>(8, value); }

    /// The default of a number attribute (the double at 6).
    [[nodiscard]] double GetDefaultNumber() const { return Get<double>(6); }
    void SetDefaultNumber(double value) { Set<double>(6, value); }
    [[nodiscard]] double GetMaximum() const { return Get<double>(14); }
    void SetMaximum(double value) { Set<double>(14, value); }
    [[nodiscard]] double GetMinimum() const { return Get<double>(22); }
    void SetMinimum(double value) { Set<double>(22, value); }
    [[nodiscard]] std::int16_t GetDecimals() const { return Get<std::int16_t>(30); }
    void SetDecimals(std::int16_t decimals) { Set<std::int16_t>(30, decimals); }
    /// The default of a text attribute, NUL-terminated from 32 (at most 77
    /// bytes).
    [[nodiscard]] std::string_view GetDefaultText() const { return GetText(32).substr(0, 77); }
    void SetDefaultText(std::string_view text) { SetText(32, 78, 77, text); }

private:
    void Upgrade();
};
