#pragma once

class tBitmap;
class tColor;
class tNamedFeature;

/// What the feature symbology and the map styles ask of the document's
/// symbol set: the bitmap that shows a point style (its symbol, or a
/// fallback by its default index) and the key colour that symbols leave
/// transparent. The bitmaps live as long as the symbol set.
class tFeatureSymbols
{
public:
    virtual ~tFeatureSymbols() = default;

    [[nodiscard]] virtual const tBitmap* GetFeatureSymbol(const tNamedFeature& style) const = 0;
    /// The colour of a symbol's transparent pixels.
    [[nodiscard]] virtual tColor GetSymbolColour() const = 0;
};
