/*
 * Gives tool tests a window without a screen and a way to put a picture into a real view widget.
 * The window answers a tool's questions from public fields that the test sets beforehand, and
 * stores the tool's requests in others that the test reads afterwards. The drawing helper goes
 * through the widget's surface and then runs pending events.
 */
#pragma once

#include "mapview/ArtistView.h"
#include "mapview/ui/ArtistViewWidget.h"
#include "platform/gdi/WindowSurface.h"

#include <QCoreApplication>
#include <QRgb>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

/// A window of 400 × 300 pixels whose pointer the test places; it records
/// what the tools ask of it.
class PointerWindow : public tArtistViewWindow
{
public:
    // The surface must have the size GetClientSize reports. It already exists here, as member
    // initialisers run before the constructor's body.
    PointerWindow() { surface->SetClientSize(QSize(400, 300)); }
    [[nodiscard]] plat::HWND GetHandle() const override { return plat::kNoWindow; }
    [[nodiscard]] std::shared_ptr<plat::WindowSurface> GetSurface() const override
    {
        return surface;
    }
    [[nodiscard]] QSize GetClientSize() const override { return {400, 300}; }
    // Only the number of requests is kept; overlay requests keep their rectangles, in order.
    void Invalidate(const QRect& /*rect*/, bool /*erase*/) override { ++redraws; }
    void InvalidateOverlay(const QRect& rect) override { overlays.push_back(rect); }
    void SetPointerCapture(bool capture) override
    {
        // The list keeps the whole sequence of calls, while held tells just the latest state.
        captures.push_back(capture);
        held = capture;
    }
    void SetToolCursor(int resource) override { cursor = resource; }
    void ShowPointer(bool show) override { pointerShown = show; }
    [[nodiscard]] std::optional<QPoint> GetPointerPos() const override { return pointer; }
    [[nodiscard]] bool SetPointerPos(const QPoint& client) override
    {
        // A refused move leaves the pointer where it was, so a test can see how a tool copes with
        // that.
        if (!pointerMoves) {
            return false;
        }
        pointer = client;
        return true;
    }
    [[nodiscard]] bool HasFocus() const override { return focus; }

    std::shared_ptr<plat::WindowSurface> surface =
        std::make_shared<plat::WindowSurface>(plat::kNoWindow, 0);
    int redraws = 0;
    std::vector<QRect> overlays;
    std::vector<bool> captures;
    bool held = false;
    int cursor = -1;
    bool pointerShown = true;
    // Outside the client area until a test or a tool places it, yet still reported as a position
    // and not as an empty optional.
    QPoint pointer{-1, -1};
    bool pointerMoves = true;
    bool focus = true;
};

/// Draws a colour into the whole picture as a drawing thread would, and
/// lets the window take the update.
inline void DrawPicture(CArtistViewWidget& widget, QRgb colour)
{
    const std::shared_ptr<plat::WindowSurface> surface = widget.GetSurface();
    {
        // The inner block ends the hold on the back picture before events are processed.
        const plat::WindowSurface::BackHold back = surface->LockBack(colour);
        ASSERT_TRUE(back);
        back.Get()->image.fill(colour);
        surface->PresentBack(back);
    }
    QCoreApplication::processEvents();
}
