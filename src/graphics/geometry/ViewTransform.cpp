/*
 * Keeps the products of the world, view and device matrices, and their inverses, in step with the
 * three matrices. Each setter stores its matrix and calls Rebuild, which forms the products, marks
 * the cached values stale and then runs the getters to fill them again. A bit in m_cacheBits says
 * that an inverse is current; the angle uses the unset value for the same purpose. Code that
 * assigns a matrix without Rebuild would leave all of these describing the former chain.
 */
#include "graphics/geometry/ViewTransform.h"

#include "platform/kernel/Unset.h"

#include <cmath>

tTransformChain* tViewTransform::QueryType(int id)
{
    return id == kTypeId ? this : tTransformChain::QueryType(id);
}

void tViewTransform::Rebuild()
{
    // The order counts: the full product is built from the world-view product, and the inverses
    // below from the finished products.
    m_worldView = m_world.Compose(m_view);
    m_full = m_worldView.Compose(m_device);
    m_viewDevice = m_view.Compose(m_device);
    m_cacheBits = 0;
    m_angle = kUnset;
    // Every inverse and the angle at once: drawing threads read a transform
    // while the user-interface thread reads it too, so no getter may fill
    // its cache later.
    (void)GetInverseWorld();
    (void)GetInverseDevice();
    (void)GetInverseViewDevice();
    (void)GetInverseFull();
    (void)GetAngle();
}

void tViewTransform::SetWorld(const tMatrix& matrix)
{
    m_world = matrix;
    Rebuild();
}

void tViewTransform::SetView(const tMatrix& matrix)
{
    m_view = matrix;
    Rebuild();
}

void tViewTransform::SetDevice(const tMatrix& matrix)
{
    m_device = matrix;
    Rebuild();
}

const tMatrix& tViewTransform::GetInverseWorld() const
{
    if ((m_cacheBits & kInverseWorld) == 0) {
        m_inverseWorld = m_world.Inverse();
        m_cacheBits |= kInverseWorld;
    }
    return m_inverseWorld;
}

const tMatrix& tViewTransform::GetInverseDevice() const
{
    if ((m_cacheBits & kInverseDevice) == 0) {
        m_inverseDevice = m_device.Inverse();
        m_cacheBits |= kInverseDevice;
    }
    return m_inverseDevice;
}

const tMatrix& tViewTransform::GetInverseViewDevice() const
{
    if ((m_cacheBits & kInverseViewDevice) == 0) {
        m_inverseViewDevice = m_viewDevice.Inverse();
        m_cacheBits |= kInverseViewDevice;
    }
    return m_inverseViewDevice;
}

const tMatrix& tViewTransform::GetInverseFull() const
{
    if ((m_cacheBits & kInverseFull) == 0) {
        m_inverseFull = m_full.Inverse();
        m_cacheBits |= kInverseFull;
    }
    return m_inverseFull;
}

tMatrix tViewTransform::GetForward(int kind) const
{
    switch (kind) {
    case 0:
        return m_full;
    case 1:
        // World, view and device followed by the inverse device leaves world then view, so the
        // result depends on an invertible device matrix.
        return m_full.Compose(GetInverseDevice());
    case 2:
        return m_world;
    default:
        return {};
    }
}

tMatrix tViewTransform::GetInverse(int kind) const
{
    switch (kind) {
    case 0:
        return GetInverseFull();
    case 1:
        // The inverse full product begins by undoing the device matrix; applying the device matrix
        // first cancels that step and leaves view to input.
        return m_device.Compose(GetInverseFull());
    case 2:
        return GetInverseWorld();
    default:
        return {};
    }
}

double tViewTransform::GetAngle() const
{
    if (!IsSet(m_angle)) {
        const tMatrix forward = GetForward(1);
        // Subtracting the image of the origin removes any translation. A quarter turn sends (1, 0)
        // to (0, 1) relative to the origin's image, and atan2(1, 0) gives π/2.
        const QPointF a = forward.TransformPoint(0.0, 0.0);
        const QPointF b = forward.TransformPoint(1.0, 0.0);
        m_angle = std::atan2(b.y() - a.y(), b.x() - a.x());
    }
    return m_angle;
}
