/*
 * Computes rectangles for child windows without touching a window: both arrangements take the
 * windows in order and answer one rectangle for each, at the same index. A shared size or a grid
 * cell is worked out first, bounded by the window's own limits, then passed through KeepInside
 * with the window's minimum and the area.
 */
#include "app/WindowArrangement.h"

#include <algorithm>
#include <cmath>

namespace {

/// The size within the window's limits.
QSize WithinLimits(const QSize& size, const tArrangedWindow& window)
{
    // The minimum is applied last, so it wins where the two limits contradict each other.
    return size.boundedTo(window.maximum).expandedTo(window.minimum);
}

bool IsFixed(const tArrangedWindow& window)
{
    return window.minimum == window.maximum;
}

}  // namespace

std::vector<QRect> CascadeWindows(const std::vector<tArrangedWindow>& windows,
                                  const QRect& area,
                                  int step)
{
    std::vector<QRect> placed;
    if (windows.empty()) {
        return placed;
    }
    // A step of zero would divide by zero below.
    step = std::max(step, 1);
    // As many steps as leave each window half the area at least.
    const int room = std::min(area.width(), area.height()) / 2;
    // Three windows in 800 by 600 with step 20: room is 300 and allows 16 steps, the windows need
    // only 3, and the common size becomes 760 by 560.
    const int steps = std::clamp(room / step + 1, 1, std::max(static_cast<int>(windows.size()), 1));
    const QSize common = area.size() - QSize((steps - 1) * step, (steps - 1) * step);
    placed.reserve(windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const tArrangedWindow& window = windows[i];
        const int offset = static_cast<int>(i % static_cast<std::size_t>(steps)) * step;
        const QSize size = IsFixed(window) ? window.size : WithinLimits(common, window);
        placed.push_back(
            KeepInside(QRect(area.topLeft() + QPoint(offset, offset), size), window.minimum, area));
    }
    return placed;
}

std::vector<QRect> TileWindows(const std::vector<tArrangedWindow>& windows, const QRect& area)
{
    std::vector<QRect> placed;
    const int count = static_cast<int>(windows.size());
    if (count == 0) {
        return placed;
    }
    // Five windows give 3 columns and 2 rows; the last row holds 5 - 3 = 2 windows, each half the
    // area wide.
    const int columns = std::max(static_cast<int>(std::ceil(std::sqrt(count))), 1);
    const int rows = (count + columns - 1) / columns;
    const int height = area.height() / rows;
    placed.reserve(windows.size());
    for (int i = 0; i < count; ++i) {
        const int row = i / columns;
        const int inRow = row == rows - 1 ? count - row * columns : columns;
        const int width = area.width() / inRow;
        const QRect cell(area.left() + (i % columns) * width, area.top() + row * height, width,
                         height);
        const tArrangedWindow& window = windows[static_cast<std::size_t>(i)];
        placed.push_back(KeepInside(QRect(cell.topLeft(), WithinLimits(cell.size(), window)),
                                    window.minimum, area));
    }
    return placed;
}
