/*
 * Draws one list entry's preview, choosing the way by the kind of style that QueryType reports. A
 * linear style goes through a short-lived tStylePreviewPainter on the device context, a point
 * style through its symbol from the symbol set, and a style of neither kind leaves the area
 * untouched. Both ways paint into a context that DrawThroughContext supplies for a small rectangle
 * inside the area.
 */
#include "mapview/ui/SymbolSetPreviews.h"

#include "mapview/symbology/NamedLinearFeature.h"
#include "mapview/symbology/NamedPointFeature.h"
#include "mapview/symbology/SymbolBitmaps.h"
#include "mapview/symbology/SymbolDrawing.h"
#include "mapview/symbology/SymbolSet.h"
#include "mapview/ui/OwnerDraw.h"
#include "mapview/ui/StylePreviewPainter.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/SysColors.h"

#include <QPainter>

tSymbolSetPreviews::tSymbolSetPreviews(const tSymbolSet& symbols)
    : m_symbols(symbols)
{}

bool tSymbolSetPreviews::HasSymbolBitmaps() const
{
    const tSymbolBitmaps* const bitmaps = m_symbols.GetSymbolBitmaps();
    return bitmaps != nullptr && bitmaps->GetCount() > 0;
}

void tSymbolSetPreviews::DrawPreview(QPainter& painter,
                                     const QRect& area,
                                     const tNamedFeature& style)
{
    const plat::ColorRef window = plat::GetSysColor(plat::kColorWindow);
    // The cast gives null both for a null answer and for another class, so either case falls
    // through to the point test.
    if (const auto* const line = dynamic_cast<const tNamedLinearFeature*>(style.QueryType(1))) {
        const int height = tStylePreviewPainter::kGridHeight;
        // At most 48 pixels wide and centred vertically: in an area 21 high it starts 3 pixels
        // down, in one 11 high 2 pixels above the area.
        const QRect preview(area.left(), area.top() + (area.height() - height) / 2,
                            std::min(area.width(), tStylePreviewPainter::kGridWidth), height);
        DrawThroughContext(painter, preview, window,
                           [line](plat::DeviceContext& dc, const plat::RECT& rect) {
                               tStylePreviewPainter lines(dc);
                               // Paint takes its rectangle by non-const reference and shrinks it,
                               // so it gets a copy.
                               plat::RECT target = rect;
                               lines.Paint(line->GetColour(), line->GetLineWidth(),
                                           line->GetJoinPositions(), target);
                           });
        return;
    }
    if (style.QueryType(2) == nullptr) {
        return;
    }
    const tBitmap* const symbol = m_symbols.GetFeatureSymbol(style);
    // Unlike the line, a symbol in an area lower than 16 pixels starts at the top edge and runs
    // over the bottom; in one 20 high it starts 2 pixels down.
    const QRect square(area.left() + 16, area.top() + std::max(0, (area.height() - 16) / 2), 16,
                       16);
    DrawThroughContext(
        painter, square, window, [symbol, window](plat::DeviceContext& dc, const plat::RECT& rect) {
            FillSolidRect(dc, rect, window);
            // Without a symbol the square is still cleared, so the entry shows an empty square.
            if (symbol != nullptr) {
                (void)DrawSymbolBitmap(dc, *symbol, 0, 0, 16, 16, tColor(255, 255, 255));
            }
        });
}
