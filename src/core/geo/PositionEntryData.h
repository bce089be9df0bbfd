#pragma once

#include "comui/time/Time.h"
#include "core/values/Point3.h"

#include <QString>

/// The record of one entered position or waypoint, filled and stored by the
/// waypoint manager, its files and the position-entry dialogs.
class tPositionEntryData
{
public:
    /// Kind of a new entry.
    static constexpr int kDefaultKind = 8;

    /// An unset point, the default waypoint name (resource string 6235),
    /// index -1, the time now, kind 8 and flag 0.
    tPositionEntryData();
    virtual ~tPositionEntryData() = default;

    tPositionEntryData(const tPositionEntryData&) = default;
    tPositionEntryData& operator=(const tPositionEntryData&) = default;

    tPoint3 point;
    QString name;
    int index = -1;
    /// The moment the entry was made: the computer's clock in UTC.
    CtTime time;
    int kind = kDefaultKind;
    int flag = 0;
};
