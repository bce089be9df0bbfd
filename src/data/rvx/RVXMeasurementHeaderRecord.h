#pragma once

#include "data/rvx/FixedRVXRecord.h"

#include <cstdint>

/// Type 70: the header of a measurement group. Body: time of week in
/// milliseconds (double, 0 to 604800000), a double, the item count (1 to
/// 12) and a byte carried through. The type-71 and type-72 items follow it.
class tRVXMeasurementHeaderRecord : public tFixedRVXRecord<tRVXMeasurementHeaderRecord, 70, 18>
{
public:
    [[nodiscard]] double GetTimeOfWeekMs() const { return Get<double>(0); }
    [[nodiscard]] std::uint8_t GetItemCount() const { return Get<std::uint8_t>(16); }
    void SetItemCount(std::uint8_t count) { Set<std::uint8_t>(16, count); }

    [[nodiscard]] bool IsValid() const override
    {
        return IsInRange<double>(0, 0.0, 604800000.0) && IsFiniteAt<double>(8)
               && IsInRange<std::uint8_t>(16, 1, 12);
    }
};
