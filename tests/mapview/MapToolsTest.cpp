#include "ToolArtistManager.h"
#include "ToolTestSupport.h"
#include "core/settings/ToolModeState.h"
#include "graphics/displaylist/Artist.h"
#include "graphics/support/ListSupport.h"
#include "mapview/ArtistView.h"
#include "mapview/MapToolManager.h"
#include "mapview/MapTools.h"
#include "platform/user/InputMessages.h"
#include "platform/user/SystemMetrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace velmor::test;
using plat::MK_LBUTTON;
using plat::MK_RBUTTON;

/// Records what the tools ask of the artist manager.
class RecordingArtistManager : public velmor::test::ToolArtistManager
{
public:
    void SelectAt(const tExtents& rect, tArtistView& /*view*/, bool anyVertex) override
    {
        log.push_back("select " + Text(rect) + (anyVertex ? " any" : " capture"));
    }
    int OpenSelection() override
    {
        log.emplace_back("open");
        return 0;
    }
    QPointF SnapToData(const tExtents& rect, tArtistView& /*view*/) override
    {
        return rect.Centre();
    }
    void DeleteFeaturesInRect(const tExtents& rect, tArtistView& view) override
    {
        log.push_back("delete " + Text(rect));
        paintFeedbackWhileAsked = view.GetPaintFeedback() != nullptr;
    }

    static std::string Text(const tExtents& rect)
    {
        return std::to_string(std::lround(rect.x1)) + " " + std::to_string(std::lround(rect.y1))
               + " " + std::to_string(std::lround(rect.x2)) + " "
               + std::to_string(std::lround(rect.y2));
    }

    std::vector<std::string> log;
    bool paintFeedbackWhileAsked = false;
};

void ExpectShown(const tArtistView& view, double x1, double y1, double x2, double y2)
{
    const tExtents shown = view.GetViewExtents();
    EXPECT_NEAR(shown.x1, x1, 0.01);
    EXPECT_NEAR(shown.y1, y1, 0.01);
    EXPECT_NEAR(shown.x2, x2, 0.01);
    EXPECT_NEAR(shown.y2, y2, 0.01);
}

/// A 400 × 300 view that shows model (0, 0) to (400, 300) one pixel a
/// unit (device y down, model y up), with an active tool manager in the
/// holder's mode. Frame size 4: drags count beyond 8 pixels.
struct ToolsFixture : ::testing::Test
{
    // First, so that they end last.
    plat::FrameMetricsScope frameMetrics{4, 4};
    tMapToolManager::MousePresentProbeScope mouseProbe{[this] {
        return mousePresent;
    }};

    ToolsFixture()
    {
        view.AddArtist(&artist, 1);
        view.SetMargins(0, 0);
        view.ZoomToExtents(Box(0, 0, 400, 300));
        window.redraws = 0;
    }
    ~ToolsFixture() override = default;
    ToolsFixture(const ToolsFixture&) = delete;
    ToolsFixture& operator=(const ToolsFixture&) = delete;

    /// The manager, made on first use (after a test chose its mouse).
    tMapToolManager& Manager()
    {
        if (!manager) {
            manager = std::make_unique<tMapToolManager>(
                view, artistManager, modes, [this] { return captureDepth; },
                [this](const QString& text) { idleTexts.push_back(text); });
            manager->Activate();
        }
        return *manager;
    }
    tToolMode& Mode()
    {
        tToolMode* mode = Manager().GetCurrentMode();
        EXPECT_NE(mode, nullptr);
        return *mode;
    }
    void Press(bool left, int x, int y)
    {
        left ? Mode().OnLeftDown(left ? MK_LBUTTON : 0, x, y)
             : Mode().OnRightDown(MK_RBUTTON, x, y);
    }
    void Drag(bool left, int x, int y) { Mode().OnMouseMove(left ? MK_LBUTTON : MK_RBUTTON, x, y); }
    void Release(bool left, int x, int y)
    {
        left ? Mode().OnLeftUp(0, x, y) : Mode().OnRightUp(0, x, y);
    }
    void Key(unsigned key)
    {
        Mode().OnKeyDown(key, 1, 0);
        Mode().OnKeyUp(key, 1, 0xC000);
    }

    bool mousePresent = true;
    int captureDepth = 0;
    std::vector<QString> idleTexts;
    tArtist artist;  // outlives the view, which detaches it
    PointerWindow window;
    tArtistView view{window};
    RecordingArtistManager artistManager;
    tToolModeState modes;
    std::unique_ptr<tMapToolManager> manager;
};

TEST_F(ToolsFixture, ClicksZoomAboutThePoint)
{
    struct Case
    {
        int mode;
        bool left;
        double x1, y1, x2, y2;
    };
    const Case cases[] = {
        // Twice the scale about (100, 75), the model point (100, 225).
        {tToolModeState::kZoomIn, true, 0, 150, 200, 300},
        // Half the scale about it.
        {tToolModeState::kZoomIn, false, -300, -75, 500, 525},
        {tToolModeState::kZoomOut, true, -300, -75, 500, 525},
        {tToolModeState::kZoomOut, false, 0, 150, 200, 300},
    };
    for (const Case& c : cases) {
        view.ZoomToExtents(Box(0, 0, 400, 300));
        modes.SetMode(c.mode);
        Press(c.left, 100, 75);
        Release(c.left, 100, 75);
        ExpectShown(view, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(Mode().GetDragState(), 0) << c.mode;
    }
}

TEST_F(ToolsFixture, WheelStepsKeepThePointUnderThePointer)
{
    struct Case
    {
        int mode;
        int delta;
        double x1, y1, x2, y2;
    };
    const Case cases[] = {
        {tToolModeState::kSelect, 120, 30, 67.5, 310, 277.5},
        {tToolModeState::kPan, 240, 30, 67.5, 310, 277.5},  // one step, whatever the delta
        {tToolModeState::kMeasure, -120, -42.76, -96.51, 528.68, 332.07},
        {tToolModeState::kSelect, 119, 0, 0, 400, 300},
        {tToolModeState::kSelect, -119, 0, 0, 400, 300},
    };
    for (const Case& c : cases) {
        view.ZoomToExtents(Box(0, 0, 400, 300));
        modes.SetMode(c.mode);
        Manager().OnMiddleInput(0, c.delta, 100, 75, 0);
        ExpectShown(view, c.x1, c.y1, c.x2, c.y2);
        // The model point under the pointer stays within a pixel.
        const QPointF under = view.DeviceToModel(100, 75);
        const double pixel = (view.GetViewExtents().x2 - view.GetViewExtents().x1) / 400.0;
        EXPECT_NEAR(under.x(), 100.0, pixel) << c.delta;
        EXPECT_NEAR(under.y(), 225.0, pixel) << c.delta;
    }
    // The wheel also works while the manager is not active.
    view.ZoomToExtents(Box(0, 0, 400, 300));
    Manager().Deactivate();
    Manager().OnMiddleInput(0, 120, 100, 75, 0);
    ExpectShown(view, 30, 67.5, 310, 277.5);
}

TEST_F(ToolsFixture, DragFramesZoom)
{
    modes.SetMode(tToolModeState::kZoomIn);
    // A tall thin frame is shown whole, widened to the window's aspect.
    Press(true, 50, 50);
    Drag(true, 70, 200);
    Drag(true, 90, 250);
    EXPECT_EQ(window.redraws, 0);
    Release(true, 90, 250);
    ExpectShown(view, -63.33, 50, 203.33, 250);
    EXPECT_EQ(window.redraws, 1);

    // Zoom out: what the window shows fits into the dragged box.
    view.ZoomToExtents(Box(0, 0, 400, 300));
    Press(false, 100, 75);
    Drag(false, 300, 225);
    Release(false, 300, 225);
    ExpectShown(view, -200, -150, 600, 450);

    // A frame that left the thresholds and came back within them zooms
    // nothing; one that never left them is a click.
    view.ZoomToExtents(Box(0, 0, 400, 300));
    Press(true, 50, 50);
    Drag(true, 100, 100);
    Drag(true, 100, 58);
    Release(true, 100, 58);
    ExpectShown(view, 0, 0, 400, 300);
    Press(true, 100, 75);
    Drag(true, 150, 80);
    Release(true, 150, 80);
    ExpectShown(view, 50, 145, 250, 295);
}

TEST_F(ToolsFixture, PanMovesTheOutlineAndDrawsOnceAtTheRelease)
{
    modes.SetMode(tToolModeState::kPan);
    Press(true, 100, 100);
    Drag(true, 130, 90);
    Drag(true, 150, 80);
    EXPECT_EQ(window.redraws, 0);
    EXPECT_FALSE(window.overlays.empty());
    ExpectShown(view, 0, 0, 400, 300);
    EXPECT_EQ(Manager().GetPanTool().GetFrame().left, 50);
    EXPECT_EQ(Manager().GetPanTool().GetFrame().top, -20);
    Release(true, 150, 80);
    EXPECT_EQ(window.redraws, 1);
    ExpectShown(view, -50, -20, 350, 280);

    // A click brings the point to the centre.
    view.ZoomToExtents(Box(0, 0, 400, 300));
    Press(true, 100, 75);
    Release(true, 100, 75);
    ExpectShown(view, -100, 75, 300, 375);

    // The middle button pans in any mode; a release without its press
    // does nothing.
    view.ZoomToExtents(Box(0, 0, 400, 300));
    modes.SetMode(tToolModeState::kSelect);
    Manager().OnMiddleInput(0, 0, 150, 80, 2);
    Manager().OnMiddleInput(0, 0, 150, 80, 3);
    ExpectShown(view, 0, 0, 400, 300);
    Manager().OnMiddleInput(plat::MK_MBUTTON, 0, 100, 100, 1);
    EXPECT_NE(view.GetPaintFeedback(), nullptr);
    Manager().OnMiddleInput(plat::MK_MBUTTON, 0, 150, 80, 3);
    Manager().OnMiddleInput(0, 0, 150, 80, 2);
    ExpectShown(view, -50, -20, 350, 280);
    EXPECT_EQ(view.GetPaintFeedback(), nullptr);
}

TEST_F(ToolsFixture, GestureRouting)
{
    modes.SetMode(tToolModeState::kZoomIn);
    // The other button during a gesture is dropped.
    Press(true, 100, 75);
    Press(false, 100, 75);
    Release(false, 100, 75);
    EXPECT_EQ(Mode().GetDragState(), 1);
    ExpectShown(view, 0, 0, 400, 300);
    Release(true, 100, 75);
    ExpectShown(view, 0, 150, 200, 300);

    // A mode change during a drag cancels it: no zoom at the release.
    view.ZoomToExtents(Box(0, 0, 400, 300));
    Press(true, 50, 50);
    Drag(true, 150, 150);
    EXPECT_TRUE(Manager().GetZoomInTool().IsCaptured());
    modes.SetMode(tToolModeState::kPan);
    EXPECT_FALSE(Manager().GetZoomInTool().IsCaptured());
    EXPECT_FALSE(window.held);
    Release(true, 150, 150);
    ExpectShown(view, 0, 0, 400, 300);

    // A mode outside 0 to 5 is ignored; without data nothing is routed.
    modes.SetMode(9);
    EXPECT_EQ(view.GetToolMode(), &Manager().GetMode(tToolModeState::kPan));
    modes.SetMode(tToolModeState::kPan);
    Manager().Deactivate();
    EXPECT_EQ(view.GetToolMode(), nullptr);
    Manager().Activate();
    EXPECT_EQ(view.GetToolMode(), &Manager().GetMode(tToolModeState::kPan));

    // A button without a tool does nothing; the cursor is the mode's.
    Press(false, 10, 10);
    EXPECT_EQ(Mode().GetDragState(), 0);
    EXPECT_TRUE(Mode().OnSetCursor(0, plat::HTCLIENT, plat::WM_MOUSEMOVE));
    EXPECT_EQ(window.cursor, kPanCursor);
}

TEST_F(ToolsFixture, SelectAndDelete)
{
    modes.SetMode(tToolModeState::kSelect);
    Press(true, 100, 75);
    Release(true, 100, 75);
    Mode().OnLeftDoubleClick(0, 100, 75);
    captureDepth = 1;
    Press(true, 100, 75);
    Mode().OnLeftDoubleClick(0, 100, 75);
    EXPECT_EQ(artistManager.log, (std::vector<std::string>{"select 96 221 104 229 any", "open",
                                                           "select 96 221 104 229 capture"}));

    artistManager.log.clear();
    modes.SetMode(tToolModeState::kDeleteInRectangle);
    // A drag that once left the thresholds counts however small it ends.
    Press(true, 50, 50);
    Drag(true, 150, 120);
    Release(true, 150, 120);
    Press(false, 200, 100);
    Drag(false, 220, 120);
    Drag(false, 204, 104);
    Release(false, 204, 104);
    Press(true, 300, 200);
    Release(true, 300, 200);
    EXPECT_EQ(artistManager.log,
              (std::vector<std::string>{"delete 50 180 150 250", "delete 200 196 204 200",
                                        "delete 296 96 304 104"}));
    EXPECT_TRUE(artistManager.paintFeedbackWhileAsked);
    EXPECT_EQ(view.GetPaintFeedback(), nullptr);
    EXPECT_EQ(window.redraws, 0);
}

TEST_F(ToolsFixture, KeyboardAlone)
{
    mousePresent = false;
    window.pointer = QPoint(500, 500);
    ASSERT_TRUE(Manager().IsKeyboardOnly());
    // Active with the focus: the pointer shows at the client's centre.
    EXPECT_TRUE(Manager().IsKeyCursorShown());
    EXPECT_EQ(window.pointer, QPoint(200, 150));
    EXPECT_TRUE(window.pointerShown);

    // Enter selects and opens at the cursor.
    window.pointer = QPoint(100, 75);
    Key(plat::VK_RETURN);
    EXPECT_EQ(artistManager.log, (std::vector<std::string>{"select 96 221 104 229 any", "open"}));

    // Space with the arrows drags a zoom frame 3 pixels a key.
    modes.SetMode(tToolModeState::kZoomIn);
    Mode().OnKeyDown(plat::VK_SPACE, 1, 0);
    for (int i = 0; i < 10; ++i) {
        Mode().OnKeyDown(plat::VK_RIGHT, 1, 0);
        Mode().OnKeyDown(plat::VK_DOWN, 1, 0);
        Mode().OnKeyDown(plat::VK_SPACE, 1, 0x4000);  // auto-repeat
    }
    EXPECT_EQ(window.pointer, QPoint(130, 105));
    EXPECT_EQ(Manager().GetZoomInTool().GetDragRect().right, 130);
    EXPECT_EQ(Manager().GetZoomInTool().GetDragRect().bottom, 105);
    Mode().OnKeyUp(plat::VK_SPACE, 1, 0xC000);
    // The frame (100, 75)-(130, 105) fills the window; the repeats of
    // Space kept its first corner.
    ExpectShown(view, 95, 195, 135, 225);

    // The cursor never leaves the client area.
    window.pointer = QPoint(398, 1);
    for (int i = 0; i < 3; ++i) {
        Key(plat::VK_RIGHT);
        Key(plat::VK_UP);
    }
    EXPECT_EQ(window.pointer, QPoint(399, 0));
    // Enter outside the client area does nothing.
    window.pointer = QPoint(-5, 10);
    artistManager.log.clear();
    modes.SetMode(tToolModeState::kSelect);
    Key(plat::VK_RETURN);
    EXPECT_TRUE(artistManager.log.empty());

    // Losing the focus hides the pointer where it was; it comes back there.
    window.pointer = QPoint(50, 60);
    window.focus = false;
    Manager().UpdateKeyCursor();
    EXPECT_FALSE(window.pointerShown);
    window.pointer = QPoint(300, 10);
    window.focus = true;
    Manager().UpdateKeyCursor();
    EXPECT_EQ(window.pointer, QPoint(50, 60));
}

TEST_F(ToolsFixture, KeyboardWhereThePointerCannotBeMoved)
{
    mousePresent = false;
    window.pointerMoves = false;
    window.pointer = QPoint(7, 7);
    // The position is kept at the centre and marked.
    (void)Manager();
    window.overlays.clear();
    modes.SetMode(tToolModeState::kSelect);
    Key(plat::VK_LEFT);
    EXPECT_EQ(window.pointer, QPoint(7, 7));
    EXPECT_FALSE(window.overlays.empty());
    Key(plat::VK_RETURN);
    EXPECT_EQ(artistManager.log, (std::vector<std::string>{"select 193 146 201 154 any", "open"}));
}

TEST_F(ToolsFixture, CaptureAndCursors)
{
    modes.SetMode(tToolModeState::kZoomOut);
    Press(true, 10, 10);
    EXPECT_TRUE(window.held);
    EXPECT_EQ(window.cursor, kZoomOutCursor);
    Release(true, 10, 10);
    EXPECT_FALSE(window.held);
    // The measure tool keeps its gesture but lets the pointer go.
    modes.SetMode(tToolModeState::kMeasure);
    Press(true, 10, 10);
    EXPECT_FALSE(window.held);
    EXPECT_TRUE(Manager().GetMeasureTool().IsCaptured());
    EXPECT_EQ(Mode().GetDragState(), 1);
    EXPECT_EQ(window.cursor, kMeasureCursor);
    EXPECT_EQ(window.captures, (std::vector<bool>{true, false, true, false}));
}

}  // namespace
