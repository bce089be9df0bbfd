/*
 * Checks the two matrices a viewport derives from a rectangle given in one of four spaces: input
 * to unit square, and unit square to device. Applied in turn they must equal the full product,
 * whichever space the rectangle is in, and also after a later change of the view or device matrix.
 * A degenerate rectangle is refused, which leaves the earlier space, rectangle and matrix as they
 * were.
 */
#include "graphics/geometry/Extents.h"
#include "graphics/geometry/Matrix.h"
#include "graphics/geometry/Viewport.h"
#include "graphics/support/Geometry.h"

#include <QImage>

#include <gtest/gtest.h>

#include <limits>

namespace {

using velmor::test::ExpectPoint;

// The split pair, applied one after the other, maps the input point as the
// full product does.
void ExpectSplitEqualsFull(const tViewport& viewport, QPointF p)
{
    const QPointF unit = viewport.GetInputToUnit().TransformPoint(p.x(), p.y());
    const QPointF split = viewport.GetUnitToDevice().TransformPoint(unit.x(), unit.y());
    const QPointF direct = viewport.GetFull().TransformPoint(p.x(), p.y());
    ExpectPoint(split, direct.x(), direct.y(), 1e-9);
}

TEST(Viewport, SplitPairEqualsTheFullProductInEverySpace)
{
    tMatrix world;
    world.Scale(2.0, 2.0, 1.0);
    world.Translate(10.0, 20.0, 0.0);
    tMatrix view;
    view.Rotate(0.4);
    view.Scale(0.5, 0.5, 1.0);
    tMatrix device;
    device.Scale(100.0, -100.0, 1.0);
    device.Translate(50.0, 400.0, 0.0);

    for (int space = 0; space <= 3; ++space) {
        SCOPED_TRACE(space);
        tViewport viewport;
        EXPECT_EQ(viewport.GetType(), 2);
        // A viewport also answers for type 1, so it can stand in where a view transform is asked
        // for.
        EXPECT_EQ(viewport.QueryType(1), &viewport);
        viewport.SetWorld(world);
        viewport.SetView(view);
        viewport.SetDevice(device);
        tExtents rectangle;
        rectangle.Set(-3.0, -2.0, 7.0, 9.0);
        ASSERT_TRUE(viewport.SetWorldExtents(space, rectangle));
        // The equality is one of matrices, so it must hold for points outside the rectangle as
        // well.
        for (const QPointF& p : {QPointF(0, 0), QPointF(3.5, -1.25), QPointF(-20, 40)}) {
            ExpectSplitEqualsFull(viewport, p);
        }
        // The rectangle's corners land on the unit square (device space
        // runs from the top down).
        tMatrix toSpace;
        switch (space) {
        case 0:
            toSpace = viewport.GetFull();
            break;
        case 1:
            toSpace = viewport.GetWorldView();
            break;
        case 2:
            toSpace = viewport.GetWorld();
            break;
        default:
            break;
        }
        // Takes the rectangle's corner from its own space back to input space, where the pair
        // starts; for space 3 the matrix stays the identity.
        const tMatrix back = toSpace.Inverse();
        // Device y grows downwards, so there the bottom-left corner that maps to (0, 0) has the
        // larger y, 9.
        const QPointF corner = back.TransformPoint(-3.0, space == 0 ? 9.0 : -2.0);
        ExpectPoint(viewport.GetInputToUnit().TransformPoint(corner.x(), corner.y()), 0.0, 0.0,
                    1e-9);

        // A later setter keeps the pair in step.
        tMatrix view2 = view;
        view2.Translate(1.0, 1.0, 0.0);
        viewport.SetView(view2);
        ExpectSplitEqualsFull(viewport, {1.0, 1.0});
    }
}

TEST(Viewport, DeviceFromAPaintDeviceKeepsTheSplitPairInStep)
{
    tViewport viewport;
    tExtents rectangle;
    rectangle.Set(0.0, 0.0, 0.1, 0.05);
    // Set before the device matrix, so SetDeviceFromDC has to bring the pair up to date itself.
    ASSERT_TRUE(viewport.SetWorldExtents(tViewport::kViewSpace, rectangle));
    QImage image(400, 200, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    viewport.SetDeviceFromDC(image, QRect(0, 0, 400, 200));
    ExpectSplitEqualsFull(viewport, {0.02, 0.03});
}

TEST(Viewport, RefusesDegenerateRectangles)
{
    tViewport viewport;
    tExtents good;
    good.Set(0.0, 0.0, 10.0, 10.0);
    ASSERT_TRUE(viewport.SetWorldExtents(2, good));
    const tMatrix before = viewport.GetInputToUnit();

    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name;
        double x1, y1, x2, y2;
    };
    // A positive width of 1e-301 is refused as well, not just a size of zero.
    const Case cases[] = {
        {"width 1e-301", 0.0, 0.0, 1e-301, 1.0},
        {"zero height", 0.0, 5.0, 1.0, 5.0},
        {"NaN corner", 0.0, 0.0, nan, 1.0},
        {"infinite corner", 0.0, 0.0, 1.0, std::numeric_limits<double>::infinity()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tExtents bad;
        bad.Set(c.x1, c.y1, c.x2, c.y2);
        // Asks for space 3 while 2 is in force, so a refusal that had already stored the space
        // would show.
        EXPECT_FALSE(viewport.SetWorldExtents(3, bad));
        EXPECT_EQ(viewport.GetSpace(), 2);
        EXPECT_EQ(viewport.GetRectangle(), good);
        EXPECT_EQ(viewport.GetInputToUnit(), before);
    }
    EXPECT_FALSE(viewport.SetWorldExtents(1, tExtents(1)));
}

}  // namespace
