#pragma once

#include "comui/time/Time.h"
#include "comui/time/TimeSpan.h"
#include "comui/time/TimeZoneRule.h"

#include <QString>

#include <utility>

/// A named time zone with a fixed offset east of UTC: the zone's clock reads
/// UTC + offset (a zone of +2:00 is two hours ahead of UTC). A new zone has an
/// empty name and offset 0; the offset may be made unset, and a zone without
/// an offset converts nothing.
class CtTimeZone
{
public:
    CtTimeZone()
        : m_offset(CtTimeSpan::FromTicks(0))
    {}

    CtTimeZone(QString name, const CtTimeSpan& offset)
        : m_name(std::move(name))
        , m_offset(offset)
    {}

    [[nodiscard]] const QString& GetName() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }

    [[nodiscard]] const CtTimeSpan& GetOffset() const { return m_offset; }
    void SetOffset(const CtTimeSpan& offset) { m_offset = offset; }
    [[nodiscard]] bool HasOffset() const { return m_offset.IsSet(); }

    /// A UTC time as this zone's clock reads it.
    [[nodiscard]] CtTime ToZone(const CtTime& utc) const
    {
        return HasOffset() ? utc + m_offset : utc;
    }

    /// A reading of this zone's clock back to UTC.
    [[nodiscard]] CtTime FromZone(const CtTime& zoneTime) const
    {
        return HasOffset() ? zoneTime - m_offset : zoneTime;
    }

    /// A reading of the computer's clock (whose zone the rule describes) as
    /// this zone reads the same moment, and back.
    [[nodiscard]] CtTime LocalToZone(const CtTime& local, const CtTimeZoneRule& localRule) const
    {
        return ToZone(localRule.LocalToUtc(local));
    }
    [[nodiscard]] CtTime ZoneToLocal(const CtTime& zoneTime, const CtTimeZoneRule& localRule) const
    {
        return localRule.UtcToLocal(FromZone(zoneTime));
    }

    /// Now, as this zone's clock reads it.
    [[nodiscard]] CtTime GetNow() const { return ToZone(CtTime::GetUtcNow()); }

    /// Same name (compared exactly) and same offset.
    friend bool operator==(const CtTimeZone&, const CtTimeZone&) = default;

private:
    QString m_name;
    CtTimeSpan m_offset;
};
