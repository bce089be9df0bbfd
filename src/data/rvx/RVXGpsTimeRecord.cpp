#include "data/rvx/RVXGpsTimeRecord.h"

tRVXGpsTimeRecord::tRVXGpsTimeRecord(rvx::FileTime time)
{
    SetTicks(time);
}

bool tRVXGpsTimeRecord::IsValid() const
{
    return IsInRange<float>(0, 0.0f, 604800.0f) && IsInRange<std::int16_t>(4, 1, 2080)
           && IsFiniteAt<float>(6);
}

rvx::FileTime tRVXGpsTimeRecord::GetTicks() const
{
    const long double seconds = static_cast<long double>(GetWeek()) * 604800.0L
                                + static_cast<long double>(GetSecondsOfWeek());
    const long double ticks = seconds * 10000000.0L;
    // A damaged record may hold any float; keep the sum within 64 bits.
    constexpr long double kLimit = 4.0e18L;
    if (!(ticks > -kLimit && ticks < kLimit)) {
        return rvx::kGpsEpoch;
    }
    return static_cast<rvx::FileTime>(ticks) + rvx::kGpsEpoch;
}

void tRVXGpsTimeRecord::SetTicks(rvx::FileTime time)
{
    const rvx::FileTime sinceEpoch = time - rvx::kGpsEpoch;
    const rvx::FileTime week = sinceEpoch / rvx::kTicksPerWeek;
    const rvx::FileTime rest = sinceEpoch - week * rvx::kTicksPerWeek;
    SetWeek(static_cast<std::int16_t>(week));
    SetSecondsOfWeek(static_cast<float>(static_cast<double>(rest) / 1e7));
    SetValue(0.0f);
}
