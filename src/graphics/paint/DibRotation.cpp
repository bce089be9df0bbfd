/*
 * Turns a packed DIB by inverse mapping: the four corners are rotated to size the result, then
 * each result pixel is rotated back to find the source pixel it shows. Pixels are copied whole and
 * never blended, so palette indexes keep their meaning and the colour table can be carried over as
 * it is. The result is built front to back in one buffer, as header, masks and table, then rows.
 * The background is encoded for the depth once, before the pixel loop.
 */
#include "graphics/paint/DibRotation.h"

#include "platform/gdi/Dib.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

// Rounds toward zero, for corners and samples alike: -1.5 gives -1, and -0.4 gives 0, which the
// bounds test then accepts as column or row 0.
std::int64_t Truncate(double v)
{
    return static_cast<std::int64_t>(std::trunc(v));
}

/// The background as stored for the depth (see RotatePackedDib), little-endian.
std::array<std::uint8_t, 4> BackgroundValue(const plat::DibView& dib, const tColor& colour)
{
    const std::uint8_t r = colour.GetRed();
    const std::uint8_t g = colour.GetGreen();
    const std::uint8_t b = colour.GetBlue();
    switch (dib.bitsPerPixel) {
    case 1: {
        // Only pure white sets the bit. The whole byte is 0xFF or 0x00 because it is used to fill
        // eight pixels at a time.
        const bool white = r == 255 && g == 255 && b == 255;
        return {static_cast<std::uint8_t>(white ? 0xFF : 0x00), 0, 0, 0};
    }
    case 4:
    case 8: {
        std::uint8_t index = 0;
        // The smaller of the two counts bounds the search, so a header that announces more entries
        // than were read cannot run it past the end.
        const std::int64_t entries =
            std::min<std::int64_t>(plat::DibTableEntries(dib.header), dib.colours.size());
        for (std::int64_t i = 0; i < entries; ++i) {
            if (dib.colours[i] == qRgb(r, g, b)) {
                index = static_cast<std::uint8_t>(i);
                break;
            }
        }
        if (dib.bitsPerPixel == 4) {
            // Both nibbles take the index so that one byte fills two pixels: index 3 becomes 0x33.
            index = static_cast<std::uint8_t>(index | (index << 4));
        }
        return {index, 0, 0, 0};
    }
    case 16: {
        // Rows without masks are 5-5-5; only masks can make them 5-6-5.
        const bool rgb565 = dib.header.compression == plat::kBiBitfields && dib.masks[0] != 0x7C00;
        // Pure red gives 31 << 11 = 0xF800 in 5-6-5 and 31 << 10 = 0x7C00 in 5-5-5. The low byte
        // is stored first.
        const auto v =
            rgb565 ? static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3))
                   : static_cast<std::uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
        return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), 0, 0};
    }
    default:
        // Blue comes first in memory. The fourth byte is copied only at 32 bits, since the loop
        // takes bits / 8 bytes.
        return {b, g, r, 0};
    }
}

}  // namespace

tPackedDib RotatePackedDib(std::span<const std::uint8_t> packed,
                           double angle,
                           const tColor& background,
                           bool centres)
{
    const std::optional<plat::DibView> source = plat::ReadPackedDib(packed);
    // The angle has to be finite before any corner is computed: its sine would otherwise be NaN,
    // and converting NaN to an integer is undefined.
    if (!source || source->topDown || !std::isfinite(angle)) {
        return {};
    }
    const plat::DibView& dib = *source;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double w = dib.width;
    const double h = dib.height;
    // Corners (0, 0), (0, h), (w, h) and (w, 0) under x' = x·c - y·s and y' = x·s + y·c. A 4 × 2
    // image at a quarter turn spans x from -2 to 0 and y from 0 to 4, so the result is 2 × 4.
    const std::array<std::int64_t, 4> xs = {0, Truncate(-h * s), Truncate(w * c - h * s),
                                            Truncate(w * c)};
    const std::array<std::int64_t, 4> ys = {0, Truncate(h * c), Truncate(w * s + h * c),
                                            Truncate(w * s)};
    const std::int64_t minX = *std::min_element(xs.begin(), xs.end());
    const std::int64_t maxX = *std::max_element(xs.begin(), xs.end());
    const std::int64_t minY = *std::min_element(ys.begin(), ys.end());
    const std::int64_t maxY = *std::max_element(ys.begin(), ys.end());
    const std::int64_t newWidth = maxX - minX;
    const std::int64_t newHeight = maxY - minY;
    // Tested before anything is allocated. Truncation can leave a side of 0: a 1 × 1 image at 45
    // degrees has width 0 and gives an empty result.
    if (newWidth < 1 || newHeight < 1 || newWidth > plat::kMaxBitmapSide
        || newHeight > plat::kMaxBitmapSide) {
        return {};
    }

    const int bits = dib.bitsPerPixel;
    const std::int64_t rowBytes = plat::DibRowBytes(newWidth, bits);
    // Starts from the source header so that depth, compression and colour counts still describe
    // the masks and table copied below.
    plat::BitmapInfoHeader header = dib.header;
    header.width = static_cast<std::int32_t>(newWidth);
    header.height = static_cast<std::int32_t>(newHeight);
    // The product is formed in 64 bits: 32767 × 32767 pixels of 32 bits take 4,294,705,156 bytes,
    // too many for an int but within this unsigned field.
    header.sizeImage = static_cast<std::uint32_t>(rowBytes * newHeight);

    tPackedDib result;
    const std::int64_t tableBytes = plat::DibTableBytes(dib.header);
    result.reserve(
        static_cast<std::size_t>(plat::kBitmapInfoHeaderSize + tableBytes + rowBytes * newHeight));
    plat::WriteBitmapInfoHeader(header, result);
    // Masks and colour table as the header sizes them.
    const auto* table = packed.data() + plat::kBitmapInfoHeaderSize;
    result.insert(result.end(), table, table + tableBytes);
    const std::size_t rowsStart = result.size();
    result.resize(rowsStart + static_cast<std::size_t>(rowBytes * newHeight), 0);

    const std::array<std::uint8_t, 4> fill = BackgroundValue(dib, background);
    // Up to 8 bits the background is laid down here, so the loop skips uncovered pixels. Deeper
    // pixels span several bytes and are written one by one.
    if (bits <= 8) {
        std::fill(result.begin() + static_cast<std::ptrdiff_t>(rowsStart), result.end(), fill[0]);
    }
    // 0 for 1 and 4 bits, whose cases below address bits and nibbles instead.
    const int pixelBytes = bits / 8;
    const double offset = centres ? 0.5 : 0.0;
    for (std::int64_t dy = 0; dy < newHeight; ++dy) {
        std::uint8_t* out = result.data() + rowsStart + dy * rowBytes;
        const double y = static_cast<double>(minY + dy) + offset;
        for (std::int64_t dx = 0; dx < newWidth; ++dx) {
            const double x = static_cast<double>(minX + dx) + offset;
            // The inverse rotation, from result to source. In the 4 × 2 quarter turn with centres,
            // result pixel (0, 0) is x = -1.5, y = 0.5, which gives sx = 0 and sy = 1.
            const std::int64_t sx = Truncate(x * c + y * s);
            const std::int64_t sy = Truncate(y * c - x * s);
            const bool inside = sx >= 0 && sy >= 0 && sx < dib.width && sy < dib.height;
            if (!inside) {
                if (bits > 8) {
                    std::memcpy(out + dx * pixelBytes, fill.data(),
                                static_cast<std::size_t>(pixelBytes));
                }
                continue;
            }
            const std::uint8_t* in = dib.Row(static_cast<int>(sy));
            switch (bits) {
            // The leftmost pixel is the highest bit: column 10 is byte 1, shifted right by 5. The
            // bit is cleared as well as set, because a white background has already filled the row
            // with ones.
            case 1: {
                const bool on = ((in[sx >> 3] >> (7 - (sx & 7))) & 1) != 0;
                const auto mask = static_cast<std::uint8_t>(0x80u >> (dx & 7));
                out[dx >> 3] =
                    static_cast<std::uint8_t>(on ? (out[dx >> 3] | mask) : (out[dx >> 3] & ~mask));
                break;
            }
            case 4: {
                // The nibble moves to the other half when the two columns
                // differ in parity.
                const int value = (sx & 1) != 0 ? (in[sx >> 1] & 0x0F) : (in[sx >> 1] >> 4);
                std::uint8_t& byte = out[dx >> 1];
                byte = (dx & 1) != 0 ? static_cast<std::uint8_t>((byte & 0xF0) | value)
                                     : static_cast<std::uint8_t>((byte & 0x0F) | (value << 4));
                break;
            }
            default:
                std::memcpy(out + dx * pixelBytes, in + sx * pixelBytes,
                            static_cast<std::size_t>(pixelBytes));
                break;
            }
        }
    }
    return result;
}
