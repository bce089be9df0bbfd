#pragma once

#include "platform/gdi/Palette.h"

class QObject;

/// A logical palette shared by the views that draw with it, realised in one
/// window. The display is true-colour: realising maps no entry and repaints
/// nothing, so the palette only keeps its entries, its user count and its
/// window. One thread at a time; the count is a plain integer.
class tPalette
{
public:
    /// Makes the palette of the entries and realises it in the window when
    /// one is set. False for a palette without entries.
    [[nodiscard]] bool Create(const plat::LogPalette& palette);
    /// Entries realised: 0 here, as on every true-colour display.
    int Realize(int mode);

    void AddRef() { ++m_users; }
    /// The new count.
    int Release() { return --m_users; }
    [[nodiscard]] int GetUsers() const { return m_users; }

    void SetWindow(QObject* window) { m_window = window; }
    [[nodiscard]] QObject* GetWindow() const { return m_window; }

    /// Null before Create.
    [[nodiscard]] const plat::PaletteHandle& GetHandle() const { return m_palette; }

private:
    plat::PaletteHandle m_palette;
    int m_users = 0;
    QObject* m_window = nullptr;  // not owned
};
