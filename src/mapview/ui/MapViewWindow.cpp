/*
 * Fetches the common settings service afresh on each call, so the view's zoom, caption and pointer
 * code holds no settings of its own.
 */
#include "mapview/ui/MapViewWindow.h"

#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "core/settings/DisplayStyle.h"
#include "platform/kernel/Services.h"
#include "platform/kernel/Unset.h"

#include <cmath>

namespace map_view {

tCommonSettings& Settings()
{
    return plat::Services::Get<tCommonSettings>();
}

bool IsGeographicSystem()
{
    return Settings().GetCoordSysSettings().IsGeographic();
}

const CtCoordinateSystem* CurrentSystem()
{
    return Settings().GetCoordSysSettings().GetCurrentSystem();
}

QString NullText()
{
    return Settings().GetDisplayStyle().GetNullString();
}

bool IsSetPoint(const QPointF& point)
{
    // Failed conversions return kUnset in both coordinates; isfinite also turns away NaN and
    // infinities.
    return IsSet(point.x()) && IsSet(point.y()) && std::isfinite(point.x())
           && std::isfinite(point.y());
}

QPointF CentreToDisplay(const tMapState::tCentre& centre)
{
    // Swaps the order and drops the height: {52, 5, 0} gives x 5, y 52.
    return {centre[1], centre[0]};
}

}  // namespace map_view
