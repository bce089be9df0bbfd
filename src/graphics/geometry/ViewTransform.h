#pragma once

#include "graphics/geometry/Matrix.h"
#include "graphics/geometry/TransformChain.h"
#include "platform/kernel/Unset.h"

/// The transform chain with its products and their inverses: the products
/// are rebuilt when a matrix is set, the inverses computed on first use and
/// cached until the next change. Type id 1. Each display list owns one.
///
/// Callers keep the three matrices invertible; IsInvertible on a product
/// tells whether its inverse is usable.
class tViewTransform : public tTransformChain
{
public:
    static constexpr int kTypeId = 1;

    tViewTransform() { Rebuild(); }

    [[nodiscard]] tTransformChain* QueryType(int id) override;
    [[nodiscard]] int GetType() const override { return kTypeId; }

    void SetWorld(const tMatrix& matrix) override;
    void SetView(const tMatrix& matrix) override;
    void SetDevice(const tMatrix& matrix) override;

    /// World then view.
    [[nodiscard]] const tMatrix& GetWorldView() const { return m_worldView; }
    /// World, view, then device: input coordinates to device pixels.
    [[nodiscard]] const tMatrix& GetFull() const { return m_full; }
    /// View then device.
    [[nodiscard]] const tMatrix& GetViewDevice() const { return m_viewDevice; }

    [[nodiscard]] const tMatrix& GetInverseWorld() const;
    [[nodiscard]] const tMatrix& GetInverseDevice() const;
    [[nodiscard]] const tMatrix& GetInverseViewDevice() const;
    /// Device pixels to input coordinates.
    [[nodiscard]] const tMatrix& GetInverseFull() const;

    /// Device to world: the inverse of the full product.
    [[nodiscard]] const tMatrix& GetWorldToDevice() const { return GetInverseFull(); }
    /// Device to view: the inverse device matrix.
    [[nodiscard]] const tMatrix& GetDeviceToWorld() const { return GetInverseDevice(); }

    /// 0 the full product; 1 input to view; 2 the world matrix; any other
    /// kind the identity.
    [[nodiscard]] tMatrix GetForward(int kind) const;
    /// 0 the inverse full product; 1 view to input; 2 the inverse world;
    /// any other kind the identity.
    [[nodiscard]] tMatrix GetInverse(int kind) const;

    /// Rotation of the chain from input to view coordinates, radians.
    [[nodiscard]] double GetAngle() const;

private:
    enum : unsigned char
    {
        kInverseWorld = 1,
        kInverseDevice = 2,
        kInverseViewDevice = 4,
        kInverseFull = 8,
    };

    /// Rebuilds the three products and drops the cached inverses and angle.
    void Rebuild();

    tMatrix m_worldView;
    tMatrix m_full;
    tMatrix m_viewDevice;
    mutable tMatrix m_inverseWorld;
    mutable tMatrix m_inverseDevice;
    mutable tMatrix m_inverseViewDevice;
    mutable tMatrix m_inverseFull;
    mutable unsigned char m_cacheBits = 0;
    mutable double m_angle = kUnset;  // not computed
};
