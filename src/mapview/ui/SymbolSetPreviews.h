#pragma once

#include "gui/SymbolPreviews.h"

class tSymbolSet;

/// The previews of the style lists over the document's symbols: a line
/// style's line drawn by the preview painter on the 48 × 15 grid, a point
/// style's symbol on a square of the window colour, white transparent,
/// 16 pixels in.
class tSymbolSetPreviews final : public tSymbolPreviews
{
public:
    /// The symbols outlive the previews.
    explicit tSymbolSetPreviews(const tSymbolSet& symbols);

    [[nodiscard]] bool HasSymbolBitmaps() const override;
    void DrawPreview(QPainter& painter, const QRect& area, const tNamedFeature& style) override;

private:
    const tSymbolSet& m_symbols;
};
