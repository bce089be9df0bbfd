#pragma once

#include <array>
#include <compare>
#include <cstdint>

class CtTime;

/// A calendar day (proleptic Gregorian, 1601-01-01 to 9999-12-31) without a
/// time of day. A new date is unset until set.
class CtDate
{
public:
    CtDate() = default;

    /// Unset when the fields do not name a day in the range.
    [[nodiscard]] static CtDate FromParts(int year, int month, int day);

    /// The day of a time; unset for an unset time.
    [[nodiscard]] static CtDate FromTime(const CtTime& time);

    /// Day 0 is 1601-01-01; out of range gives an unset date.
    [[nodiscard]] static CtDate FromDayNumber(std::int64_t dayNumber);

    [[nodiscard]] bool IsUnset() const { return m_day < 0; }
    [[nodiscard]] bool IsSet() const { return m_day >= 0; }
    void Clear() { m_day = -1; }

    /// Day number from 1601-01-01; -1 when unset.
    [[nodiscard]] std::int64_t GetDayNumber() const { return m_day; }

    /// Calendar fields; 0 when unset.
    [[nodiscard]] int GetYear() const;
    [[nodiscard]] int GetMonth() const;
    [[nodiscard]] int GetDay() const;
    /// 0 Sunday .. 6 Saturday; -1 when unset.
    [[nodiscard]] int GetDayOfWeek() const;

    /// Midnight at the start of the day; unset when the date is.
    [[nodiscard]] CtTime ToTime() const;

    using StoredForm = std::array<std::uint8_t, 8>;

    /// Stored form (8 bytes): the stored form of the day's midnight, so an
    /// unset date is eight bytes 0xFF like an unset time. Reading takes the
    /// day of the stored moment; bytes that are no moment give an unset date.
    [[nodiscard]] StoredForm ToStoredForm() const;
    [[nodiscard]] static CtDate FromStoredForm(const std::uint8_t* data);

    friend bool operator==(const CtDate&, const CtDate&) = default;
    friend std::strong_ordering operator<=>(const CtDate&, const CtDate&) = default;

private:
    std::int64_t m_day = -1;
};
