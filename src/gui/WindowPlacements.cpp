#include "gui/WindowPlacements.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <limits>

namespace {

/// The rectangle of a frame itself when a screen shows part of it (moved
/// down where its title bar would lie above the screen's work area), else
/// moved onto the nearest screen's work area (and shrunk to fit it).
QRect OntoAScreen(const QRect& rect)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* nearest = nullptr;
    qint64 nearestDistance = std::numeric_limits<qint64>::max();
    for (QScreen* const screen : screens) {
        const QRect area = screen->availableGeometry();
        if (area.intersects(rect)) {
            QRect shown = rect;
            if (shown.top() < area.top()) {
                shown.moveTop(area.top());
            }
            return shown;
        }
        const QPoint between = area.center() - rect.center();
        const qint64 distance =
            qint64{between.x()} * between.x() + qint64{between.y()} * between.y();
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = screen;
        }
    }
    if (nearest == nullptr) {
        return rect;
    }
    const QRect area = nearest->availableGeometry();
    QRect moved(rect.topLeft(), rect.size().boundedTo(area.size()));
    moved.moveLeft(std::clamp(moved.left(), area.left(), area.right() - moved.width() + 1));
    moved.moveTop(std::clamp(moved.top(), area.top(), area.bottom() - moved.height() + 1));
    return moved;
}

/// Places a top-level window's frame, title bar and borders included, at
/// the point. A window not shown yet has no frame to measure: the window
/// system is asked to put the frame there (asked for its client area
/// instead, it would put the frame above and left of the point).
void MoveFrame(QWidget& window, const QPoint& point)
{
    // Shown, the frame is known and the move takes it; not made yet, the
    // move is kept as the frame's position for when it is made.
    window.move(point);
    QWindow* const handle = window.windowHandle();
    if (handle != nullptr && window.testAttribute(Qt::WA_WState_Created) && !window.isVisible()) {
        // Made but not shown: the move placed the client area.
        handle->setFramePosition(point);
    }
}

}  // namespace

tWindowPlacement ReadWindowPlacement(const QWidget& window)
{
    // A maximised or minimised top-level window remembers its normal
    // rectangle, its client area's as the window system keeps it; a child
    // window's own rectangle is its normal one. A normal top-level window's
    // position is its frame's, where it is placed again.
    QRect normal = window.isWindow() && !window.normalGeometry().isEmpty() ? window.normalGeometry()
                                                                           : window.geometry();
    const QWindow* handle = window.isWindow() ? window.windowHandle() : nullptr;
    if (handle != nullptr && !window.isMaximized() && !window.isMinimized()) {
        const QMargins frame = handle->frameMargins();
        normal.translate(-frame.left(), -frame.top());
    }
    tWindowPlacement placement;
    placement.left = normal.left();
    placement.top = normal.top();
    placement.width = normal.width();
    placement.height = normal.height();
    placement.showState = window.isMinimized()   ? tWindowPlacement::kMinimised
                          : window.isMaximized() ? tWindowPlacement::kMaximised
                                                 : tWindowPlacement::kNormal;
    placement.wasOpen = 1;
    return placement;
}

void ApplyWindowPlacement(QWidget& window, int kind, const tWindowPlacement& placement, bool dialog)
{
    if (dialog) {
        const QRect rect(placement.left, placement.top, window.width(), window.height());
        // The rectangle as ReadWindowPlacement reads it, in the same size.
        if (window.isWindow()) {
            MoveFrame(window, OntoAScreen(rect).topLeft());
        } else {
            window.move(rect.topLeft());
        }
        return;
    }
    QRect rect(placement.left, placement.top, std::max(placement.width, 1),
               std::max(placement.height, 1));
    window.setWindowState(window.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    const bool maximised = kind == 0 && placement.showState == tWindowPlacement::kMaximised;
    if (window.isWindow() && !maximised) {
        // The frame goes to the position, its title bar on the screen; the
        // size is the client area's.
        rect = OntoAScreen(rect);
        window.resize(rect.size());
        MoveFrame(window, rect.topLeft());
    } else {
        // A maximised window keeps its normal client area, as it was read.
        window.setGeometry(window.isWindow() ? OntoAScreen(rect) : rect);
    }
    if (maximised) {
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    }
}

QRect KeepInside(const QRect& rect, const QSize& minimum, const QRect& area)
{
    const QSize size =
        rect.size().boundedTo(area.size()).expandedTo(minimum.boundedTo(area.size()));
    const int left = std::max(area.left(), std::min(rect.left(), area.right() + 1 - size.width()));
    const int top = std::max(area.top(), std::min(rect.top(), area.bottom() + 1 - size.height()));
    return {QPoint(left, top), size};
}

void KeepChildInside(QWidget& window)
{
    const QWidget* parent = window.parentWidget();
    if (window.isWindow() || parent == nullptr || window.isMaximized() || window.isMinimized()) {
        return;
    }
    const QSize least =
        window.minimumSize().expandedTo(window.minimumSizeHint()).boundedTo(window.maximumSize());
    const QRect inside = KeepInside(window.geometry(), least, parent->rect());
    if (inside != window.geometry()) {
        window.setGeometry(inside);
    }
}
