/*
 * Checks and edits header fields that depend on each other. The start time is stored both as GPS
 * week with seconds and as Unix seconds, the position count in a wide and a narrow field, and
 * several flags share one word. Set the start time before the end time, because the end is
 * compared with the stored start.
 */
#include "data/rvx/RVXFileHeaderRecord.h"

#include "data/rvx/RVXRanges.h"

bool tRVXFileHeaderRecord::IsValid() const
{
    const std::int32_t start = GetStartTime();
    const std::int32_t end = GetEndTime();
    return TextLength(4) <= kTextSize && start >= 0 && end >= 0 && start <= end
           && IsInRange<std::int16_t>(96, 0, rvx::kMaxGpsWeek)
           && IsInRange<double>(98, 0.0, rvx::kWeekSeconds)
           && IsInRange<double>(106, -rvx::kHalfPi, rvx::kHalfPi)
           && IsInRange<double>(114, -rvx::kPi, rvx::kPi)
           && IsInRange<double>(122, -4900000.0, 4900000.0) && GetValue130() >= 0;
}

std::string_view tRVXFileHeaderRecord::GetText() const
{
    const std::string_view text = tFixedRVXRecord::GetText(4);
    return text.substr(0, kTextSize);
}

rvx::FileTime tRVXFileHeaderRecord::GetStartTicks() const
{
    return rvx::FromUnixSeconds(GetStartTime());
}

rvx::FileTime tRVXFileHeaderRecord::GetEndTicks() const
{
    return rvx::FromUnixSeconds(GetEndTime());
}

void tRVXFileHeaderRecord::SetStartTime(rvx::FileTime time)
{
    const rvx::GpsWeekTime gps = rvx::SplitGpsTime(time);
    Set<std::int16_t>(96, static_cast<std::int16_t>(gps.week));
    Set<double>(98, gps.secondsOfWeek);
    Set<std::int32_t>(86, static_cast<std::int32_t>(rvx::ToUnixSeconds(time)));
}

void tRVXFileHeaderRecord::SetEndTime(rvx::FileTime time)
{
    auto end = static_cast<std::int32_t>(rvx::ToUnixSeconds(time));
    // With a start of 1000, an end of 900 is stored as 1000. Setting a later start afterwards does
    // not move the end.
    if (end < GetStartTime()) {
        end = GetStartTime();
    }
    Set<std::int32_t>(90, end);
}

void tRVXFileHeaderRecord::SetPositionCount(std::uint32_t count)
{
    Set<std::uint32_t>(134, count);
    // 65534 is stored as it is; 65535 gives 0 here, and the field at 134 alone holds the count.
    Set<std::uint16_t>(94, count <= 65534 ? static_cast<std::uint16_t>(count) : std::uint16_t{0});
}

void tRVXFileHeaderRecord::SetReferencePoint(double latitude, double longitude, double height)
{
    Set<double>(106, latitude);
    Set<double>(114, longitude);
    Set<double>(122, height);
}

void tRVXFileHeaderRecord::SetBits(unsigned shift, unsigned mask, unsigned value)
{
    const unsigned bits = GetHeaderBits();
    // With shift 6 and mask 0x0f, a value of 0x12 is cut to 2 and stored as 0x80; bits outside
    // 0x3c0 keep their state.
    const unsigned cleared = bits & ~(mask << shift);
    Set<std::uint16_t>(2, static_cast<std::uint16_t>(cleared | ((value & mask) << shift)));
}
