/*
 * Turns packed device-independent images into QImage-backed bitmaps and writes such bitmaps back
 * as packed blocks or whole bitmap files. Reading runs from ReadPackedDib, which finds where the
 * rows start, to ReadDib, which does the checks and fills a DibView; CreateDIBitmap and
 * CreateDIBSection then rely on those checks and test only for a failed image allocation. A
 * DibView borrows its rows, so the source block must outlive it. Writing goes through GetDIBits,
 * which EncodeBitmapFile wraps with a file header.
 */
#include "platform/gdi/Dib.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>

// Device-independent images in the old system's layout, read with every
// access bounded by the block: they come from BMP files.

namespace plat {
namespace {

// The section formats share their row bytes with the packed rows, which are
// little-endian.
static_assert(std::endian::native == std::endian::little);

// Assembles the value byte by byte, so p may have any alignment; the caller must have checked that
// four bytes are there.
std::uint32_t Read32(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16)
           | (std::uint32_t{p[3]} << 24);
}

std::uint16_t Read16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

void Append32(std::vector<std::uint8_t>& block, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        block.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

void Append16(std::vector<std::uint8_t>& block, std::uint16_t value)
{
    block.push_back(static_cast<std::uint8_t>(value));
    block.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Masks are in the order red, green, blue. The 5-5-5 and 8-8-8 sets are what ReadDib fills in when
// the image carries no masks; 5-6-5 is only compared against, to pick a matching QImage format.
constexpr std::array<std::uint32_t, 3> kMasks555 = {0x7C00, 0x03E0, 0x001F};
constexpr std::array<std::uint32_t, 3> kMasks565 = {0xF800, 0x07E0, 0x001F};
constexpr std::array<std::uint32_t, 3> kMasks888 = {0xFF0000, 0x00FF00, 0x0000FF};

// Shared by ReadDib and GetDIBits, so both directions accept the same depths.
bool KnownDepth(int bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

/// One colour channel of a bit-field pixel.
struct Channel
{
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    explicit Channel(std::uint32_t m)
        : mask(m)
    {
        // A zero mask must skip this: countr_zero would give 32, and shifting a 32-bit value by 32
        // is undefined. For 0x07E0 the shift is 5 and the width 6. A mask with gaps counts its
        // full span from lowest to highest set bit.
        if (m != 0) {
            shift = std::countr_zero(m);
            bits = static_cast<int>(std::bit_width(m >> shift));
        }
    }

    /// The channel as 8 bits; narrower fields repeat their bits downwards
    /// (5 bits abcde give abcdeabc), so that full scale stays full scale.
    [[nodiscard]] std::uint8_t Extract(std::uint32_t pixel) const
    {
        if (bits == 0) {
            return 0;
        }
        const std::uint32_t value = (pixel & mask) >> shift;
        // Wide fields keep their top 8 bits; a 10-bit value of 0x3FF is shifted by 2 and gives
        // 0xFF.
        if (bits >= 8) {
            return static_cast<std::uint8_t>(value >> (bits - 8));
        }
        std::uint32_t wide = value << (8 - bits);
        // Each pass doubles the number of valid bits. The 5-bit value 10000 starts as 0x80 and
        // becomes 0x84 in one pass; a single set bit goes 0x80, 0xC0, 0xF0, 0xFF in three.
        for (int filled = bits; filled < 8; filled *= 2) {
            wide |= wide >> filled;
        }
        return static_cast<std::uint8_t>(wide);
    }
};

/// One stored row as opaque colours.
void DecodeRow(const DibView& dib, const std::uint8_t* row, QRgb* out)
{
    const int w = dib.width;
    switch (dib.bitsPerPixel) {
    case 1:
        for (int x = 0; x < w; ++x) {
            // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5. The
            // index needs no range check because ReadDib fills the table to 2^bits colours.
            out[x] = dib.colours[(row[x >> 3] >> (7 - (x & 7))) & 1];
        }
        return;
    case 4:
        for (int x = 0; x < w; ++x) {
            // Two pixels share a byte, the even x in the high nibble.
            out[x] = dib.colours[(x & 1) != 0 ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4)];
        }
        return;
    case 8:
        for (int x = 0; x < w; ++x) {
            out[x] = dib.colours[row[x]];
        }
        return;
    case 24:
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = row + std::ptrdiff_t{3} * x;
            out[x] = qRgb(p[2], p[1], p[0]);
        }
        return;
    default:
        break;
    }
    // Only 16 and 32 bits get here. The channels are worked out once per row, not per pixel.
    const Channel red(dib.masks[0]);
    const Channel green(dib.masks[1]);
    const Channel blue(dib.masks[2]);
    for (int x = 0; x < w; ++x) {
        const std::uint32_t pixel = dib.bitsPerPixel == 16 ? Read16(row + std::ptrdiff_t{2} * x)
                                                           : Read32(row + std::ptrdiff_t{4} * x);
        out[x] = qRgb(red.Extract(pixel), green.Extract(pixel), blue.Extract(pixel));
    }
}

QImage DecodeToRgb32(const DibView& dib)
{
    QImage image(dib.width, dib.height, QImage::Format_RGB32);
    // QImage reports a failed allocation as a null image, whose scan lines must not be touched;
    // the callers pass the null on.
    if (image.isNull()) {
        return image;
    }
    for (int r = 0; r < dib.height; ++r) {
        // ImageRow undoes the bottom-up order: with height 3, stored row 0 lands in image row 2,
        // while a top-down image keeps its order.
        DecodeRow(dib, dib.Row(r), reinterpret_cast<QRgb*>(image.scanLine(dib.ImageRow(r))));
    }
    return image;
}

/// Copies the leading `bytes` of every stored row into the image's rows.
void CopyRows(const DibView& dib, QImage& image, std::int64_t bytes)
{
    // The caller picks `bytes` so that it fits both the stored row and the image's scan line;
    // nothing is checked here.
    for (int r = 0; r < dib.height; ++r) {
        std::memcpy(image.scanLine(dib.ImageRow(r)), dib.Row(r), static_cast<std::size_t>(bytes));
    }
}

}  // namespace

std::optional<BitmapInfoHeader> ReadBitmapInfoHeader(std::span<const std::uint8_t> block)
{
    // This length check covers all the fixed offsets below, the last of which reads bytes 36 to
    // 39. The values themselves are not judged here; that is left to ReadDib.
    if (block.size() < static_cast<std::size_t>(kBitmapInfoHeaderSize)) {
        return std::nullopt;
    }
    const std::uint8_t* p = block.data();
    BitmapInfoHeader h;
    h.size = Read32(p);
    h.width = static_cast<std::int32_t>(Read32(p + 4));
    h.height = static_cast<std::int32_t>(Read32(p + 8));
    h.planes = Read16(p + 12);
    h.bitCount = Read16(p + 14);
    h.compression = Read32(p + 16);
    h.sizeImage = Read32(p + 20);
    h.xPelsPerMeter = static_cast<std::int32_t>(Read32(p + 24));
    h.yPelsPerMeter = static_cast<std::int32_t>(Read32(p + 28));
    h.clrUsed = Read32(p + 32);
    h.clrImportant = Read32(p + 36);
    return h;
}

void WriteBitmapInfoHeader(const BitmapInfoHeader& h, std::vector<std::uint8_t>& block)
{
    // The order and widths must mirror the offsets in ReadBitmapInfoHeader, since EncodeBitmapFile
    // reads back what is written here.
    Append32(block, h.size);
    Append32(block, static_cast<std::uint32_t>(h.width));
    Append32(block, static_cast<std::uint32_t>(h.height));
    Append16(block, h.planes);
    Append16(block, h.bitCount);
    Append32(block, h.compression);
    Append32(block, h.sizeImage);
    Append32(block, static_cast<std::uint32_t>(h.xPelsPerMeter));
    Append32(block, static_cast<std::uint32_t>(h.yPelsPerMeter));
    Append32(block, h.clrUsed);
    Append32(block, h.clrImportant);
}

std::int64_t DibTableEntries(const BitmapInfoHeader& header)
{
    // A count of 0 means a full table, so 4 bits give 16 entries. ReadPackedDib calls this before
    // the depth is checked, so the header may still hold any values.
    if (header.bitCount <= 8 && header.clrUsed == 0) {
        return std::int64_t{1} << header.bitCount;
    }
    return header.clrUsed;
}

std::int64_t DibTableBytes(const BitmapInfoHeader& header)
{
    // Three 32-bit masks take 12 bytes, and each colour entry takes 4. The 64-bit sum cannot wrap
    // even for a clrUsed of 0xFFFFFFFF. A full 8-bit table without masks gives 1024.
    const std::int64_t masks = header.compression == kBiBitfields ? 12 : 0;
    return masks + 4 * DibTableEntries(header);
}

std::optional<DibView> ReadDib(std::span<const std::uint8_t> info,
                               std::span<const std::uint8_t> rows)
{
    const std::optional<BitmapInfoHeader> header = ReadBitmapInfoHeader(info);
    if (!header || header->size != static_cast<std::uint32_t>(kBitmapInfoHeaderSize)
        || header->planes != 1) {
        return std::nullopt;
    }
    const int bits = header->bitCount;
    if (!KnownDepth(bits)) {
        return std::nullopt;
    }
    const bool bitfields = header->compression == kBiBitfields;
    // Masks make sense only for 16 and 32 bits; every other compression value is refused, so the
    // rows are known to be uncompressed.
    if (header->compression != kBiRgb && !(bitfields && (bits == 16 || bits == 32))) {
        return std::nullopt;
    }
    // A longer table would push the colour list past the 2^bits entries that DibView promises.
    if (bits <= 8 && header->clrUsed > (1u << bits)) {
        return std::nullopt;
    }
    // Widening comes before abs because the most negative 32-bit height has no positive
    // counterpart in 32 bits. As 2147483648 it is then refused by the side limit.
    const std::int64_t height = std::abs(std::int64_t{header->height});
    if (header->width < 1 || header->width > kMaxBitmapSide || height < 1
        || height > kMaxBitmapSide) {
        return std::nullopt;
    }
    const std::int64_t tableBytes = DibTableBytes(*header);
    // Once this passes, the reads of masks and colours further down stay inside info.
    if (kBitmapInfoHeaderSize + tableBytes > static_cast<std::int64_t>(info.size())) {
        return std::nullopt;
    }
    DibView dib;
    dib.header = *header;
    dib.width = header->width;
    dib.height = static_cast<int>(height);
    dib.topDown = header->height < 0;
    dib.bitsPerPixel = bits;
    // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, which round up to 16 bytes.
    dib.rowBytes = DibRowBytes(dib.width, bits);
    // At the largest sides and 32 bits this is 131068 * 32767 = 4294705156, too much for a signed
    // 32-bit integer.
    const std::int64_t rowsBytes = dib.rowBytes * height;
    if (rowsBytes > static_cast<std::int64_t>(rows.size())) {
        return std::nullopt;
    }
    // The span is cut to exactly the rows needed, so trailing bytes are ignored. It still points
    // into the caller's memory.
    dib.rows = rows.first(static_cast<std::size_t>(rowsBytes));

    const std::uint8_t* table = info.data() + kBitmapInfoHeaderSize;
    if (bitfields) {
        dib.masks = {Read32(table), Read32(table + 4), Read32(table + 8)};
        // The masks stand before the colour table, so the table pointer moves past them.
        table += 12;
    } else if (bits == 16) {
        dib.masks = kMasks555;
    } else if (bits == 32) {
        dib.masks = kMasks888;
    }
    if (bits <= 8) {
        const std::int64_t entries = DibTableEntries(*header);
        dib.colours.reserve(std::int64_t{1} << bits);
        for (std::int64_t i = 0; i < entries; ++i) {
            const std::uint8_t* q = table + 4 * i;
            // Entries are stored blue, green, red and a fourth byte that is ignored; qRgb makes
            // the colour opaque.
            dib.colours.push_back(qRgb(q[2], q[1], q[0]));
        }
        // There is at least one entry, as a clrUsed of 0 has become 2^bits. With 4 bits and
        // clrUsed 3, thirteen copies of entry 0 follow, so every possible pixel value has a
        // colour.
        const QRgb first = dib.colours.front();
        while (dib.colours.size() < (qsizetype{1} << bits)) {
            dib.colours.push_back(first);
        }
    }
    return dib;
}

std::optional<DibView> ReadPackedDib(std::span<const std::uint8_t> block)
{
    // The header is read here just to find the split; ReadDib reads it again and does the real
    // validation.
    const std::optional<BitmapInfoHeader> header = ReadBitmapInfoHeader(block);
    if (!header) {
        return std::nullopt;
    }
    const std::int64_t offset = kBitmapInfoHeaderSize + DibTableBytes(*header);
    // Splitting a span beyond its size is undefined, so this check must come before first and
    // subspan.
    if (offset > static_cast<std::int64_t>(block.size())) {
        return std::nullopt;
    }
    const auto split = static_cast<std::size_t>(offset);
    return ReadDib(block.first(split), block.subspan(split));
}

BitmapHandle CreateDIBitmap(const DibView& dib)
{
    QImage image = DecodeToRgb32(dib);
    if (image.isNull()) {
        return nullptr;
    }
    // The result is tagged 32 bits whatever the source depth, and is not marked as a section.
    return std::make_shared<GdiBitmap>(GdiBitmap{std::move(image), 32, false});
}

BitmapHandle CreateDIBSection(const DibView& dib)
{
    QImage image;
    switch (dib.bitsPerPixel) {
    case 1:
        image = QImage(dib.width, dib.height, QImage::Format_Mono);
        if (!image.isNull()) {
            image.setColorTable(dib.colours);
            // QImage pads its scan lines to 32 bits too, so the whole stored row fits, and both
            // sides put the leftmost pixel in the highest bit.
            CopyRows(dib, image, dib.rowBytes);
        }
        break;
    case 4:
        image = QImage(dib.width, dib.height, QImage::Format_Indexed8);
        if (!image.isNull()) {
            image.setColorTable(dib.colours);
            for (int r = 0; r < dib.height; ++r) {
                const std::uint8_t* in = dib.Row(r);
                uchar* out = image.scanLine(dib.ImageRow(r));
                for (int x = 0; x < dib.width; ++x) {
                    // There is no 4-bit format in use here, so each nibble becomes a byte of its
                    // own. The bitmap is still tagged 4 bits at the end, which tells GetDIBits to
                    // pack the pixels again.
                    out[x] = (x & 1) != 0 ? (in[x >> 1] & 0x0F) : (in[x >> 1] >> 4);
                }
            }
        }
        break;
    case 8:
        image = QImage(dib.width, dib.height, QImage::Format_Indexed8);
        if (!image.isNull()) {
            image.setColorTable(dib.colours);
            CopyRows(dib, image, dib.width);
        }
        break;
    case 16:
        // These two mask sets have a QImage format with the same bits, so rows are copied
        // unchanged. Other masks are decoded to RGB32, though the bitmap keeps its 16-bit tag.
        if (dib.masks == kMasks555 || dib.masks == kMasks565) {
            image = QImage(dib.width, dib.height,
                           dib.masks == kMasks555 ? QImage::Format_RGB555 : QImage::Format_RGB16);
            if (!image.isNull()) {
                CopyRows(dib, image, std::int64_t{2} * dib.width);
            }
        } else {
            image = DecodeToRgb32(dib);
        }
        break;
    case 24:
        // BGR888 has the stored byte order of blue, green, red, so no swapping is needed.
        image = QImage(dib.width, dib.height, QImage::Format_BGR888);
        if (!image.isNull()) {
            CopyRows(dib, image, std::int64_t{3} * dib.width);
        }
        break;
    default:
        if (dib.masks == kMasks888) {
            image = QImage(dib.width, dib.height, QImage::Format_RGB32);
            if (!image.isNull()) {
                CopyRows(dib, image, std::int64_t{4} * dib.width);
                // RGB32 keeps the top byte at 0xFF; the rows leave it free.
                for (int y = 0; y < dib.height; ++y) {
                    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                    for (int x = 0; x < dib.width; ++x) {
                        line[x] |= 0xFF000000u;
                    }
                }
            }
        } else {
            image = DecodeToRgb32(dib);
        }
        break;
    }
    // One test catches a failed allocation in any of the branches above.
    if (image.isNull()) {
        return nullptr;
    }
    return std::make_shared<GdiBitmap>(GdiBitmap{std::move(image), dib.bitsPerPixel, true});
}

std::vector<std::uint8_t> GetDIBits(const GdiBitmap& bitmap)
{
    const QImage& image = bitmap.image;
    const int bits = bitmap.bitsPerPixel;
    // An empty result stands for failure, which EncodeBitmapFile passes on.
    if (image.isNull() || !KnownDepth(bits)) {
        return {};
    }
    const int w = image.width();
    const int h = image.height();
    const std::int64_t rowBytes = DibRowBytes(w, bits);

    BitmapInfoHeader header;
    header.width = w;
    header.height = h;
    header.bitCount = static_cast<std::uint16_t>(bits);
    // For sides up to kMaxBitmapSide the largest product, 4294705156, still fits the unsigned
    // 32-bit field.
    header.sizeImage = static_cast<std::uint32_t>(rowBytes * h);
    std::vector<std::uint8_t> block;
    const std::int64_t entries = bits <= 8 ? (std::int64_t{1} << bits) : 0;
    block.reserve(static_cast<std::size_t>(kBitmapInfoHeaderSize + 4 * entries + rowBytes * h));
    WriteBitmapInfoHeader(header, block);
    const QList<QRgb> table = image.colorTable();
    for (std::int64_t i = 0; i < entries; ++i) {
        // The header announces a full table, so entries the image lacks are written as black.
        const QRgb c = i < table.size() ? table[i] : 0u;
        block.insert(block.end(),
                     {static_cast<std::uint8_t>(qBlue(c)), static_cast<std::uint8_t>(qGreen(c)),
                      static_cast<std::uint8_t>(qRed(c)), 0});
    }

    const std::size_t rowsStart = block.size();
    // The zero fill matters later: it supplies row padding, the top byte of converted 32-bit
    // pixels, and the clear bytes that 4-bit packing ORs into.
    block.resize(rowsStart + static_cast<std::size_t>(rowBytes * h), 0);
    // Depths above 8 bits are read from RGB32 unless the image already has
    // the row layout.
    const bool direct = (bits == 16 && image.format() == QImage::Format_RGB555)
                        || (bits == 24 && image.format() == QImage::Format_BGR888)
                        || (bits == 32 && image.format() == QImage::Format_RGB32);
    const QImage colours =
        bits > 8 && !direct ? image.convertToFormat(QImage::Format_RGB32) : QImage();
    for (int r = 0; r < h; ++r) {
        std::uint8_t* out = block.data() + rowsStart + static_cast<std::size_t>(rowBytes * r);
        // Output is bottom-up: the first row written is the image's last.
        const int y = h - 1 - r;
        const uchar* in = image.constScanLine(y);
        switch (bits) {
        case 1:
            std::memcpy(out, in, static_cast<std::size_t>(rowBytes));
            break;
        case 4:
            for (int x = 0; x < w; ++x) {
                // Even pixels go to the high nibble, so indexes 3 and 10 pack into 0x3A.
                out[x >> 1] |=
                    static_cast<std::uint8_t>((x & 1) != 0 ? (in[x] & 0x0F) : (in[x] & 0x0F) << 4);
            }
            break;
        case 8:
            std::memcpy(out, in, static_cast<std::size_t>(w));
            break;
        default:
            if (direct) {
                std::memcpy(out, in, static_cast<std::size_t>(w) * (bits / 8));
                if (bits == 32) {
                    for (int x = 0; x < w; ++x) {
                        // RGB32 holds 0xFF in this byte, while the packed form leaves it 0.
                        out[4 * x + 3] = 0;
                    }
                }
                break;
            }
            const auto* line = reinterpret_cast<const QRgb*>(colours.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                const QRgb c = line[x];
                if (bits == 16) {
                    // Each channel keeps its top 5 bits: pure red becomes 31 << 10 = 0x7C00,
                    // stored as the bytes 00 7C.
                    const auto v = static_cast<std::uint16_t>(
                        ((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3));
                    out[std::ptrdiff_t{2} * x] = static_cast<std::uint8_t>(v);
                    out[std::ptrdiff_t{2} * x + 1] = static_cast<std::uint8_t>(v >> 8);
                } else {
                    // Serves 24 and 32 bits with a step of 3 or 4 bytes.
                    std::uint8_t* p = out + std::ptrdiff_t{bits / 8} * x;
                    p[0] = static_cast<std::uint8_t>(qBlue(c));
                    p[1] = static_cast<std::uint8_t>(qGreen(c));
                    p[2] = static_cast<std::uint8_t>(qRed(c));
                }
            }
            break;
        }
    }
    return block;
}

std::vector<std::uint8_t> EncodeBitmapFile(const GdiBitmap& bitmap)
{
    std::vector<std::uint8_t> packed = GetDIBits(bitmap);
    if (packed.empty()) {
        return {};
    }
    // GetDIBits leaves biClrUsed 0 and writes the full table of its depth.
    const std::optional<BitmapInfoHeader> header = ReadBitmapInfoHeader(packed);
    // The header can be dereferenced because a non-empty block starts with a full one. Rows start
    // at 14 + 40 = 54 for 24 bits, and at 1078 for 8 bits with its 1024-byte table.
    const auto rowsAt = static_cast<std::uint32_t>(kBitmapFileHeaderSize + kBitmapInfoHeaderSize
                                                   + DibTableBytes(*header));
    const std::uint32_t fileSize =
        static_cast<std::uint32_t>(kBitmapFileHeaderSize + packed.size());
    std::vector<std::uint8_t> file;
    file.reserve(fileSize);
    file.push_back('B');
    file.push_back('M');
    // The middle zero covers both reserved words at once. With the two letters this makes 2 + 3 *
    // 4 = 14 bytes, the size that rowsAt counts on.
    for (const std::uint32_t value : {fileSize, 0u, rowsAt}) {
        for (int shift = 0; shift < 32; shift += 8) {
            file.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    }
    file.insert(file.end(), packed.begin(), packed.end());
    return file;
}

}  // namespace plat
