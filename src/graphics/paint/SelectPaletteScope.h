#pragma once

#include "platform/gdi/DeviceContext.h"

class tPalette;

/// Selects a palette into a device context, realises it, and puts the
/// previous palette back. On the true-colour display this records the
/// selection and realises no entry.
class tSelectPaletteScope
{
public:
    /// `palette` may be null; it must outlive the scope.
    tSelectPaletteScope(const tPalette* palette, bool forceBackground);
    ~tSelectPaletteScope() { Restore(); }
    tSelectPaletteScope(const tSelectPaletteScope&) = delete;
    tSelectPaletteScope& operator=(const tSelectPaletteScope&) = delete;

    /// False when already selected or there is no palette; otherwise selects
    /// with the force value, realises and answers true.
    bool Select(plat::DeviceContext& dc);
    /// Selects the previous palette back with the same force value.
    void Restore();

    [[nodiscard]] int GetRealized() const { return m_realized; }

private:
    plat::DeviceContext* m_dc = nullptr;
    plat::PaletteHandle m_palette;
    plat::PaletteHandle m_previous;
    bool m_forceBackground;
    int m_realized = 0;
    bool m_selected = false;
};
