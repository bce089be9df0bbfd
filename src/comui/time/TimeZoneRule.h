#pragma once

#include "comui/time/Time.h"
#include "comui/time/TimeSpan.h"

#include <QByteArray>
#include <QTimeZone>

/// The rules of a clock's time zone: the offset from UTC valid at a given
/// moment, daylight saving included. By default the computer's own zone;
/// tests and callers may name an IANA zone or a fixed offset instead.
class CtTimeZoneRule
{
public:
    /// The computer's zone.
    CtTimeZoneRule();

    /// An IANA zone ("Europe/Berlin"); IsValid tells whether it is known.
    explicit CtTimeZoneRule(const QByteArray& ianaId);

    /// A zone without daylight saving, east of UTC by the offset.
    [[nodiscard]] static CtTimeZoneRule FixedOffset(int secondsEastOfUtc);

    [[nodiscard]] bool IsValid() const { return m_zone.isValid(); }

    /// The offset east of UTC at a UTC moment (local = UTC + offset); unset
    /// for an unset time. An invalid rule gives 0.
    [[nodiscard]] CtTimeSpan GetOffsetAt(const CtTime& utc) const;

    [[nodiscard]] CtTime UtcToLocal(const CtTime& utc) const;

    /// A local clock reading back to UTC. A reading in the hour skipped when
    /// clocks go forward takes the offset valid before the change; one in the
    /// hour repeated when they go back takes the earlier of the two moments.
    [[nodiscard]] CtTime LocalToUtc(const CtTime& local) const;

    /// The clock of this zone now.
    [[nodiscard]] CtTime GetLocalNow() const { return UtcToLocal(CtTime::GetUtcNow()); }

private:
    explicit CtTimeZoneRule(const QTimeZone& zone);

    QTimeZone m_zone;
};
