#pragma once

#include "core/values/Point3.h"
#include "data/rvx/RVXStatisticsRecord.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

/// The statistics of the positions a data file holds, for its three type-3
/// records (coordinates 7, 8 and 9): count, minimum, maximum, mean and
/// spread of each coordinate. The range starts from the first position.
class tCoordinateStatistics
{
public:
    static constexpr std::int16_t kFirstCoordinate = 7;

    void Add(const tPoint3& point)
    {
        const std::array<double, 3> values = {point.x, point.y, point.z};
        for (std::size_t c = 0; c < values.size(); ++c) {
            tSums& s = m_sums.at(c);
            const double v = values.at(c);
            if (m_count == 0 || v < s.minimum) {
                s.minimum = v;
            }
            if (m_count == 0 || v > s.maximum) {
                s.maximum = v;
            }
            s.sum += v;
            s.sumOfSquares += v * v;
        }
        ++m_count;
    }

    [[nodiscard]] std::int32_t GetCount() const { return m_count; }

    /// The record of coordinate c (0, 1 or 2): all values 0 without
    /// positions, spread 0 for one.
    [[nodiscard]] std::unique_ptr<tRVXStatisticsRecord> MakeRecord(std::size_t c) const
    {
        const tSums& s = m_sums.at(c);
        const double n = static_cast<double>(m_count);
        const double mean = m_count > 0 ? s.sum / n : 0.0;
        const double spread =
            m_count > 1 ? std::sqrt(std::fabs(s.sumOfSquares - s.sum * s.sum / n) / (n - 1.0))
                        : 0.0;
        return std::make_unique<tRVXStatisticsRecord>(
            static_cast<std::int16_t>(kFirstCoordinate + static_cast<std::int16_t>(c)), m_count,
            s.minimum, s.maximum, mean, spread);
    }

private:
    struct tSums
    {
        double minimum = 0.0;
        double maximum = 0.0;
        double sum = 0.0;
        double sumOfSquares = 0.0;
    };

    std::int32_t m_count = 0;
    std::array<tSums, 3> m_sums{};
};
