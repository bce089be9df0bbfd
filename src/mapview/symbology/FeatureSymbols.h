#pragma once

class tBitmap;
class tNamedFeature;

/// What the feature symbology asks of the document's symbol set: the bitmap
/// that shows a point style (its symbol, or a fallback by its default
/// index). The bitmaps live as long as the symbol set.
class tFeatureSymbols
{
public:
    virtual ~tFeatureSymbols() = default;

    [[nodiscard]] virtual const tBitmap* GetFeatureSymbol(const tNamedFeature& style) const = 0;
};
