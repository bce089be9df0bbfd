#pragma once

#include "comui/coord/CoordinateSystem.h"
#include "comui/coord/Position.h"
#include "platform/kernel/Unset.h"

#include <cstdint>
#include <vector>

/// Averages a run of positions into one, weighting each by its horizontal
/// precision, and gives the scatter of the run as precision figures.
///
/// The horizontal average is the weighted mean of the Earth-centred
/// coordinates of the places taken on the ellipsoid, brought back to the
/// surface; the height is the weighted mean of the heights that are set.
class CtPositionAverager
{
public:
    explicit CtPositionAverager(CtCoordinateSystem system);

    /// Forgets every position.
    void Reset();

    /// Adds a position. Its weight is 1/σ² for a horizontal precision σ
    /// (1 sigma, metres) that is set and greater than 0, else 1. A position
    /// without a place, or with an unusable precision (negative, not finite),
    /// is not accepted (false).
    [[nodiscard]] bool Add(const CtPosition& position,
                           std::uint32_t flags = 0,
                           double horizontalPrecision = kUnset);

    [[nodiscard]] int GetCount() const { return static_cast<int>(m_samples.size()); }
    [[nodiscard]] double GetWeightSum() const { return m_weightSum; }
    /// The flags all accepted positions share (their AND); 0 when none.
    [[nodiscard]] std::uint32_t GetFlags() const { return m_samples.empty() ? 0 : m_flags; }

    /// The average in the averager's system; unset when nothing was added.
    [[nodiscard]] CtPosition GetAverage() const;

    /// Weighted root-mean-square distance of the positions from the average,
    /// horizontally and in three dimensions (heights where both are set), in
    /// metres. Unset below two positions.
    [[nodiscard]] double GetHorizontalPrecision() const;
    [[nodiscard]] double GetPositionalPrecision() const;
    /// Both figures from one pass over the positions.
    void GetPrecisions(double& horizontal, double& positional) const
    {
        Scatter(horizontal, positional);
    }

private:
    struct Sample
    {
        double latitude;
        double longitude;
        double height;
        double weight;
    };

    /// The weighted sums of the Earth-centred coordinates and of the set
    /// heights, kept as positions come, so that the average costs one
    /// conversion back to the surface however many positions it has.
    struct Sums
    {
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
        double height = 0.0;
        double heightWeight = 0.0;
    };

    bool Average(double& latitude, double& longitude, double& height) const;
    void Scatter(double& horizontal, double& positional) const;

    CtCoordinateSystem m_system;
    std::vector<Sample> m_samples;
    Sums m_sums;
    double m_weightSum = 0.0;
    std::uint32_t m_flags = 0;
};
