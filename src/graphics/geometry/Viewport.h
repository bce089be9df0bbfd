#pragma once

#include "graphics/geometry/Extents.h"
#include "graphics/geometry/Matrix.h"
#include "graphics/geometry/ViewTransform.h"

/// A view transform with a rectangle, given in one of four coordinate
/// spaces, and the two matrices that split the full chain at the
/// rectangle's unit square: input to unit square, and unit square to device.
/// The port views clip lines in the unit square. Type id 2.
///
/// For every space, the unit-to-device matrix applied after the
/// input-to-unit matrix equals the full product.
class tViewport : public tViewTransform
{
public:
    static constexpr int kTypeId = 2;

    enum : int
    {
        kDeviceSpace = 0,
        kViewSpace = 1,
        kWorldSpace = 2,
        kInputSpace = 3,
    };

    tViewport();

    [[nodiscard]] tTransformChain* QueryType(int id) override;
    [[nodiscard]] int GetType() const override { return kTypeId; }

    void SetWorld(const tMatrix& matrix) override;
    void SetView(const tMatrix& matrix) override;
    void SetDevice(const tMatrix& matrix) override;

    /// Sets the rectangle in a space (0 device, 1 view, 2 world, 3 input).
    /// Refused (false, nothing changed) when it is narrower or lower than
    /// 1e-300, not finite, or empty.
    [[nodiscard]] bool SetWorldExtents(int space, const tExtents& rectangle);

    /// Rebuilds the split pair; nothing while the rectangle is empty.
    void UpdateViewportMatrices();

    [[nodiscard]] int GetSpace() const { return m_space; }
    [[nodiscard]] const tExtents& GetRectangle() const { return m_rectangle; }
    [[nodiscard]] const tMatrix& GetInputToUnit() const { return m_inputToUnit; }
    [[nodiscard]] const tMatrix& GetUnitToDevice() const { return m_unitToDevice; }

private:
    tMatrix m_inputToUnit;
    tMatrix m_unitToDevice;
    int m_space = kDeviceSpace;
    tExtents m_rectangle{1};
    tMatrix m_normalising;
};
