#pragma once

#include "graphics/paint/Color.h"
#include "platform/gdi/DeviceContext.h"

#include <QSize>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class tPalette;

/// A packed device-independent image: the 40-byte header, its masks and
/// colour table, the rows. Empty stands for none.
using tPackedDib = std::vector<std::uint8_t>;

/// What the drawing code needs of a bitmap: its size, a memory context with
/// it selected, and its packed-image conversions.
class tBitmapSource
{
public:
    virtual ~tBitmapSource() = default;

    [[nodiscard]] virtual QSize GetSize() const = 0;
    [[nodiscard]] virtual int GetWidth() const = 0;
    [[nodiscard]] virtual int GetHeight() const = 0;
    /// A memory context compatible with `dc` with this bitmap selected; null
    /// without a bitmap.
    [[nodiscard]] virtual std::unique_ptr<plat::DeviceContext> CreateMemoryDC(
        const plat::DeviceContext& dc) = 0;
    /// Deletes the context and empties the pointer.
    virtual void DeleteMemoryDC(std::unique_ptr<plat::DeviceContext>& memoryDC) = 0;
    /// The bitmap turned counter-clockwise by `angle` radians about its
    /// origin, uncovered pixels in `background`; null when it cannot be.
    [[nodiscard]] virtual plat::BitmapHandle RotateDIB(double angle, const tColor& background) = 0;
    /// A bitmap of the screen's format from a packed image; null when the
    /// image is not one this layer reads.
    [[nodiscard]] virtual plat::BitmapHandle CreateBitmapFromDIB(
        std::span<const std::uint8_t> packed) = 0;
    /// The bitmap as a packed image of its own depth; empty without a bitmap.
    [[nodiscard]] virtual tPackedDib GetDIB(const tPalette* palette) = 0;
};
