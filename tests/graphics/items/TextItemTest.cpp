/*
 * Draws text styles and text items on a small canvas and checks pixels, corner points, extents and
 * hit boxes against values worked out by hand. Drawing is bracketed: the port's BeginDraw comes
 * first, then either an item's Draw or a style's BeginDraw, SetOrigin, DrawText and EndDraw, and
 * the port's EndDraw closes it before pixels are read. TextList wraps the canvas in a display list
 * with one layer, which the tests of stored boxes and queued ports need. World y grows upwards and
 * device y downwards, so an anchor at y 50 lands on pixel row 60 - 50 = 10.
 */
#include "graphics/items/TextItems.h"
#include "graphics/paint/FillStyle42.h"
#include "graphics/paint/TextStyle.h"
#include "graphics/support/ListSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using velmor::test::Box;
using velmor::test::Canvas;

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kRed = qRgb(255, 0, 0);

/// A red text style of 14-pixel text, left and top aligned, opaque.
tTextStyle PixelStyle(double height = 14.0)
{
    // Both alignments at 0 make the anchor the top left corner of the text, so tests can compare
    // the first corner with the anchor directly. Tests that need another space, height or
    // alignment change it on the returned copy.
    tTextStyle style;
    style.SetCoordinateSpace(tTextStyle::kDeviceSpace);
    style.SetColour(tColor(255, 0, 0));
    style.SetHeight(height);
    style.SetYaw(0.0);
    style.SetHorizontalAlignment(0);
    style.SetVerticalAlignment(0);
    style.SetTransparency(1);
    return style;
}

/// A canvas of 160 × 60 pixels whose view clips to all of it.
struct TextCanvas : Canvas
{
    TextCanvas()
        : Canvas(160, 60)
    {
        // World units and pixels match one to one with these extents, so world point (10, 50)
        // falls on pixel (10, 10); the pixel positions expected below rest on that. A constructor
        // cannot hold a fatal ASSERT, which returns from the function, hence EXPECT.
        EXPECT_TRUE(
            view->GetViewport()->SetWorldExtents(tViewport::kInputSpace, Box(0, 0, 160, 60)));
    }
    /// Pixels of the colour; for text, whose edges are smoothed, pixels
    /// mostly of its red.
    int CountInk(QRgb colour) const
    {
        int count = 0;
        for (int y = 0; y < Image().height(); ++y) {
            for (int x = 0; x < Image().width(); ++x) {
                count += IsInk(Image().pixel(x, y), colour) ? 1 : 0;
            }
        }
        return count;
    }
    /// Pixels of exactly the colour: the smoothed edges of erased text
    /// keep a trace of it, its strokes do not.
    int CountExact(QRgb colour) const
    {
        // The whole QRgb is compared, alpha included, so the colour passed in must be opaque, as
        // the values built by qRgb are.
        int count = 0;
        for (int y = 0; y < Image().height(); ++y) {
            for (int x = 0; x < Image().width(); ++x) {
                count += Image().pixel(x, y) == colour ? 1 : 0;
            }
        }
        return count;
    }
    // Red is matched by thresholds because smoothing blends the strokes with the background: (255,
    // 120, 120) counts as ink, while white fails on its green of 255. Any other colour must match
    // exactly, which suits a flat selection frame but would miss smoothed text.
    static bool IsInk(QRgb pixel, QRgb colour)
    {
        if (colour != kRed) {
            return pixel == colour;
        }
        return qRed(pixel) > 200 && qGreen(pixel) < 200 && qBlue(pixel) < 200;
    }
    /// Whether every pixel of the colour lies in the device box of the
    /// corners.
    bool InkInside(QRgb colour, const std::vector<plat::POINT>& corners) const
    {
        // The first corner seeds the bounds, so the list must not be empty. The bounds are upright
        // even for corners of turned text, and their edges belong to the inside: with corners from
        // x 10 to 50, ink at x 50 passes. An image without ink passes too, so callers also check
        // CountInk.
        int left = corners[0].x;
        int right = corners[0].x;
        int top = corners[0].y;
        int bottom = corners[0].y;
        for (const plat::POINT& p : corners) {
            left = std::min(left, p.x);
            right = std::max(right, p.x);
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
        for (int y = 0; y < Image().height(); ++y) {
            for (int x = 0; x < Image().width(); ++x) {
                if (IsInk(Image().pixel(x, y), colour)
                    && (x < left || x > right || y < top || y > bottom)) {
                    return false;
                }
            }
        }
        return true;
    }
};

// The child sets a height and inherits the rest: its own 3.0 wins over the parent's 7.0, while the
// blue comes from the parent. IsSet looks along the same chain, so the colour counts as set on the
// child although only the parent holds it, and the yaw, set by neither, does not.
TEST(TextStyle, AttributesComeFromTheNearestTextStyleThatSetsThem)
{
    tTextStyle parent;
    parent.SetColour(tColor(0, 0, 255));
    parent.SetHeight(7.0);
    tTextStyle child;
    child.SetParent(&parent);
    child.SetHeight(3.0);
    EXPECT_EQ(child.GetColour(), tColor(0, 0, 255));
    EXPECT_EQ(child.GetHeight(), 3.0);
    EXPECT_TRUE(child.IsSet(tTextStyle::kColourSet));
    EXPECT_FALSE(child.IsSet(tTextStyle::kYawSet));

    // A parent of another class ends the chain: the style's own values.
    tFillStyle42 fill;
    child.SetParent(&fill);
    // With the chain cut, the colour falls back to the child's own untouched value, black, and no
    // longer counts as set.
    EXPECT_EQ(child.GetColour(), tColor(0, 0, 0));
    EXPECT_FALSE(child.IsSet(tTextStyle::kColourSet));
    // A text style answers to both type 10 and type 11, while a fill style does not answer to 11.
    // That difference tells the two classes apart when a parent or an item's style is only known
    // by its base type.
    EXPECT_EQ(child.QueryType(10), &child);
    EXPECT_EQ(child.QueryType(11), &child);
    EXPECT_EQ(fill.QueryType(11), nullptr);
}

TEST(TextStyle, PixelHeightFollowsTheCoordinateSpace)
{
    TextCanvas canvas;
    tTextStyle world = PixelStyle();
    world.SetCoordinateSpace(tTextStyle::kWorldSpace);
    world.SetHeight(2.5);
    tTextStyle pixels = PixelStyle(12.0);
    // Asks for the font between the style's BeginDraw and EndDraw, after the origin is set, in the
    // same order as real drawing. Each call opens a new bracket, so a changed viewport takes
    // effect on the next call.
    const auto heightAt = [&](tTextStyle& style) {
        style.BeginDraw(canvas.view.get(), 0);
        style.SetOrigin(10, 10, 0);
        const int height = style.GetDrawFont().GetHeight();
        style.EndDraw();
        return height;
    };
    EXPECT_EQ(heightAt(world), 3);  // 2.5 pixels, rounded
    EXPECT_EQ(heightAt(pixels), 12);
    // The map scale doubles.
    tMatrix doubled;
    // The matrix scales x and y by 4, so 2.5 world units become 10 pixels. The device-space style
    // ignores the viewport and keeps its 12.
    doubled.Scale(4.0, 4.0, 1.0);
    canvas.view->GetViewport()->SetWorld(doubled);
    EXPECT_EQ(heightAt(world), 10);
    EXPECT_EQ(heightAt(pixels), 12);
    // A negative height asks for the character height: the sign stays.
    tTextStyle negative = PixelStyle(-9.0);
    EXPECT_EQ(heightAt(negative), -9);
}

// The four draw states run in sequence on one canvas, and each step depends on the pixels left by
// the one before: state 1 has text to remove because state 0 drew it, and state 3 has a frame to
// remove because state 2 drew it. Reordering them would let the erasing checks pass on an empty
// image.
TEST(TextStyle, DrawsInkInsideItsCornersAndFramesASelection)
{
    TextCanvas canvas;
    tTextStyle style = PixelStyle(16.0);
    std::vector<plat::POINT> corners;
    canvas.port->BeginDraw();
    style.BeginDraw(canvas.view.get(), 0);
    style.SetOrigin(10, 50, 0);
    // A fatal check, because the corners are indexed below and would be missing if nothing had
    // been drawn.
    ASSERT_TRUE(style.DrawText(QStringLiteral("Wendel"), corners));
    style.EndDraw();
    canvas.port->EndDraw();
    ASSERT_EQ(corners.size(), 4u);
    EXPECT_EQ(corners[0], (plat::POINT{10, 10}));  // top left at the anchor
    EXPECT_GT(canvas.CountInk(kRed), 10);
    EXPECT_TRUE(canvas.InkInside(kRed, corners));

    // Draw state 1 paints the text in the background: the ink goes.
    canvas.port->BeginDraw();
    style.BeginDraw(canvas.view.get(), 1);
    style.SetOrigin(10, 50, 0);
    EXPECT_TRUE(style.DrawText(QStringLiteral("Wendel"), corners));
    style.EndDraw();
    canvas.port->EndDraw();
    // Counts exact red rather than ink, because repainting smoothed text in the background colour
    // can leave tinted edge pixels that CountInk might still accept.
    EXPECT_EQ(canvas.CountExact(kRed), 0);

    // Draw state 2 frames the text; state 3 erases text and frame.
    const QRgb highlight =
        qRgb(tColor::FromSysColor(0).GetRed(), tColor::FromSysColor(0).GetGreen(),
             tColor::FromSysColor(0).GetBlue());
    for (int state : {2, 3}) {
        canvas.port->BeginDraw();
        style.BeginDraw(canvas.view.get(), state);
        style.SetOrigin(10, 50, 0);
        EXPECT_TRUE(style.DrawText(QStringLiteral("Wendel"), corners));
        style.EndDraw();
        canvas.port->EndDraw();
        if (state == 2) {
            // The frame runs through the corner points themselves, so the first corner alone shows
            // whether it was drawn.
            EXPECT_EQ(canvas.Image().pixel(corners[0].x, corners[0].y), highlight);
        } else {
            EXPECT_EQ(canvas.CountInk(highlight), 0);
        }
    }
}

// Covers the limits of DrawText within one open bracket: a height too small to show, an anchor far
// off the canvas and a hidden style. The last two return false and must leave the caller's corners
// alone, which the starting value of (-5, -5) makes visible.
TEST(TextStyle, ZeroHeightIsOnePixelAndAFarAnchorDrawsNothing)
{
    TextCanvas canvas;
    tTextStyle style = PixelStyle(0.0);
    std::vector<plat::POINT> corners(4, plat::POINT{-5, -5});
    canvas.port->BeginDraw();
    style.BeginDraw(canvas.view.get(), 0);
    style.SetOrigin(20, 30, 0);
    EXPECT_TRUE(style.DrawText(QStringLiteral("dot"), corners));
    for (const plat::POINT& p : corners) {
        // Text of zero height shrinks to its anchor, so all four corners coincide: world (20, 30)
        // is pixel (20, 60 - 30) = (20, 30). The last check of the test looks for that one painted
        // pixel.
        EXPECT_EQ(p, (plat::POINT{20, 30}));
    }
    std::vector<plat::POINT> untouched(4, plat::POINT{-5, -5});
    style.SetOrigin(40000, 30, 0);
    EXPECT_FALSE(style.DrawText(QStringLiteral("far"), untouched));
    EXPECT_EQ(untouched, std::vector<plat::POINT>(4, plat::POINT{-5, -5}));
    // Visibility is changed while the style's bracket is open, and the next DrawText already obeys
    // it. The origin is moved back onto the canvas first, so that the refusal can only come from
    // the hidden state.
    style.SetVisible(false);
    style.SetOrigin(20, 30, 0);
    EXPECT_FALSE(style.DrawText(QStringLiteral("hidden"), untouched));
    style.EndDraw();
    canvas.port->EndDraw();
    EXPECT_NE(canvas.At(20, 30), kWhite);
}

// Starts and ends are character indices into the text, one pair for each line. An end is exclusive
// and excludes the separator, so a line with equal start and end is empty.
struct SplitCase
{
    const char* name;
    const char* text;
    std::vector<int> starts;
    std::vector<int> ends;
};

class LineSplitTest : public ::testing::TestWithParam<SplitCase>
{};

TEST_P(LineSplitTest, SplitsAtCrLfOrElseLf)
{
    const SplitCase& c = GetParam();
    tTextStyle style = PixelStyle();
    const tMultiLineTextItem item({0, 0, 0}, QString::fromLatin1(c.text), &style, tColor(), 0, 1, 0,
                                  0, 1.2);
    EXPECT_EQ(item.GetLineStarts(), c.starts);
    EXPECT_EQ(item.GetLineEnds(), c.ends);
    EXPECT_EQ(item.GetLineCount(), static_cast<int>(c.ends.size()));
}

// In "A\r\nB\r\n" the letters sit at 0 and 3, which gives the lines [0, 1) and [3, 4); the closing
// separator opens no further line. Once a CR LF is present a single LF no longer splits, so "B\nC"
// stays one line from 3 to 6. A lone CR never splits. Empty text has no lines, but a lone LF has
// one empty line.
INSTANTIATE_TEST_SUITE_P(
    Texts,
    LineSplitTest,
    ::testing::Values(SplitCase{"CrLf", "A\r\nB\r\n", {0, 3}, {1, 4}},
                      SplitCase{"Lf", "A\nB", {0, 2}, {1, 3}},
                      SplitCase{"LoneCr", "A\rB", {0}, {3}},
                      SplitCase{"Empty", "", {}, {}},
                      SplitCase{"CrLfWins", "A\r\nB\nC", {0, 3}, {1, 6}},
                      SplitCase{"EmptyLineInside", "A\n\nB", {0, 2, 3}, {1, 2, 4}},
                      SplitCase{"OnlySeparator", "\n", {0}, {0}}),
    [](const auto& param) { return std::string(param.param.name); });

struct ExtentsCase
{
    const char* name;
    const char* text;
    double height;
    int horizontal;
    int vertical;
    tExtents expected;
};

class TextExtentsTest : public ::testing::TestWithParam<ExtentsCase>
{};

// The extents come from the height and the character count, not from font metrics, which is why
// exact numbers can be expected. World space is chosen so that the height is already in the units
// of the box.
TEST_P(TextExtentsTest, HalfHeightCharactersPlacedByTheAlignments)
{
    const ExtentsCase& c = GetParam();
    tTextStyle style = PixelStyle(c.height);
    style.SetCoordinateSpace(tTextStyle::kWorldSpace);
    style.SetHorizontalAlignment(c.horizontal);
    style.SetVerticalAlignment(c.vertical);
    const tAnchoredTextItem item({10, 20, 0}, QString::fromLatin1(c.text), &style);
    const tViewTransform transform;
    tExtents e;
    ASSERT_TRUE(item.GetExtents(transform, e, true));
    EXPECT_NEAR(e.x1, c.expected.x1, 1e-9);
    EXPECT_NEAR(e.y1, c.expected.y1, 1e-9);
    EXPECT_NEAR(e.x2, c.expected.x2, 1e-9);
    EXPECT_NEAR(e.y2, c.expected.y2, 1e-9);
}

// Each character counts as half the height wide: "ABCD" at height 2 is 4 × 1 = 4 wide. Horizontal
// 0, 1 and 2 put the anchor at the left, centre and right; vertical 0, 1, 2 and 3 put it at the
// top, baseline, middle and bottom. The baseline box also reaches half a height below the anchor,
// from 19 to 22. A height of -2 counts as 3, giving 4 × 1.5 = 6 by 3.
INSTANTIATE_TEST_SUITE_P(
    Texts,
    TextExtentsTest,
    ::testing::Values(
        ExtentsCase{"LeftBottom", "ABCD", 2, 0, 3, Box(10, 20, 14, 22)},
        ExtentsCase{"RightBottomAnchorsTheLowerRight", "ABCD", 2, 2, 3, Box(6, 20, 10, 22)},
        ExtentsCase{"Top", "ABCD", 2, 0, 0, Box(10, 18, 14, 20)},
        ExtentsCase{"Baseline", "ABCD", 2, 0, 1, Box(10, 19, 14, 22)},
        ExtentsCase{"MiddleCentre", "ABCD", 2, 1, 2, Box(8, 19, 12, 21)},
        ExtentsCase{"NegativeHeightCountsHalfAgain", "ABCD", -2, 0, 3, Box(10, 20, 16, 23)},
        ExtentsCase{"EmptyTextHasNoWidth", "", 2, 0, 3, Box(10, 20, 10, 22)}),
    [](const auto& param) { return std::string(param.param.name); });

// A fill style is a valid style object but not a text style, so the items find no text attributes
// in it. Extents then fail and Draw leaves no red, even for the multi-line item, which carries its
// own colour and height.
TEST(TextItem, ItemsWithoutATextStyleHaveNoExtentsAndDrawNothing)
{
    TextCanvas canvas;
    tFillStyle42 fill;
    tAnchoredTextItem anchored({10, 10, 0}, QStringLiteral("x"), &fill);
    tMultiLineTextItem lines({10, 10, 0}, QStringLiteral("x\ny"), &fill, tColor(255, 0, 0), 0, 12,
                             0, 0, 1.0);
    const tViewTransform transform;
    tExtents e;
    EXPECT_FALSE(anchored.GetExtents(transform, e, true));
    EXPECT_FALSE(lines.GetExtents(transform, e, true));
    // The starting values differ from the overrides, so the 0 found in h afterwards proves that
    // the call wrote it.
    std::int32_t h = 5;
    std::int32_t v = 6;
    EXPECT_FALSE(anchored.GetAlignment(h, v));
    EXPECT_TRUE(lines.GetAlignment(h, v));  // both overridden: no style needed
    EXPECT_EQ(h, 0);
    canvas.port->BeginDraw();
    anchored.Draw(*canvas.view, false, Box(0, 0, 160, 60));
    lines.Draw(*canvas.view, false, Box(0, 0, 160, 60));
    canvas.port->EndDraw();
    EXPECT_EQ(canvas.CountExact(kRed), 0);
    EXPECT_EQ(anchored.QueryType(41), &anchored);
    EXPECT_EQ(anchored.QueryType(42), nullptr);
    EXPECT_EQ(lines.QueryType(40), &lines);
    EXPECT_EQ(lines.GetOverrideFlags(), 0x3F);
}

/// A list with one port whose text items are hit where they were drawn.
struct TextList
{
    TextList()
    {
        // The layer exists already, because member initializers run before this body. The port is
        // added with no window, so drawing happens solely through the canvas.
        list.AddLayer(layer);
        EXPECT_TRUE(list.AddPort(canvas.view.get(), plat::kNoWindow));
    }
    // The port goes first, then the items, then the layer they sit on, so nothing is taken away
    // while something else in the list still refers to it. A test may have removed the port
    // already, so this RemovePort must also cope with a port that is gone.
    ~TextList()
    {
        list.RemovePort(canvas.view.get());
        list.RemoveAllItems();
        list.RemoveAllLayers();
    }
    // A copy would share the raw layer pointer and take the same port out of the list a second
    // time.
    TextList(const TextList&) = delete;
    TextList& operator=(const TextList&) = delete;

    // Passes the whole canvas as the rectangle to redraw, so the item is not skipped for lying
    // outside it.
    void Draw(tItem& item, bool erase)
    {
        canvas.port->BeginDraw();
        item.Draw(*canvas.view, erase, Box(0, 0, 160, 60));
        canvas.port->EndDraw();
    }

    // Members are destroyed in reverse order, so the canvas, declared first, outlives the list
    // that was given its view.
    TextCanvas canvas;
    tDisplayList list;
    tLayer* layer = new tLayer(QStringLiteral("labels"));
};

// Hit tests use the box an item stored for the port when it was last drawn, so the same query
// changes its answer as the item is drawn, erased and drawn again. Removing the port from the list
// discards the box as well.
TEST(TextItem, HitOnlyWhereDrawnUntilErasedOrThePortGoes)
{
    TextList f;
    tTextStyle style = PixelStyle(16.0);
    auto* item = new tAnchoredTextItem({10, 50, 0}, QStringLiteral("Moor"), &style);
    item->SetLayer(f.layer);
    f.list.AddItem(item, false);
    // The text hangs down 16 units from y 50, so it covers y 34 to 50, and this box from 40 to 45
    // lies well inside it.
    const tExtents onText = Box(12, 40, 14, 45);
    EXPECT_FALSE(item->HitTestInView(*f.canvas.view, onText));  // never drawn

    f.Draw(*item, false);
    EXPECT_TRUE(item->HitTestInView(*f.canvas.view, onText));
    EXPECT_FALSE(item->HitTestInView(*f.canvas.view, Box(100, 5, 110, 10)));
    tRotatedRect box;
    EXPECT_TRUE(item->GetBox(*f.canvas.view, box, false));
    EXPECT_EQ(box.GetCorner(0), QPointF(10, 10));
    EXPECT_GT(f.canvas.CountInk(kRed), 0);

    f.Draw(*item, true);
    EXPECT_EQ(f.canvas.CountExact(kRed), 0);
    EXPECT_FALSE(item->HitTestInView(*f.canvas.view, onText));

    f.Draw(*item, false);
    EXPECT_EQ(item->GetPortBoxes().Count(), 1u);
    f.list.RemovePort(f.canvas.view.get());
    EXPECT_EQ(item->GetPortBoxes().Count(), 0u);
}

TEST(TextItem, ADrawingThatDrewNothingDropsTheOldBox)
{
    TextList f;
    tTextStyle style = PixelStyle(16.0);
    // The item uses the style returned by the list, so visibility must be changed through this
    // pointer for the item to notice.
    tStyle* shared = f.list.AddStyle(style);
    auto* item = new tStyledTextItem({10, 50, 0}, QStringLiteral("Moor"), shared, tColor(255, 0, 0),
                                     0.0, 16.0, 0, 0);
    item->SetLayer(f.layer);
    f.list.AddItem(item, false);
    f.Draw(*item, false);
    ASSERT_EQ(item->GetPortBoxes().Count(), 1u);
    // The style is hidden now: nothing is drawn and no stale box stays.
    shared->SetVisible(false);
    f.Draw(*item, false);
    EXPECT_EQ(item->GetPortBoxes().Count(), 0u);
    EXPECT_FALSE(item->HitTestInView(*f.canvas.view, Box(12, 40, 14, 45)));
    // Out of the drawn rectangle the box is kept as it was.
    shared->SetVisible(true);
    f.Draw(*item, false);
    f.canvas.port->BeginDraw();
    // The rectangle covers x 150 to 160 and y 0 to 5, well away from text starting at (10, 50).
    // The item is skipped rather than drawn without result, and only the latter drops the box.
    item->Draw(*f.canvas.view, false, Box(150, 0, 160, 5));
    f.canvas.port->EndDraw();
    EXPECT_EQ(item->GetPortBoxes().Count(), 1u);
}

TEST(TextItem, SetTextChangesOnlyForADifferentText)
{
    TextList f;
    tTextStyle style = PixelStyle(16.0);
    auto* item = new tAnchoredTextItem({10, 50, 0}, QStringLiteral("Moor"), &style);
    item->SetLayer(f.layer);
    f.list.AddItem(item, false);
    item->SetText(QStringLiteral("Moor"));
    // Adding the item with false queued nothing either, so the single port found after the second
    // SetText is due to the changed text alone.
    EXPECT_TRUE(f.list.GetQueuedPorts().empty());
    item->SetText(QStringLiteral("Velmor"));
    EXPECT_EQ(f.list.GetQueuedPorts().size(), 1u);
    EXPECT_EQ(item->GetText(), QStringLiteral("Velmor"));
    EXPECT_EQ(item->GetMaxLineLength(), 6);
}

// An anchored item has no height or yaw of its own, so the transform shows in its style; a styled
// item carries both itself. Scale and angle are derived from how the function moves points.
TEST(TextItem, TransformsMoveTheAnchorAndTurnTheHeight)
{
    tTextStyle style = PixelStyle(2.0);
    tAnchoredTextItem item({1, 1, 0}, QStringLiteral("t"), &style);
    // A quarter turn about the origin, doubled.
    const auto turn = [](tPoint3& p) {
        // Maps (x, y) to (-2y, 2x), so (1, 1) goes to (-2, 2). Lengths double, taking the heights
        // from 2 to 4 and from 3 to 6, and the yaw grows by π/2. The old x is saved because p.x is
        // overwritten before p.y needs it.
        const double x = p.x;
        p.x = -2.0 * p.y;
        p.y = 2.0 * x;
        return true;
    };
    EXPECT_TRUE(item.TransformPoints(turn));
    EXPECT_EQ(item.GetAnchor(), tPoint3(-2, 2, 0));
    const tTextStyle* own = item.GetStyle();
    EXPECT_NEAR(own->GetHeight(), 4.0, 1e-12);
    EXPECT_NEAR(own->GetYaw(), std::numbers::pi / 2.0, 1e-12);

    tStyledTextItem styled({1, 1, 0}, QStringLiteral("t"), &style, tColor(), 0.0, 3.0, 0, 0);
    EXPECT_TRUE(styled.TransformPoints(turn));
    EXPECT_NEAR(styled.GetHeight(), 6.0, 1e-12);
    EXPECT_NEAR(styled.GetYaw(), std::numbers::pi / 2.0, 1e-12);
    // A point function that returns false means the point cannot be mapped, and the item passes
    // that failure on.
    EXPECT_FALSE(styled.TransformPoints([](tPoint3&) { return false; }));
}

TEST(TextItem, MultiLineTextDrawsItsLinesInsideItsBox)
{
    TextList f;
    tTextStyle style = PixelStyle(12.0);
    auto* item = new tMultiLineTextItem({10, 55, 0}, QStringLiteral("Wendel\r\nmoor"), &style,
                                        tColor(255, 0, 0), 0.0, 12.0, 0, 0, 1.5);
    item->SetLayer(f.layer);
    f.list.AddItem(item, false);
    EXPECT_EQ(item->GetMaxLineLength(), 7);
    f.Draw(*item, false);
    tRotatedRect box;
    ASSERT_TRUE(item->GetBox(*f.canvas.view, box, false));
    // InkInside takes integer points, so the corners of the stored box are cut down to whole
    // pixels.
    const std::vector<plat::POINT> corners = {
        {static_cast<int>(box.GetCorner(0).x()), static_cast<int>(box.GetCorner(0).y())},
        {static_cast<int>(box.GetCorner(1).x()), static_cast<int>(box.GetCorner(1).y())},
        {static_cast<int>(box.GetCorner(2).x()), static_cast<int>(box.GetCorner(2).y())},
        {static_cast<int>(box.GetCorner(3).x()), static_cast<int>(box.GetCorner(3).y())}};
    EXPECT_GT(f.canvas.CountInk(kRed), 10);
    EXPECT_TRUE(f.canvas.InkInside(kRed, corners));
    // Two lines 18 pixels apart: the box is at least that high.
    EXPECT_GE(std::abs(box.GetHeight()), 18.0);
}

}  // namespace
