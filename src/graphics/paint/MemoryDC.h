#pragma once

#include "graphics/paint/BitmapSource.h"
#include "platform/gdi/DeviceContext.h"

#include <QRect>

#include <cstdint>
#include <memory>

/// A short-lived pairing of a bitmap source with a target context: a memory
/// context with the bitmap selected, and copies between it, another such
/// pairing and the target. Rectangles are left, top, right, bottom with the
/// right and bottom edges outside. Each copy answers whether it was made.
class tMemoryDC
{
public:
    /// Neither is owned; both must outlive the object.
    tMemoryDC(tBitmapSource& source, plat::DeviceContext& target)
        : m_source(source)
        , m_target(target)
    {}
    ~tMemoryDC() { Close(); }
    tMemoryDC(const tMemoryDC&) = delete;
    tMemoryDC& operator=(const tMemoryDC&) = delete;

    void Open() { m_memoryDC = m_source.CreateMemoryDC(m_target); }
    void Close() { m_source.DeleteMemoryDC(m_memoryDC); }
    /// Null until Open, or when the source has no bitmap.
    [[nodiscard]] plat::DeviceContext* GetDC() const { return m_memoryDC.get(); }

    /// The whole bitmap into the other's memory context at (0, 0).
    bool BlitTo(tMemoryDC& other, std::uint32_t rop);
    /// The rectangle stretched over the other's whole bitmap, nearest pixel.
    bool StretchTo(int x1, int y1, int x2, int y2, tMemoryDC& other, std::uint32_t rop);
    /// The target's pixels at (x, y), the bitmap's size of them, into the
    /// memory context.
    bool CopyFromTarget(int x, int y, std::uint32_t rop);
    /// The memory context from (0, 0) into the rectangle of the target.
    bool BlitToTarget(int x1, int y1, int x2, int y2, std::uint32_t rop);
    /// A plain copy when the rectangles are equal, else a nearest-pixel
    /// stretch. QRect as x, y, width, height.
    bool DrawToTarget(const QRect& source, const QRect& destination, std::uint32_t rop);

private:
    tBitmapSource& m_source;
    plat::DeviceContext& m_target;
    std::unique_ptr<plat::DeviceContext> m_memoryDC;
};
