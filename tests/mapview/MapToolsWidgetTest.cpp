#include "ToolArtistManager.h"
#include "ToolTestSupport.h"
#include "core/settings/ToolModeState.h"
#include "graphics/displaylist/Artist.h"
#include "graphics/support/ListSupport.h"
#include "mapview/MapToolManager.h"
#include "mapview/ui/ArtistViewWidget.h"
#include "platform/gdi/ColorRef.h"
#include "platform/gdi/SysColors.h"
#include "platform/user/InputMessages.h"
#include "platform/user/SystemMetrics.h"
#include "support/Waits.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace velmor::test;

class QuietArtistManager : public velmor::test::ToolArtistManager
{
public:
    void SelectAt(const tExtents& /*rect*/, tArtistView& /*view*/, bool /*anyVertex*/) override {}
    int OpenSelection() override { return -1; }
    QPointF SnapToData(const tExtents& rect, tArtistView& /*view*/) override
    {
        return rect.Centre();
    }
    void DeleteFeaturesInRect(const tExtents& /*rect*/, tArtistView& /*view*/) override
    {
        // The frame stays on the window while the user is asked.
        if (widget != nullptr) {
            shownWhileAsked = widget->grab().toImage();
        }
    }
    CArtistViewWidget* widget = nullptr;
    QImage shownWhileAsked;
};

/// A shown 120 × 90 view, one unit a pixel, with an active tool manager.
struct ToolsWidgetFixture : ::testing::Test
{
    // First, so that they end last.
    plat::FrameMetricsScope frameMetrics{4, 4};
    tMapToolManager::MousePresentProbeScope mouseProbe{[] {
        return true;
    }};

    ToolsWidgetFixture()
    {
        widget.resize(120, 90);
        widget.GetView().AddArtist(&artist, 1);
        widget.GetView().SetMargins(0, 0);
        widget.show();
        (void)QTest::qWaitForWindowExposed(&widget, velmor::test::kWindowWait);
        widget.GetView().ZoomToExtents(Box(0, 0, 120, 90));
        manager = std::make_unique<tMapToolManager>(
            widget.GetView(), artistManager, modes, [] { return 0; }, [](const QString&) {});
        manager->Activate();
        artistManager.widget = &widget;
        (void)widget.grab();
    }
    ~ToolsWidgetFixture() override { manager.reset(); }
    ToolsWidgetFixture(const ToolsWidgetFixture&) = delete;
    ToolsWidgetFixture& operator=(const ToolsWidgetFixture&) = delete;

    void DrawPicture(QRgb colour) { ::DrawPicture(widget, colour); }
    void Mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint at)
    {
        QMouseEvent event(type, at, widget.mapToGlobal(at), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &event);
    }
    QImage Shown() { return widget.grab().toImage(); }

    tArtist artist;
    CArtistViewWidget widget;
    QuietArtistManager artistManager;
    tToolModeState modes;
    std::unique_ptr<tMapToolManager> manager;
};

// Over a white window the dotted strokes turn every other pixel into the
// picture's complement (the gaps) and leave the dots as they are.
TEST_F(ToolsWidgetFixture, FramesAreExclusiveOrDotsOverThePicture)
{
    ASSERT_EQ(plat::ColorRefToQRgb(plat::GetSysColor(plat::kColorWindow)), qRgb(255, 255, 255));
    DrawPicture(qRgb(0, 0, 255));
    const QImage without = Shown();

    modes.SetMode(tToolModeState::kZoomIn);
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {20, 20});
    Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {80, 60});
    QImage with = Shown();
    // The frame's pixels: x 20..79, y 20..59.
    EXPECT_EQ(with.pixel(21, 20), qRgb(255, 255, 0));
    EXPECT_EQ(with.pixel(20, 20), qRgb(0, 0, 255));
    EXPECT_EQ(with.pixel(79, 58), qRgb(255, 255, 0));
    EXPECT_EQ(with.pixel(20, 58), qRgb(0, 0, 255));
    EXPECT_EQ(with.pixel(50, 40), qRgb(0, 0, 255));
    EXPECT_EQ(with.pixel(80, 21), qRgb(0, 0, 255));

    // A drawing thread shows more of the picture: the frame stays on top.
    DrawPicture(qRgb(0, 255, 0));
    with = Shown();
    EXPECT_EQ(with.pixel(21, 20), qRgb(255, 0, 255));
    EXPECT_EQ(with.pixel(50, 40), qRgb(0, 255, 0));

    // Moved on: the old frame leaves no trace.
    Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {70, 50});
    with = Shown();
    EXPECT_EQ(with.pixel(79, 58), qRgb(0, 255, 0));
    EXPECT_EQ(with.pixel(69, 48), qRgb(255, 0, 255));

    // Cancelled by a mode change: every pixel is the picture's again.
    DrawPicture(qRgb(0, 0, 255));
    modes.SetMode(tToolModeState::kPan);
    EXPECT_EQ(Shown(), without);
}

TEST_F(ToolsWidgetFixture, RubberBandFollowsThePointerAndGoesWithEsc)
{
    DrawPicture(qRgb(0, 0, 255));
    const QImage without = Shown();
    modes.SetMode(tToolModeState::kMeasure);
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {10, 80});
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {10, 80});
    // No button held: the floating end follows the pointer.
    Mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {100, 80});
    QImage with = Shown();
    EXPECT_EQ(with.pixel(11, 80), qRgb(255, 255, 0));
    EXPECT_EQ(with.pixel(12, 80), qRgb(0, 0, 255));
    EXPECT_EQ(with.pixel(99, 80), qRgb(255, 255, 0));
    EXPECT_EQ(with.pixel(10, 79), qRgb(0, 0, 255));

    // A drawing thread's flush beneath leaves the band on top.
    DrawPicture(qRgb(0, 255, 0));
    with = Shown();
    EXPECT_EQ(with.pixel(11, 80), qRgb(255, 0, 255));

    // A fixed segment and the floating one further on.
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {100, 80});
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {100, 80});
    Mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {100, 10});
    with = Shown();
    EXPECT_EQ(with.pixel(11, 80), qRgb(255, 0, 255));
    EXPECT_EQ(with.pixel(100, 79), qRgb(255, 0, 255));

    DrawPicture(qRgb(0, 0, 255));
    QTest::keyClick(&widget, Qt::Key_Escape);
    EXPECT_EQ(Shown(), without);
}

TEST_F(ToolsWidgetFixture, TheDeleteFrameStaysWhileTheUserIsAsked)
{
    DrawPicture(qRgb(0, 0, 255));
    const QImage without = Shown();
    modes.SetMode(tToolModeState::kDeleteInRectangle);
    Mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {20, 20});
    Mouse(QEvent::MouseMove, Qt::NoButton, Qt::RightButton, {80, 60});
    Mouse(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, {80, 60});
    ASSERT_FALSE(artistManager.shownWhileAsked.isNull());
    EXPECT_EQ(artistManager.shownWhileAsked.pixel(21, 20), qRgb(255, 255, 0));
    EXPECT_EQ(artistManager.shownWhileAsked.pixel(20, 20), qRgb(0, 0, 255));
    EXPECT_EQ(Shown(), without);
}

// Also run under an X server (mapview-xvfb), where the pointer really
// moves; where the window system keeps the pointer, the position is kept
// by the tools and marked.
TEST_F(ToolsWidgetFixture, KeyboardAloneMovesThePointerInTheClient)
{
    mouseProbe.Set([] { return false; });
    manager = std::make_unique<tMapToolManager>(
        widget.GetView(), artistManager, modes, [] { return 0; }, [](const QString&) {});
    widget.activateWindow();
    widget.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&widget, velmor::test::kWindowWait));
    modes.SetMode(tToolModeState::kZoomIn);
    manager->Activate();
    ASSERT_TRUE(manager->IsKeyCursorShown());
    const auto at = [this] {
        return manager->GetKeyCursor().GetPos().value_or(QPoint(-1, -1));
    };
    EXPECT_EQ(at(), QPoint(60, 45));
    if (!manager->GetKeyCursor().IsKept()) {
        EXPECT_EQ(widget.mapFromGlobal(QCursor::pos()), QPoint(60, 45));
    }

    // Space with the arrows drags a frame; the cursor stays in the client.
    QTest::keyPress(&widget, Qt::Key_Space);
    for (int i = 0; i < 30; ++i) {
        QTest::keyClick(&widget, Qt::Key_Right);
        QTest::keyClick(&widget, Qt::Key_Up);
    }
    EXPECT_EQ(at(), QPoint(119, 0));
    EXPECT_EQ(manager->GetZoomInTool().GetDragRect().right, 119);
    QTest::keyRelease(&widget, Qt::Key_Space);
    // The frame (60, 0)-(119, 45) widened to the window's aspect: half
    // the window about (89, 22).
    const tExtents shown = widget.GetView().GetViewExtents();
    EXPECT_NEAR(shown.x1, 59.0, 0.01);
    EXPECT_NEAR(shown.x2, 119.0, 0.01);
    if (!manager->GetKeyCursor().IsKept()) {
        EXPECT_EQ(widget.mapFromGlobal(QCursor::pos()), QPoint(119, 0));
    }
}

TEST_F(ToolsWidgetFixture, CursorsOfTheModes)
{
    for (int number :
         {kZoomInCursor, kZoomOutCursor, kPanCursor, kMeasureCursor, kRectangleDeleteCursor}) {
        widget.SetToolCursor(number);
        EXPECT_EQ(widget.cursor().shape(), Qt::BitmapCursor) << number;
    }
    modes.SetMode(tToolModeState::kSelect);
    Mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {30, 30});
    EXPECT_EQ(widget.cursor().shape(), Qt::ArrowCursor);
    modes.SetMode(tToolModeState::kPan);
    Mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {31, 30});
    EXPECT_EQ(widget.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(widget.cursor().hotSpot(), QPoint(16, 16));
    widget.ShowPointer(false);
    EXPECT_EQ(widget.cursor().shape(), Qt::BlankCursor);
    widget.SetToolCursor(kZoomInCursor);
    EXPECT_EQ(widget.cursor().shape(), Qt::BlankCursor);
    widget.ShowPointer(true);
    EXPECT_EQ(widget.cursor().hotSpot(), QPoint(11, 11));
}

}  // namespace
