#include "graphics/geometry/Matrix.h"
#include "graphics/geometry/TransformChain.h"
#include "graphics/geometry/ViewTransform.h"
#include "graphics/geometry/Viewport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

void ExpectPoint(QPointF actual, double x, double y, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x(), x, tolerance);
    EXPECT_NEAR(actual.y(), y, tolerance);
}

/// A matrix with every element in play: scaled, turned and moved.
tMatrix General()
{
    tMatrix m;
    m.Scale(2.0, 3.0, 1.0);
    m.Rotate(0.3);
    m.Translate(5.0, -7.0, 0.0);
    return m;
}

TEST(Matrix, OperationsActAfterTheExistingMapping)
{
    tMatrix m;
    EXPECT_TRUE(m.IsPlanar());
    m.Translate(1.0, 1.0, 0.0);
    m.Scale(2.0, 3.0, 1.0);
    ExpectPoint(m.TransformPoint(0.0, 0.0), 2.0, 3.0);

    tMatrix r;
    r.Rotate(std::numbers::pi / 2);
    ExpectPoint(r.TransformPoint(1.0, 0.0), 0.0, 1.0, 1e-15);

    tMatrix t;
    t.SetTranslation(4.0, 5.0, 0.0);
    t.SetScale(10.0, 10.0, 1.0);
    ExpectPoint(t.TransformPoint(1.0, 1.0), 50.0, 60.0);
    EXPECT_TRUE(t.IsPlanar());

    // Compose: this one first, then the second.
    tMatrix a;
    a.Translate(1.0, 0.0, 0.0);
    tMatrix b;
    b.Scale(2.0, 2.0, 1.0);
    ExpectPoint(a.Compose(b).TransformPoint(1.0, 1.0), 4.0, 2.0);
    ExpectPoint(b.Compose(a).TransformPoint(1.0, 1.0), 3.0, 2.0);
    EXPECT_TRUE(a.Compose(b).IsPlanar());
}

TEST(Matrix, PlanarFlagFollowsTheZRow)
{
    tMatrix m;
    m.Scale(1.0, 1.0, 2.0);
    EXPECT_FALSE(m.IsPlanar());
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    m.TransformPoint3(1.0, 2.0, 3.0, x, y, z);
    EXPECT_EQ(z, 6.0);
    tMatrix planar;
    planar.Translate(1.0, 1.0, 0.0);
    planar.TransformPoint3(1.0, 2.0, 3.0, x, y, z);
    EXPECT_EQ(z, 3.0);
    EXPECT_EQ(x, 2.0);

    tMatrix lifted;
    lifted.Translate(0.0, 0.0, 4.0);
    EXPECT_FALSE(lifted.IsPlanar());
    // A planar second matrix keeps the first one's z row.
    tMatrix moved;
    moved.Translate(1.0, 0.0, 0.0);
    const tMatrix composed = lifted.Compose(moved);
    EXPECT_FALSE(composed.IsPlanar());
    composed.TransformPoint3(0.0, 0.0, 1.0, x, y, z);
    EXPECT_EQ(z, 5.0);
    EXPECT_EQ(x, 1.0);
    // A non-planar second matrix combines the z rows.
    tMatrix scaledZ;
    scaledZ.Scale(1.0, 1.0, 2.0);
    lifted.Compose(scaledZ).TransformPoint3(0.0, 0.0, 1.0, x, y, z);
    EXPECT_EQ(z, 10.0);

    // The 3-D image of x and y sees z through the z column.
    tMatrix shear = lifted;
    shear.Rotate(std::numbers::pi / 2);
    ExpectPoint(shear.TransformPoint3D(1.0, 0.0, 1.0), 0.0, 1.0, 1e-15);
}

TEST(Matrix, InverseUndoesAndFlagsSingularMatrices)
{
    const tMatrix m = General();
    EXPECT_NEAR(m.Determinant(), 6.0, 1e-12);
    ASSERT_TRUE(m.IsInvertible());
    const tMatrix inverse = m.Inverse();
    EXPECT_TRUE(inverse.IsPlanar());
    const QPointF p = m.TransformPoint(3.5, -2.25);
    ExpectPoint(inverse.TransformPoint(p.x(), p.y()), 3.5, -2.25);
    const tMatrix identity = m.Compose(inverse);
    EXPECT_NEAR(identity.Get(0, 0), 1.0, 1e-12);
    EXPECT_NEAR(identity.Get(0, 3), 0.0, 1e-12);

    tMatrix singular;
    singular.Scale(0.0, 1.0, 1.0);
    EXPECT_FALSE(singular.IsInvertible());
    EXPECT_FALSE(std::isfinite(singular.Inverse().Get(0, 0)));
    tMatrix nan;
    nan.Translate(0.0, 0.0, 0.0);
    nan.Scale(std::numeric_limits<double>::quiet_NaN(), 1.0, 1.0);
    EXPECT_FALSE(nan.IsInvertible());

    EXPECT_FALSE(m != General());
    tMatrix other = General();
    other.Translate(1e-9, 0.0, 0.0);
    EXPECT_TRUE(m != other);
}

TEST(ViewTransform, ProductsAndInversesFollowEverySetter)
{
    tViewTransform transform;
    EXPECT_EQ(transform.GetType(), 1);
    EXPECT_EQ(transform.QueryType(0), &transform);
    EXPECT_EQ(transform.QueryType(1), &transform);
    EXPECT_EQ(transform.QueryType(2), nullptr);
    tTransformChain chain;
    EXPECT_EQ(chain.QueryType(0), &chain);
    EXPECT_EQ(chain.QueryType(1), nullptr);

    tMatrix world;
    world.Translate(100.0, 200.0, 0.0);
    tMatrix view;
    view.Scale(0.001, 0.001, 1.0);
    view.Rotate(0.2);
    tMatrix device;
    device.Scale(3000.0, -3000.0, 1.0);
    device.Translate(0.0, 600.0, 0.0);
    transform.SetWorld(world);
    transform.SetView(view);
    transform.SetDevice(device);

    const QPointF full = transform.GetFull().TransformPoint(1.0, 2.0);
    const QPointF w = world.TransformPoint(1.0, 2.0);
    const QPointF v = view.TransformPoint(w.x(), w.y());
    ExpectPoint(full, device.TransformPoint(v.x(), v.y()).x(),
                device.TransformPoint(v.x(), v.y()).y());
    ExpectPoint(transform.GetInverseFull().TransformPoint(full.x(), full.y()), 1.0, 2.0);
    EXPECT_EQ(&transform.GetWorldToDevice(), &transform.GetInverseFull());
    ExpectPoint(transform.GetForward(1).TransformPoint(1.0, 2.0), v.x(), v.y());
    ExpectPoint(transform.GetInverse(1).TransformPoint(v.x(), v.y()), 1.0, 2.0);
    ExpectPoint(transform.GetInverse(2).TransformPoint(w.x(), w.y()), 1.0, 2.0);
    EXPECT_EQ(transform.GetForward(9), tMatrix());
    EXPECT_NEAR(transform.GetAngle(), 0.2, 1e-12);  // input to view: the device takes no part

    // A new view matrix: the cached inverse and angle are not stale.
    tMatrix view2;
    view2.Scale(0.002, 0.002, 1.0);
    transform.SetView(view2);
    const QPointF full2 = transform.GetFull().TransformPoint(1.0, 2.0);
    ExpectPoint(transform.GetInverseFull().TransformPoint(full2.x(), full2.y()), 1.0, 2.0);
    EXPECT_NEAR(transform.GetAngle(), 0.0, 1e-12);
    ExpectPoint(transform.GetInverseViewDevice().TransformPoint(full2.x(), full2.y()), w.x(), w.y(),
                1e-6);
}

TEST(ViewTransform, EachSetterRebuildsItsProductsAndDropsTheCaches)
{
    // Matrices with every element in play, and a second one for each slot.
    const auto make = [](double scale, double angle, double dx, double dy) {
        tMatrix m;
        m.Scale(scale, -1.5 * scale, 1.0);
        m.Rotate(angle);
        m.Translate(dx, dy, 0.0);
        return m;
    };
    const tMatrix world = make(2.0, 0.1, 100.0, 200.0);
    const tMatrix view = make(0.001, 0.2, -0.5, 0.25);
    const tMatrix device = make(3000.0, 0.0, 10.0, 600.0);
    const tMatrix replacement = make(0.5, -0.7, 3.0, -4.0);

    const auto expectInverse = [](const tMatrix& inverse, const tMatrix& forward) {
        const QPointF p = forward.TransformPoint(1.5, -2.5);
        ExpectPoint(inverse.TransformPoint(p.x(), p.y()), 1.5, -2.5, 1e-6);
    };
    for (int slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot);
        tViewTransform transform;
        transform.SetWorld(world);
        transform.SetView(view);
        transform.SetDevice(device);
        // Fill every cache before the change.
        (void)transform.GetInverseWorld();
        (void)transform.GetInverseDevice();
        (void)transform.GetInverseViewDevice();
        (void)transform.GetInverseFull();
        (void)transform.GetAngle();

        tMatrix w = world;
        tMatrix v = view;
        tMatrix d = device;
        switch (slot) {
        case 0:
            w = replacement;
            transform.SetWorld(w);
            break;
        case 1:
            v = replacement;
            transform.SetView(v);
            break;
        default:
            d = replacement;
            transform.SetDevice(d);
            break;
        }
        EXPECT_EQ(transform.GetWorldView(), w.Compose(v));
        EXPECT_EQ(transform.GetFull(), w.Compose(v).Compose(d));
        EXPECT_EQ(transform.GetViewDevice(), v.Compose(d));
        expectInverse(transform.GetInverseWorld(), w);
        expectInverse(transform.GetInverseDevice(), d);
        expectInverse(transform.GetInverseViewDevice(), v.Compose(d));
        expectInverse(transform.GetInverseFull(), w.Compose(v).Compose(d));
        const QPointF a = w.Compose(v).TransformPoint(0.0, 0.0);
        const QPointF b = w.Compose(v).TransformPoint(1.0, 0.0);
        EXPECT_NEAR(transform.GetAngle(), std::atan2(b.y() - a.y(), b.x() - a.x()), 1e-9);
    }
}

TEST(ViewTransform, DeviceMatrixFromTheResolution)
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);  // 96 dpi
    image.setDotsPerMeterY(3780);
    tViewTransform transform;
    transform.SetDeviceFromDC(image, QRect(0, 0, 200, 100));
    const double dpi = image.logicalDpiX();
    const double perMetre = dpi * 39.37007874012;
    // View (0, 0) lies on the bottom edge; one metre up is perMetre pixels up.
    ExpectPoint(transform.GetDevice().TransformPoint(0.0, 0.0), 0.0, 100.0);
    ExpectPoint(transform.GetDevice().TransformPoint(1.0, 1.0), perMetre, 100.0 - perMetre, 1e-6);
    ExpectPoint(transform.GetFull().TransformPoint(0.0, 0.0), 0.0, 100.0);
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
        EXPECT_EQ(viewport.QueryType(1), &viewport);
        viewport.SetWorld(world);
        viewport.SetView(view);
        viewport.SetDevice(device);
        tExtents rectangle;
        rectangle.Set(-3.0, -2.0, 7.0, 9.0);
        ASSERT_TRUE(viewport.SetWorldExtents(space, rectangle));
        for (const QPointF& p : {QPointF(0, 0), QPointF(3.5, -1.25), QPointF(-20, 40)}) {
            const QPointF unit = viewport.GetInputToUnit().TransformPoint(p.x(), p.y());
            const QPointF split = viewport.GetUnitToDevice().TransformPoint(unit.x(), unit.y());
            const QPointF direct = viewport.GetFull().TransformPoint(p.x(), p.y());
            ExpectPoint(split, direct.x(), direct.y(), 1e-9);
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
        const tMatrix back = toSpace.Inverse();
        const QPointF corner = back.TransformPoint(-3.0, space == 0 ? 9.0 : -2.0);
        ExpectPoint(viewport.GetInputToUnit().TransformPoint(corner.x(), corner.y()), 0.0, 0.0,
                    1e-9);

        // A later setter keeps the pair in step.
        tMatrix view2 = view;
        view2.Translate(1.0, 1.0, 0.0);
        viewport.SetView(view2);
        const QPointF unit = viewport.GetInputToUnit().TransformPoint(1.0, 1.0);
        const QPointF split = viewport.GetUnitToDevice().TransformPoint(unit.x(), unit.y());
        const QPointF direct = viewport.GetFull().TransformPoint(1.0, 1.0);
        ExpectPoint(split, direct.x(), direct.y(), 1e-9);
    }
}

TEST(Viewport, DeviceFromAPaintDeviceKeepsTheSplitPairInStep)
{
    tViewport viewport;
    tExtents rectangle;
    rectangle.Set(0.0, 0.0, 0.1, 0.05);
    ASSERT_TRUE(viewport.SetWorldExtents(tViewport::kViewSpace, rectangle));
    QImage image(400, 200, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    viewport.SetDeviceFromDC(image, QRect(0, 0, 400, 200));
    const QPointF unit = viewport.GetInputToUnit().TransformPoint(0.02, 0.03);
    const QPointF split = viewport.GetUnitToDevice().TransformPoint(unit.x(), unit.y());
    const QPointF direct = viewport.GetFull().TransformPoint(0.02, 0.03);
    ExpectPoint(split, direct.x(), direct.y(), 1e-9);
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
        EXPECT_FALSE(viewport.SetWorldExtents(3, bad));
        EXPECT_EQ(viewport.GetSpace(), 2);
        EXPECT_EQ(viewport.GetRectangle(), good);
        EXPECT_EQ(viewport.GetInputToUnit(), before);
    }
    EXPECT_FALSE(viewport.SetWorldExtents(1, tExtents(1)));
}

}  // namespace
