/*
 * Builds the paint styles of a layer from its style entry, and later brings existing ones up to
 * date from an edited entry. MakeEntryStyles chooses the style classes and sets the fixed
 * properties, then calls ApplyEntryStyles for colours, widths and visibility, so building and
 * editing follow the same rules. Both depend on an area entry also being a line entry: it has to
 * pass the line cast before its fill is looked at.
 */
#include "backgrounds/LayerEntryStyles.h"

#include "backgrounds/LayerItems.h"
#include "backgrounds/LayerStyles.h"
#include "graphics/paint/FillStyle42.h"
#include "graphics/paint/FillStyle43.h"
#include "graphics/paint/HollowFillStyle.h"
#include "mapview/artists/FeatureLineStyle.h"
#include "mapview/artists/FeatureMarkerStyle.h"
#include "mapview/artists/TransparentBitmapStyle.h"

namespace {

/// The hot spot of a symbol bitmap of the display lists.
constexpr int kSymbolOffset = 7;
/// Diagonal cross.
constexpr int kAreaHatch = 5;

}  // namespace

// Defaulted here and not in the header, where the style classes are only declared: deleting
// through a unique_ptr needs the complete types.
tEntryStyles::tEntryStyles() = default;
tEntryStyles::~tEntryStyles() = default;
tEntryStyles::tEntryStyles(tEntryStyles&&) noexcept = default;
tEntryStyles& tEntryStyles::operator=(tEntryStyles&&) noexcept = default;

void ApplyEntryStyles(const tLayerStyle& entry,
                      tFeatureMarkerStyle* marker,
                      tFeatureLineStyle* line,
                      tFillStyle* fill)
{
    const auto* lineEntry = dynamic_cast<const tLineLayerStyle*>(&entry);
    if (lineEntry == nullptr) {
        return;
    }
    if (marker != nullptr) {
        marker->SetColor(lineEntry->colour);
        marker->SetPixelSize(lineEntry->width);
        // Marker and line get opposite visibility, so one of them shows at a time: a set line flag
        // draws the line and hides the vertices.
        marker->SetVisible(!lineEntry->lineFlag);
    }
    if (line != nullptr) {
        line->SetColor(lineEntry->colour);
        line->SetWidth(lineEntry->width);
        line->SetVisible(lineEntry->lineFlag);
    }
    const auto* area = dynamic_cast<const tAreaLayerStyle*>(&entry);
    if (area == nullptr || fill == nullptr) {
        return;
    }
    // The style's class was settled when it was made, so only the colour is copied here; a hollow
    // fill matches neither cast and stays as it is.
    if (auto* solid = dynamic_cast<tFillStyle42*>(fill)) {
        solid->SetColor(area->fillColour);
    } else if (auto* hatched = dynamic_cast<tFillStyle43*>(fill)) {
        hatched->SetColor(area->fillColour);
    }
}

tEntryStyles MakeEntryStyles(const tLayerStyle& entry, const tLayerSymbols& symbols)
{
    tEntryStyles styles;
    if (const auto* point = dynamic_cast<const tPointLayerStyle*>(&entry)) {
        styles.symbol = std::make_unique<tTransparentBitmapStyle>();
        styles.symbol->SetColor(symbols.transparent);
        styles.symbol->SetOffset(kSymbolOffset, kSymbolOffset);
        // Calling an empty std::function would throw; without one the symbol simply gets no
        // bitmap.
        if (symbols.symbolOf) {
            styles.symbol->SetSymbolBitmap(symbols.symbolOf(point->symbolNumber));
        }
        return styles;
    }
    // An entry of another kind yields four null pointers, so callers test each member before using
    // it.
    if (dynamic_cast<const tLineLayerStyle*>(&entry) == nullptr) {
        return styles;
    }
    styles.marker = std::make_unique<tFeatureMarkerStyle>();
    styles.line = std::make_unique<tFeatureLineStyle>();
    styles.line->SetPattern(0);
    // For a plain line entry, or a fill mode not listed here, the fill stays null, which
    // ApplyEntryStyles accepts.
    if (const auto* area = dynamic_cast<const tAreaLayerStyle*>(&entry)) {
        if (area->fillMode == tAreaLayerStyle::kNoFill) {
            // Outlined, not filled.
            styles.fill = std::make_unique<tHollowFillStyle>();
        } else if (area->fillMode == tAreaLayerStyle::kSolidFill) {
            styles.fill = std::make_unique<tFillStyle42>();
        } else if (area->fillMode == tAreaLayerStyle::kHatchFill) {
            auto hatched = std::make_unique<tFillStyle43>();
            hatched->SetHatch(kAreaHatch);
            hatched->SetTransparent(true);
            styles.fill = std::move(hatched);
        }
    }
    ApplyEntryStyles(entry, styles.marker.get(), styles.line.get(), styles.fill.get());
    return styles;
}
