#pragma once

#include "graphics/paint/WindowPort.h"

class tArtistView;

/// The port of an artist view's layer: it draws into the view's window (the
/// surface shared by the view's ports), or into a device context lent to it
/// for one drawing, and tells the view when a drawing begins and ends, so
/// that the view counts the drawings under way. The quiet pair draws without
/// telling the view (an overlay drawing itself).
class tViewPort : public tWindowPort
{
public:
    /// The window becomes the view's window.
    explicit tViewPort(tArtistView& view);
    ~tViewPort() override;
    tViewPort(const tViewPort&) = delete;
    tViewPort& operator=(const tViewPort&) = delete;

    [[nodiscard]] tArtistView& GetView() const { return m_view; }

    void BeginDraw() override { DrawInto(nullptr); }
    void EndDraw() override { EndDrawInto(); }
    void BeginDrawQuiet() override { UseDC(nullptr); }
    /// The end of drawing; the lent device context is forgotten.
    void EndDrawQuiet() override;

    /// Begins drawing into the lent device context (null: the window), then
    /// the view's BeginUpdate with the port's device context.
    void DrawInto(plat::DeviceContext* dc);
    /// The view's EndUpdate, then the end of drawing; the lent device
    /// context is forgotten.
    void EndDrawInto();
    /// Begins drawing into the lent device context (null: the window)
    /// without telling the view.
    void UseDC(plat::DeviceContext* dc);
    [[nodiscard]] plat::DeviceContext* GetLentDC() const { return m_lentDC; }
    /// The port of an overlay, which is painted with the window from a
    /// device context lent at paint time: a pass of its own (reading the
    /// resolution when the port is set or resized) shows nothing in the
    /// window, whose picture the view's buffers make.
    void MakeOverlay() { SetPresentsToWindow(false); }

protected:
    /// The lent device context as it is, else the window's (tWindowPort).
    void AttachDC() override;
    /// Forgets the lent device context, else gives the window's back.
    void DetachDC() override;

private:
    tArtistView& m_view;
    plat::DeviceContext* m_lentDC = nullptr;  // not owned
    bool m_told = false;                      // the view heard the begin of this drawing
};
