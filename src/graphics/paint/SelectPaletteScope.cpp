/*
 * Lends a palette to a device context from Select until Restore, using one force value for both
 * directions.
 */
#include "graphics/paint/SelectPaletteScope.h"

#include "graphics/paint/Palette.h"

tSelectPaletteScope::tSelectPaletteScope(const tPalette* palette, bool forceBackground)
    : m_palette(palette != nullptr ? palette->GetHandle() : nullptr)
    , m_forceBackground(forceBackground)
{}

bool tSelectPaletteScope::Select(plat::DeviceContext& dc)
{
    if (m_selected || !m_palette) {
        return false;
    }
    m_dc = &dc;
    // The previous palette is never "none": null stands for the stock one.
    m_previous = dc.SelectPalette(m_palette, m_forceBackground);
    // Set whatever SelectPalette returned, so that a null previous palette is handed back too.
    m_selected = true;
    m_realized = dc.RealizePalette();
    return m_selected;
}

void tSelectPaletteScope::Restore()
{
    // A second call, such as the destructor's, does nothing; m_realized keeps its last value.
    if (m_selected) {
        m_dc->SelectPalette(std::move(m_previous), m_forceBackground);
        m_previous = nullptr;
        m_selected = false;
    }
}
