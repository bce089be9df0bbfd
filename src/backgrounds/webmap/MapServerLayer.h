#pragma once

#include <cstdint>
#include <string>

/// One layer offered by a map service. The ArcIMS client puts the layer's id
/// and name into the two texts, the WMS client the layer's name and title;
/// the first text is the one used in requests.
struct tMapServerLayer
{
    /// An extent side that is not known.
    static constexpr double kUnknown = 1e308;

    std::string requestName;  // ArcIMS layer id, WMS layer name
    std::string displayName;  // ArcIMS layer name, WMS layer title
    double minY = kUnknown;
    double maxY = kUnknown;
    double minX = kUnknown;
    double maxX = kUnknown;
    std::uint8_t extentInDegrees = 0;  // the extent is latitude/longitude
    std::uint8_t selected = 0;         // the layer is drawn
};
