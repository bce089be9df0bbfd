#include "LarunArtistSupport.h"
#include "MapCanvas.h"
#include "mapview/artists/TransparentBitmapStyle.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace maptest;

// The user-interface thread restyles the artist and hit-tests it while its
// drawing thread draws: the styles, layers and the precision style's flag
// are shared with the thread and changed only under the list's lock.
TEST(LarunArtistThreads, RestyleAndHitTestWhileTheThreadDraws)
{
    SymbologyFixture symbology;
    RecordingHost host;
    tMapDisplayList list;
    auto artist = std::make_unique<tLarunArtist>(symbology.symbology, host, list);
    ASSERT_TRUE(artist->Activate(false));
    for (int i = 0; i < 200; ++i) {
        tPointVector points;
        for (int j = 0; j < 20; ++j) {
            points.emplace_back(j * 5.0, (i % 100) + 0.25, j % 3 == 0 ? 1.5 : kUnset);
        }
        artist->RegisterItem(MakeLine(*artist, i, -2, std::move(points)));
        artist->RegisterItem(MakePoint(*artist, 1000 + i, -3, i % 100, 50.0, 2.0));
    }
    const QRect all(0, 0, 100, 100);
    tPoint3 point;
    for (int round = 0; round < 40; ++round) {
        host.view.MarkAllPending();
        host.view.OnDraw(all);
        const auto level = static_cast<std::uint8_t>(round * 6);
        symbology.SetOutside(tColor(level, 0, 255), 1 + round % 3, round % 2 == 0, 1);
        symbology.SetCircles(tColor(0, level, 0), 1, static_cast<std::uint8_t>(round % 2));
        symbology.SetWaypointSymbol(round % 2);
        (void)artist->FindNearestPoint(Rect(40, 40, 60, 60), nullptr, point);
        (void)artist->SelectNearest(Rect(10, 10, 20, 20), nullptr, true);
    }
    // Everything queued is drawn once the queue is seen empty under the lock.
    for (;;) {
        host.WaitForDrawn();
        if (list.GetQueuedPorts().empty()) {
            break;
        }
    }
    symbology.SetOutside(tColor(200, 0, 255), 1, true, 1);
    host.RedrawAndWait();
    // Line 12 runs along y = 12.25: device row 87.
    EXPECT_EQ(host.window.Shown(40, 87), qRgb(200, 0, 255) & 0x00FFFFFFu);
    host.view.RemoveArtist(artist.get());
    artist.reset();
    list.RemoveAllItems();
    list.RemoveAllLayers();
}

// Clones of one symbol style drawn by two threads onto plotter pages at
// once: the runs they share are traced once.
TEST(LarunArtistThreads, ClonesTraceTheirSharedRunsOnce)
{
    TestSymbols symbols;
    tTransparentBitmapStyle style;
    style.SetSymbolBitmap(symbols.Bitmap(1));
    style.SetOffset(7, 7);
    style.SetColor(tColor(255, 255, 255));
    std::unique_ptr<tStyle> first = style.Clone();
    std::unique_ptr<tStyle> second = style.Clone();
    const auto draw = [](tStyle& clone) {
        PrintCanvas plotter(40, 40, 192, plat::kDtPlotter);
        auto& symbol = static_cast<tTransparentBitmapStyle&>(clone);
        plotter.port->BeginDraw();
        symbol.BeginDraw(plotter.view.get(), 0);
        symbol.Draw(20.0, 20.0, 0.0);
        symbol.EndDraw();
        plotter.port->EndDraw();
        return plotter.Page().pixel(20, 20) & 0x00FFFFFFu;
    };
    std::thread other([&] { EXPECT_EQ(draw(*second), kBlue); });
    EXPECT_EQ(draw(*first), kBlue);
    other.join();
    EXPECT_EQ(style.GetRuns()->segments.size(), 1u);
}
