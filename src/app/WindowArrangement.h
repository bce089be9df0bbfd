#pragma once

#include "gui/WindowPlacements.h"

#include <QRect>
#include <QSize>

#include <vector>

/// One child window as the arrangements see it: its size now and the least
/// and greatest sizes it takes (equal for a window of fixed size).
struct tArrangedWindow
{
    QSize size;
    QSize minimum;
    QSize maximum;
};

/// Cascade: the windows in order, each `step` pixels right of and below the
/// one before, starting again at the corner while a window would get less
/// than half the area. A window of fixed size keeps it; the others take the
/// area less the steps of the cascade, within their limits. Every window
/// lies inside the area.
[[nodiscard]] std::vector<QRect> CascadeWindows(const std::vector<tArrangedWindow>& windows,
                                                const QRect& area,
                                                int step);

/// Tile: the windows in order in a grid of rows and columns as near square
/// as their number allows (the last row shares its width among its windows),
/// each sized to its cell within its limits and kept inside the area. The
/// area never grows.
[[nodiscard]] std::vector<QRect> TileWindows(const std::vector<tArrangedWindow>& windows,
                                             const QRect& area);
