#include "graphics/paint/Bitmap.h"
#include "platform/gdi/ColorRef.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/WindowSurface.h"
#include "platform/user/WindowHandle.h"
#include "views/timeline/TimeLinePort.h"

#include <QObject>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

/// A port over a surface of its own, 40 × 30 pixels in white.
struct PortCanvas
{
    PortCanvas() { surface->SetClientSize(QSize(40, 30)); }
    /// Draws in one pass and answers the picture.
    QImage Draw(const std::function<void(tTimeLinePort&)>& draw)
    {
        port->SetBackgroundColor(tColor(255, 255, 255));
        port->BeginDraw();
        draw(*port);
        port->EndDraw();
        QImage picture;
        surface->Paint([&picture](const QImage& front) { picture = front.copy(); });
        return picture;
    }

    QObject owner;
    plat::WindowRegistration registration{&owner};
    std::shared_ptr<plat::WindowSurface> surface =
        std::make_shared<plat::WindowSurface>(registration.Handle(), 0);
    std::unique_ptr<tTimeLinePort> port = std::make_unique<tTimeLinePort>(surface);
};

TEST(TimeLinePort, PolygonsAreTheirRegionsWithoutOutline)
{
    const std::vector<std::vector<plat::POINT>> polygons = {
        {{5, 5}, {5, 9}, {30, 9}, {30, 5}},        // a bar, down the left side first
        {{30, 20}, {5, 20}, {5, 12}, {30, 12}},    // along the top first, reversed
        {{20, 10}, {20, 10}, {20, 10}, {20, 10}},  // a capture bar just started
        {{2, 2}, {12, 2}, {2, 12}},                // not a rectangle
    };
    for (const std::vector<plat::POINT>& polygon : polygons) {
        PortCanvas fast;
        PortCanvas region;
        const auto fill = [](tTimeLinePort& port) {
            (void)port.SetFillColor(tColor(0, 0, 0));
        };
        const QImage drawn = fast.Draw([&](tTimeLinePort& port) {
            fill(port);
            port.Polygon(polygon);
        });
        const QImage expected = region.Draw([&](tTimeLinePort& port) {
            fill(port);
            port.FillPolygonRegion(polygon, false);
        });
        EXPECT_EQ(drawn, expected) << polygon.size() << " points from " << polygon[0].x;
        int ink = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                ink += (drawn.pixel(x, y) & 0xFFFFFF) == 0 ? 1 : 0;
            }
        }
        // The bar of 25 × 4 pixels; a start covers none.
        if (polygon[0].x == 5) {
            EXPECT_EQ(ink, 100);
        }
    }
}

}  // namespace
