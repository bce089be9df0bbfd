#pragma once

#include "platform/gdi/GdiBitmap.h"

#include <QList>
#include <QRgb>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace plat {

/// The 40-byte header of a device-independent image, field by field.
struct BitmapInfoHeader
{
    std::uint32_t size = 40;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t sizeImage = 0;
    std::int32_t xPelsPerMeter = 0;
    std::int32_t yPelsPerMeter = 0;
    std::uint32_t clrUsed = 0;
    std::uint32_t clrImportant = 0;
};

inline constexpr std::uint32_t kBiRgb = 0;
inline constexpr std::uint32_t kBiBitfields = 3;
inline constexpr int kBitmapInfoHeaderSize = 40;

/// Bytes of one row: padded to 32 bits. 64-bit so that no size overflows.
constexpr std::int64_t DibRowBytes(std::int64_t width, int bitsPerPixel)
{
    return (width * bitsPerPixel + 31) / 32 * 4;
}

/// The header read from the start of a block (little-endian); nullopt when
/// the block is shorter than 40 bytes.
[[nodiscard]] std::optional<BitmapInfoHeader> ReadBitmapInfoHeader(
    std::span<const std::uint8_t> block);
/// The header's 40 bytes appended to a block.
void WriteBitmapInfoHeader(const BitmapInfoHeader& header, std::vector<std::uint8_t>& block);

/// Colour-table entries that follow the header: biClrUsed, or 2^bits when it
/// is 0, for 8 bits or less; biClrUsed for more. Masks are not counted.
[[nodiscard]] std::int64_t DibTableEntries(const BitmapInfoHeader& header);
/// Bytes between the header and the rows: the masks of BI_BITFIELDS and the
/// colour table.
[[nodiscard]] std::int64_t DibTableBytes(const BitmapInfoHeader& header);

/// A device-independent image checked and ready to read. Every read it
/// allows lies inside the block it was made from.
struct DibView
{
    BitmapInfoHeader header;
    int width = 0;
    int height = 0;  ///< rows, positive
    bool topDown = false;
    int bitsPerPixel = 0;
    /// Red, green and blue masks of 16 and 32 bits (BI_RGB gets its defaults).
    std::array<std::uint32_t, 3> masks{};
    /// 2^bits colours for 8 bits or less: the table, then entry 0 for every
    /// index past it.
    QList<QRgb> colours;
    std::int64_t rowBytes = 0;
    std::span<const std::uint8_t>
        rows;  ///< height × rowBytes, first row at the bottom unless topDown

    /// Row r as stored (0 the first stored row).
    [[nodiscard]] const std::uint8_t* Row(int r) const
    {
        return rows.data() + static_cast<std::int64_t>(r) * rowBytes;
    }
    /// The image row (0 at the top) of stored row r.
    [[nodiscard]] int ImageRow(int r) const { return topDown ? r : height - 1 - r; }
};

/// Reads header, colour table and rows of a packed image: header, masks and
/// table, then the rows. Nullopt for anything but a 40-byte header; a plane
/// count other than 1; bits other than 1, 4, 8, 16, 24 or 32; compression
/// other than BI_RGB (or BI_BITFIELDS with 16 or 32 bits); a table longer
/// than the depth allows; width not in 1..32767 or height 0 or beyond 32767
/// either way; rows that run past the block.
[[nodiscard]] std::optional<DibView> ReadPackedDib(std::span<const std::uint8_t> block);
/// The same for a header with its table in one block and the rows in another.
[[nodiscard]] std::optional<DibView> ReadDib(std::span<const std::uint8_t> info,
                                             std::span<const std::uint8_t> rows);

/// A screen-compatible bitmap (RGB32) of the image's colours.
[[nodiscard]] BitmapHandle CreateDIBitmap(const DibView& dib);
/// A DIB section of the image's depth and colours with its rows (GdiBitmap
/// describes the formats).
[[nodiscard]] BitmapHandle CreateDIBSection(const DibView& dib);
/// The bitmap as a packed image of its own depth: header (BI_RGB, the size of
/// the rows in biSizeImage), a full colour table for 1, 4 and 8 bits, the
/// rows bottom-up. 16 bits are 5-5-5, 32 bits leave the top byte 0.
[[nodiscard]] std::vector<std::uint8_t> GetDIBits(const GdiBitmap& bitmap);

/// Bytes of a bitmap file's own header ("BM", size, two reserved words, the
/// offset of the rows).
inline constexpr int kBitmapFileHeaderSize = 14;

/// The bitmap as a bitmap file: the file header, then GetDIBits. Empty when
/// GetDIBits is.
[[nodiscard]] std::vector<std::uint8_t> EncodeBitmapFile(const GdiBitmap& bitmap);

}  // namespace plat
