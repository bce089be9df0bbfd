#include "views/waypoints/Waypoint.h"

bool CWaypoint::IsSameAs(const CWaypoint& other) const
{
    // The coordinates compare as numbers: an unset coordinate (1e308) equals
    // another unset one.
    return point.x == other.point.x && point.y == other.point.y && point.z == other.point.z
           && name.toUtf8() == other.name.toUtf8() && index == other.index
           && IsDeleted() == other.IsDeleted();
}
