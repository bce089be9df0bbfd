#pragma once

// What the time line port tests and the model's pixel tests share: a
// surface of their own, the port without its memory of the last blit and
// a symbol that shows where it was put.

#include "graphics/paint/Bitmap.h"
#include "platform/gdi/WindowSurface.h"
#include "platform/user/WindowHandle.h"
#include "views/timeline/TimeLinePort.h"

#include <QImage>
#include <QObject>

#include <memory>

namespace timelinetest {

/// A window surface of its own, to draw into through ports.
struct OwnSurface
{
    /// What the surface shows.
    [[nodiscard]] QImage Picture() const
    {
        QImage picture;
        surface->Paint([&picture](const QImage& front) { picture = front.copy(); });
        return picture;
    }

    QObject owner;
    plat::WindowRegistration registration{&owner};
    std::shared_ptr<plat::WindowSurface> surface =
        std::make_shared<plat::WindowSurface>(registration.Handle(), 0);
};

/// The time line port drawing every symbol, as a plain window port would:
/// no blit is passed over.
class EverySymbolPort final : public tTimeLinePort
{
public:
    using tTimeLinePort::tTimeLinePort;
    void BlitPortKeyed(const tBitmap& source,
                       const plat::RECT& sourceRect,
                       const plat::RECT& destinationRect,
                       const tColor& key,
                       bool behind,
                       const tPalette* palette) override
    {
        // NOLINTNEXTLINE(bugprone-parent-virtual-call): the window port's own blit, unskipped
        tWindowPort::BlitPortKeyed(source, sourceRect, destinationRect, key, behind, palette);
    }
    [[nodiscard]] bool MayRepeatKeyedBlits() const override { return false; }
};

/// Makes the bitmap a 16 × 16 symbol on the key colour white with a black
/// hook and a blue dot, whose place in the square shows where the symbol
/// was put.
inline void MakeHookSymbol(tBitmap& bitmap)
{
    (void)bitmap.Attach(plat::CreateCompatibleBitmap(16, 16));
    QImage& image = bitmap.GetHandle()->image;
    image.fill(0xFFFFFFFFu);
    for (int i = 2; i < 13; ++i) {
        image.setPixel(i, 3, 0xFF000000u);
        image.setPixel(3, i, 0xFF000000u);
    }
    image.setPixel(12, 12, 0xFF0000FFu);
}

}  // namespace timelinetest
