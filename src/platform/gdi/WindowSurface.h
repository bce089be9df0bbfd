#pragma once

#include "platform/user/WindowHandle.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <atomic>
#include <functional>
#include <mutex>

namespace plat {

/// What a window shows of the drawing that a window port makes on any
/// thread, since only the user-interface thread paints widgets: the
/// window's client size, kept where any thread may read it, and the front
/// image that the window paints from.
///
/// A drawing pass draws into a back image of its own and hands the changed
/// rectangle over with Present, which copies it under a short lock and
/// posts the window one update message; more presents before the window
/// took the update post nothing more. The window's paint handler paints
/// through Paint under the same short lock, so it never waits for a drawing
/// thread. Shared by the window and its ports.
class WindowSurface
{
public:
    /// Updates go to the window as `updateMessage` (wParam and lParam 0).
    WindowSurface(HWND window, unsigned updateMessage);
    WindowSurface(const WindowSurface&) = delete;
    WindowSurface& operator=(const WindowSurface&) = delete;

    /// The window's client size changed. User-interface thread.
    void SetClientSize(QSize size);
    /// Any thread.
    [[nodiscard]] QSize GetClientSize() const;
    /// The window goes: ports draw nothing from now on and their client
    /// rectangle is empty. User-interface thread.
    void Close();
    [[nodiscard]] bool IsClosed() const { return m_closed.load(); }

    /// Copies the rectangle of the image into the front image (which takes
    /// the image's size) and asks the window for an update. Drawing thread.
    void Present(const QImage& image, const QRect& dirty);
    /// The window took the update message: the next present posts again.
    /// User-interface thread, before it asks to be painted.
    void TakeUpdate() { m_updatePending.store(false); }
    /// Calls `paint` with the front image under the short lock.
    /// User-interface thread, from the window's paint handler.
    void Paint(const std::function<void(const QImage&)>& paint) const;

private:
    const HWND m_window;
    const unsigned m_message;
    std::atomic<bool> m_closed{false};
    std::atomic<bool> m_updatePending{false};
    mutable std::mutex m_sizeMutex;
    QSize m_size;  // guarded by m_sizeMutex
    mutable std::mutex m_frontMutex;
    QImage m_front;  // guarded by m_frontMutex
};

}  // namespace plat
