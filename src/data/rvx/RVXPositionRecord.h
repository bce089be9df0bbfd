#pragma once

#include "data/rvx/FixedRVXRecord.h"
#include "data/rvx/RVXRanges.h"

#include <cstdint>
#include <span>

/// Type 29: a recorded position as offsets from the reference point of the
/// file header: latitude and longitude offsets in radians, height offset in
/// metres, the time offset in seconds after the file's base time, and the
/// position flags (0x08: a height that the height offset does not adjust).
class tRVXPositionRecord : public tFixedRVXRecord<tRVXPositionRecord, 29, 18>
{
public:
    /// Position flag: the height is not adjusted by the file's height offset.
    static constexpr std::uint16_t kFlagFixedHeight = 0x08;

    tRVXPositionRecord() = default;

    tRVXPositionRecord(float latitudeOffset,
                       float longitudeOffset,
                       float heightOffset,
                       double timeOffset,
                       std::uint16_t flags)
    {
        Set<float>(0, latitudeOffset);
        Set<float>(4, longitudeOffset);
        Set<float>(8, heightOffset);
        Set<float>(12, static_cast<float>(timeOffset));
        Set<std::uint16_t>(16, flags);
    }

    [[nodiscard]] float GetLatitudeOffset() const { return Get<float>(0); }
    [[nodiscard]] float GetLongitudeOffset() const { return Get<float>(4); }
    [[nodiscard]] float GetHeightOffset() const { return Get<float>(8); }
    [[nodiscard]] float GetTimeOffset() const { return Get<float>(12); }
    [[nodiscard]] std::uint16_t GetFlags() const { return Get<std::uint16_t>(16); }

    [[nodiscard]] bool IsValid() const override
    {
        return IsInRange<float>(0, -rvx::kPiF, rvx::kPiF)
               && IsInRange<float>(4, -rvx::kTwoPiF, rvx::kTwoPiF)
               && IsInRange<float>(8, -4900000.0f, 4900000.0f) && IsFiniteAt<float>(12);
    }

    /// The rule applied to a body embedded in another record.
    [[nodiscard]] static bool IsValidBody(std::span<const std::uint8_t, kBodySize> body)
    {
        tRVXPositionRecord record;
        record.SetBody(body);
        return record.IsValid();
    }
};
