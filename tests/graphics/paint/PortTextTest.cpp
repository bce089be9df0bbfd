/*
 * Draws black text on a white bitmap through a bitmap port and checks the resulting pixels against
 * the corners the port reports for that text. Most tests follow the path a caller takes: set
 * alignment and position, measure, move by the returned offset, draw, then scan the image for
 * pixels that are no longer white. The fixture opens a drawing pass when it is built and closes it
 * when it is destroyed, so test bodies run inside one pass. Corners come in the order top left,
 * top right, bottom right, bottom left of the unturned text.
 */
#include "graphics/paint/Bitmap.h"
#include "graphics/paint/BitmapPort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr QRgb kPaper = 0xFFFFFFFFu;

/// A bitmap port over a white 240 × 240 bitmap, drawing black text of a
/// 20-pixel Arial on a transparent background.
struct Fixture
{
    // The bitmap must exist before it is selected into the dc, and the dc must be handed to the
    // port before BeginDraw. The escapement is in radians.
    explicit Fixture(double escapement = 0.0, int height = -20)
    {
        EXPECT_TRUE(bitmap.CreateCompatible(240, 240, dc));
        Clear();
        dc.SelectBitmap(bitmap.GetHandle());
        port.SetDCs(&dc, nullptr);
        port.BeginDraw();
        tFontSpec font(5, QStringLiteral("Arial"));
        font.SetHeight(height);
        font.SetEscapement(escapement);
        port.SetFont(&font);
        port.SetTextColor(tColor(0, 0, 0));
        port.SetTransparent(true);
    }
    ~Fixture() { port.EndDraw(); }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    // Writes to the image directly, so the port's position, alignment and colours survive a clear;
    // some tests draw again without setting them anew.
    void Clear() { bitmap.GetHandle()->image.fill(kPaper); }
    [[nodiscard]] const QImage& Image() const { return bitmap.GetHandle()->image; }

    /// Every pixel that is not paper.
    [[nodiscard]] std::vector<QPoint> Ink() const
    {
        std::vector<QPoint> ink;
        for (int y = 0; y < Image().height(); ++y) {
            for (int x = 0; x < Image().width(); ++x) {
                // Smoothed glyph edges count as ink too, since any value other than pure white
                // passes.
                if (Image().pixel(x, y) != kPaper) {
                    ink.emplace_back(x, y);
                }
            }
        }
        return ink;
    }

    // Members are destroyed in reverse order, so the port goes before the bitmap and the dc whose
    // address it was given.
    plat::DeviceContext dc;
    tBitmap bitmap;
    tBitmapPort port;
};

/// Whether the pixel's centre lies inside the convex quadrilateral, or
/// within `slack` pixels of it.
bool Inside(const std::vector<plat::POINT>& corners, QPoint pixel, double slack)
{
    const double px = pixel.x() + 0.5;
    const double py = pixel.y() + 0.5;
    double area = 0.0;
    for (std::size_t i = 0; i < 4; ++i) {
        const plat::POINT& a = corners[i];
        const plat::POINT& b = corners[(i + 1) % 4];
        // Sums to twice the signed area. For (0,0), (40,0), (40,10), (0,10) it is 0 + 400 + 400 +
        // 0 = 800, and the sign tells which way round the corners run.
        area += double(a.x) * b.y - double(b.x) * a.y;
    }
    const double orientation = area >= 0.0 ? 1.0 : -1.0;
    for (std::size_t i = 0; i < 4; ++i) {
        const plat::POINT& a = corners[i];
        const plat::POINT& b = corners[(i + 1) % 4];
        const double ex = b.x - a.x;
        const double ey = b.y - a.y;
        const double length = std::hypot(ex, ey);
        // Two equal corners give an edge without direction; skipping it avoids a division by zero.
        if (length == 0.0) {
            continue;
        }
        // The cross product over the edge length is the distance from the edge, positive inside.
        // For the top edge (0,0) to (40,0), pixel (5,-3) has its centre at y = -2.5, giving 40 *
        // -2.5 / 40 = -2.5, which is beyond a slack of 2; pixel (5,-2) gives -1.5 and passes.
        const double side = orientation * (ex * (py - a.y) - ey * (px - a.x)) / length;
        if (side < -slack) {
            return false;
        }
    }
    return true;
}

TEST(PortText, InkLiesInsideTheMeasuredCornersForEveryAlignmentAndAngle)
{
    const QString text = QStringLiteral("Hamburg 42");
    for (const double degrees : {0.0, 90.0, 33.0}) {
        Fixture f(degrees * std::numbers::pi / 180.0);
        for (int horizontal = 0; horizontal < 3; ++horizontal) {
            for (int vertical = 0; vertical < 4; ++vertical) {
                SCOPED_TRACE(testing::Message() << degrees << " degrees, alignment " << horizontal
                                                << ", " << vertical);
                // The fixture is shared by the twelve alignments of one angle, so the previous
                // text must go before the check that measuring leaves no ink.
                f.Clear();
                f.port.SetTextAlignment(horizontal, vertical);
                f.port.MoveTo(120, 120);
                std::vector<plat::POINT> corners;
                const plat::POINT offset = f.port.MeasureText(text, corners);
                // The box computation below indexes the corners, so a wrong count has to end the
                // test here.
                ASSERT_EQ(corners.size(), 4u);
                EXPECT_EQ(f.port.GetCurrentPosition(), (plat::POINT{120, 120}));
                EXPECT_TRUE(f.Ink().empty()) << "measuring draws nothing";

                // The corners describe the text as drawn from the position moved by the offset,
                // not from the one it was measured at.
                f.port.MoveTo(120 + offset.x, 120 + offset.y);
                f.port.DrawText(text);
                EXPECT_EQ(f.port.GetCurrentPosition(),
                          (plat::POINT{120 + offset.x, 120 + offset.y}));
                const std::vector<QPoint> ink = f.Ink();
                // Also keeps the minmax_element results below from being end iterators, which must
                // not be dereferenced.
                ASSERT_GT(ink.size(), 50u);
                // The corners and the offset are whole pixels, each cut
                // toward zero, and the glyphs' edges are smoothed: two pixels
                // of slack.
                std::size_t outside = 0;
                QPoint first;
                for (const QPoint& p : ink) {
                    if (!Inside(corners, p, 2.0)) {
                        // The postfix increment yields the old count, so p is kept for the first
                        // stray pixel and later ones only raise the count.
                        first = outside++ == 0 ? p : first;
                    }
                }
                EXPECT_EQ(outside, 0u) << "first at " << first.x() << ", " << first.y();

                // The box fits the text: the ink reaches near each of its
                // four sides' middles' reach, so it is not merely large.
                const auto [minX, maxX] = std::minmax_element(
                    ink.begin(), ink.end(), [](QPoint a, QPoint b) { return a.x() < b.x(); });
                const auto [minY, maxY] = std::minmax_element(
                    ink.begin(), ink.end(), [](QPoint a, QPoint b) { return a.y() < b.y(); });
                int boxMinX = corners[0].x;
                int boxMaxX = corners[0].x;
                int boxMinY = corners[0].y;
                int boxMaxY = corners[0].y;
                for (const plat::POINT& c : corners) {
                    boxMinX = std::min(boxMinX, c.x);
                    boxMaxX = std::max(boxMaxX, c.x);
                    boxMinY = std::min(boxMinY, c.y);
                    boxMaxY = std::max(boxMaxY, c.y);
                }
                // These are upper limits only: ink slightly past the box gives a negative
                // difference and passes here, since the slack test above already covers that side.
                EXPECT_LE(minX->x() - boxMinX, 8);
                EXPECT_LE(boxMaxX - maxX->x(), 8);
                EXPECT_LE(minY->y() - boxMinY, 8);
                EXPECT_LE(boxMaxY - maxY->y(), 8);
            }
        }
    }
}

TEST(PortText, AlignmentPlacesTheBoxAroundTheCurrentPosition)
{
    // At 0 degrees the box of every alignment, relative to the reference
    // point: the left, centre or right of the text on it; its top, baseline,
    // middle or bottom on it.
    Fixture f;
    std::vector<plat::POINT> corners;
    f.port.SetTextAlignment(0, 0);
    f.port.MoveTo(100, 100);
    (void)f.port.MeasureText(QStringLiteral("Wide text"), corners);
    // At 0 degrees the top edge runs from corner 0 to corner 1, and corner 3 lies straight below
    // corner 0.
    const int w = corners[1].x - corners[0].x;
    const int h = corners[3].y - corners[0].y;
    const plat::TextMetrics metrics = f.dc.GetTextMetrics();
    EXPECT_EQ(h, metrics.height);
    EXPECT_EQ(corners[0], (plat::POINT{100, 100}));
    EXPECT_EQ(corners[2], (plat::POINT{100 + w, 100 + h}));

    struct Case
    {
        int horizontal;
        int vertical;
        plat::POINT topLeft;
        plat::POINT offset;
    };
    // Halves are cut to whole pixels: a height of 23 would put the middle-aligned top at 100 - 11
    // = 89 with an offset of -11. Among these cases only vertical alignment 2 asks the caller to
    // move before drawing.
    const Case cases[] = {
        {1, 0, {100 - w / 2, 100}, {0, 0}},          {2, 0, {100 - w, 100}, {0, 0}},
        {0, 1, {100, 100 - metrics.ascent}, {0, 0}}, {0, 2, {100, 100 - h / 2}, {0, -(h / 2)}},
        {2, 3, {100 - w, 100 - h}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.horizontal << ", " << c.vertical);
        f.port.SetTextAlignment(c.horizontal, c.vertical);
        f.port.MoveTo(100, 100);
        const plat::POINT offset = f.port.MeasureText(QStringLiteral("Wide text"), corners);
        EXPECT_EQ(corners[0], c.topLeft);
        EXPECT_EQ(offset, c.offset);
    }
}

TEST(PortText, ComputeTextBoxTurnsCounterClockwiseOnTheScreen)
{
    Fixture f;
    std::vector<plat::POINT> corners;
    f.port.SetTextAlignment(0, 0);
    EXPECT_EQ(f.port.ComputeTextBox({10, 20}, {10, 20, 50, 30}, 0.0, corners), (plat::POINT{0, 0}));
    EXPECT_EQ(corners, (std::vector<plat::POINT>{{10, 20}, {50, 20}, {50, 30}, {10, 30}}));

    f.port.SetTextAlignment(1, 2);
    // The rectangle is 40 wide and 10 high, so centring moves it 20 left, from 10 to -10, and 5
    // up, from 20 to 15. The whole vector is compared, which also shows that old corners are
    // replaced rather than appended to.
    EXPECT_EQ(f.port.ComputeTextBox({10, 20}, {10, 20, 50, 30}, 0.0, corners),
              (plat::POINT{0, -5}));
    EXPECT_EQ(corners, (std::vector<plat::POINT>{{-10, 15}, {30, 15}, {30, 25}, {-10, 25}}));

    // A quarter turn: the text runs up the screen, its lines to the right.
    f.port.SetTextAlignment(0, 0);
    // About the reference point, the text direction (40, 0) turns into (0, -40) and the downward
    // side (0, 10) into (10, 0), so corner 1 becomes (10, -20) and corner 3 becomes (20, 20).
    EXPECT_EQ(f.port.ComputeTextBox({10, 20}, {10, 20, 50, 30}, std::numbers::pi / 2, corners),
              (plat::POINT{0, 0}));
    EXPECT_EQ(corners, (std::vector<plat::POINT>{{10, 20}, {10, -20}, {20, -20}, {20, 20}}));
}

TEST(PortText, LinesStepDownTheTurnedText)
{
    // Starts and ends form half-open ranges: 0 to 1, 2 to 3 and 4 to 5 pick the three letters and
    // leave out the spaces.
    const std::vector<int> starts{0, 2, 4};
    const std::vector<int> ends{1, 3, 5};
    const QString text = QStringLiteral("I I I");
    struct Case
    {
        double degrees;
        // True where lines step along y, false where the turned text makes them step along x.
        bool down;
        plat::POINT start;
    };
    for (const Case c : {Case{0.0, true, {60, 40}}, Case{90.0, false, {40, 160}}}) {
        SCOPED_TRACE(c.degrees);
        Fixture f(c.degrees * std::numbers::pi / 180.0);
        f.port.SetTextAlignment(0, 0);
        f.port.MoveTo(c.start.x, c.start.y);
        f.port.DrawTextLines(text, starts, ends, 40.0);
        EXPECT_EQ(f.port.GetCurrentPosition(), c.start);
        const std::vector<QPoint> ink = f.Ink();
        ASSERT_FALSE(ink.empty());
        // Three separate strokes 40 pixels apart along the line step.
        std::vector<int> along;
        along.reserve(ink.size());
        for (const QPoint& p : ink) {
            along.push_back(c.down ? p.y() : p.x());
        }
        // Many pixels share a row or column, so sorting and removing duplicates leaves the
        // distinct coordinates whose gaps can be counted.
        std::sort(along.begin(), along.end());
        along.erase(std::unique(along.begin(), along.end()), along.end());
        int groups = 1;
        for (std::size_t i = 1; i < along.size(); ++i) {
            // A jump of more than 5 starts a new stroke: 58 followed by 84 would count, 58
            // followed by 59 would not.
            groups += along[i] - along[i - 1] > 5 ? 1 : 0;
        }
        EXPECT_EQ(groups, 3);
        // Three lines are two steps of 40 apart from first to last.
        EXPECT_GE(along.back() - along.front(), 80);
        // Across the step the strokes stay within one character.
        for (const QPoint& p : ink) {
            const int across = c.down ? p.x() : p.y();
            EXPECT_LT(std::abs(across - (c.down ? 62 : 152)), 16);
        }
    }
}

TEST(PortText, EmptyLineListsDrawASpaceAndEmptyLinesStillStep)
{
    Fixture f;
    // With an opaque background even a space leaves visible pixels, which makes blank lines
    // testable.
    f.port.SetTransparent(false);
    f.port.SetBackgroundColor(tColor(0, 0, 255));
    f.port.SetTextAlignment(0, 0);
    f.port.MoveTo(10, 10);
    f.port.DrawTextLines(QStringLiteral("ignored"), {}, {}, 30.0);
    // An opaque space is a box of the background colour at the position.
    EXPECT_EQ(f.Image().pixel(11, 12), 0xFF0000FFu);
    // A second line would start at y = 10 + 30 = 40 and cover this pixel, so white here means a
    // single line was drawn.
    EXPECT_EQ(f.Image().pixel(11, 45), kPaper);

    f.Clear();
    // The position is still (10, 10) because drawing lines does not move it. The range 1 to 1 is
    // empty, and 0 to 99 is cut to the two letters.
    f.port.DrawTextLines(QStringLiteral("ab"), {1, 0}, {1, 99}, 30.0);
    EXPECT_EQ(f.Image().pixel(11, 12), 0xFF0000FFu) << "an empty line is a space";
    EXPECT_NE(f.Image().pixel(11, 45), kPaper) << "indices past the end are cut to the text";

    std::vector<plat::POINT> corners;
    f.port.MoveTo(10, 10);
    (void)f.port.MeasureTextLines(QStringLiteral("ab"), {0, 1}, {1, 2}, corners, 30.0);
    // Two lines take one step of 30 plus the height of the last line.
    EXPECT_EQ(corners[3].y - corners[0].y, 30 + f.dc.GetTextMetrics().height);
}

TEST(PortText, SmallFontDrawsTheOutlineOfItsBoxInTheTextColour)
{
    Fixture f(0.0, -4);
    EXPECT_TRUE(f.port.IsSmallFont());
    f.port.SetTextColor(tColor(255, 0, 0));
    // The pen differs from the text colour and has an unusual width, so the checks can tell which
    // colour the outline used and that the pen is put back afterwards.
    f.port.SetPenColor(tColor(0, 255, 0));
    f.port.SetPenWidth(3);
    const std::vector<plat::POINT> corners{{10, 10}, {30, 10}, {30, 16}, {10, 16}};
    f.port.DrawTextOrBox(QStringLiteral("tiny"), corners);
    EXPECT_EQ(f.Image().pixel(20, 10), 0xFFFF0000u);
    EXPECT_EQ(f.Image().pixel(10, 13), 0xFFFF0000u);
    EXPECT_EQ(f.Image().pixel(20, 13), kPaper) << "no text inside";
    EXPECT_EQ(f.port.GetPenColor(), tColor(0, 255, 0));
    EXPECT_EQ(f.port.GetPenWidth(), 3);

    // Without this the first outline would still be there and satisfy the next checks.
    f.Clear();
    f.port.DrawTextLinesOrBox(QStringLiteral("a\nb"), {0, 2}, {1, 3}, 5.0, corners);
    EXPECT_EQ(f.Image().pixel(30, 13), 0xFFFF0000u);
    EXPECT_EQ(f.Image().pixel(20, 13), kPaper);
}

}  // namespace
