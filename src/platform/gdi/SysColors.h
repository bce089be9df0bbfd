#pragma once

#include "platform/gdi/ColorRef.h"

class QPalette;

namespace plat {

/// The system colours the program reads, by the old system's numbers.
enum SysColorIndex : int
{
    kColorScrollBar = 0,
    kColorWindow = 5,
    kColorWindowText = 8,
    kColorAppWorkspace = 12,
    kColorHighlight = 13,
    kColorHighlightText = 14,
    kColorButtonFace = 15,
    kColorButtonShadow = 16,
    kColorGrayText = 17,
    kColorButtonHighlight = 20,
};

/// The current value of a system colour; any thread. An index the table does
/// not hold answers black.
///
/// The values are atomics: the user-interface thread writes them from the
/// application's palette, drawing threads read them while they draw.
[[nodiscard]] ColorRef GetSysColor(int index);

/// Fills the table from a palette's roles (active group; grey text from the
/// disabled group). User-interface thread.
void UpdateSysColors(const QPalette& palette);

/// Fills the table from the application's palette now and again whenever
/// that palette changes. User-interface thread, once at start-up, after the
/// application object exists.
void WatchSysColors();

}  // namespace plat
