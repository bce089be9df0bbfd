#pragma once

#include "graphics/paint/Color.h"
#include "mapview/symbology/FeatureSymbols.h"
#include "mapview/symbology/SymbolBitmaps.h"

#include <array>
#include <memory>

/// The document's symbol bitmaps: the project's symbol file (symbols 1 to
/// the file's count) and four fallback pictures of the program's own
/// resources (133 to 136) for styles whose symbol the file does not hold.
/// Made and changed on the user-interface thread only; afterwards its
/// bitmaps never change, so drawing threads read them freely.
class tSymbolSet final : public tFeatureSymbols
{
public:
    static constexpr int kFirstFallback = 133;
    static constexpr int kFallbackCount = 4;

    /// Over the symbol file of the "Bitmap symbols file" setting.
    tSymbolSet();
    /// Over symbols already read (tests, other files); null means none.
    explicit tSymbolSet(std::unique_ptr<tSymbolBitmaps> symbols);
    ~tSymbolSet() override;

    tSymbolSet(const tSymbolSet&) = delete;
    tSymbolSet& operator=(const tSymbolSet&) = delete;

    /// Symbol number + 1 of a point style whose number lies in 0 .. count
    /// − 1; otherwise the fallback of the style's default index: 0 picture
    /// 134, 1 picture 135, 2 picture 133, any other 136.
    [[nodiscard]] const tBitmap* GetFeatureSymbol(const tNamedFeature& style) const override;
    /// Symbol `number` in 1 .. count, else picture 136.
    [[nodiscard]] const tBitmap* GetSymbol(int number) const;
    /// Palette entry 1 (white).
    [[nodiscard]] tColor GetSymbolColour() const override { return m_colour; }

    [[nodiscard]] const tSymbolBitmaps* GetSymbolBitmaps() const { return m_symbols.get(); }
    /// Fallback picture 133 to 136; null for other numbers.
    [[nodiscard]] const tBitmap* GetFallback(int resource) const;

private:
    tColor m_colour;
    std::unique_ptr<tSymbolBitmaps> m_symbols;
    std::array<std::unique_ptr<tBitmap>, kFallbackCount> m_fallbacks;
};
