#include "gui/WindowPlacements.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace {

/// The rectangle itself when a screen shows part of it, else moved onto
/// the nearest screen's work area (and shrunk to fit it).
QRect OntoAScreen(const QRect& rect)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* nearest = nullptr;
    qint64 nearestDistance = std::numeric_limits<qint64>::max();
    for (QScreen* const screen : screens) {
        const QRect area = screen->availableGeometry();
        if (area.intersects(rect)) {
            return rect;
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

}  // namespace

tWindowPlacement ReadWindowPlacement(const QWidget& window)
{
    // A maximised or minimised top-level window remembers its normal
    // rectangle; a child window's own rectangle is its normal one.
    const QRect normal = window.isWindow() && !window.normalGeometry().isEmpty()
                             ? window.normalGeometry()
                             : window.geometry();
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
        window.setGeometry(
            QRect(window.isWindow() ? OntoAScreen(rect).topLeft() : rect.topLeft(), window.size()));
        return;
    }
    QRect rect(placement.left, placement.top, std::max(placement.width, 1),
               std::max(placement.height, 1));
    if (window.isWindow()) {
        rect = OntoAScreen(rect);
    }
    window.setWindowState(window.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    window.setGeometry(rect);
    if (kind == 0 && placement.showState == tWindowPlacement::kMaximised) {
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
