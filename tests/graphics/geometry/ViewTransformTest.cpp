/*
 * Checks that a chain of three matrices, input to world to view to device, gives the right
 * products, inverses and angle after each setter. Points are pushed through the single matrices
 * one by one and compared with the combined ones, then taken back through the inverses. Getters
 * are called before and after a change, since inverses and the angle are cached and must not
 * survive it. The last test derives the device matrix from the resolution of a paint device.
 */
#include "graphics/geometry/Matrix.h"
#include "graphics/geometry/TransformChain.h"
#include "graphics/geometry/ViewTransform.h"
#include "graphics/support/Geometry.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using velmor::test::ExpectPoint;

TEST(ViewTransform, ProductsAndInversesFollowEverySetter)
{
    tViewTransform transform;
    EXPECT_EQ(transform.GetType(), 1);
    EXPECT_EQ(transform.QueryType(0), &transform);
    // A view transform answers for its own type and for the base type 0, and gives null for type
    // 2; the plain chain answers for 0 but not for 1.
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

    // Order matters: (1, 2) goes to (101, 202) in the world, is scaled and turned by the view, and
    // only then flipped and shifted by the device.
    const QPointF full = transform.GetFull().TransformPoint(1.0, 2.0);
    const QPointF w = world.TransformPoint(1.0, 2.0);
    const QPointF v = view.TransformPoint(w.x(), w.y());
    ExpectPoint(full, device.TransformPoint(v.x(), v.y()).x(),
                device.TransformPoint(v.x(), v.y()).y());
    ExpectPoint(transform.GetInverseFull().TransformPoint(full.x(), full.y()), 1.0, 2.0);
    // Both getters return the same object, so GetWorldToDevice maps device points back to input
    // points.
    EXPECT_EQ(&transform.GetWorldToDevice(), &transform.GetInverseFull());
    ExpectPoint(transform.GetForward(1).TransformPoint(1.0, 2.0), v.x(), v.y());
    ExpectPoint(transform.GetInverse(1).TransformPoint(v.x(), v.y()), 1.0, 2.0);
    ExpectPoint(transform.GetInverse(2).TransformPoint(w.x(), w.y()), 1.0, 2.0);
    // An index outside the chain gives the identity.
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
        // An uneven, mirrored scale followed by a turn makes the matrices non-commuting, so a
        // product built in the wrong order shows.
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

        // Local copies track what the transform should now hold; only the one for this slot is
        // replaced.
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
        // Compared exactly, so the grouping counts: world with view first, then device, as
        // rounding can differ between groupings.
        EXPECT_EQ(transform.GetFull(), w.Compose(v).Compose(d));
        EXPECT_EQ(transform.GetViewDevice(), v.Compose(d));
        expectInverse(transform.GetInverseWorld(), w);
        expectInverse(transform.GetInverseDevice(), d);
        expectInverse(transform.GetInverseViewDevice(), v.Compose(d));
        expectInverse(transform.GetInverseFull(), w.Compose(v).Compose(d));
        // The difference of two mapped points cancels the translation and leaves the direction of
        // the input x axis.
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
    // The whole-number logical resolution is used, not 3780: 96 dots an inch times 39.37 inches a
    // metre is about 3779.53 pixels.
    const double perMetre = dpi * 39.37007874012;
    // View (0, 0) lies on the bottom edge; one metre up is perMetre pixels up.
    ExpectPoint(transform.GetDevice().TransformPoint(0.0, 0.0), 0.0, 100.0);
    ExpectPoint(transform.GetDevice().TransformPoint(1.0, 1.0), perMetre, 100.0 - perMetre, 1e-6);
    // World and view are still the identity, so the full product is the device matrix.
    ExpectPoint(transform.GetFull().TransformPoint(0.0, 0.0), 0.0, 100.0);
}

}  // namespace
