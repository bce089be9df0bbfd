#pragma once

// What the map's style commands do to the feature style library and the
// open document's symbology, for the tests and benches that change styles
// without the pickers.

#include "mapview/symbology/FeatureLibrary.h"
#include "mapview/symbology/FeatureSymbology.h"
#include "mapview/symbology/NamedLinearFeature.h"

#include <QString>

namespace velmor::test {

/// The library's default style of the precision circles.
inline constexpr int kPrecisionCircleDefault = 6;

/// The Road type's positions joined into a line, or not (a marker at each),
/// in the library and the symbology's show mode; false when the library
/// has no Road or cannot be loaded or saved.
inline bool SetRoadPositionsJoined(CFeatureSymbology& symbology, bool joined)
{
    CFeatureLibrary library;
    if (!library.Load(nullptr)) {
        return false;
    }
    auto* road = dynamic_cast<tNamedLinearFeature*>(
        library.FindStyle(QStringLiteral("Road"), tNamedLinearFeature::kTypeId, false));
    if (road == nullptr) {
        return false;
    }
    road->SetJoinPositions(joined);
    symbology.SetShowMode(library.GetStyles(), library.GetShowMode());
    return library.Save();
}

/// The precision circles shown or hidden, in the library and the
/// symbology; false when the library cannot be loaded or saved.
inline bool SetPrecisionCirclesVisible(CFeatureSymbology& symbology, bool visible)
{
    CFeatureLibrary library;
    if (!library.Load(nullptr)) {
        return false;
    }
    auto* circles =
        dynamic_cast<tNamedLinearFeature*>(library.GetDefaultStyle(kPrecisionCircleDefault));
    if (circles == nullptr) {
        return false;
    }
    circles->SetVisible(visible ? 1 : 0);
    symbology.SetPrecisionCircleStyle(*circles);
    return library.Save();
}

}  // namespace velmor::test
