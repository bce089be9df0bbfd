#include "comui/time/TimeZoneRule.h"

#include <QDateTime>

CtTimeZoneRule::CtTimeZoneRule()
    : m_zone(QTimeZone::systemTimeZone())
{}

CtTimeZoneRule::CtTimeZoneRule(const QByteArray& ianaId)
    : m_zone(ianaId)
{}

CtTimeZoneRule::CtTimeZoneRule(const QTimeZone& zone)
    : m_zone(zone)
{}

CtTimeZoneRule CtTimeZoneRule::FixedOffset(int secondsEastOfUtc)
{
    return CtTimeZoneRule(QTimeZone(secondsEastOfUtc));
}

CtTimeSpan CtTimeZoneRule::GetOffsetAt(const CtTime& utc) const
{
    if (utc.IsUnset()) {
        return {};
    }
    if (!m_zone.isValid()) {
        return CtTimeSpan::FromTicks(0);
    }
    const QDateTime at = QDateTime::fromSecsSinceEpoch(utc.GetUnixSeconds(), QTimeZone::utc());
    return CtTimeSpan::FromParts(0, 0, 0, m_zone.offsetFromUtc(at));
}

CtTime CtTimeZoneRule::UtcToLocal(const CtTime& utc) const
{
    return utc + GetOffsetAt(utc);
}

CtTime CtTimeZoneRule::LocalToUtc(const CtTime& local) const
{
    if (local.IsUnset()) {
        return {};
    }
    // Try the offsets valid a day before and a day after the reading: a
    // candidate is right when the zone gives it back the same reading.
    const CtTimeSpan day = CtTimeSpan::FromTicks(CtTimeSpan::kTicksPerDay);
    const CtTimeSpan before = GetOffsetAt(local - day);
    const CtTimeSpan after = GetOffsetAt(local + day);
    const CtTimeSpan offsets[] = {before.IsSet() ? before : after, after.IsSet() ? after : before};
    CtTime best;
    for (const CtTimeSpan& offset : offsets) {
        const CtTime candidate = local - offset;
        if (candidate.IsSet() && UtcToLocal(candidate) == local
            && (best.IsUnset() || candidate < best)) {
            best = candidate;
        }
    }
    if (best.IsUnset()) {
        // The skipped hour: the offset from before the change.
        best = local - (offsets[0].IsSet() ? offsets[0] : CtTimeSpan::FromTicks(0));
    }
    return best;
}
