#pragma once

#include <QIcon>

/// The program's own toolbar picture of a command, drawn on a 16 x 16 grid
/// (and at twice the size for dense screens); a null icon for a command
/// that has none. User-interface thread.
[[nodiscard]] QIcon MakeCommandIcon(unsigned id);
