#pragma once

#include "core/settings/WindowLayout.h"

class QWidget;

/// The placement of a window as the layout keeps it: its normal rectangle
/// (what it has when neither maximised nor minimised; for a child window, in
/// its parent's coordinates), the show state and the was-open flag set.
[[nodiscard]] tWindowPlacement ReadWindowPlacement(const QWidget& window);

/// Gives a window of a kind its remembered placement. A window of a dialog
/// kind (`dialog`) only moves and keeps its own size; every other window
/// gets the normal rectangle and is shown normal, except the main frame
/// (kind 0), which is shown maximised when it was. A top-level rectangle
/// that lies off every screen is moved onto the nearest one, shrunk to fit.
/// Where the window system refuses to place windows, size and state still
/// apply.
void ApplyWindowPlacement(QWidget& window,
                          int kind,
                          const tWindowPlacement& placement,
                          bool dialog);
