#pragma once

#include "core/values/CancelledStatus.h"
#include "graphics/geometry/RotatedRect.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Rect.h"

#include <QPointF>

#include <atomic>
#include <cstdint>
#include <mutex>

class tPort;

/// A georeferenced raster image that draws itself: the part of the image
/// inside a world region goes into a device context. The image readers
/// implement it; the image item owns one and has it draw.
class tRasterDisplay
{
public:
    /// The answer of a drawing that saw its cancel flag raised.
    static constexpr std::int32_t kCancelled = kCancelledStatus;

    virtual ~tRasterDisplay() = default;

    /// Draws the image's part of the world region into the device context's
    /// device rectangle; the port lock serialises the port's blits. An
    /// HRESULT-style code: negative for failure, kCancelled when cancelled.
    virtual std::int32_t Draw(const tRotatedRect& region,
                              plat::DeviceContext& dc,
                              const plat::RECT& deviceRect,
                              std::int32_t option,
                              tPort& port,
                              std::recursive_mutex& portLock) = 0;
    /// The caller's cancel flag, read while drawing; null for none.
    virtual void SetCancelFlag(std::atomic<bool>* cancelled) = 0;
    /// World coordinates of the image's two corners.
    [[nodiscard]] virtual QPointF GetWorldMin() const = 0;
    [[nodiscard]] virtual QPointF GetWorldMax() const = 0;

protected:
    tRasterDisplay() = default;
    tRasterDisplay(const tRasterDisplay&) = default;
    tRasterDisplay& operator=(const tRasterDisplay&) = default;
};
