#pragma once

#include <array>

/// The program-wide factors that scale a 1-sigma precision to a confidence
/// level (0: 68%, 1: 95%, 2: 99%): one table each for positional, horizontal
/// and error-ellipse values. A service (plat::Services; tCommonServices
/// installs it): they hold the built-in values from program start and are
/// replaced only by a units load with "Use Registry Scale Factors" set.
/// User-interface thread.
struct tConfidenceFactors
{
    using tTable = std::array<double, 3>;

    tTable positional{1.0, 2.0, 3.0};
    tTable horizontal{1.04, 1.85, 2.6};
    tTable ellipse{1.52, 2.49, 3.44};

    /// The program's one set of tables, the installed service.
    [[nodiscard]] static tConfidenceFactors& Current();
    /// Puts the built-in values back (tests).
    static void Reset();
};

/// x times the factor of the level from one table; an unset x (1e308) stays
/// unset. A level outside 0..2 counts as 0 (68%).
[[nodiscard]] double ScalePositionalPrecision(double x, int level);
[[nodiscard]] double ScaleHorizontalPrecision(double x, int level);
[[nodiscard]] double ScaleEllipsePrecision(double x, int level);
