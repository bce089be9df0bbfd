#include "GatedArtist.h"
#include "SurfaceWindow.h"
#include "graphics/paint/Bitmap.h"
#include "graphics/support/Geometry.h"
#include "mapview/ArtistLayer.h"
#include "mapview/BufferedArtistView.h"
#include "mapview/BufferedLayerPort.h"
#include "mapview/MemoryPort.h"
#include "mapview/ViewPort.h"
#include "platform/gdi/ColorRef.h"
#include "platform/gdi/SysColors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <numbers>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

QRgb WindowRgb()
{
    return plat::ColorRefToQRgb(plat::GetSysColor(plat::kColorWindow)) | 0xFF000000U;
}

using maptest::SurfaceWindow;

/// A buffered view that records every rectangle handed to FlushRect.
class RecordingView : public tBufferedArtistView
{
public:
    RecordingView(tArtistViewWindow& window, int buffers)
        : tBufferedArtistView(window, buffers)
    {}
    void FlushRect(plat::RECT* rect) override
    {
        flushed.push_back(*rect);
        tBufferedArtistView::FlushRect(rect);
    }
    std::vector<plat::RECT> flushed;
};

/// A view of 100 × 100 pixels with buffers, and a clock the test turns.
class BufferedViewTest : public ::testing::Test
{
protected:
    explicit BufferedViewTest(int buffers = 1)
        : view(window, buffers)
    {
        view.OnSize(100, 100);
    }
    [[nodiscard]] tSecondsClock Clock()
    {
        return [this] {
            return seconds;
        };
    }

    SurfaceWindow window{QSize(100, 100)};
    RecordingView view;
    std::int64_t seconds = 5;
};

class TwoBufferViewTest : public BufferedViewTest
{
protected:
    TwoBufferViewTest()
        : BufferedViewTest(2)
    {}
};

constexpr QRgb kRed = 0xFFFF0000U;
constexpr QRgb kBlue = 0xFF0000FFU;

/// A drawing pass of the port that fills the rectangle in the colour.
void FillPass(tBufferedLayerPort& port, const tColor& colour, const plat::RECT& rect)
{
    port.BeginDraw();
    (void)port.SetFillColor(colour);
    port.Rectangle(rect.left, rect.top, rect.right, rect.bottom);
    port.EndDraw();
}

}  // namespace

namespace plat {
// How gtest shows a rectangle.
[[maybe_unused]] static void PrintTo(const RECT& r, std::ostream* out)
{
    *out << '(' << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ')';
}
}  // namespace plat

// ---------------------------------------------------------------------------
// View port and memory port

TEST(ViewPortTest, DrawIntoALentContextCountsTheDrawingAndQuietUseDoesNot)
{
    SurfaceWindow window(QSize(40, 30));
    tArtistView view(window);
    tViewPort port(view);
    plat::DeviceContext lent;
    (void)lent.SelectBitmap(plat::CreateCompatibleBitmap(40, 30));

    port.DrawInto(&lent);
    EXPECT_EQ(port.GetHDC(), &lent);
    EXPECT_EQ(port.GetLentDC(), &lent);
    EXPECT_EQ(view.LockUpdateCount(), 1);
    view.UnlockUpdateCount();
    port.SetFillColor(tColor(255, 0, 0));
    port.Rectangle(0, 0, 10, 10);
    port.EndDrawInto();
    EXPECT_EQ(view.LockUpdateCount(), 0);
    view.UnlockUpdateCount();
    EXPECT_EQ(port.GetLentDC(), nullptr);
    EXPECT_EQ(lent.GetBitmap()->image.pixel(5, 5), kRed);

    port.UseDC(&lent);
    EXPECT_EQ(port.GetHDC(), &lent);
    EXPECT_EQ(view.LockUpdateCount(), 0);
    view.UnlockUpdateCount();
    port.EndDrawQuiet();
    EXPECT_EQ(port.GetLentDC(), nullptr);
    EXPECT_EQ(port.GetHDC(), nullptr);

    // The plain pair draws into the window and is counted.
    port.BeginDraw();
    EXPECT_NE(port.GetHDC(), nullptr);
    EXPECT_NE(port.GetHDC(), &lent);
    EXPECT_EQ(view.LockUpdateCount(), 1);
    view.UnlockUpdateCount();
    port.EndDraw();
    EXPECT_EQ(view.LockUpdateCount(), 0);
    view.UnlockUpdateCount();
}

TEST(MemoryPortTest, IsTypeZeroAndDrawsIntoItsBitmap)
{
    tBitmap bitmap;
    ASSERT_TRUE(bitmap.Attach(plat::CreateCompatibleBitmap(20, 10)));
    tMemoryPort port(bitmap);
    EXPECT_EQ(port.GetType(), 0);
    EXPECT_EQ(port.QueryType(0), &port);
    EXPECT_EQ(port.QueryType(10), nullptr);
    EXPECT_EQ(port.GetClientRect(), (plat::RECT{0, 0, 20, 10}));

    port.BeginDraw();
    port.SetFillColor(tColor(0, 0, 255));
    port.Rectangle(2, 2, 8, 8);
    port.EndDraw();
    EXPECT_EQ(port.GetHDC(), nullptr);
    EXPECT_EQ(bitmap.GetHandle()->image.pixel(4, 4), kBlue);
    EXPECT_EQ(bitmap.GetHandle()->image.pixel(15, 4), 0xFF000000U);

    // A bitmap without pixels: nothing to draw into.
    tBitmap empty;
    tMemoryPort none(empty);
    none.BeginDraw();
    EXPECT_EQ(none.GetHDC(), nullptr);
    none.Rectangle(0, 0, 5, 5);
    none.EndDraw();
}

// ---------------------------------------------------------------------------
// Dirty rectangles

struct DirtyCase
{
    const char* operation;
    int penWidth;
    std::function<void(tPort&)> draw;
    plat::RECT expected;
};

TEST_F(BufferedViewTest, EachDrawingOperationAddsWhatItTouched)
{
    tBitmap source;
    ASSERT_TRUE(source.Attach(plat::CreateCompatibleBitmap(10, 10)));
    const std::vector<plat::POINT> box{{10, 10}, {30, 10}, {30, 20}, {10, 20}};
    const std::vector<DirtyCase> cases = {
        {"move", 2, [](tPort& p) { p.MoveTo(10, 20); }, {8, 18, 13, 23}},
        {"move and line",
         2,
         [](tPort& p) {
             p.MoveTo(10, 20);
             (void)p.LineTo(30, 40);
         },
         {8, 18, 33, 43}},
        {"pixel", 2, [](tPort& p) { p.SetPixel(5, 6, tColor(255, 0, 0)); }, {5, 6, 6, 7}},
        {"pen pixel", 2, [](tPort& p) { p.SetPenPixel(5, 6); }, {5, 6, 6, 7}},
        {"polyline",
         2,
         [](tPort& p) {
             p.Polyline({{10, 10}, {20, 30}, {5, 15}});
         },
         {3, 8, 23, 33}},
        {"circle", 2, [](tPort& p) { p.Circle(50, 50, 10, false); }, {38, 38, 62, 62}},
        {"filled circle", 0, [](tPort& p) { p.Circle(50, 50, 10, true); }, {40, 40, 60, 60}},
        {"dot", 2, [](tPort& p) { p.Dot(20, 20, 5); }, {16, 16, 25, 25}},
        {"polygon", 0, [&](tPort& p) { p.Polygon(box); }, {9, 9, 31, 21}},
        {"polygon, wide pen", 3, [&](tPort& p) { p.Polygon(box); }, {7, 7, 33, 23}},
        {"closed outline", 0, [&](tPort& p) { p.ClosedPolyline(box); }, {9, 9, 31, 21}},
        {"polygon fill", 0, [&](tPort& p) { p.FillPolygonRegion(box, false); }, {9, 9, 31, 21}},
        {"polygon without area",
         0,
         [](tPort& p) {
             p.Polygon({{10, 10}, {20, 20}, {30, 30}});
         },
         {0, 0, 0, 0}},
        {"rectangle", 0, [](tPort& p) { p.Rectangle(1, 2, 30, 40); }, {1, 2, 30, 40}},
        {"bitmap copy",
         0,
         [&](tPort& p) {
             p.BlitPort(source, {0, 0, 10, 10}, {5, 5, 15, 25}, nullptr);
         },
         {5, 5, 15, 25}},
        {"transparent copy",
         0,
         [&](tPort& p) {
             p.BlitPortMasked(source, {0, 0, 10, 10}, {6, 7, 16, 17}, nullptr);
         },
         {6, 7, 16, 17}},
    };
    const QRgb background = WindowRgb();
    for (const DirtyCase& c : cases) {
        SCOPED_TRACE(c.operation);
        view.EraseBackground(QRect(0, 0, 100, 100));
        view.MarkAllPending();
        view.EraseBackground(QRect(0, 0, 100, 100));
        tBufferedLayerPort port(view, 0, Clock());
        port.BeginDraw();
        (void)port.SetPenWidth(c.penWidth);
        (void)port.SetPenColor(tColor(255, 0, 0));
        (void)port.SetFillColor(tColor(255, 0, 0));
        c.draw(port);
        EXPECT_EQ(port.GetDirtyRect(), c.expected);
        // Whatever was drawn lies inside the rectangle; a polygon without
        // area marks nothing, whatever its outline drew.
        ASSERT_NE(port.GetHDC(), nullptr);
        const QImage& drawn = port.GetHDC()->GetBitmap()->image;
        const plat::RECT dirty = port.GetDirtyRect();
        int outside = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const bool inside =
                    x >= dirty.left && x < dirty.right && y >= dirty.top && y < dirty.bottom;
                outside += (!inside && drawn.pixel(x, y) != background) ? 1 : 0;
            }
        }
        if (!c.expected.IsEmpty()) {
            EXPECT_EQ(outside, 0);
        }
        port.EndDraw();
    }
}

TEST_F(BufferedViewTest, TextAddsTheBoxOfItsCornersTurnedOrNot)
{
    for (const double angle : {0.0, std::numbers::pi / 2.0, std::numbers::pi / 6.0}) {
        SCOPED_TRACE(angle);
        view.MarkAllPending();
        view.EraseBackground(QRect(0, 0, 100, 100));
        view.OnDraw(QRect(0, 0, 100, 100));
        view.flushed.clear();
        tBufferedLayerPort port(view, 0, Clock());
        port.BeginDraw();
        tFontSpec font(5, QString());
        font.SetHeight(-14);
        font.SetEscapement(angle);
        port.SetFont(&font);
        port.SetTextColor(tColor(0, 0, 255));
        port.SetTransparent(true);
        port.SetTextAlignment(0, 0);
        port.MoveTo(50, 50);
        const plat::RECT moved = port.GetDirtyRect();
        port.DrawTextLines(QStringLiteral("Label"), {0}, {5}, 16.0);
        const plat::RECT dirty = port.GetDirtyRect();
        EXPECT_NE(dirty, moved);
        port.EndDraw();
        // The drawing ended within its second: one copy, of everything.
        ASSERT_EQ(view.flushed.size(), 1U);
        EXPECT_EQ(view.flushed[0], dirty);
        int shown = 0;
        int outside = 0;
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) {
                if (window.Pixel(x, y) == WindowRgb() || window.Pixel(x, y) == 0) {
                    continue;
                }
                ++shown;
                const bool inside =
                    x >= dirty.left && x < dirty.right && y >= dirty.top && y < dirty.bottom;
                outside += inside ? 0 : 1;
            }
        }
        EXPECT_GT(shown, 20);
        EXPECT_EQ(outside, 0);
    }
}

TEST_F(BufferedViewTest, CopiesToTheWindowOncePerChangeOfTheSecond)
{
    tBufferedLayerPort port(view, 0, Clock());
    port.BeginDraw();
    port.AddDirtyRect({10, 10, 20, 20});
    port.AddDirtyRect({30, 5, 40, 15});
    // Two rectangles within one second: nothing copied.
    EXPECT_TRUE(view.flushed.empty());
    EXPECT_EQ(port.GetDirtyRect(), (plat::RECT{10, 5, 40, 20}));
    // The second changed (however little time passed): the union.
    ++seconds;
    port.AddDirtyRect({0, 50, 5, 55});
    ASSERT_EQ(view.flushed.size(), 1U);
    EXPECT_EQ(view.flushed[0], (plat::RECT{0, 5, 40, 55}));
    EXPECT_TRUE(port.GetDirtyRect().IsEmpty());
    // Within the new second again nothing; the end of drawing copies the rest.
    port.AddDirtyRect({60, 60, 70, 70});
    EXPECT_EQ(view.flushed.size(), 1U);
    port.EndDraw();
    ASSERT_EQ(view.flushed.size(), 2U);
    EXPECT_EQ(view.flushed[1], (plat::RECT{60, 60, 70, 70}));
    EXPECT_TRUE(port.GetDirtyRect().IsEmpty());

    // A drawing under a second: copied once, by the detach.
    view.flushed.clear();
    port.BeginDraw();
    (void)port.SetFillColor(tColor(255, 0, 0));
    port.Rectangle(10, 10, 20, 20);
    port.Rectangle(30, 30, 40, 40);
    EXPECT_TRUE(view.flushed.empty());
    port.EndDraw();
    ASSERT_EQ(view.flushed.size(), 1U);
    EXPECT_EQ(view.flushed[0], (plat::RECT{10, 10, 40, 40}));
    EXPECT_EQ(window.Pixel(15, 15), kRed);
    EXPECT_EQ(window.Pixel(35, 35), kRed);
}

// ---------------------------------------------------------------------------
// Pending rectangle, erase, composition

TEST_F(BufferedViewTest, SubtractPendingKeepsARectangleOrNothingChanges)
{
    EXPECT_EQ(view.GetPendingRect(), QRect(0, 0, 100, 100));
    // A hole in the middle would leave no rectangle: unchanged.
    view.SubtractPending(QRect(40, 40, 10, 10));
    EXPECT_EQ(view.GetPendingRect(), QRect(0, 0, 100, 100));
    // A band across the top.
    view.SubtractPending(QRect(-5, 0, 200, 30));
    EXPECT_EQ(view.GetPendingRect(), QRect(0, 30, 100, 70));
    // A band down the right side.
    view.SubtractPending(QRect(80, 0, 20, 100));
    EXPECT_EQ(view.GetPendingRect(), QRect(0, 30, 80, 70));
    view.SubtractPending(QRect(-10, -10, 200, 200));
    EXPECT_TRUE(view.GetPendingRect().isEmpty());
    // AddPending clips to the client.
    view.AddPending(QRect(90, 90, 50, 50));
    EXPECT_EQ(view.GetPendingRect(), QRect(90, 90, 10, 10));
    EXPECT_EQ(view.PendingInClip(QRect(0, 0, 95, 95)), QRect(90, 90, 5, 5));
}

TEST_F(BufferedViewTest, EraseOutsidePendingLeavesTheBuffersAlone)
{
    tBufferedLayerPort port(view, 0, Clock());
    FillPass(port, tColor(255, 0, 0), {0, 0, 100, 100});
    ASSERT_EQ(window.Pixel(10, 10), kRed);
    view.SubtractPending(QRect(0, 0, 100, 100));
    view.AddPending(QRect(50, 50, 50, 50));

    view.EraseBackground(QRect(0, 0, 40, 40));
    view.OnDraw(QRect(0, 0, 100, 100));
    EXPECT_EQ(window.Pixel(10, 10), kRed);
    // Inside pending, erased (and no artist drew it again).
    view.AddPending(QRect(50, 50, 50, 50));
    view.EraseBackground(QRect(0, 0, 100, 100));
    view.OnDraw(QRect(0, 0, 100, 100));
    EXPECT_EQ(window.Pixel(10, 10), kRed);
    EXPECT_EQ(window.Pixel(60, 60), WindowRgb());
    EXPECT_TRUE(view.GetPendingRect().isEmpty());
}

TEST_F(BufferedViewTest, OneBufferIsCopiedPlain)
{
    tBufferedLayerPort port(view, 0, Clock());
    port.BeginDraw();
    (void)port.SetFillColor(tColor(255, 0, 0));
    port.Rectangle(0, 0, 50, 100);
    port.EndDraw();
    view.OnDraw(QRect(0, 0, 100, 100));
    EXPECT_EQ(window.Pixel(10, 10), kRed);
    EXPECT_EQ(window.Pixel(70, 10), WindowRgb());
}

TEST_F(TwoBufferViewTest, BufferOneLiesUnderBufferZeroWhereBufferZeroIsBackground)
{
    tBufferedLayerPort data(view, 0, Clock());
    tBufferedLayerPort background(view, 1, Clock());
    data.BeginDraw();
    (void)data.SetFillColor(tColor(255, 0, 0));
    data.Rectangle(0, 0, 100, 50);
    data.EndDraw();
    background.BeginDraw();
    (void)background.SetFillColor(tColor(0, 0, 255));
    background.Rectangle(0, 25, 100, 75);
    background.EndDraw();

    view.OnDraw(QRect(0, 0, 100, 100));
    EXPECT_EQ(window.Pixel(10, 10), kRed);   // buffer 1 is background there
    EXPECT_EQ(window.Pixel(10, 30), kRed);   // the data covers the background
    EXPECT_EQ(window.Pixel(10, 60), kBlue);  // the background beside the data
    EXPECT_EQ(window.Pixel(10, 90), WindowRgb());
}

TEST_F(TwoBufferViewTest, ALayerNothingDrewIntoIsNeitherErasedNorComposed)
{
    constexpr std::int64_t kWhole = std::int64_t{100} * 100;
    // A pass composes its rectangle with a pixel's border, cut to the
    // window: rows 0 to 50 of the data, 24 to 75 of the background.
    constexpr std::int64_t kData = std::int64_t{100} * 51;
    constexpr std::int64_t kBackground = std::int64_t{100} * 52;
    tBufferedLayerPort data(view, 0, Clock());
    tBufferedLayerPort background(view, 1, Clock());
    // The whole window drawn again (a pan): the pixels the view touched.
    const auto redraw = [&](bool withBackground) {
        const std::int64_t before = view.GetLayerPixelsTouched();
        view.MarkAllPending();
        view.EraseBackground(QRect(0, 0, 100, 100));
        FillPass(data, tColor(255, 0, 0), {0, 0, 100, 50});
        if (withBackground) {
            FillPass(background, tColor(0, 0, 255), {0, 25, 100, 75});
        }
        view.OnDraw(QRect(0, 0, 100, 100));
        return view.GetLayerPixelsTouched() - before;
    };
    (void)redraw(false);
    // Buffer 0 and its shown copy erased, its pass composed, the whole
    // window composed by the paint: buffer 1 nowhere.
    EXPECT_EQ(redraw(false), 2 * kWhole + kData + kWhole);
    EXPECT_EQ(window.Pixel(10, 60), WindowRgb());
    // Once drawn into, the background is composed with every pass; the
    // picture is the same as ever.
    EXPECT_EQ(redraw(true), 2 * kWhole + kData + 2 * kBackground + 2 * kWhole);
    EXPECT_EQ(window.Pixel(10, 10), kRed);
    EXPECT_EQ(window.Pixel(10, 60), kBlue);
    EXPECT_EQ(window.Pixel(10, 90), WindowRgb());
    // Erased whole and not drawn again: in the window colour alone, it
    // leaves the drawings after that erase.
    EXPECT_EQ(redraw(false), 4 * kWhole + kData + kWhole);
    EXPECT_EQ(window.Pixel(10, 60), WindowRgb());
    EXPECT_EQ(redraw(false), 2 * kWhole + kData + kWhole);
}

TEST_F(BufferedViewTest, FlushOutsideTheClientDoesNothing)
{
    plat::RECT outside{120, 10, 140, 30};
    view.FlushRect(&outside);
    EXPECT_EQ(outside, (plat::RECT{120, 10, 140, 30}));
    plat::RECT inside{90, 10, 140, 30};
    view.FlushRect(&inside);
    EXPECT_TRUE(inside.IsEmpty());
}

TEST(BufferedViewSizeTest, NoBufferForAnEmptyOrHugeClient)
{
    for (const QSize size : {QSize(0, 50), QSize(50, 0), QSize(16385, 10), QSize(10, 16385)}) {
        SCOPED_TRACE(size.width());
        SurfaceWindow window(size);
        tBufferedArtistView view(window, 2);
        view.OnSize(size.width(), size.height());
        EXPECT_EQ(view.AcquireBuffer(0), nullptr);
        view.ReleaseBuffer(0);
        tBufferedLayerPort port(view, 0);
        port.BeginDraw();
        EXPECT_EQ(port.GetHDC(), nullptr);
        port.Rectangle(0, 0, 10, 10);
        port.EndDraw();
        view.OnDraw(QRect(0, 0, 10, 10));
        EXPECT_EQ(window.Pixel(0, 0), 0U);
    }
    EXPECT_EQ(tBufferedArtistView::MakeBufferBitmap(16384, 1)->GetWidth(), 16384);
}

TEST_F(BufferedViewTest, AResizeShowsThePictureCutUntilTheNewDrawingShows)
{
    tBufferedLayerPort port(view, 0, Clock());
    FillPass(port, tColor(255, 0, 0), {0, 0, 100, 100});
    ASSERT_EQ(window.Pixel(10, 10), kRed);

    // Larger: the old picture stays where it was, the new part is empty;
    // the erase of the whole pending window and the paint keep it.
    window.Resize(QSize(120, 120));
    view.OnSize(120, 120);
    view.EraseBackground(QRect(0, 0, 120, 120));
    view.OnDraw(QRect(0, 0, 120, 120));
    EXPECT_EQ(window.Pixel(10, 10), kRed);
    EXPECT_EQ(window.Pixel(90, 90), kRed);
    EXPECT_EQ(window.Pixel(110, 110), WindowRgb());

    // The first drawing at the new size replaces the old picture in the
    // whole window, beyond what it drew too, with no paint after it.
    FillPass(port, tColor(0, 0, 255), {0, 0, 50, 50});
    EXPECT_EQ(window.Pixel(10, 10), kBlue);
    EXPECT_EQ(window.Pixel(90, 90), WindowRgb());

    // Smaller: cut to the window.
    window.Resize(QSize(40, 40));
    view.OnSize(40, 40);
    view.OnDraw(QRect(0, 0, 40, 40));
    EXPECT_EQ(window.Pixel(10, 10), kBlue);
    EXPECT_EQ(window.Pixel(60, 60), 0U);  // beyond the picture

    // Larger again, red everywhere before: a drawing that draws nothing at
    // the new size ends the old picture all the same.
    FillPass(port, tColor(255, 0, 0), {0, 0, 40, 40});
    window.Resize(QSize(80, 80));
    view.OnSize(80, 80);
    view.EraseBackground(QRect(0, 0, 80, 80));
    view.OnDraw(QRect(0, 0, 80, 80));
    ASSERT_EQ(window.Pixel(10, 10), kRed);
    port.BeginDraw();
    port.EndDraw();
    EXPECT_EQ(window.Pixel(10, 10), WindowRgb());
}

// ---------------------------------------------------------------------------
// A drawing thread and the user-interface thread

class BufferedViewThreads : public BufferedViewTest
{};

TEST_F(BufferedViewThreads, PaintNeverWaitsAndAPartialDrawingShowsOnceTheSecondChanged)
{
    std::atomic<std::int64_t> clock{5};
    tBufferedLayerPort port(view, 0, [&clock] { return clock.load(); });
    std::promise<void> firstDrawn;
    std::promise<void> secondDrawn;
    std::promise<void> goOn;
    std::promise<void> finish;
    std::shared_future<void> goOnSignal = goOn.get_future().share();
    std::shared_future<void> finishSignal = finish.get_future().share();
    std::thread drawer([&] {
        port.BeginDraw();
        (void)port.SetFillColor(tColor(255, 0, 0));
        port.Rectangle(0, 0, 50, 50);
        firstDrawn.set_value();
        goOnSignal.wait();
        port.Rectangle(50, 50, 100, 100);
        secondDrawn.set_value();
        finishSignal.wait();
        port.EndDraw();
    });

    firstDrawn.get_future().wait();
    // The drawing thread holds its buffer: a paint composes from the shown
    // copies and returns at once, showing nothing of the drawing yet.
    view.OnDraw(QRect(0, 0, 100, 100));
    EXPECT_EQ(window.Pixel(10, 10), WindowRgb());
    clock.store(6);
    goOn.set_value();

    secondDrawn.get_future().wait();
    // The second changed: what was drawn so far is in the window.
    EXPECT_EQ(window.Pixel(10, 10), kRed);
    EXPECT_EQ(window.Pixel(60, 60), kRed);
    view.OnDraw(QRect(0, 0, 100, 100));
    EXPECT_EQ(window.Pixel(60, 60), kRed);
    finish.set_value();
    drawer.join();
    EXPECT_FALSE(view.AcquireBuffer(0) == nullptr);
    view.ReleaseBuffer(0);
}

/// A drawing thread holds the shown copies (its composition waits for the
/// window's picture, which a paint of the window holds): the user-interface
/// thread's paint does not wait for them, and the drawing thread composes
/// the painted area once it lets them go.
TEST_F(BufferedViewThreads, PaintLeavesItsAreaToTheThreadHoldingTheShownCopies)
{
    // Red in the buffer's shown copy, not yet in the window's picture.
    tBitmap* bitmap = view.AcquireBuffer(0);
    ASSERT_NE(bitmap, nullptr);
    bitmap->GetHandle()->image.fill(kRed);
    view.ShowBuffer(0, plat::RECT{0, 0, 100, 100});
    view.ReleaseBuffer(0);
    ASSERT_EQ(window.Pixel(50, 50), 0U);

    std::promise<void> pictureHeld;
    std::promise<void> letGo;
    std::atomic<bool> released{false};
    std::thread painter([&] {
        window.surface->Paint([&](const QImage& /*front*/) {
            pictureHeld.set_value();
            // Let go when told; after 20 s at the latest, so that a paint
            // that waits ends the test instead of hanging it.
            (void)letGo.get_future().wait_for(std::chrono::seconds(20));
            released.store(true);
        });
    });
    pictureHeld.get_future().wait();
    std::thread drawer([&] {
        plat::RECT corner{0, 0, 10, 10};
        view.tBufferedArtistView::FlushRect(&corner);
    });
    while (!view.IsShownCopyHeld()) {
        std::this_thread::yield();
    }

    view.OnDraw(QRect(0, 0, 100, 100));
    EXPECT_FALSE(released.load()) << "the paint waited for the drawing thread";
    EXPECT_EQ(view.GetOwedRect(), QRect(0, 0, 100, 100));
    letGo.set_value();
    painter.join();
    drawer.join();
    EXPECT_TRUE(view.GetOwedRect().isEmpty());
    EXPECT_EQ(window.Pixel(50, 50), kRed);
    EXPECT_EQ(window.Pixel(99, 99), kRed);
}

/// The data artist draws into buffer 0 and the background artist into
/// buffer 1 on their own threads, each held inside its item: neither the
/// user-interface thread's paint nor a resize waits for them. The resize of
/// the ports and buffers and the paint's drawing are owed, the old picture
/// shows cut to the new size meanwhile, and once the items end the owed
/// work is done and every drawing ends in the window's picture.
TEST(BufferedViewArtistThreads, PaintAndResizeNeverWaitForAnItemBeingDrawn)
{
    SurfaceWindow window(QSize(100, 100));
    window.retrying = true;
    std::atomic<std::int64_t> seconds{5};
    // The artists outlive the view, which lets them go when it ends.
    using velmor::test::GatedArtist;
    GatedArtist data(25, 25, tColor(255, 0, 0));
    GatedArtist background(75, 75, tColor(0, 0, 255));
    ASSERT_TRUE(data.started && background.started);
    tBufferedArtistView view(window, 2);
    view.SetSecondsClock([&seconds] { return seconds.load(); });
    view.SetMargins(0, 0);
    view.AddArtist(&data, 1);
    tPort* port = new tBufferedLayerPort(view, 1, view.GetSecondsClock());
    view.InsertArtist(&background, port, 2);
    view.OnSize(100, 100);
    view.ZoomToExtents(velmor::test::Box(0, 0, 100, 100));
    // What a paint does: the pending area erased, then drawn.
    const auto paint = [&view](const QRect& rect) {
        view.EraseBackground(rect);
        view.OnDraw(rect);
    };

    const auto deadline = [] {
        return std::chrono::steady_clock::now() + std::chrono::seconds(20);
    };

    // The first picture, drawn to the end: red at world (25, 25), pixel
    // (25, 75), and blue at (75, 75), pixel (75, 25).
    data.marker->Free();
    background.marker->Free();
    paint(QRect(0, 0, 100, 100));
    for (const auto end = deadline();
         (window.Pixel(25, 75) != kRed || window.Pixel(75, 25) != kBlue)
         && std::chrono::steady_clock::now() < end;) {
        std::this_thread::yield();
    }
    ASSERT_EQ(window.Pixel(25, 75), kRed);
    ASSERT_EQ(window.Pixel(75, 25), kBlue);

    // Both threads drawing again, each inside its item, its list locked and
    // its buffer held.
    for (GatedArtist* artist : {&data, &background}) {
        artist->marker->free.store(false);
        (void)artist->marker->open.try_acquire();
        view.FindLayer(artist)->RequestRedraw(plat::RECT{0, 0, 100, 100});
        artist->marker->entered.acquire();
    }

    // Should the user-interface thread wait for the items, the gates open
    // after 20 s and the test fails instead of hanging.
    std::promise<void> returned;
    std::atomic<bool> openedByFailsafe{false};
    std::thread failsafe([&] {
        if (returned.get_future().wait_for(std::chrono::seconds(20))
            == std::future_status::timeout) {
            openedByFailsafe.store(true);
        }
        data.marker->Free();
        background.marker->Free();
    });
    window.retries = 0;
    window.Resize(QSize(120, 120));
    view.OnSize(120, 120);
    paint(QRect(0, 0, 120, 120));
    view.RetryOwedWork();
    const bool owed = view.HasOwedWork();
    const QSize record = view.GetClientRecord();
    const QRgb oldPicture = window.Pixel(25, 75);
    const QRgb grown = window.Pixel(110, 110);
    returned.set_value();
    failsafe.join();
    EXPECT_FALSE(openedByFailsafe.load()) << "the resize or the paint waited for an item";
    EXPECT_TRUE(owed);
    EXPECT_GE(window.retries, 2);
    EXPECT_EQ(record, QSize(120, 120));
    EXPECT_EQ(oldPicture, kRed);  // the picture before the resize, cut
    EXPECT_EQ(grown, WindowRgb());

    // The items end; the drawing threads stop for the owed work, which the
    // window's retry does, and the owed paint is asked of the window.
    window.invalidated.clear();
    for (const auto end = deadline();
         view.HasOwedWork() && std::chrono::steady_clock::now() < end;) {
        view.RetryOwedWork();
        std::this_thread::yield();
    }
    ASSERT_FALSE(view.HasOwedWork());
    ASSERT_EQ(window.invalidated.size(), 1U);
    EXPECT_EQ(window.invalidated.front(), QRect(0, 0, 120, 120));
    EXPECT_TRUE(window.erased.back());
    EXPECT_EQ(view.AcquireBuffer(1)->GetWidth(), 120);
    view.ReleaseBuffer(1);

    // Drawn again at the new size, to the end: both in the picture, world
    // (25, 25) at pixel (30, 90) and (75, 75) at (90, 30). A drawing still
    // under way leaves the paint owed: retried, as the window does.
    view.ZoomToExtents(velmor::test::Box(0, 0, 100, 100));
    paint(QRect(0, 0, 120, 120));
    for (const auto end = deadline();
         (window.Pixel(30, 90) != kRed || window.Pixel(90, 30) != kBlue)
         && std::chrono::steady_clock::now() < end;) {
        view.RetryOwedWork();
        for (const QRect& rect : std::exchange(window.invalidated, {})) {
            paint(rect);
        }
        std::this_thread::yield();
    }
    EXPECT_EQ(window.Pixel(30, 90), kRed);
    EXPECT_EQ(window.Pixel(90, 30), kBlue);
}

/// A resize taken while a drawing was held inside its item is owed; every
/// view change first makes it, so that the change fits the window as it now
/// is. Size after size, each kind of zoom made while the resize is owed
/// puts the box's centre at the client's centre and fits the box to the
/// client's narrower side, and the owed work done afterwards moves nothing.
TEST(BufferedViewArtistThreads, AZoomAfterAnOwedResizeFitsTheNewSize)
{
    SurfaceWindow window(QSize(100, 100));
    window.retrying = true;
    using velmor::test::Box;
    using velmor::test::GatedArtist;
    GatedArtist data(25, 25, tColor(255, 0, 0));
    ASSERT_TRUE(data.started);
    tBufferedArtistView view(window, 1);
    view.SetMargins(0, 0);
    view.AddArtist(&data, 1);
    view.OnSize(100, 100);
    view.ZoomToExtents(Box(0, 0, 100, 100));
    // Opened at the end, whatever happens, so that the drawing thread ends.
    struct tOpenAtEnd
    {
        GatedArtist& artist;
        ~tOpenAtEnd() { artist.marker->Free(); }
    } const openAtEnd{data};

    struct tZoom
    {
        const char* name;
        std::function<void(tBufferedArtistView&)> zoom;
    };
    const std::vector<tZoom> zooms = {
        {"ZoomToExtents",
         [](tBufferedArtistView& v) {
             v.ZoomToExtents(Box(0, 0, 100, 100));
         }},
        {"ZoomToExtentsAtAngle",
         [](tBufferedArtistView& v) {
             v.ZoomToExtentsAtAngle(Box(0, 0, 100, 100), 0.0, false);
         }},
        {"FitToClient",
         [](tBufferedArtistView& v) {
             v.FitToClient(Box(0, 0, 100, 100), 0.0);
         }},
    };
    const auto fits = [&view](QSize size, const std::string& step) {
        SCOPED_TRACE(step);
        const QPointF centre = view.DeviceToModel(size.width() / 2, size.height() / 2);
        EXPECT_NEAR(centre.x(), 50.0, 1e-9);
        EXPECT_NEAR(centre.y(), 50.0, 1e-9);
        const double perUnit = std::min(size.width(), size.height()) / 100.0;
        const tExtents shown = view.GetViewExtents();
        EXPECT_NEAR(shown.x2 - shown.x1, size.width() / perUnit, 1e-9);
        EXPECT_NEAR(shown.y2 - shown.y1, size.height() / perUnit, 1e-9);
    };
    QSize client(100, 100);
    for (const tZoom& zoom : zooms) {
        for (const QSize size :
             {QSize(120, 90), QSize(60, 140), QSize(200, 100), QSize(100, 100)}) {
            const std::string step = std::to_string(size.width()) + " x "
                                     + std::to_string(size.height()) + ", " + zoom.name;
            // The drawing thread inside its item, its list locked: in a
            // drawing asked for here, or in what is left of the last one.
            // The request waits for the list while the item is held.
            data.marker->free.store(false);
            (void)data.marker->open.try_acquire();
            tArtistLayer* layer = view.FindLayer(&data);
            std::thread request([layer, client] {
                layer->RequestRedraw(plat::RECT{0, 0, client.width(), client.height()});
            });
            const bool held = data.marker->entered.try_acquire_for(std::chrono::seconds(20));
            window.Resize(size);
            view.OnSize(size.width(), size.height());
            client = size;
            const bool owed = view.HasOwedWork();
            // The item ends; the drawing thread waits after it for the view,
            // which nobody has asked to retry yet.
            data.marker->Free();
            zoom.zoom(view);
            request.join();
            ASSERT_TRUE(held) << step;
            ASSERT_TRUE(owed) << step;
            fits(size, step + ", at once");
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (view.HasOwedWork() && std::chrono::steady_clock::now() < end) {
                view.RetryOwedWork();
                std::this_thread::yield();
            }
            ASSERT_FALSE(view.HasOwedWork()) << step;
            fits(size, step + ", after the owed work");
        }
    }
}
