#pragma once

#include "graphics/items/BitmapItems.h"

#include <cstdint>
#include <memory>

class CSidImage;

/// A MrSID background image in a display list: each draw decodes the
/// visible part at the port's resolution (a printer's, when printing) and
/// draws it behind what the port already shows. A build without a MrSID
/// decoder makes no such item: its image never opens (see
/// MrSIDUnavailableTextId).
class tMrSIDBackgroundItem : public tBitmapItem
{
public:
    static constexpr std::uint16_t kType = 71;

    /// The bitmap item's world rectangle, the image's full-resolution size,
    /// palette and tag.
    tMrSIDBackgroundItem(std::unique_ptr<CSidImage> image,
                         const tExtents& world,
                         std::int32_t pixelWidth,
                         std::int32_t pixelHeight,
                         tPalette* palette,
                         std::uint8_t tag);
    ~tMrSIDBackgroundItem() override;
    tMrSIDBackgroundItem(const tMrSIDBackgroundItem&) = delete;
    tMrSIDBackgroundItem& operator=(const tMrSIDBackgroundItem&) = delete;

    [[nodiscard]] tItem* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override { return kType; }
    void Draw(tPortView& view, bool erase, const tExtents& rect) override;

    [[nodiscard]] CSidImage* GetImage() const { return m_image.get(); }
    /// The message that a MrSID image cannot be shown by this build.
    [[nodiscard]] static int MrSIDUnavailableTextId();

private:
    std::unique_ptr<CSidImage> m_image;
};
