#pragma once

#include "graphics/paint/Port.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/WindowSurface.h"

#include <memory>
#include <mutex>
#include <optional>

/// A port that draws into a window. Only the user-interface thread paints
/// widgets, so the port draws into the back image of the window's surface
/// (of the window's client size, shared by every port of the window and held
/// for the pass) and hands what it drew to the window's front image when a
/// drawing pass ends; the window then paints from that.
///
/// A drawing pass holds the port's mutex from BeginDraw to EndDraw, on
/// whatever thread it runs. The user-interface thread draws into a window
/// port (rubber bands, items drawn at once) only while it holds the lock of
/// the display list that draws into it, so that it never waits on a drawing
/// thread's pass. Without a window, or once it closed, there is no device
/// context: nothing is drawn and the client rectangle is empty.
class tWindowPort : public tPort
{
public:
    static constexpr std::uint16_t kType = 10;

    tWindowPort() = default;
    ~tWindowPort() override;

    [[nodiscard]] tPort* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override { return kType; }

    /// The window's surface; true when it is not null. Waits for a drawing
    /// pass of another thread to end.
    bool SetWindow(std::shared_ptr<plat::WindowSurface> window);
    [[nodiscard]] std::shared_ptr<plat::WindowSurface> GetWindow() const;

    /// From (0, 0), the window's client size; while drawing, the size of
    /// the image drawn into.
    [[nodiscard]] plat::RECT GetClientRect() const override;

protected:
    /// Takes the port's mutex, holds the window's back image (made anew,
    /// keeping what it showed, when the window's size changed) and opens a
    /// device context on it.
    void AttachDC() override;
    /// Closes the device context, hands the picture to the window, which is
    /// asked for one update, and lets the mutex go.
    void DetachDC() override;
    /// A port whose drawings reach the window some other way (an overlay
    /// painted with the window) hands it nothing when a pass ends: its own
    /// passes only read the window's resolution and size.
    void SetPresentsToWindow(bool presents) { m_presents = presents; }

private:
    mutable std::mutex m_mutex;
    std::unique_lock<std::mutex> m_hold;            // owns m_mutex from AttachDC to DetachDC
    std::shared_ptr<plat::WindowSurface> m_window;  // guarded by m_mutex
    plat::WindowSurface::BackHold m_back;           // the window's back image while attached
    std::optional<plat::DeviceContext> m_context;   // present while attached
    bool m_presents = true;
};
