#pragma once

// Test-only: a port that records the moves and lines it is given.

#include "graphics/paint/Bitmap.h"
#include "graphics/paint/BitmapPort.h"
#include "graphics/paint/PortView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace velmor::test {

/// A move (line false) or a line the port was given.
struct PortCall
{
    bool line;
    int x;
    int y;
};

/// A bitmap port over a 100 × 100 bitmap that records moves, lines and the
/// points of polylines and polygons instead of drawing them. A line answers that it drew
/// unless it ends where the last call left off.
class RecordingPort : public tBitmapPort
{
public:
    RecordingPort()
    {
        EXPECT_TRUE(bitmap.CreateCompatible(100, 100, dc));
        dc.SelectBitmap(bitmap.GetHandle());
        SetDCs(&dc, nullptr);
    }

    void MoveTo(int x, int y) override
    {
        NoteHandles();
        calls.push_back({false, x, y});
    }
    bool LineTo(int x, int y) override
    {
        NoteHandles();
        const bool drew = calls.empty() || calls.back().x != x || calls.back().y != y;
        calls.push_back({true, x, y});
        return drew;
    }
    void Polyline(const std::vector<plat::POINT>& points) override
    {
        NoteHandles();
        polylines.push_back(points);
    }
    void Polygon(const std::vector<plat::POINT>& points) override
    {
        NoteHandles();
        polygons.push_back(points);
    }

    /// When set, every call notes the most handles to this port (through
    /// `portHandle`) and to the view's viewport that were held at once
    /// during it.
    void WatchHandles(const tRefHandle<tPort>* portHandle, const tPortView* view)
    {
        m_portHandle = portHandle;
        m_view = view;
        mostPortHandles = 0;
        mostViewportHandles = 0;
    }
    int mostPortHandles = 0;
    int mostViewportHandles = 0;

    plat::DeviceContext dc;
    tBitmap bitmap;
    std::vector<PortCall> calls;
    std::vector<std::vector<plat::POINT>> polylines;
    std::vector<std::vector<plat::POINT>> polygons;

private:
    void NoteHandles()
    {
        if (m_portHandle != nullptr) {
            mostPortHandles = std::max(mostPortHandles, m_portHandle->GetCount());
        }
        if (m_view != nullptr) {
            // Less the handle this look takes.
            mostViewportHandles =
                std::max(mostViewportHandles, m_view->GetViewport().GetCount() - 1);
        }
    }

    const tRefHandle<tPort>* m_portHandle = nullptr;
    const tPortView* m_view = nullptr;
};

/// Makes the view's input units device pixels with y upward from the
/// bottom of a 100-pixel-high port (device y = 100 − y).
inline void UsePixelUnits(tPortView& view)
{
    tMatrix device;
    device.Scale(1.0, -1.0, 1.0);
    device.Translate(0.0, 100.0, 0.0);
    view.GetViewport()->SetDevice(device);
}

/// The calls agree within a pixel (clipped ends are computed).
inline void ExpectCalls(const std::vector<PortCall>& actual, const std::vector<PortCall>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].line, expected[i].line);
        EXPECT_NEAR(actual[i].x, expected[i].x, 1);
        EXPECT_NEAR(actual[i].y, expected[i].y, 1);
    }
}

}  // namespace velmor::test
