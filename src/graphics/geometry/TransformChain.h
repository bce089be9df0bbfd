#pragma once

#include "graphics/geometry/Matrix.h"

#include <QRect>

class QPaintDevice;

/// The three matrices every drawn coordinate passes through: world (input
/// coordinates to world), view (world to view coordinates, metres on the
/// drawing surface) and device (view to device pixels). Type id 0.
class tTransformChain
{
public:
    static constexpr int kTypeId = 0;

    tTransformChain() = default;
    virtual ~tTransformChain() = default;
    tTransformChain(const tTransformChain&) = default;
    tTransformChain& operator=(const tTransformChain&) = default;

    /// This object when `id` is its own type id or one of its bases', else
    /// null.
    [[nodiscard]] virtual tTransformChain* QueryType(int id);
    [[nodiscard]] virtual int GetType() const { return kTypeId; }

    [[nodiscard]] virtual const tMatrix& GetWorld() const { return m_world; }
    virtual void SetWorld(const tMatrix& matrix) { m_world = matrix; }
    [[nodiscard]] virtual const tMatrix& GetView() const { return m_view; }
    virtual void SetView(const tMatrix& matrix) { m_view = matrix; }
    [[nodiscard]] virtual const tMatrix& GetDevice() const { return m_device; }

    /// The device matrix from the resolution of a paint device: one view
    /// unit is one metre, and y grows downward on the device with view
    /// y = 0 on the rectangle's bottom edge. `rect` is in device pixels; its
    /// bottom is taken as top + height (the edge below the last row).
    virtual void SetDeviceFromDC(const QPaintDevice& device, const QRect& rect);
    /// The same for a device known only by its resolution (pixels per inch,
    /// as a device context reports it).
    void SetDeviceFromResolution(int logPixelsX, int logPixelsY, const QRect& rect);
    virtual void SetDevice(const tMatrix& matrix) { m_device = matrix; }

protected:
    /// The device matrix for the given resolution (pixels per inch),
    /// applied to the current device matrix.
    [[nodiscard]] tMatrix DeviceMatrixFor(int logPixelsX, int logPixelsY, const QRect& rect) const;

    tMatrix m_world;
    tMatrix m_view;
    tMatrix m_device;
};
