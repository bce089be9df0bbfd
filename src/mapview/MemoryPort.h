#pragma once

#include "graphics/paint/Port.h"

#include <optional>

class tBitmap;

/// A port that draws into a bitmap through a memory device context of its
/// own, made when drawing begins and deleted when it ends. The bitmap is
/// not owned. Type 0, as every port.
class tMemoryPort : public tPort
{
public:
    explicit tMemoryPort(tBitmap& bitmap);
    ~tMemoryPort() override;
    tMemoryPort(const tMemoryPort&) = delete;
    tMemoryPort& operator=(const tMemoryPort&) = delete;

    /// From (0, 0), the bitmap's size.
    [[nodiscard]] plat::RECT GetClientRect() const override;

protected:
    /// A memory device context with the bitmap selected; none for a bitmap
    /// without pixels.
    void AttachDC() override;
    /// The device context is deleted, which lets the bitmap go.
    void DetachDC() override;

private:
    tBitmap& m_bitmap;
    std::optional<plat::DeviceContext> m_context;  // present while attached
};
