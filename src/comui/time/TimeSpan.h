#pragma once

#include <compare>
#include <cstdint>

/// A signed length of time in 100-nanosecond ticks (the resolution of the
/// stored time form). A new span is unset until set; arithmetic with an unset
/// span, and arithmetic that leaves the 64-bit tick range, gives an unset span.
class CtTimeSpan
{
public:
    static constexpr std::int64_t kTicksPerMillisecond = 10'000;
    static constexpr std::int64_t kTicksPerSecond = 10'000'000;
    static constexpr std::int64_t kTicksPerMinute = 60 * kTicksPerSecond;
    static constexpr std::int64_t kTicksPerHour = 60 * kTicksPerMinute;
    static constexpr std::int64_t kTicksPerDay = 24 * kTicksPerHour;

    CtTimeSpan() = default;

    /// INT64_MIN is the unset marker: it gives an unset span.
    [[nodiscard]] static constexpr CtTimeSpan FromTicks(std::int64_t ticks)
    {
        CtTimeSpan span;
        span.m_ticks = ticks;
        return span;
    }

    /// Seconds rounded to the nearest tick; a value that is not finite or
    /// does not fit gives an unset span.
    [[nodiscard]] static CtTimeSpan FromSeconds(double seconds);

    /// Whole parts, each of any sign: days·86400 + hours·3600 + minutes·60 +
    /// seconds + milliseconds/1000. Unset when the sum does not fit.
    [[nodiscard]] static CtTimeSpan FromParts(std::int64_t days,
                                              std::int64_t hours,
                                              std::int64_t minutes,
                                              std::int64_t seconds,
                                              std::int64_t milliseconds = 0);

    [[nodiscard]] constexpr bool IsUnset() const { return m_ticks == kUnsetTicks; }
    [[nodiscard]] constexpr bool IsSet() const { return m_ticks != kUnsetTicks; }
    void Clear() { m_ticks = kUnsetTicks; }

    /// The ticks; 0 for an unset span.
    [[nodiscard]] constexpr std::int64_t GetTicks() const { return IsSet() ? m_ticks : 0; }

    /// The span in seconds; the unset double 1e308 for an unset span.
    [[nodiscard]] double GetSeconds() const;

    /// Whole minutes, truncated toward zero (0 when unset).
    [[nodiscard]] std::int64_t GetWholeMinutes() const { return GetTicks() / kTicksPerMinute; }

    /// Whole seconds of the part below a whole minute, truncated toward zero,
    /// with the span's sign: -5 min 59.9 s gives -59 (0 when unset).
    [[nodiscard]] int GetSecondsOfMinute() const
    {
        return static_cast<int>((GetTicks() % kTicksPerMinute) / kTicksPerSecond);
    }

    /// Absolute value; unset stays unset.
    [[nodiscard]] CtTimeSpan Abs() const;

    [[nodiscard]] CtTimeSpan operator-() const;
    [[nodiscard]] CtTimeSpan operator+(const CtTimeSpan& other) const;
    [[nodiscard]] CtTimeSpan operator-(const CtTimeSpan& other) const;
    CtTimeSpan& operator+=(const CtTimeSpan& other) { return *this = *this + other; }
    CtTimeSpan& operator-=(const CtTimeSpan& other) { return *this = *this - other; }

    /// Unset spans are equal to each other and order before every set span.
    friend constexpr bool operator==(const CtTimeSpan&, const CtTimeSpan&) = default;
    friend constexpr std::strong_ordering operator<=>(const CtTimeSpan& a, const CtTimeSpan& b)
    {
        return a.m_ticks <=> b.m_ticks;
    }

private:
    static constexpr std::int64_t kUnsetTicks = INT64_MIN;

    std::int64_t m_ticks = kUnsetTicks;
};
