#pragma once

#include "data/rvx/FixedRVXRecord.h"
#include "data/rvx/RVXRanges.h"

#include <cstdint>

/// Type 55: the offset of a feature from its recorded positions. Distances
/// in metres, angles in radians. For a left/right offset (kind 2) the bearing
/// is pi/2 for right and 3pi/2 for left; a bearing of pi or more is left.
class tRVXOffsetRecord : public tFixedRVXRecord<tRVXOffsetRecord, 55, 46>
{
public:
    static constexpr std::int16_t kKindBearing = 0;
    static constexpr std::int16_t kKindLeftRight = 2;

    [[nodiscard]] std::int16_t GetVectorMark() const { return Get<std::int16_t>(2); }
    void SetVectorMark(std::int16_t value) { Set<std::int16_t>(2, value); }

    [[nodiscard]] float GetHorizontalDistance() const { return Get<float>(4); }
    void SetHorizontalDistance(float metres) { Set<float>(4, metres); }

    [[nodiscard]] float GetBearing() const { return Get<float>(8); }
    void SetBearing(float radians) { Set<float>(8, radians); }

    [[nodiscard]] float GetInclination() const { return Get<float>(12); }
    void SetInclination(float radians) { Set<float>(12, radians); }

    [[nodiscard]] float GetSlopeDistance() const { return Get<float>(16); }
    void SetSlopeDistance(float metres) { Set<float>(16, metres); }

    /// Bit 0 of byte 20: the three extra floats at 34, 38 and 42 are present.
    [[nodiscard]] bool HasExtraValues() const { return (Get<std::uint8_t>(20) & 1) != 0; }

    [[nodiscard]] std::int16_t GetKind() const { return Get<std::int16_t>(32); }
    void SetKind(std::int16_t kind) { Set<std::int16_t>(32, kind); }

    /// A left/right offset whose bearing points left.
    [[nodiscard]] bool IsLeftOffset() const
    {
        return GetKind() == kKindLeftRight && GetBearing() >= rvx::kPiF;
    }

    [[nodiscard]] bool IsValid() const override
    {
        const bool extras =
            !HasExtraValues()
            || (IsFiniteAt<float>(34) && IsFiniteAt<float>(38) && IsFiniteAt<float>(42));
        return IsFiniteAt<float>(4) && IsFiniteAt<float>(8) && IsFiniteAt<float>(12)
               && IsFiniteAt<float>(16) && IsInRange<std::int16_t>(32, 0, 2) && extras;
    }
};
