#pragma once

#include "core/geo/PositionEntryData.h"

/// One waypoint of the waypoint list: the entered-position record, its kind
/// being the code carried into the waypoint file and its flag the deleted
/// mark. A deleted waypoint keeps its place and index.
class CWaypoint : public tPositionEntryData
{
public:
    /// An unset point, the default name, index -1, the time now (UTC),
    /// code 8, not deleted.
    CWaypoint() = default;
    explicit CWaypoint(const tPositionEntryData& data)
        : tPositionEntryData(data)
    {}

    [[nodiscard]] int GetCode() const { return kind; }
    void SetCode(int code) { kind = code; }
    [[nodiscard]] bool IsDeleted() const { return flag != 0; }
    void SetDeleted(bool deleted) { flag = deleted ? 1 : 0; }

    /// The same waypoint: equal point, name (as stored: UTF-8 bytes), index
    /// and deleted mark. Time and code are not compared: a change of those
    /// alone is no change to the list.
    [[nodiscard]] bool IsSameAs(const CWaypoint& other) const;
};
