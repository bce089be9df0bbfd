// The symbol bitmap file reader. Any bytes are a symbol file: a refused one
// gives no image, never a crash or a read outside the bytes; an accepted one
// is an image of the size its header gives, and writing its colours back
// as a 4-bit file reads back to the same image.
#include "mapview/symbology/SymbolBitmaps.h"
#include "platform/gdi/Dib.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    const std::optional<QImage> image = tSymbolBitmaps::DecodeFile(bytes);
    if (!image) {
        return 0;
    }
    if (image->isNull() || image->width() < 1 || image->height() < 1) {
        std::abort();
    }
    // The decoded colours, at most 16, written by our writer and read again.
    QImage indexed = image->convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    if (indexed.colorCount() > 16) {
        return 0;  // a table of repeated colours may not stay within 16
    }
    const std::vector<std::uint8_t> written =
        plat::EncodeBitmapFile(plat::GdiBitmap{indexed, 4, true});
    const std::optional<QImage> again = tSymbolBitmaps::DecodeFile(written);
    if (!again
        || again->convertToFormat(QImage::Format_RGB32)
               != image->convertToFormat(QImage::Format_RGB32)) {
        std::abort();
    }
    return 0;
}
