#pragma once

#include "data/rvx/FixedRVXRecord.h"

#include <cstdint>

/// Type 54, attribute definition (110-byte body), following its attribute
/// item: attribute number (int16) at 0, definition flags at 2 (0xCB in new
/// records), value kind (signed byte, 0 to 6) at 3, int16 at 6 (text length
/// for text attributes), int16 at 8, doubles at 14 and 22, int16 at 30,
/// kind-dependent data at 32.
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

private:
    void Upgrade();
};
