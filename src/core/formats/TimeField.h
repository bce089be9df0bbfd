#pragma once

#include "comui/fields/DateTimeField.h"
#include "comui/time/Time.h"
#include "comui/time/TimeSpan.h"

/// A date-and-time field that holds a time of day: the time is kept on the
/// day 1 January 1999, so a text the time pattern reads keeps that day too.
class tTimeField : public CtDateTimeField
{
public:
    explicit tTimeField(const QString& pattern)
        : CtDateTimeField(pattern)
    {}

    /// The day a time of day is held on.
    [[nodiscard]] static CtDate GetHoldingDate() { return CtDate::FromParts(1999, 1, 1); }

    /// Holds the time of day of a time on the holding day; an unset time
    /// leaves the field unset.
    void SetTimeOfDay(const CtTime& time)
    {
        if (time.IsUnset()) {
            Clear();
            return;
        }
        SetTime(CtTime::FromDateAndTimeOfDay(GetHoldingDate(), time.GetTimeOfDay()));
    }

    /// The held time of day; zero when the field is unset.
    [[nodiscard]] CtTimeSpan GetTimeOfDay() const
    {
        return IsUnset() ? CtTimeSpan::FromTicks(0) : GetTime().GetTimeOfDay();
    }
};
