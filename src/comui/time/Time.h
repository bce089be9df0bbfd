#pragma once

#include "comui/time/Date.h"
#include "comui/time/SystemTime.h"
#include "comui/time/TimeSpan.h"

#include <array>
#include <compare>
#include <cstdint>

/// A moment as 100-nanosecond ticks since 1601-01-01 00:00 (the FILETIME
/// scale), from 1601-01-01 to 9999-12-31 23:59:59.9999999. A time carries no
/// zone: whether it is UTC, the computer's local time or the program's zone is
/// the caller's convention (CtTimeZone converts). GPS time is taken on the
/// same scale, without leap seconds, as the suite's data files do.
///
/// A new time is unset until set. Arithmetic with an unset operand, and
/// arithmetic that leaves the range, gives an unset result.
///
/// Stored form (8 bytes): the tick count as a little-endian unsigned 64-bit
/// integer; an unset time is eight bytes 0xFF. Every set time round-trips
/// exactly; eight bytes outside the range read back as unset.
class CtTime
{
public:
    static constexpr std::int64_t kTicksPerSecond = CtTimeSpan::kTicksPerSecond;
    static constexpr std::int64_t kTicksPerDay = CtTimeSpan::kTicksPerDay;

    /// FILETIME ticks of 1970-01-01 00:00 and of the GPS epoch 1980-01-06 00:00.
    static constexpr std::uint64_t kUnixEpochTicks = 116'444'736'000'000'000ULL;
    static constexpr std::uint64_t kGpsEpochTicks = 119'604'384'000'000'000ULL;
    static constexpr std::int64_t kSecondsPerGpsWeek = 604'800;

    /// Ticks of 10000-01-01 00:00, the first tick out of range.
    static constexpr std::uint64_t kTickLimit = 3'067'671ULL * 864'000'000'000ULL;

    using StoredForm = std::array<std::uint8_t, 8>;

    CtTime() = default;

    /// From FILETIME ticks; out of range gives an unset time.
    [[nodiscard]] static CtTime FromFileTime(std::uint64_t ticks);

    /// Calendar fields; unset when they do not name a moment in the range
    /// (month 1-12, a real day, hour < 24, minute and second < 60, ms < 1000).
    [[nodiscard]] static CtTime FromParts(int year,
                                          int month,
                                          int day,
                                          int hour = 0,
                                          int minute = 0,
                                          int second = 0,
                                          int millisecond = 0);
    [[nodiscard]] static CtTime FromSystemTime(const SystemTime& fields);

    /// The day plus a time of day (any span, so it may run into other days).
    [[nodiscard]] static CtTime FromDateAndTimeOfDay(const CtDate& date,
                                                     const CtTimeSpan& timeOfDay);

    [[nodiscard]] static CtTime FromUnixSeconds(std::int64_t seconds);

    /// GPS week (from 1980-01-06) and seconds of week (rounded to the tick;
    /// values outside 0-604800 simply run into the neighbouring weeks). Unset
    /// when the seconds are not finite or the result is out of range.
    [[nodiscard]] static CtTime FromGps(std::int64_t week, double secondsOfWeek);

    /// The computer's clock in UTC.
    [[nodiscard]] static CtTime GetUtcNow();

    [[nodiscard]] bool IsUnset() const { return m_ticks < 0; }
    [[nodiscard]] bool IsSet() const { return m_ticks >= 0; }
    void Clear() { m_ticks = -1; }

    /// FILETIME ticks; 0xFFFFFFFFFFFFFFFF when unset.
    [[nodiscard]] std::uint64_t GetFileTime() const { return static_cast<std::uint64_t>(m_ticks); }

    /// Whole seconds since 1970-01-01, rounded down; 0 when unset.
    [[nodiscard]] std::int64_t GetUnixSeconds() const;

    /// GPS week (rounded down, negative before 1980-01-06) and the seconds
    /// into that week (0 <= s < 604800); 0 when unset.
    [[nodiscard]] std::int64_t GetGpsWeek() const;
    [[nodiscard]] double GetGpsSecondsOfWeek() const;

    /// Calendar fields; all 0 when unset (false).
    [[nodiscard]] bool ToSystemTime(SystemTime& fields) const;
    [[nodiscard]] int GetYear() const;
    [[nodiscard]] int GetMonth() const;
    [[nodiscard]] int GetDay() const;
    [[nodiscard]] int GetHour() const;
    [[nodiscard]] int GetMinute() const;
    [[nodiscard]] int GetSecond() const;
    [[nodiscard]] int GetMillisecond() const;
    /// 0 Sunday .. 6 Saturday; -1 when unset.
    [[nodiscard]] int GetDayOfWeek() const;

    [[nodiscard]] CtDate GetDate() const { return CtDate::FromTime(*this); }

    /// The span since midnight of the time's day; unset when the time is.
    [[nodiscard]] CtTimeSpan GetTimeOfDay() const;

    [[nodiscard]] StoredForm ToStoredForm() const;
    [[nodiscard]] static CtTime FromStoredForm(const StoredForm& bytes);
    /// Reads eight bytes at data.
    [[nodiscard]] static CtTime FromStoredForm(const std::uint8_t* data);

    [[nodiscard]] CtTime operator+(const CtTimeSpan& span) const;
    [[nodiscard]] CtTime operator-(const CtTimeSpan& span) const;
    CtTime& operator+=(const CtTimeSpan& span) { return *this = *this + span; }
    CtTime& operator-=(const CtTimeSpan& span) { return *this = *this - span; }

    /// The difference this - other.
    [[nodiscard]] CtTimeSpan operator-(const CtTime& other) const;

    /// Unset times are equal to each other and order before every set time.
    friend bool operator==(const CtTime&, const CtTime&) = default;
    friend std::strong_ordering operator<=>(const CtTime&, const CtTime&) = default;

private:
    std::int64_t m_ticks = -1;  // FILETIME ticks, -1 when unset
};
