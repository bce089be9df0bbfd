/*
 * Creates blank bitmaps for drawing and converts finished RGB32 drawings back to a bitmap's own
 * format. Both creators check the sides first and return null on a bad size or a failed
 * allocation.
 */
#include "platform/gdi/GdiBitmap.h"

namespace plat {
namespace {

bool SizeAllowed(int width, int height)
{
    return width >= 1 && height >= 1 && width <= kMaxBitmapSide && height <= kMaxBitmapSide;
}

}  // namespace

void GdiBitmap::StoreRgb32(const QImage& drawn)
{
    const QImage::Format format = image.format();
    if (format == QImage::Format_Indexed8 || format == QImage::Format_Mono) {
        // Passing the image's own table keeps its colours and their order, so indexes keep their
        // meaning. The dither flags ask for nearest colours instead of patterns.
        image = drawn.convertToFormat(format, image.colorTable(),
                                      Qt::ThresholdDither | Qt::AvoidDither);
    } else {
        image = drawn.convertToFormat(format);
    }
}

BitmapHandle CreateCompatibleBitmap(int width, int height)
{
    if (!SizeAllowed(width, height)) {
        return nullptr;
    }
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) {
        return nullptr;
    }
    // QImage leaves new pixels uninitialised, so they need a fill.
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
    // For this format fill takes an index, here entry 0, black.
    image.fill(0);
    return std::make_shared<GdiBitmap>(GdiBitmap{std::move(image), 1, false});
}

}  // namespace plat
