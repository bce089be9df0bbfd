/*
 * Checks, pixel by pixel, the diagonal cross that the selection artist draws over a map view by
 * exclusive-or. The fixture shows a small view and presents a plain blue picture, so any other
 * colour in a grab of the widget belongs to the cross. Two tests set or clear the point and
 * compare the marked pixels with the expected set, while another draws straight into a bitmap.
 */
#include "graphics/support/Geometry.h"
#include "mapview/ArtistLayer.h"
#include "mapview/SelectionArtist.h"
#include "mapview/ui/ArtistViewWidget.h"
#include "platform/gdi/ColorRef.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/SysColors.h"
#include "platform/kernel/Unset.h"
#include "support/Waits.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>

namespace {

using namespace velmor::test;

using Pixels = std::set<std::pair<int, int>>;

constexpr QRgb kPicture = qRgb(0, 0, 255);
// The highlight (0, 120, 215) exclusive-or the window (255, 255, 255) is
// the pen (255, 135, 40); over the blue picture it shows this.
constexpr QRgb kCrossOverPicture = qRgb(255, 135, 215);

/// A shown 80 × 60 view, one world unit a pixel with y up, a blue picture
/// and the selection artist as its overlay.
struct SelectionArtistTest : ::testing::Test
{
    SelectionArtistTest()
    {
        widget.resize(80, 60);
        widget.GetView().AddArtist(&artist, 0);
        // Without margins the 80 × 60 box fills the widget exactly, which the pixel positions in
        // the tests rely on.
        widget.GetView().SetMargins(0, 0);
        widget.show();
        (void)QTest::qWaitForWindowExposed(&widget, velmor::test::kWindowWait);
        widget.GetView().ZoomToExtents(Box(0, 0, 80, 60));
        (void)widget.grab();
        // The inner block ends the hold on the back surface before events are processed.
        const std::shared_ptr<plat::WindowSurface> surface = widget.GetSurface();
        {
            const plat::WindowSurface::BackHold back = surface->LockBack(kPicture);
            EXPECT_TRUE(back);
            if (back) {
                back.Get()->image.fill(kPicture);
                surface->PresentBack(back);
            }
        }
        QCoreApplication::processEvents();
    }

    /// The pixels that are not the picture, each with its colour checked.
    Pixels Marked()
    {
        const QImage shown = widget.grab().toImage();
        Pixels marked;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                // Setting the alpha bits makes the comparison depend on red, green and blue alone,
                // as qRgb also yields full alpha.
                const QRgb pixel = shown.pixel(x, y) | 0xff000000U;
                if (pixel != kPicture) {
                    EXPECT_EQ(pixel, kCrossOverPicture) << x << "," << y;
                    marked.insert({x, y});
                }
            }
        }
        return marked;
    }

    /// The cross at a pixel: both diagonals 5 pixels out, the centre (drawn
    /// by both strokes) left as it was.
    static Pixels Cross(int x, int y)
    {
        Pixels cross;
        // Ten offsets with two pixels each give 20 pixels; at d = 0 the strokes meet and the
        // second exclusive-or undoes the first.
        for (int d = -5; d <= 5; ++d) {
            if (d != 0) {
                cross.insert({x + d, y + d});
                cross.insert({x + d, y - d});
            }
        }
        return cross;
    }

    std::unique_ptr<tSelectionArtist> held;  // outlives the view that holds it
    CArtistViewWidget widget;
    // Declared after the widget because the artist is built from its view; the assignment fills
    // the pointer declared above it.
    tSelectionArtist& artist = *(held = std::make_unique<tSelectionArtist>(widget.GetView()));
};

// The expected cross colour rests on these two values: over blue, the pen gives 0 ^ 255 = 255, 0 ^
// 135 = 135 and 255 ^ 40 = 215.
TEST_F(SelectionArtistTest, TheColoursAreTheSystemDefaults)
{
    EXPECT_EQ(plat::GetSysColor(plat::kColorHighlight), plat::MakeColorRef(0, 120, 215));
    EXPECT_EQ(plat::GetSysColor(plat::kColorWindow), plat::MakeColorRef(255, 255, 255));
}

TEST_F(SelectionArtistTest, DrawsTheExactCrossAndMovesIt)
{
    EXPECT_TRUE(Marked().empty());
    // With y up in a view 60 high, 60 - 29.5 = 30.5 falls in pixel row 30.
    artist.SetDisplayPoint(30.5, 29.5, true);  // pixel (30, 30)
    EXPECT_EQ(Marked(), Cross(30, 30));
    EXPECT_EQ(artist.GetHighlightColour().ToColorRef(), plat::MakeColorRef(255, 135, 40));

    artist.SetDisplayPoint(60.5, 49.5, true);  // pixel (60, 10)
    // Comparing the whole set also proves that the cross at (30, 30) was erased.
    EXPECT_EQ(Marked(), Cross(60, 10));

    artist.SetVisible(false);
    EXPECT_TRUE(Marked().empty());
    artist.SetVisible(true);
    EXPECT_EQ(Marked(), Cross(60, 10));
}

TEST_F(SelectionArtistTest, DrawnTwiceTheCrossIsGone)
{
    artist.SetDisplayPoint(30.5, 29.5, false);
    plat::DeviceContext dc;
    plat::BitmapHandle previous = dc.SelectBitmap(plat::CreateCompatibleBitmap(80, 60));
    QImage& image = dc.GetBitmap()->image;
    image.fill(kPicture);
    const QImage before = image.copy();
    tArtistLayer* layer = widget.GetView().FindLayer(&artist);
    ASSERT_NE(layer, nullptr);

    artist.DrawDirect(layer, Box(0, 0, 80, 60), false, &dc);
    EXPECT_EQ(image.pixel(35, 35) | 0xff000000U, kCrossOverPicture);
    // One step past the last offset: 30 - 6 = 24.
    EXPECT_EQ(image.pixel(24, 24) | 0xff000000U, kPicture) << "the stroke ends short of (x-6, y-6)";
    artist.DrawDirect(layer, Box(0, 0, 80, 60), false, &dc);
    EXPECT_EQ(image, before);
    dc.SelectBitmap(std::move(previous));
}

TEST_F(SelectionArtistTest, NothingWithoutAPointOrOutsideThePixelRange)
{
    const struct
    {
        double x;
        double y;
    } cases[] = {
        {kUnset, 30.0}, {30.0, kUnset}, {40000.5, 29.5}, {30.5, -40000.0}, {-40000.0, 29.5}};
    for (const auto& c : cases) {
        // A valid cross comes first in each pass, so an empty result shows that the bad point
        // removed it.
        artist.SetDisplayPoint(30.5, 29.5, true);
        artist.SetDisplayPoint(c.x, c.y, true);
        EXPECT_TRUE(Marked().empty()) << c.x << "," << c.y;
    }
    artist.SetDisplayPoint(30.5, 29.5, true);
    artist.SetPoint(nullptr, true);
    EXPECT_TRUE(Marked().empty());
    EXPECT_EQ(artist.GetX(), kUnset);
}

}  // namespace
