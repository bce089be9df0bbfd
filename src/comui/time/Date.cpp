/*
 * Keeps a day as its number from 1601-01-01 and converts it to and from calendar fields, times and
 * stored bytes. Creation runs through FromDayNumber, which holds the range check, and the stored
 * form is delegated to CtTime through the day's midnight.
 */
#include "comui/time/Date.h"

#include "comui/time/Calendar.h"
#include "comui/time/Time.h"

CtDate CtDate::FromParts(int year, int month, int day)
{
    if (!calendar::IsValidDate(year, month, day)) {
        return {};
    }
    return FromDayNumber(calendar::DayNumber(year, month, day));
}

CtDate CtDate::FromTime(const CtTime& time)
{
    if (time.IsUnset()) {
        return {};
    }
    // The integer division drops the time of day, so 23:59 still gives the same day.
    return FromDayNumber(static_cast<std::int64_t>(time.GetFileTime() / CtTime::kTicksPerDay));
}

CtDate CtDate::FromDayNumber(std::int64_t dayNumber)
{
    CtDate date;
    // Out of range, the date keeps its initial -1, which means unset.
    if (dayNumber >= 0 && dayNumber < calendar::kDayLimit) {
        date.m_day = dayNumber;
    }
    return date;
}

int CtDate::GetYear() const
{
    return IsSet() ? static_cast<int>(calendar::FromDayNumber(m_day).year) : 0;
}

int CtDate::GetMonth() const
{
    return IsSet() ? calendar::FromDayNumber(m_day).month : 0;
}

int CtDate::GetDay() const
{
    return IsSet() ? calendar::FromDayNumber(m_day).day : 0;
}

int CtDate::GetDayOfWeek() const
{
    return IsSet() ? calendar::DayOfWeek(m_day) : -1;
}

CtTime CtDate::ToTime() const
{
    if (IsUnset()) {
        return {};
    }
    return CtTime::FromFileTime(static_cast<std::uint64_t>(m_day) * CtTime::kTicksPerDay);
}

CtDate::StoredForm CtDate::ToStoredForm() const
{
    return ToTime().ToStoredForm();
}

// The pointer must lead to eight readable bytes.
CtDate CtDate::FromStoredForm(const std::uint8_t* data)
{
    return FromTime(CtTime::FromStoredForm(data));
}
