#pragma once

#include <memory>

class tFeatureLineStyle;
class tFeatureMarkerStyle;
class tFillStyle;
class tLayerStyle;
class tTransparentBitmapStyle;
struct tLayerSymbols;

/// The display-list styles that draw a layer as its style entry says, for
/// the backgrounds held in display lists (DXF drawings, data files,
/// shapefiles):
/// - points: a transparent-bitmap symbol of the entry's symbol, its hot spot
///   at (7, 7), transparent where it has the symbols' key colour;
/// - lines: a vertex marker (the colour, the width in pixels, shown when the
///   line flag is clear) and a line (the colour, the width, solid, shown
///   when the line flag is set);
/// - areas: as lines, and the fill of the fill mode: 1 solid in the fill
///   colour, 2 hatched (diagonal cross, the gaps left) in the fill colour;
///   none for other modes.
struct tEntryStyles
{
    std::unique_ptr<tTransparentBitmapStyle> symbol;
    std::unique_ptr<tFeatureMarkerStyle> marker;
    std::unique_ptr<tFeatureLineStyle> line;
    std::unique_ptr<tFillStyle> fill;

    tEntryStyles();
    ~tEntryStyles();
    tEntryStyles(tEntryStyles&&) noexcept;
    tEntryStyles& operator=(tEntryStyles&&) noexcept;
};

[[nodiscard]] tEntryStyles MakeEntryStyles(const tLayerStyle& entry, const tLayerSymbols& symbols);

/// The entry's colour, width and line flag into a marker and a line style
/// made for it (either may be null), and an area entry's fill colour into a
/// fill style of type 42 or 43.
void ApplyEntryStyles(const tLayerStyle& entry,
                      tFeatureMarkerStyle* marker,
                      tFeatureLineStyle* line,
                      tFillStyle* fill);
