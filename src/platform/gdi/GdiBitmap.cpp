#include "platform/gdi/GdiBitmap.h"

namespace plat {
namespace {

bool SizeAllowed(int width, int height)
{
    return width >= 1 && height >= 1 && width <= kMaxBitmapSide && height <= kMaxBitmapSide;
}

}  // namespace

BitmapHandle CreateCompatibleBitmap(int width, int height)
{
    if (!SizeAllowed(width, height)) {
        return nullptr;
    }
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) {
        return nullptr;
    }
    image.fill(0xFF000000u);
    return std::make_shared<GdiBitmap>(GdiBitmap{std::move(image), 32, false});
}

BitmapHandle CreateMonochromeBitmap(int width, int height)
{
    if (!SizeAllowed(width, height)) {
        return nullptr;
    }
    QImage image(width, height, QImage::Format_Mono);
    if (image.isNull()) {
        return nullptr;
    }
    image.setColorTable({0xFF000000u, 0xFFFFFFFFu});
    image.fill(0);
    return std::make_shared<GdiBitmap>(GdiBitmap{std::move(image), 1, false});
}

}  // namespace plat
