/*
 * Converts between a 64-bit tick time and the week number and float seconds held in the body.
 */
#include "data/rvx/RVXGpsTimeRecord.h"

#include "data/rvx/RVXRanges.h"

tRVXGpsTimeRecord::tRVXGpsTimeRecord(rvx::FileTime time)
{
    SetTicks(time);
}

bool tRVXGpsTimeRecord::IsValid() const
{
    return IsInRange<float>(0, 0.0f, rvx::kWeekSecondsF)
           && IsInRange<std::int16_t>(4, 1, rvx::kMaxGpsWeek) && IsFiniteAt<float>(6);
}

rvx::FileTime tRVXGpsTimeRecord::GetTicks() const
{
    const long double seconds =
        static_cast<long double>(GetWeek()) * static_cast<long double>(rvx::kWeekSeconds)
        + static_cast<long double>(GetSecondsOfWeek());
    const long double ticks = seconds * static_cast<long double>(rvx::kTicksPerSecond);
    // A damaged record may hold any float; keep the sum within 64 bits.
    constexpr long double kLimit = 4.0e18L;
    // The negated form also catches a NaN, which fails both comparisons and so yields the epoch.
    if (!(ticks > -kLimit && ticks < kLimit)) {
        return rvx::kGpsEpoch;
    }
    return static_cast<rvx::FileTime>(ticks) + rvx::kGpsEpoch;
}

void tRVXGpsTimeRecord::SetTicks(rvx::FileTime time)
{
    const rvx::GpsWeekTime gps = rvx::SplitGpsTime(time);
    SetWeek(static_cast<std::int16_t>(gps.week));
    // Late in a week neighbouring floats lie 0.0625 s apart, so finer fractions of a second are
    // rounded here and GetTicks cannot restore them.
    SetSecondsOfWeek(static_cast<float>(gps.secondsOfWeek));
    SetValue(0.0f);
}
