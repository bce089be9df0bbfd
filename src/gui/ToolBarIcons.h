#pragma once

#include <QIcon>

/// The program's own toolbar picture of a command, drawn on a 16 x 16 grid
/// (and at twice the size for dense screens); a null icon for a command
/// that has none. User-interface thread.
[[nodiscard]] QIcon MakeCommandIcon(unsigned id);

/// The status bar's busy icon of an id (8200, 187, 188, 189: the four
/// steps of its turn), 16 x 16; a null icon for another id.
[[nodiscard]] QIcon MakeBusyIcon(unsigned id);
