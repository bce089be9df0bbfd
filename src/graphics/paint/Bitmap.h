#pragma once

#include "graphics/paint/BitmapSource.h"
#include "platform/gdi/GdiBitmap.h"

/// A bitmap of the drawing library: a bitmap object of the device-context
/// layer and its size (0 × 0 without one). Symbols, backgrounds and the
/// buffers of the views are tBitmaps.
///
/// A bitmap may be selected into any number of memory contexts at once: the
/// blits read their source as a copy, so no selection waits for another.
class tBitmap : public tBitmapSource
{
public:
    tBitmap() = default;
    /// A copy of the other's pixels in a bitmap of the same kind; empty when
    /// the other is.
    tBitmap(const tBitmap& other);
    tBitmap& operator=(const tBitmap&) = delete;
    ~tBitmap() override = default;

    /// Takes the bitmap and reads its size; false for a null handle.
    bool Attach(plat::BitmapHandle bitmap);
    /// Width and height from the bitmap; false without one.
    bool UpdateSize();
    /// A monochrome bitmap (1 plane, 1 bit); false when it cannot be made.
    [[nodiscard]] bool CreateMonochrome(int width, int height);
    /// A bitmap of the format of `dc`'s display; false when it cannot be made.
    [[nodiscard]] bool CreateCompatible(int width, int height, const plat::DeviceContext& dc);
    /// Size 0 × 0 and no bitmap; false when there was none.
    bool DeleteObject();

    [[nodiscard]] const plat::BitmapHandle& GetHandle() const { return m_bitmap; }

    [[nodiscard]] QSize GetSize() const override { return {m_width, m_height}; }
    [[nodiscard]] int GetWidth() const override { return m_width; }
    [[nodiscard]] int GetHeight() const override { return m_height; }
    [[nodiscard]] std::unique_ptr<plat::DeviceContext> CreateMemoryDC(
        const plat::DeviceContext& dc) override;
    void DeleteMemoryDC(std::unique_ptr<plat::DeviceContext>& memoryDC) override;
    [[nodiscard]] plat::BitmapHandle RotateDIB(double angle, const tColor& background) override;
    [[nodiscard]] plat::BitmapHandle CreateBitmapFromDIB(
        std::span<const std::uint8_t> packed) override;
    [[nodiscard]] tPackedDib GetDIB(const tPalette* palette) override;

private:
    plat::BitmapHandle m_bitmap;
    int m_width = 0;
    int m_height = 0;
};
