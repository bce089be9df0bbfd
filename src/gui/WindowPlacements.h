#pragma once

#include "core/settings/WindowLayout.h"

#include <QRect>
#include <QSize>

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

/// The rectangle moved up and left so that it lies inside `area`; shrunk
/// only when it cannot fit, and never below `minimum` unless the area itself
/// is smaller. A rectangle smaller than `minimum` grows to it.
[[nodiscard]] QRect KeepInside(const QRect& rect, const QSize& minimum, const QRect& area);

/// Moves a child window inside its parent (the main frame's client area) as
/// KeepInside does, at least at its least size; a top-level, maximised or
/// minimised window stays as it is.
void KeepChildInside(QWidget& window);
