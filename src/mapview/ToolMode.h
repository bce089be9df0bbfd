#pragma once

#include <cstdint>

namespace plat {
class DeviceContext;
}

/// What an artist view hands its input to: the current mode of the map
/// tools pairs a cursor with a tool per button and routes each gesture.
/// Flags are the MK_ flags of the pointer message, points client pixels;
/// keys come with their virtual key, repeat count and key flags.
class tToolMode
{
public:
    tToolMode() = default;
    virtual ~tToolMode() = default;
    tToolMode(const tToolMode&) = delete;
    tToolMode& operator=(const tToolMode&) = delete;

    virtual void OnLeftDown(unsigned flags, int x, int y) = 0;
    virtual void OnLeftUp(unsigned flags, int x, int y) = 0;
    virtual void OnLeftDoubleClick(unsigned flags, int x, int y) = 0;
    virtual void OnRightDown(unsigned flags, int x, int y) = 0;
    virtual void OnRightUp(unsigned flags, int x, int y) = 0;
    virtual void OnRightDoubleClick(unsigned flags, int x, int y) = 0;
    virtual void OnMouseMove(unsigned flags, int x, int y) = 0;
    /// Sets the cursor; true when it did.
    virtual bool OnSetCursor(std::uint32_t window,
                             std::uint32_t hitTest,
                             std::uint32_t message) = 0;
    /// Draws the running gesture's feedback over the picture.
    virtual void DrawFeedback(plat::DeviceContext& dc) = 0;
    virtual void OnTimer(unsigned id) = 0;
    virtual void OnKeyDown(unsigned key, unsigned repeat, unsigned flags) = 0;
    virtual void OnKeyUp(unsigned key, unsigned repeat, unsigned flags) = 0;
};

/// A tool whose feedback must survive repaints: drawn over the picture at
/// every paint.
class tPaintFeedback
{
public:
    virtual ~tPaintFeedback() = default;
    virtual void DrawPaintFeedback(plat::DeviceContext& dc) = 0;
};

/// The Map window's entry for the middle button and the wheel, which act on
/// the Map window whichever artist view received them: kind 0 a wheel step
/// (with its delta), 1 middle press, 2 middle release, 3 middle drag. The
/// point is in the client coordinates of the receiving window.
class tMiddleInputTarget
{
public:
    virtual ~tMiddleInputTarget() = default;
    virtual void OnMiddleInput(unsigned flags, int delta, int x, int y, int kind) = 0;
};
