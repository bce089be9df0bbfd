#include "TimeLineTestPorts.h"
#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/Layer.h"
#include "graphics/items/LineStringItems.h"
#include "graphics/items/PointItems.h"
#include "graphics/paint/Bitmap.h"
#include "graphics/paint/BitmapSymbolStyle.h"
#include "graphics/paint/LineStyle.h"
#include "graphics/paint/PortView.h"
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

using namespace timelinetest;

/// The hook symbol, and a style of it whose hot spot is its middle.
struct HookSymbol
{
    HookSymbol()
    {
        MakeHookSymbol(bitmap);
        style.SetBitmap(&bitmap);
        style.SetOffset(7, 7);
        style.SetColor(tColor(255, 255, 255));
    }
    void Blit(tTimeLinePort& port, int x, int y) const
    {
        port.BlitPortKeyed(bitmap, {0, 0, 16, 16}, {x - 7, y - 7, x + 9, y + 9},
                           tColor(255, 255, 255), false, nullptr);
    }

    tBitmap bitmap;
    tBitmapSymbolStyle style;
};

/// A port over a surface of its own, 40 × 30 pixels in white.
struct PortCanvas : OwnSurface
{
    explicit PortCanvas(bool everySymbol = false)
        : port(everySymbol ? std::make_unique<EverySymbolPort>(surface)
                           : std::make_unique<tTimeLinePort>(surface))
    {
        surface->SetClientSize(QSize(40, 30));
    }
    /// Draws in one pass and answers the picture.
    QImage Draw(const std::function<void(tTimeLinePort&)>& draw)
    {
        port->SetBackgroundColor(tColor(255, 255, 255));
        port->BeginDraw();
        draw(*port);
        port->EndDraw();
        return Picture();
    }

    std::unique_ptr<tTimeLinePort> port;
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

TEST(TimeLinePort, ASymbolBlittedAgainShowsOverWhatWasDrawnOnItSince)
{
    // Between two blits of one symbol at one place: a line across it, a
    // bar over it, a line and a bar beside it. Only what reaches the
    // symbol's pixels makes the second blit draw again.
    const HookSymbol hook;
    const struct
    {
        const char* what;
        std::function<void(tTimeLinePort&)> draw;
        bool repeats;
    } between[] = {
        {"a line across the symbol",
         [](tTimeLinePort& port) {
             port.MoveTo(0, 15);
             (void)port.LineTo(40, 15);
         },
         false},
        {"a wide line just above it",
         [](tTimeLinePort& port) {
             (void)port.SetPenWidth(3);
             port.Polyline({{0, 5}, {40, 5}});
         },
         false},
        {"a bar over it",
         [](tTimeLinePort& port) {
             port.Polygon({{12, 12}, {12, 20}, {30, 20}, {30, 12}});
         },
         false},
        {"a line beside it",
         [](tTimeLinePort& port) {
             port.MoveTo(0, 28);
             (void)port.LineTo(40, 28);
         },
         true},
        {"a bar beside it",
         [](tTimeLinePort& port) {
             port.Polygon({{28, 0}, {28, 29}, {39, 29}, {39, 0}});
         },
         true},
    };
    for (const auto& drawing : between) {
        bool repeats = false;
        const auto script = [&](tTimeLinePort& port) {
            port.SetPenColor(tColor(255, 0, 0));
            (void)port.SetFillColor(tColor(0, 160, 0));
            hook.Blit(port, 15, 15);
            drawing.draw(port);
            repeats = port.RepeatsKeyedBlit(hook.bitmap, {0, 0, 16, 16}, {8, 8, 24, 24},
                                            tColor(255, 255, 255), false, nullptr);
            hook.Blit(port, 15, 15);
        };
        PortCanvas remembering;
        PortCanvas every(true);
        const QImage drawn = remembering.Draw(script);
        EXPECT_EQ(repeats, drawing.repeats) << drawing.what;
        EXPECT_EQ(drawn, every.Draw(script)) << drawing.what;
        EXPECT_EQ(drawn.pixel(11, 15), 0xFF000000u) << drawing.what << ": the hook on top";
    }
}

/// A symbol item that counts the drawing pass's visits.
class CountedSymbol final : public tSymbolItem
{
public:
    CountedSymbol(double x, double y, tPointStyle* style, int& visits)
        : tSymbolItem(x, y, style)
        , m_visits(visits)
    {}
    void Draw(tPortView& view, bool erase, const tExtents& rect) override
    {
        ++m_visits;
        tSymbolItem::Draw(view, erase, rect);
    }

private:
    int& m_visits;
};

TEST(TimeLinePort, ADrawingPassVisitsNoSymbolThatOnlyRepeatsTheLastOne)
{
    // 20,000 symbols on one row, twenty to a pixel, with a line every
    // thousand symbols below them, one symbol selected and one on a row of
    // its own; drawn at once into the time line port and into one that
    // blits every symbol.
    const HookSymbol hook;
    constexpr int kSymbols = 20000;
    constexpr int kWidth = 1000;
    struct List : OwnSurface
    {
        explicit List(bool everySymbol, const tBitmapSymbolStyle& style)
            : port(everySymbol ? tRefHandle<tPort>(new EverySymbolPort(surface))
                               : tRefHandle<tPort>(new tTimeLinePort(surface)))
            , view(port)
        {
            surface->SetClientSize(QSize(kWidth, 40));
            tMatrix device;
            device.Scale(1.0 / 20.0, -1.0, 1.0);
            device.Translate(0.0, 40.0, 0.0);
            view.GetViewport()->SetDevice(device);
            list.AddLayer(layer);
            EXPECT_TRUE(list.AddPort(&view, registration.Handle()));
            auto* symbol = static_cast<tPointStyle*>(list.AddStyle(style));
            tLineStyle prototype;
            prototype.SetColor(tColor(200, 0, 0));
            prototype.SetWidth(2);
            auto* line = static_cast<tLineStyleBase*>(list.AddStyle(prototype));
            for (int i = 0; i < kSymbols; ++i) {
                const double x = i;
                tItem* item = new CountedSymbol(x, i == 777 ? 12.0 : 25.0, symbol, visits);
                item->SetLayer(layer);
                list.AddItem(item, false);
                if (i == 12345) {
                    item->SetSelected(true);
                }
                if (i % 1000 == 500) {
                    auto* bar = new tLineStringItem(
                        std::make_unique<tPoint2Vector>(tPoint2Vector{{x, 5.0}, {x + 300.0, 5.0}}),
                        line);
                    bar->SetLayer(layer);
                    list.AddItem(bar, false);
                }
            }
        }
        ~List()
        {
            list.RemovePort(&view);
            list.RemoveAllItems();
            list.RemoveAllLayers();
        }
        List(const List&) = delete;
        List& operator=(const List&) = delete;

        QImage Draw()
        {
            visits = 0;
            port->SetBackgroundColor(tColor(255, 255, 255));
            tExtents all;
            all.Set(-100.0, -10.0, kSymbols + 100.0, 50.0);
            list.DrawPortNow(&view, all);
            return Picture();
        }

        tRefHandle<tPort> port;
        tPortView view;
        tLayer* layer = new tLayer(QStringLiteral("notes"));
        tDisplayList list;
        int visits = 0;
    };
    List passing(false, hook.style);
    List every(true, hook.style);
    const QImage drawn = passing.Draw();
    EXPECT_EQ(drawn, every.Draw());
    EXPECT_EQ(every.visits, kSymbols);
    // About one symbol a pixel, and those next to the lines, the selected
    // one and the one on its own row.
    EXPECT_LT(passing.visits, 2 * kWidth);
    EXPECT_GT(passing.visits, kWidth / 2);
}

}  // namespace
