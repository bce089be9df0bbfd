#pragma once

class tLayer;
class tLineStyle;
class tMarkerStyle;

/// The display-list objects of one DXF layer. The layer and both styles are
/// the display list's; the entry is the importer's.
class tDXFLayerEntry
{
public:
    tDXFLayerEntry(tLayer* layerValue, tMarkerStyle* pointStyleValue, tLineStyle* lineStyleValue)
        : layer(layerValue)
        , pointStyle(pointStyleValue)
        , lineStyle(lineStyleValue)
    {}

    tLayer* layer;
    tMarkerStyle* pointStyle;
    tLineStyle* lineStyle;
};
