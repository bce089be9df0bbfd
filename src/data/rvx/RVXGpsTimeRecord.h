#pragma once

#include "data/rvx/FixedRVXRecord.h"
#include "data/rvx/RVXTime.h"

#include <cstdint>

/// Type 16, GPS time (10-byte body): seconds of week (float) at 0, GPS week
/// (int16) at 4, a float at 6 (0 in records made from a time value).
class tRVXGpsTimeRecord : public tFixedRVXRecord<tRVXGpsTimeRecord, 16, 10>
{
public:
    tRVXGpsTimeRecord() = default;
    /// Made from a time: week and seconds of week after the GPS epoch.
    explicit tRVXGpsTimeRecord(rvx::FileTime time);

    [[nodiscard]] bool IsValid() const override;

    [[nodiscard]] float GetSecondsOfWeek() const { return Get<float>(0); }
    void SetSecondsOfWeek(float seconds) { Set<float>(0, seconds); }
    [[nodiscard]] std::int16_t GetWeek() const { return Get<std::int16_t>(4); }
    void SetWeek(std::int16_t week) { Set<std::int16_t>(4, week); }
    [[nodiscard]] float GetValue() const { return Get<float>(6); }
    void SetValue(float value) { Set<float>(6, value); }

    /// (week x 604800 + seconds of week) x 10^7, in extended precision and
    /// truncated, after the GPS epoch.
    [[nodiscard]] rvx::FileTime GetTicks() const;
    /// Sets week and seconds of week from a time; the float at 6 becomes 0.
    void SetTicks(rvx::FileTime time);
};
