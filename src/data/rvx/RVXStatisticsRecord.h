#pragma once

#include "data/rvx/FixedRVXRecord.h"

#include <cmath>
#include <cstdint>

/// Type 3: the statistics of one coordinate over the positions of a file.
/// Body: which coordinate (7 first, 8 second, 9 third), the number of values,
/// minimum, maximum, mean and spread (doubles).
class tRVXStatisticsRecord : public tFixedRVXRecord<tRVXStatisticsRecord, 3, 38>
{
public:
    tRVXStatisticsRecord() = default;

    tRVXStatisticsRecord(std::int16_t coordinate,
                         std::int32_t count,
                         double minimum,
                         double maximum,
                         double mean,
                         double spread)
    {
        Set<std::int16_t>(0, coordinate);
        Set<std::int32_t>(2, count);
        Set<double>(6, minimum);
        Set<double>(14, maximum);
        Set<double>(22, mean);
        Set<double>(30, spread);
    }

    [[nodiscard]] std::int16_t GetCoordinate() const { return Get<std::int16_t>(0); }
    [[nodiscard]] std::int32_t GetCount() const { return Get<std::int32_t>(2); }
    [[nodiscard]] double GetMinimum() const { return Get<double>(6); }
    [[nodiscard]] double GetMaximum() const { return Get<double>(14); }
    [[nodiscard]] double GetMean() const { return Get<double>(22); }
    [[nodiscard]] double GetSpread() const { return Get<double>(30); }

    /// The statistics rule: all finite, minimum <= mean <= maximum and
    /// maximum - minimum >= spread.
    [[nodiscard]] static bool IsStatisticsRule(double minimum,
                                               double maximum,
                                               double mean,
                                               double spread)
    {
        return std::isfinite(minimum) && std::isfinite(maximum) && std::isfinite(mean)
               && std::isfinite(spread) && minimum <= maximum && minimum <= mean && mean <= maximum
               && maximum - minimum >= spread;
    }

    [[nodiscard]] bool IsValid() const override
    {
        return IsStatisticsRule(GetMinimum(), GetMaximum(), GetMean(), GetSpread());
    }
};
