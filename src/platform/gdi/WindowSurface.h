#pragma once

#include "platform/gdi/GdiBitmap.h"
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
/// A drawing pass draws into the back image and hands it over with
/// PresentBack, which trades it for the front image under a short lock and
/// posts the window one update message; more presents before the window
/// took the update post nothing more. The window's paint handler paints
/// through Paint under the same short lock, so it never waits for a drawing
/// thread. Shared by the window and its ports.
///
/// The back image belongs to the surface, so that every port of one window
/// draws into the same picture: a drawing pass holds it from the port's
/// attach to its detach (LockBack). The user-interface thread erases parts
/// of it only while no pass can be between the two (the window holds the
/// locks of the display lists that draw into it), so it never waits there.
/// Lock order: the back image, then the front image.
class WindowSurface
{
public:
    /// Updates go to the window as `updateMessage` (wParam and lParam 0).
    WindowSurface(HWND window, unsigned updateMessage);
    WindowSurface(const WindowSurface&) = delete;
    WindowSurface& operator=(const WindowSurface&) = delete;

    /// The window's client size changed. User-interface thread.
    void SetClientSize(QSize size);
    /// Pixels per inch of the window's device (logical resolution times the
    /// device pixel ratio); 96 until set. Any thread reads it.
    void SetLogPixels(int logPixels);
    [[nodiscard]] int GetLogPixels() const { return m_logPixels.load(); }
    /// Any thread.
    [[nodiscard]] QSize GetClientSize() const;
    /// The window goes: ports draw nothing from now on and their client
    /// rectangle is empty. User-interface thread.
    void Close();
    [[nodiscard]] bool IsClosed() const { return m_closed.load(); }

    class BackHold;
    /// Presents the whole back image a pass holds without copying it: the
    /// back and front images trade places. The back then holds the picture
    /// shown before, and is brought up to date from the front where a pass
    /// or an erase next needs it (not where an erase fills it anyway).
    /// Drawing thread.
    void PresentBack(const BackHold& hold);
    /// Copies the rectangle of the image into the front image (which takes
    /// the image's size), without asking for an update: the caller
    /// repaints.
    void CopyToFront(const QImage& image, const QRect& dirty);
    /// Runs `compose` on the front image under the short lock, for the
    /// rectangle (inside it) that it changes; a front image of another size
    /// is made anew at `size` in `fill` first. With `post` the window is
    /// asked for an update, as PresentBack does. Nothing once the window is
    /// closed or for an empty rectangle. Any thread.
    void ComposeFront(QSize size,
                      QRgb fill,
                      const QRect& rect,
                      const std::function<void(QImage& front, const QRect& rect)>& compose,
                      bool post);
    /// The window took the update message: the next present posts again.
    /// User-interface thread, before it asks to be painted.
    void TakeUpdate() { m_updatePending.store(false); }
    /// Holds the back image for a drawing pass, made anew at the client size
    /// (keeping what it showed, the rest in `fill`) when the size changed.
    /// Null with the lock not taken when the window is closed or has no
    /// area.
    class BackHold
    {
    public:
        BackHold() = default;
        [[nodiscard]] const BitmapHandle& Get() const { return m_bitmap; }
        explicit operator bool() const { return m_bitmap != nullptr; }

    private:
        friend class WindowSurface;
        std::unique_lock<std::mutex> m_lock;
        BitmapHandle m_bitmap;
    };
    [[nodiscard]] BackHold LockBack(QRgb fill);
    /// Fills the rectangle of the back image and shows it at once in the
    /// front image; nothing while the back image is not made.
    void EraseBack(const QRect& rect, QRgb fill);
    /// Fills the rectangle of the back image only: the front keeps the last
    /// picture until the drawing that follows presents the new one (no
    /// flash of the bare window, and no copy of it).
    void ClearBack(const QRect& rect, QRgb fill);

    /// Calls `paint` with the front image under the short lock.
    /// User-interface thread, from the window's paint handler.
    void Paint(const std::function<void(const QImage&)>& paint) const;

private:
    /// The back image at the client size; false without one. Under
    /// m_backMutex.
    [[nodiscard]] bool MakeBack(QRgb fill);
    /// The rectangle of the back image filled (made first if need be); the
    /// area filled, empty without a back image. Under m_backMutex.
    QRect FillBack(const QRect& rect, QRgb fill);
    /// Copies the part of the back image older than the front from the
    /// front, but for `except`, which the caller fills. Under m_backMutex.
    void RefreshBack(const QRect& except);
    /// Asks the window for an update, unless it has not taken the last.
    void PostUpdate();

    const HWND m_window;
    const unsigned m_message;
    std::atomic<bool> m_closed{false};
    std::atomic<bool> m_updatePending{false};
    mutable std::mutex m_sizeMutex;
    QSize m_size;  // guarded by m_sizeMutex
    std::atomic<int> m_logPixels{96};
    std::mutex m_backMutex;
    BitmapHandle m_back;  // guarded by m_backMutex
    QRect m_backStale;    // guarded by m_backMutex: older than the front
    mutable std::mutex m_frontMutex;
    QImage m_front;  // guarded by m_frontMutex
};

}  // namespace plat
