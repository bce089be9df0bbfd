#pragma once

#include "graphics/items/BitmapItems.h"
#include "platform/gdi/ColorRef.h"

#include <atomic>
#include <cstdint>
#include <memory>

class tBackgroundRasterFile;

/// A raster background image in a display list. It owns its file and the
/// file's cancel flag, so that no other image's cancel reaches it; a draw
/// also stops when its display list (or, drawn by another item, its display
/// layer's list) asks to abort. Nothing is drawn on
/// plotters and character streams; on a buffered window each tile is shown
/// as it arrives.
class tRasterBackgroundItem : public tImageItem
{
public:
    static constexpr std::uint16_t kType = 88;

    /// The callers pass white as the background colour.
    tRasterBackgroundItem(std::unique_ptr<tBackgroundRasterFile> file,
                          tPalette* palette,
                          plat::ColorRef background);
    ~tRasterBackgroundItem() override;
    tRasterBackgroundItem(const tRasterBackgroundItem&) = delete;
    tRasterBackgroundItem& operator=(const tRasterBackgroundItem&) = delete;

    [[nodiscard]] tItem* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override { return kType; }
    void Draw(tPortView& view, bool erase, const tExtents& rect) override;

    [[nodiscard]] tBackgroundRasterFile* GetFile() const { return m_file; }
    /// Raised when the last draw ended cancelled.
    [[nodiscard]] bool WasCancelled() const { return m_cancelled.load(); }

private:
    tBackgroundRasterFile* m_file;  // the image item's
    std::atomic<bool> m_cancelled{false};
};
