#pragma once

#include "graphics/displaylist/Item.h"
#include "graphics/geometry/Matrix.h"
#include "graphics/items/RasterDisplay.h"
#include "platform/gdi/Rect.h"

#include <atomic>
#include <cstdint>
#include <memory>

class tPalette;

/// A bitmap laid over a world rectangle. The library computes which of its
/// pixels land where; the program's bitmap items, which hold the pixels,
/// draw it. The palette is counted, not owned.
class tBitmapItem : public tItem
{
public:
    /// Takes a reference on the palette (null: none). `tag` is kept for the
    /// caller.
    tBitmapItem(const tExtents& world,
                std::int32_t pixelWidth,
                std::int32_t pixelHeight,
                tPalette* palette,
                std::uint8_t tag);
    ~tBitmapItem() override;
    tBitmapItem(const tBitmapItem&) = delete;
    tBitmapItem& operator=(const tBitmapItem&) = delete;

    [[nodiscard]] tItem* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override;
    /// The world rectangle.
    [[nodiscard]] bool GetExtents(const tViewTransform& transform,
                                  tExtents& extents,
                                  bool world) const override;
    [[nodiscard]] bool HitTest(const tViewTransform& transform,
                               const tExtents& rect) const override;

    /// The device rectangle the bitmap covers through the world-to-device
    /// matrix, cut to the clip rectangle (destination), and the rectangle of
    /// the bitmap's pixels that land on it (source). False when nothing of
    /// the bitmap lands inside the clip.
    [[nodiscard]] bool ComputeBlitRects(const tMatrix& worldToDevice,
                                        const plat::RECT& clip,
                                        plat::RECT& source,
                                        plat::RECT& destination) const;

    [[nodiscard]] std::int32_t GetPixelWidth() const { return m_pixelWidth; }
    [[nodiscard]] std::int32_t GetPixelHeight() const { return m_pixelHeight; }
    [[nodiscard]] double GetPixelsPerUnitX() const { return m_pixelsPerUnitX; }
    [[nodiscard]] double GetPixelsPerUnitY() const { return m_pixelsPerUnitY; }
    [[nodiscard]] tPalette* GetPalette() const { return m_palette; }
    [[nodiscard]] std::uint8_t GetTag() const { return m_tag; }

private:
    tExtents m_extents;
    std::int32_t m_pixelWidth;
    std::int32_t m_pixelHeight;
    tPalette* m_palette;  // counted
    double m_pixelsPerUnitX;
    double m_pixelsPerUnitY;
    std::uint8_t m_tag;
};

/// A georeferenced raster image, drawn by its raster display into the part
/// of the world the port shows. Images are never erased, nor drawn on a
/// plotter or a character stream.
class tImageItem : public tItem
{
public:
    /// Owns the display; takes a reference on the palette (null: none).
    tImageItem(std::unique_ptr<tRasterDisplay> layer, tPalette* palette, std::int32_t option);
    ~tImageItem() override;
    tImageItem(const tImageItem&) = delete;
    tImageItem& operator=(const tImageItem&) = delete;

    [[nodiscard]] tItem* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override;
    /// The image's world rectangle; none without a display.
    [[nodiscard]] bool GetExtents(const tViewTransform& transform,
                                  tExtents& extents,
                                  bool world) const override;
    [[nodiscard]] bool HitTest(const tViewTransform& transform,
                               const tExtents& rect) const override;
    void Draw(tPortView& view, bool erase, const tExtents& rect) override;
    /// A caller's flag (null: none), handed to the display too; after each
    /// drawing it tells whether the display was cancelled.
    void SetCancelFlag(std::atomic<bool>* cancelled);

    [[nodiscard]] tRasterDisplay* GetLayer() const { return m_layer.get(); }
    [[nodiscard]] std::int32_t GetOption() const { return m_option; }

private:
    std::unique_ptr<tRasterDisplay> m_layer;
    tPalette* m_palette;  // counted
    std::int32_t m_option;
    std::atomic<bool>* m_cancelled = nullptr;  // the caller's
};
