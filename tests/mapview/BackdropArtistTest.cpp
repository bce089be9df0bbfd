/*
 * Checks when a backdrop artist starts and ends its drawing thread, and how a background layer
 * port draws in one colour. The thread tests fill a display list with counting primitives, attach
 * canvases to an artist over that list and let the artist's thread call their Draw. A gate inside
 * one primitive stops that thread at a known point, and atomic counters tell the test thread what
 * was drawn. The port test needs no artist: it draws into a view's buffer, paints the view and
 * reads the window's pixels.
 */
#include "SurfaceWindow.h"
#include "graphics/fastbackdrop/BackdropDisplayList.h"
#include "graphics/paint/Bitmap.h"
#include "graphics/support/ListSupport.h"
#include "mapview/BufferedArtistView.h"
#include "mapview/artists/BackdropArtist.h"
#include "platform/gdi/ColorRef.h"
#include "platform/gdi/SysColors.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace {

using velmor::test::Box;
using velmor::test::Canvas;
using velmor::test::Gate;
using velmor::test::PortWindow;

/// A primitive at x that counts its drawings and may be held inside one.
class CountedPrimitive : public tFBKPrimitive
{
public:
    explicit CountedPrimitive(double x)
        : tFBKPrimitive(0)
        , m_x(x)
    {}
    void Draw(tPortView& /*view*/,
              const tExtents& /*window*/,
              const tFbkDrawContext& /*context*/) override
    {
        // Counted before the gate, so a primitive still held there already reads 1.
        drawn.fetch_add(1);
        if (gate) {
            gate();
        }
    }
    [[nodiscard]] double GetLeft() const override { return m_x; }
    [[nodiscard]] double GetRight() const override { return m_x; }
    [[nodiscard]] bool Transform(const tFbkPointConverter& /*convert*/) override { return true; }
    [[nodiscard]] std::uint8_t GetTag() const override { return kFbkTagPoint; }

    std::atomic<int> drawn{0};
    std::function<void()> gate;

protected:
    [[nodiscard]] bool WriteFields(QIODevice& /*out*/) const override { return true; }

private:
    double m_x;
};

/// An artist that counts the threads it starts.
class CountingArtist : public tBackdropArtist
{
public:
    using tBackdropArtist::tBackdropArtist;
    int started = 0;

protected:
    // Reached only because the thread starts on attaching; a call from the base constructor would
    // not get to this override.
    bool StartThread(tDrawThread& thread) override
    {
        // Counts the attempt, whether or not the base then succeeds.
        ++started;
        return tBackdropArtist::StartThread(thread);
    }
};

struct Backdrop
{
    explicit Backdrop(int count)
    {
        list.CreatePrimitiveList(Box(0, 0, count, 1), static_cast<std::uint32_t>(count), 0);
        for (int i = 0; i < count; ++i) {
            // Primitive i lies at x = i, so an index into row is also a place in the drawing
            // order, which the destruction test relies on.
            auto primitive = std::make_unique<CountedPrimitive>(i);
            // Taken before the move empties the unique_ptr; row owns nothing and is valid only as
            // long as the list keeps its primitives.
            row.push_back(primitive.get());
            list.AddPrimitive(std::move(primitive));
        }
    }
    tBackdropDisplayList list;
    std::vector<CountedPrimitive*> row;
};

TEST(BackdropArtistThreads, ASecondPortStartsNoThread)
{
    Backdrop backdrop(3);
    PortWindow window;
    Canvas first;
    Canvas second;
    CountingArtist artist(backdrop.list);
    EXPECT_EQ(artist.QueryType(20), &artist);
    EXPECT_EQ(artist.QueryType(0), &artist);
    EXPECT_EQ(artist.QueryType(10), nullptr);
    EXPECT_FALSE(artist.HasThread());
    ASSERT_TRUE(artist.AttachPort(first.view.get(), window.Handle()));
    ASSERT_TRUE(artist.AttachPort(second.view.get(), window.Handle()));
    EXPECT_TRUE(artist.HasThread());
    EXPECT_EQ(artist.started, 1);
    artist.DetachPort(second.view.get());
    artist.DetachPort(first.view.get());
}

TEST(BackdropArtistThreads, DestroyedMidRequestItReturnsAfterTheCurrentPrimitive)
{
    constexpr int kCount = 10000;
    constexpr int kHeld = 4321;
    Backdrop backdrop(kCount);
    PortWindow window;
    Canvas canvas;
    Gate gate;
    // Set before the port is attached, as the drawing thread reads this std::function without a
    // lock.
    backdrop.row[kHeld]->gate = [&] {
        gate.Pass();
    };
    auto artist = std::make_unique<tBackdropArtist>(backdrop.list);
    ASSERT_TRUE(artist->AttachPort(canvas.view.get(), window.Handle()));
    // Has to return while the request is still running, since this same thread opens the gate
    // further down.
    artist->Draw(canvas.view.get(), Box(-1, -1, kCount + 1, 2), false);
    gate.WaitForArrivals(1);

    std::promise<void> destroyed;
    std::future<void> done = destroyed.get_future();
    // The destructor blocks while the gate is shut, so it runs on its own thread and the future
    // tells when it has returned.
    std::thread destroyer([&] {
        artist.reset();
        destroyed.set_value();
    });
    // The artist waits for the primitive being drawn...
    EXPECT_EQ(done.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    gate.OpenWide();
    // ...and no further.
    EXPECT_EQ(done.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    destroyer.join();
    // The artist is gone, so these counts are final: 4322 to 9999, the 5678 primitives behind the
    // held one, were never begun.
    for (int i = kHeld + 1; i < kCount; ++i) {
        ASSERT_EQ(backdrop.row[i]->drawn.load(), 0) << i;
    }
    EXPECT_EQ(backdrop.row[kHeld]->drawn.load(), 1);
    // The artist ended with its port still attached, and canvas is destroyed before the list, so
    // the view is taken off while both exist.
    backdrop.list.DetachPort(canvas.view.get());
}

QRgb Rgb(const tColor& colour)
{
    // Full alpha is set so that the result compares equal to an opaque window pixel.
    return plat::ColorRefToQRgb(colour.ToColorRef()) | 0xFF000000U;
}

TEST(BackgroundLayerPort, MonochromeDrawsLinesAndSymbolsInOneColourTillItIsOff)
{
    maptest::SurfaceWindow window(QSize(100, 100));
    tBufferedArtistView view(window, 2);
    view.OnSize(100, 100);
    std::atomic<bool> monochrome = true;
    // The mode is asked through the callback, so changing the flag affects the next pass of the
    // same port.
    tBackgroundLayerPort port(view, [&] { return monochrome.load(); });
    EXPECT_EQ(port.GetMonochromeColour(), tColor::FromSysColor(9));
    const tColor grey(128, 128, 128);
    port.SetMonochromeColour(grey);
    EXPECT_EQ(port.GetBufferIndex(), 1u);

    // An 8 by 8 symbol: blue in its top left quarter, white (the key) else.
    plat::DeviceContext dc;
    tBitmap symbol;
    ASSERT_TRUE(symbol.CreateCompatible(8, 8, dc));
    symbol.GetHandle()->image.fill(0xFFFFFFFFU);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            symbol.GetHandle()->image.setPixel(x, y, 0xFF0000FFU);
        }
    }
    const auto draw = [&] {
        port.BeginDraw();
        (void)port.SetPenWidth(3);
        (void)port.SetPenColor(tColor(255, 0, 0));
        port.MoveTo(10, 10);
        port.LineTo(90, 10);
        (void)port.SetFillColor(tColor(0, 255, 0));
        port.Rectangle(10, 70, 30, 90);
        // Copied unscaled to (40, 40): window pixel (41, 41) is symbol pixel (1, 1), blue, and
        // (46, 46) is (6, 6), the key.
        port.BlitPortKeyed(symbol, {0, 0, 8, 8}, {40, 40, 48, 48}, tColor(255, 255, 255), false,
                           nullptr);
        port.EndDraw();
        view.OnDraw(QRect(0, 0, 100, 100));
    };
    const QRgb background =
        plat::ColorRefToQRgb(plat::GetSysColor(plat::kColorWindow)) | 0xFF000000U;

    draw();
    EXPECT_EQ(window.Pixel(50, 10), Rgb(grey));
    EXPECT_EQ(window.Pixel(20, 80), Rgb(grey));
    EXPECT_EQ(window.Pixel(41, 41), Rgb(grey));
    EXPECT_EQ(window.Pixel(46, 46), background);  // the key stays transparent

    monochrome = false;
    // Nothing is erased in between: the same shapes cover the grey ones, and (46, 46) is still
    // background because neither pass wrote there.
    draw();
    EXPECT_EQ(window.Pixel(50, 10), Rgb(tColor(255, 0, 0)));
    EXPECT_EQ(window.Pixel(20, 80), Rgb(tColor(0, 255, 0)));
    EXPECT_EQ(window.Pixel(41, 41), Rgb(tColor(0, 0, 255)));
    EXPECT_EQ(window.Pixel(46, 46), background);
}

}  // namespace
