#include "graphics/paint/Palette.h"

#include <memory>

bool tPalette::Create(const plat::LogPalette& palette)
{
    if (palette.entries.empty()) {
        return false;
    }
    m_palette = std::make_shared<const plat::LogPalette>(palette);
    if (m_window != nullptr) {
        Realize(0);
    }
    return true;
}

int tPalette::Realize(int /*mode*/)
{
    // On a palette display this would map the entries into the system
    // palette and repaint the window when they changed; a true-colour display
    // maps none, so there is nothing to repaint.
    return 0;
}
