#include "SurfaceWindow.h"
#include "graphics/displaylist/Artist.h"
#include "graphics/support/ListSupport.h"
#include "mapview/ArtistLayer.h"
#include "mapview/ArtistView.h"
#include "mapview/MapState.h"
#include "platform/user/SystemMetrics.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

using namespace velmor::test;

// Pixels per metre of a 96-dpi device.
constexpr double kK = 96.0 / 0.0254;
constexpr double kPi = std::numbers::pi;

using maptest::SurfaceWindow;

/// An artist view whose coordinate system is geographic or not, as a test
/// says, without a settings hub.
class TestView : public tArtistView
{
public:
    using tArtistView::tArtistView;
    bool geographic = false;

protected:
    [[nodiscard]] bool IsGeographic() const override { return geographic; }
};

/// An artist with fixed extents that records what the view asks of it.
class ExtentsArtist : public tArtist
{
public:
    explicit ExtentsArtist(tExtents extents = tExtents())
        : m_extents(extents)
    {}
    [[nodiscard]] tExtents GetExtents(tPortView* /*layer*/, int /*mode*/) override
    {
        return m_extents;
    }
    void Draw(tPortView* /*layer*/, const tExtents& rect, bool /*cancel*/) override
    {
        draws.push_back(rect);
    }
    void Lock() override { ++locks; }
    void Unlock() override { ++unlocks; }
    std::vector<tExtents> draws;
    int locks = 0;
    int unlocks = 0;

private:
    tExtents m_extents;
};

void ExpectPoint(const QPointF& actual, double x, double y, double tolerance = 1e-6)
{
    EXPECT_NEAR(actual.x(), x, tolerance);
    EXPECT_NEAR(actual.y(), y, tolerance);
}

/// A 200 × 100 view with one artist, so that the device matrix is the
/// port's: 96 dpi, y up from the bottom.
struct ViewFixture : ::testing::Test
{
    ViewFixture() { view.AddArtist(&artist, 1); }
    ExtentsArtist artist;  // outlives the view, which detaches it
    SurfaceWindow window{QSize(200, 100)};
    TestView view{window};
};

TEST(ArtistViewFunctions, GeographicXScaleAndUnionExtents)
{
    const double a = 6378137.0;
    const double b = 6356752.3142;
    EXPECT_DOUBLE_EQ(GeographicXScale(0.0), 1.0);
    EXPECT_NEAR(GeographicXScale(kPi / 3.0), b / std::sqrt(3.0 * a * a + b * b), 1e-15);
    const double atLimit = GeographicXScale(kPi / 2.0 - 1e-7);
    EXPECT_DOUBLE_EQ(GeographicXScale(kPi / 2.0), atLimit);
    EXPECT_DOUBLE_EQ(GeographicXScale(-4.0), atLimit);
    EXPECT_DOUBLE_EQ(GeographicXScale(std::nan("")), 1.0);
    EXPECT_DOUBLE_EQ(GeographicXScale(INFINITY), 1.0);

    // All four 0, an unset corner, a NaN: empty, neither added nor kept.
    tExtents target = Box(1, 1, 2, 2);
    UnionExtents(target, tExtents());
    UnionExtents(target, Box(0, 0, kUnset, 5));
    UnionExtents(target, Box(std::nan(""), 0, 3, 3));
    EXPECT_EQ(target, Box(1, 1, 2, 2));
    UnionExtents(target, Box(-1, 0, 1.5, 4));
    EXPECT_EQ(target, Box(-1, 0, 2, 4));
    tExtents zero;
    UnionExtents(zero, Box(5, 6, 7, 8));
    EXPECT_EQ(zero, Box(5, 6, 7, 8));
}

TEST_F(ViewFixture, InversesAndZoomToExtentsWithMargins)
{
    // Device to view: x / k, (100 − y) / k.
    ExpectPoint(view.GetDeviceToView().TransformPoint(0, 100), 0.0, 0.0, 1e-12);
    ExpectPoint(view.GetDeviceToView().TransformPoint(200, 0), 200.0 / kK, 100.0 / kK, 1e-12);

    view.ZoomToExtents(Box(0, 0, 1000, 500));
    // Inside the 16-pixel margins: 168 × 68 pixels; the height decides,
    // 0.136 pixels a unit, the centre (500, 250) at pixel (100, 50).
    ExpectPoint(view.DeviceToModel(100, 50), 500.0, 250.0);
    ExpectPoint(view.DeviceToModel(168, 50), 1000.0, 250.0);
    ExpectPoint(view.DeviceToModel(100, 16), 500.0, 500.0);
    ExpectPoint(view.GetDeviceToWorld().TransformPoint(100, 16), 500.0, 500.0);
    const tExtents shown = view.GetViewExtents();
    EXPECT_NEAR(shown.x1, 500.0 - 100.0 / 0.136, 1e-6);
    EXPECT_NEAR(shown.y2, 250.0 + 50.0 / 0.136, 1e-6);

    // The pick area reaches the frame size (4 pixels) around the point.
    const tExtents pick = view.PickExtents(100, 50);
    EXPECT_NEAR(pick.x2 - pick.x1, 8.0 / 0.136, 1e-6);
    EXPECT_NEAR(pick.y2 - pick.y1, 8.0 / 0.136, 1e-6);
    {
        const plat::FrameMetricsScope frame(2, 3);
        EXPECT_EQ(tArtistView::DragThresholdX(), 4);
        EXPECT_EQ(tArtistView::DragThresholdY(), 6);
    }

    // A pixel rectangle shown in the whole client area.
    view.ZoomToDeviceRect(Box(100, 16, 168, 50), 0.0);
    ExpectPoint(view.DeviceToModel(0, 100), 500.0, 250.0);
    ExpectPoint(view.DeviceToModel(200, 0), 1000.0, 500.0);
}

TEST_F(ViewFixture, ZoomAtAnAngleTurnsTheView)
{
    // A quarter turn: the 200 × 100 rectangle stands upright in the view,
    // half a pixel a unit, its east edge at the top.
    view.ZoomToExtentsAtAngle(Box(0, 0, 200, 100), kPi / 2.0, false);
    ExpectPoint(view.DeviceToModel(100, 50), 100.0, 50.0);
    ExpectPoint(view.DeviceToModel(100, 0), 200.0, 50.0);
    // Kept axis-aligned, the extents are fitted as they are (one pixel a
    // unit), then turned.
    view.ZoomToExtentsAtAngle(Box(0, 0, 200, 100), kPi / 2.0, true);
    ExpectPoint(view.DeviceToModel(100, 0), 150.0, 50.0);
}

TEST_F(ViewFixture, GeographicModelTransformCompressesLongitude)
{
    view.geographic = true;
    const double lat = kPi / 3.0;
    const double factor = GeographicXScale(lat);
    view.ZoomToExtents(Box(0.1, lat - 0.001, 0.1 + 0.002 / factor, lat + 0.001));
    // The longitude span shrinks by the factor and then fits like the
    // latitude span: the extents' corners meet the margins together.
    ExpectPoint(view.DeviceToModel(100, 50), 0.1 + 0.001 / factor, lat, 1e-12);
    const QPointF corner = view.DeviceToModel(16, 84);
    EXPECT_NEAR(corner.y(), lat - 0.001 * 68.0 / 68.0, 1e-12);
    EXPECT_NEAR(corner.x(), 0.1 + 0.001 / factor - (84.0 / 34.0) * 0.001 / factor, 1e-12);
}

TEST_F(ViewFixture, SetViewEdges)
{
    const tExtents view100 = view.GetViewDeviceExtents();
    // Zero height: the width decides.
    view.SetView(Box(0, 5, 400, 5), view100, 0.0);
    ExpectPoint(view.DeviceToModel(0, 50), 0.0, 5.0);
    ExpectPoint(view.DeviceToModel(200, 50), 400.0, 5.0);
    const tMatrix before = view.GetViewport().GetView();
    // Zero width and height, NaN, infinite extents and angles: no change.
    view.SetView(Box(3, 3, 3, 3), view100, 0.0);
    view.SetView(Box(0, 0, std::nan(""), 10), view100, 0.0);
    view.SetView(Box(0, 0, 10, INFINITY), view100, 0.0);
    view.SetView(Box(0, 0, 10, 10), view100, std::nan(""));
    view.ZoomToExtents(Box(0, 0, 1e308, 1));
    view.ZoomToExtents(tExtents());
    EXPECT_TRUE(view.GetViewport().GetView() == before);

    // Visible-width bounds: a tiny extent stops at the minimum width, a huge
    // one at the maximum.
    view.SetVisibleWidthLimits(100.0, 1000.0);
    view.ZoomToExtents(Box(0, 0, 1, 1));
    tExtents world = view.GetViewWorldExtents();
    EXPECT_NEAR(world.x2 - world.x1, 100.0, 1e-9);
    view.ZoomToExtents(Box(0, 0, 1e6, 1e6));
    world = view.GetViewWorldExtents();
    EXPECT_NEAR(world.x2 - world.x1, 1000.0, 1e-9);
}

TEST(ArtistView, ApplyOnceAfterConstructionThenOnlyOnChange)
{
    ExtentsArtist first;
    ExtentsArtist second;
    SurfaceWindow window(QSize(200, 100));
    TestView view(window);
    view.AddArtist(&first, 1);
    view.AddArtist(&second, 2);
    EXPECT_TRUE(view.ApplyViewTransform()) << "right after construction it applies once";
    EXPECT_EQ(first.locks, 1);
    EXPECT_EQ(first.unlocks, 1);
    ASSERT_EQ(window.invalidated.size(), 1u);
    EXPECT_EQ(window.invalidated.front(), QRect(0, 0, 200, 100));
    EXPECT_EQ(window.erased, std::vector<bool>{true});
    EXPECT_FALSE(view.ApplyViewTransform());
    // The same matrices again: nothing applied, nothing invalidated.
    view.ZoomToExtents(Box(0, 0, 10, 10));
    const std::size_t count = window.invalidated.size();
    view.ZoomToExtents(Box(0, 0, 10, 10));
    EXPECT_EQ(window.invalidated.size(), count);
    EXPECT_EQ(first.locks, second.locks);
}

TEST(ArtistView, LayersKeepTheirOrderAndExtentsUnite)
{
    ExtentsArtist a(Box(0, 0, 10, 10));
    ExtentsArtist b{tExtents()};  // the zero rectangle counts as empty
    ExtentsArtist c(Box(-5, 2, 3, 20));
    SurfaceWindow window(QSize(200, 100));
    TestView view(window);
    view.AddArtist(&a, 1);
    view.AddArtist(&b, 2);
    view.AddArtist(&c, 1);
    ASSERT_EQ(view.LayerCount(), 3);
    EXPECT_EQ(view.GetLayer(0)->GetArtist(), &a);
    EXPECT_EQ(view.GetLayer(1)->GetArtist(), &c);
    EXPECT_EQ(view.GetLayer(2)->GetArtist(), &b);
    EXPECT_EQ(view.GetFullExtents(false), Box(-5, 0, 10, 20));
    EXPECT_EQ(view.GetFullExtents(true), Box(-5, 0, 10, 20));
    EXPECT_TRUE(IsEmptyExtents(view.GetArtistExtents(&b)));
    ExtentsArtist stranger(Box(1, 1, 2, 2));
    EXPECT_TRUE(IsEmptyExtents(view.GetArtistExtents(&stranger)));
    view.RemoveArtist(&stranger);  // ignored
    view.RemoveArtist(&c);
    EXPECT_EQ(view.LayerCount(), 2);
    EXPECT_EQ(view.FindLayer(&c), nullptr);
}

TEST(ArtistView, ZeroSizeClientKeepsTheTransform)
{
    ExtentsArtist artist;
    SurfaceWindow window(QSize(200, 100));
    TestView view(window);
    view.AddArtist(&artist, 1);
    view.ZoomToExtents(Box(0, 0, 1000, 500));
    const tMatrix full = view.GetViewport().GetFull();
    window.Resize(QSize(0, 0));
    view.OnSize(0, 0);
    view.ZoomToExtents(Box(0, 0, 10, 10));  // nothing to fit into
    EXPECT_TRUE(view.GetViewport().GetFull() == full);
    window.Resize(QSize(200, 100));
    view.OnSize(200, 100);
    EXPECT_TRUE(view.GetViewport().GetFull() == full);
}

/// A display-list artist over a list of its own, with one point item in a
/// colour; its ports are its list's.
class PointArtist : public tDisplayListArtist
{
public:
    PointArtist(double x, double y, const tColor& colour)
        : m_layer(new tLayer(QStringLiteral("points")))
    {
        m_marker.SetColor(colour);
        m_list.AddLayer(m_layer);
        auto* item = new PointItem(x, y, &m_marker);
        item->SetLayer(m_layer);
        m_list.AddItem(item, false);
    }
    ~PointArtist() override
    {
        m_list.RemoveAllItems();
        m_list.RemoveAllLayers();
    }
    PointArtist(const PointArtist&) = delete;
    PointArtist& operator=(const PointArtist&) = delete;

    tDisplayList& GetDisplayList() override { return m_list; }
    bool AttachPort(tPortView* layer, plat::HWND window) override
    {
        return m_list.AddPort(layer, window);
    }
    void DetachPort(tPortView* layer) override { m_list.RemovePort(layer); }
    void DrawNow(tPortView* layer, const tExtents& rect) override
    {
        order.push_back(this);
        tDisplayListArtist::DrawNow(layer, rect);
    }

    static std::vector<const tArtist*> order;

private:
    tMarkerStyle m_marker;
    tDisplayList m_list;
    tLayer* m_layer;
};

std::vector<const tArtist*> PointArtist::order;

/// An overlay: printing never asks it to draw.
class OverlayArtist : public tArtist
{
public:
    OverlayArtist() { SetDirectDraw(true); }
    void DrawNow(tPortView* /*layer*/, const tExtents& /*rect*/) override { ++printed; }
    bool AttachPort(tPortView* /*layer*/, plat::HWND /*window*/) override
    {
        ++attached;
        return true;
    }
    int printed = 0;
    int attached = 0;
};

TEST(ArtistViewPrinting, LastLayerFirstSynchronouslyOverlaysSkipped)
{
    // The view shows model units as pixels of a 64 × 48 client, y up.
    PointArtist top(10, 10, tColor(255, 0, 0));
    PointArtist bottom(10, 10, tColor(0, 0, 255));
    PointArtist below(20, 30, tColor(0, 255, 0));
    OverlayArtist overlay;
    SurfaceWindow window(QSize(64, 48));
    TestView view(window);
    view.SetMargins(0, 0);
    view.AddArtist(&top, 1);
    view.AddArtist(&bottom, 2);
    view.AddArtist(&below, 3);
    view.AddArtist(&overlay, 0);
    view.ZoomToExtents(Box(0, 0, 64, 48));
    const int overlayAttached = overlay.attached;

    // Into a bitmap port of the same resolution; no drawing thread runs.
    Canvas canvas(64, 48);
    PointArtist::order.clear();
    view.BuildPrintLayers(canvas.port, nullptr);
    EXPECT_EQ(view.PrintLayerCount(), 3);
    EXPECT_EQ(overlay.attached, overlayAttached);
    view.OnPrint(QRect(0, 0, 64, 48));
    EXPECT_EQ(PointArtist::order, (std::vector<const tArtist*>{&below, &bottom, &top}));
    EXPECT_EQ(overlay.printed, 0);
    EXPECT_EQ(canvas.At(10, 10), qRgb(255, 0, 0)) << "the first layer drawn last, on top";
    EXPECT_EQ(canvas.At(20, 30), qRgb(0, 255, 0));
    view.OnEndPrinting();
    EXPECT_EQ(view.PrintLayerCount(), 0);
    // Each list keeps only its window layer's port.
    int slot = 0;
    EXPECT_EQ(std::popcount(top.GetDisplayList().GetPortMask()), 1);
    EXPECT_NE(top.GetDisplayList().GetPortBit(view.FindLayer(&top), slot), 0);
}

TEST(MapState, PreviousViewLockAndFollow)
{
    tMapState state;
    std::vector<std::uint16_t> events;
    struct Recorder
    {
        std::vector<std::uint16_t>* events;
        void On(std::uint16_t code) { events->push_back(code); }
    } recorder{&events};
    state.Subscribe(&recorder, &Recorder::On);

    // Before the Map view set a centre: no previous view, event 8 all the same.
    state.SavePrevious();
    EXPECT_FALSE(state.HasPrevious());
    state.SwapWithPrevious();  // nothing
    EXPECT_EQ(events, (std::vector<std::uint16_t>{8}));

    state.SetCentre({1.0, 2.0, 3.0});
    state.SetScale(5000.0);
    state.SetGroundWidth(250.0);
    state.SavePrevious();
    state.SetCentre({4.0, 5.0, 6.0});
    state.SetScale(20000.0);
    state.SetGroundWidth(1000.0);
    events.clear();
    state.SwapWithPrevious();
    EXPECT_EQ(state.GetScale(), 5000.0);
    EXPECT_EQ(state.GetCentre()[0], 1.0);
    state.SwapWithPrevious();
    EXPECT_EQ(state.GetScale(), 20000.0);
    EXPECT_EQ(state.GetGroundWidth(), 1000.0);
    EXPECT_EQ(events, (std::vector<std::uint16_t>{1, 8, 1, 8}));

    // Nested locks: event 2 at the first begin and the last end only.
    events.clear();
    state.BeginUpdate();
    state.BeginUpdate();
    state.EndUpdate();
    EXPECT_EQ(events, (std::vector<std::uint16_t>{2}));
    state.EndUpdate();
    EXPECT_EQ(events, (std::vector<std::uint16_t>{2, 2}));

    // The follow command: free to follow and back, the view kept first.
    events.clear();
    EXPECT_EQ(state.GetFollowMode(), tMapState::kFree);
    state.ToggleFollowMode();
    EXPECT_EQ(state.GetFollowMode(), tMapState::kFollow);
    EXPECT_EQ(state.GetPreviousFollowMode(), tMapState::kFree);
    state.SetFollowMode(1);
    state.ToggleFollowMode();
    EXPECT_EQ(state.GetFollowMode(), tMapState::kFollow);
    EXPECT_EQ(events, (std::vector<std::uint16_t>{8, 1, 8, 1}));
    state.ClearPrevious();
    EXPECT_FALSE(state.HasPrevious());
    state.Unsubscribe(&recorder, &Recorder::On);
}

}  // namespace
