/*
 * Builds small device-independent bitmaps byte by byte, sends them through creation, reading back
 * and rotation, and compares the stored bytes. Info makes the header and colour table, Pack the
 * padded rows, and Section joins the two into a bitmap; Split takes a packed image apart again for
 * comparison. Rows are listed bottom first throughout, as they are stored, so the last row in a
 * list is the top line of the picture.
 */
#include "graphics/paint/Bitmap.h"
#include "graphics/paint/DibFunctions.h"
#include "graphics/paint/DibRotation.h"
#include "platform/gdi/Dib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::uint32_t>>;  // stored order: bottom row first

/// A header and a colour table of `entries` entries: entry i is red i·16 + 3,
/// green i·16 + 2, blue i·16 + 1.
std::vector<std::uint8_t> Info(int bits,
                               int width,
                               int height,
                               int entries,
                               std::uint32_t clrUsed = 0)
{
    plat::BitmapInfoHeader header;
    header.width = width;
    header.height = height;
    header.bitCount = static_cast<std::uint16_t>(bits);
    header.clrUsed = clrUsed;
    std::vector<std::uint8_t> info;
    plat::WriteBitmapInfoHeader(header, info);
    for (int i = 0; i < entries; ++i) {
        // The value wraps at 256, so in a table of 256 entries the colours repeat every 16
        // entries: entry 16 gives 257, stored as 1, the same as entry 0. Entries are stored in the
        // order blue, green, red, zero.
        const auto v = static_cast<std::uint8_t>(i * 16 + 1);
        info.insert(info.end(),
                    {v, static_cast<std::uint8_t>(v + 1), static_cast<std::uint8_t>(v + 2), 0});
    }
    return info;
}

/// Packs pixel values (indices, or 24/32-bit values as 0xRRGGBB) into rows.
std::vector<std::uint8_t> Pack(int bits, int width, const Rows& rows)
{
    // Each row is padded to the length DibRowBytes gives. The buffer must start at zero, because
    // the 1-bit and 4-bit cases only OR their bits in, and because the padding is compared as
    // well.
    const auto rowBytes = static_cast<std::size_t>(plat::DibRowBytes(width, bits));
    std::vector<std::uint8_t> out(rowBytes * rows.size(), 0);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::uint8_t* row = out.data() + r * rowBytes;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = rows[r][static_cast<std::size_t>(x)];
            switch (bits) {
            case 1:
                // The leftmost pixel takes the highest bit: x 0 is shifted by 7, and x 8 starts
                // the next byte, again at 7.
                row[x / 8] |= static_cast<std::uint8_t>(v << (7 - x % 8));
                break;
            case 4:
                // Two pixels share a byte, the even x in the high half: 1 and 2 become 0x12.
                row[x / 2] |= static_cast<std::uint8_t>(x % 2 != 0 ? v : v << 4);
                break;
            case 8:
                row[x] = static_cast<std::uint8_t>(v);
                break;
            default:
                // Bytes go out lowest first, so 0x123456 is stored as 56 34 12. With 32 bits the
                // fourth byte stays zero.
                for (int b = 0; b < bits / 8 && b < 3; ++b) {
                    row[x * (bits / 8) + b] = static_cast<std::uint8_t>(v >> (8 * b));
                }
                break;
            }
        }
    }
    return out;
}

/// Header fields, table and rows of a packed image, read back by hand.
struct Unpacked
{
    plat::BitmapInfoHeader header;
    std::vector<std::uint8_t> table;
    std::vector<std::uint8_t> rows;
};

Unpacked Split(const std::vector<std::uint8_t>& packed)
{
    Unpacked u;
    // The result is used unchecked, so the argument must start with a readable header; an empty
    // packed image must not come here.
    u.header = *plat::ReadBitmapInfoHeader(packed);
    const auto tableBytes = static_cast<std::size_t>(plat::DibTableBytes(u.header));
    u.table.assign(packed.begin() + 40,
                   packed.begin() + 40 + static_cast<std::ptrdiff_t>(tableBytes));
    u.rows.assign(packed.begin() + 40 + static_cast<std::ptrdiff_t>(tableBytes), packed.end());
    return u;
}

// A round trip: what CreateDIBFromInfo was given must come back from GetDIB unchanged in size,
// depth, table and rows. The odd widths matter because they leave part of the last byte and the
// padding unused; 9 pixels at 1 bit, for instance, need a second byte for a single pixel.
TEST(Dib, SectionGivesItsRowsAndColoursBack)
{
    const struct
    {
        const char* name;
        int bits;
        int width;
        Rows rows;
    } cases[] = {
        {"4 bits, odd width", 4, 5, {{1, 2, 3, 4, 5}, {15, 14, 13, 12, 11}, {0, 9, 0, 9, 0}}},
        {"8 bits", 8, 3, {{0, 17, 255}, {128, 1, 2}}},
        {"24 bits", 24, 3, {{0x123456, 0xFFFFFF, 0x000001}, {0xABCDEF, 0x010203, 0x808080}}},
        {"32 bits", 32, 2, {{0x123456, 0xFFFFFF}, {0x000000, 0x7F8081}}},
        {"1 bit, forced", 1, 9, {{1, 0, 1, 1, 0, 0, 1, 0, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int entries = c.bits <= 8 ? 1 << c.bits : 0;
        const auto height = static_cast<int>(c.rows.size());
        const std::vector<std::uint8_t> info = Info(c.bits, c.width, height, entries);
        const std::vector<std::uint8_t> rows = Pack(c.bits, c.width, c.rows);
        tBitmap bitmap;
        // The last argument forces a section. A 1-bit image would otherwise become a monochrome
        // device bitmap, which the next test covers, while this one needs its table kept.
        ASSERT_TRUE(bitmap.Attach(CreateDIBFromInfo(info, rows, true)));
        EXPECT_TRUE(bitmap.GetHandle()->section);
        EXPECT_EQ(bitmap.GetHandle()->bitsPerPixel, c.bits);

        const Unpacked back = Split(bitmap.GetDIB(nullptr));
        EXPECT_EQ(back.header.width, c.width);
        EXPECT_EQ(back.header.height, height);
        EXPECT_EQ(back.header.bitCount, c.bits);
        EXPECT_EQ(back.header.sizeImage, rows.size());
        EXPECT_EQ(back.table, std::vector<std::uint8_t>(info.begin() + 40, info.end()));
        EXPECT_EQ(back.rows, rows);
    }
}

TEST(Dib, OneBitWithoutForceIsAMonochromeDeviceBitmap)
{
    // Entry 0 white, entry 1 black: the device bitmap holds 1 for white.
    std::vector<std::uint8_t> info = Info(1, 3, 1, 0);
    // The table is added by hand because Info would not make black and white entries. Index 0 is
    // white here, so the indices 0, 1, 0 must show as white, black, white: the table decides, not
    // the raw bit.
    info.insert(info.end(), {255, 255, 255, 0, 0, 0, 0, 0});
    const std::vector<std::uint8_t> rows = Pack(1, 3, {{0, 1, 0}});
    const plat::BitmapHandle mono = CreateDIBFromInfo(info, rows, false);
    ASSERT_NE(mono, nullptr);
    EXPECT_TRUE(mono->IsMonochromeDevice());
    EXPECT_EQ(mono->image.pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(mono->image.pixel(1, 0), 0xFF000000u);
    EXPECT_EQ(mono->image.pixel(2, 0), 0xFFFFFFFFu);
}

TEST(Dib, BadInfoGivesNull)
{
    const std::vector<std::uint8_t> rows(64, 0);
    // A 4-bit image can address 16 colours, so a header that claims 17 is refused.
    std::vector<std::uint8_t> tooManyColours = Info(4, 2, 2, 17, 17);
    EXPECT_EQ(CreateDIBFromInfo(tooManyColours, rows, true), nullptr);
    EXPECT_EQ(CreateDIBFromInfo(Info(8, 0, 2, 256), rows, true), nullptr);
    EXPECT_EQ(CreateDIBFromInfo(Info(8, 2, 0, 256), rows, true), nullptr);
    EXPECT_EQ(CreateDIBFromInfo(Info(8, 40000, 1, 256), {}, true), nullptr);
    EXPECT_EQ(CreateDIBFromInfo(Info(24, 2, 40000, 0), {}, true), nullptr);
    // Rows shorter than the image.
    EXPECT_EQ(CreateDIBFromInfo(Info(24, 8, 8, 0), rows, true), nullptr);
    // No rows: a blank section of the size.
    const plat::BitmapHandle blank = CreateDIBFromInfo(Info(24, 8, 8, 0), {}, true);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->image.pixel(7, 7), 0xFF000000u);
}

TEST(Dib, CopyBitmapInfoTakesTheTableTheHeaderSizes)
{
    // 3 colours used of 256: the copy holds those 3 entries, not 1024 bytes.
    std::vector<std::uint8_t> source = Info(8, 1, 1, 3, 3);
    source.insert(source.end(), {7, 0, 0, 0});
    std::vector<std::uint8_t> target;
    ASSERT_TRUE(CopyBitmapInfo(source, target));
    EXPECT_EQ(target.size(), 40u + 12u);
    // The 45 bytes hold the header and only 5 of the 12 table bytes, so the copy must fail. In the
    // good case above, the extra fourth entry is left behind.
    EXPECT_FALSE(CopyBitmapInfo(std::span(source).first(45), target));
}

tBitmap Section(int bits, int width, const Rows& rows)
{
    const int entries = bits <= 8 ? 1 << bits : 0;
    tBitmap bitmap;
    EXPECT_TRUE(bitmap.Attach(CreateDIBFromInfo(
        Info(bits, width, static_cast<int>(rows.size()), entries), Pack(bits, width, rows), true)));
    return bitmap;
}

// A turn by zero must not resample: the packed bytes, header included, are the same before and
// after. RotateBitmap keeps the depth of the source, while RotateDIB gives 32 bits, so there only
// the colours can be compared.
TEST(Dib, RotationByZeroIsExact)
{
    tBitmap bitmap =
        Section(24, 3, {{0x123456, 0xFFFFFF, 0x000001}, {0xABCDEF, 0x010203, 0x808080}});
    const std::vector<std::uint8_t> before = bitmap.GetDIB(nullptr);

    tBitmap turned;
    ASSERT_TRUE(turned.Attach(RotateBitmap(bitmap, 0.0, tColor(1, 2, 3))));
    EXPECT_EQ(turned.GetDIB(nullptr), before);

    // RotateDIB gives a bitmap of the screen's format with the same colours.
    tBitmap device;
    ASSERT_TRUE(device.Attach(bitmap.RotateDIB(0.0, tColor(1, 2, 3))));
    EXPECT_EQ(device.GetHandle()->bitsPerPixel, 32);
    EXPECT_EQ(device.GetHandle()->image,
              bitmap.GetHandle()->image.convertToFormat(QImage::Format_RGB32));
}

// The right-hand column 5, 10, 15 becomes the top line, read downwards as 15, 10, 5, and therefore
// stands last in the expected rows. Both widths are odd, so pixels move between the high and low
// halves of a byte.
TEST(Dib, QuarterTurnOfAnOddWidthFourBitImage)
{
    // 5 × 3, turned counter-clockwise: 3 × 5. Rows are listed bottom first.
    tBitmap bitmap = Section(4, 5, {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {11, 12, 13, 14, 15}});
    tBitmap turned;
    ASSERT_TRUE(turned.Attach(RotateBitmap(bitmap, std::numbers::pi / 2, tColor(0, 0, 0))));
    EXPECT_EQ(turned.GetSize(), QSize(3, 5));
    const Unpacked u = Split(turned.GetDIB(nullptr));
    EXPECT_EQ(u.rows, Pack(4, 3, {{11, 6, 1}, {12, 7, 2}, {13, 8, 3}, {14, 9, 4}, {15, 10, 5}}));
}

// Repeats the quarter turn for the other depths, each with its own pixel layout. The sides swap,
// so 3 × 2 images are packed again with width 2, and the left column, from top to bottom, becomes
// the bottom row: 4 then 1 for the 8-bit case.
TEST(Dib, QuarterTurnOfEveryDepth)
{
    const struct
    {
        int bits;
        Rows rows;
        Rows turned;
    } cases[] = {
        {1, {{1, 0, 0}, {0, 1, 1}}, {{0, 1}, {1, 0}, {1, 0}}},
        {8, {{1, 2, 3}, {4, 5, 6}}, {{4, 1}, {5, 2}, {6, 3}}},
        {24,
         {{0x010101, 0x020202, 0x030303}, {0x040404, 0x050505, 0x060606}},
         {{0x040404, 0x010101}, {0x050505, 0x020202}, {0x060606, 0x030303}}},
        {32, {{1, 2, 3}, {4, 5, 6}}, {{4, 1}, {5, 2}, {6, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        tBitmap bitmap = Section(c.bits, 3, c.rows);
        tBitmap turned;
        ASSERT_TRUE(turned.Attach(RotateBitmap(bitmap, std::numbers::pi / 2, tColor(0, 0, 0))));
        EXPECT_EQ(Split(turned.GetDIB(nullptr)).rows, Pack(c.bits, 2, c.turned));
    }
}

TEST(Dib, RotateDIBByAQuarterSwapsTheSides)
{
    tBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatible(7, 4, plat::DeviceContext()));
    tBitmap turned;
    ASSERT_TRUE(turned.Attach(bitmap.RotateDIB(std::numbers::pi / 2, tColor(0, 0, 0))));
    EXPECT_EQ(turned.GetSize(), QSize(4, 7));
}

// How the background is stored depends on the depth. With 1 bit, only exact white gives 1,
// whatever the table holds. With 4 or 8 bits the colour is looked up in the table, and a miss
// gives index 0. Entry 3 made by Info is (0x33, 0x32, 0x31); with 256 entries that colour repeats
// at 19, and the lowest index is expected.
TEST(Dib, BackgroundOfUncoveredPixels)
{
    // A 4 × 4 image turned by 45° becomes 4 × 5 with uncovered corners.
    const struct
    {
        const char* name;
        int bits;
        tColor background;
        std::uint32_t expected;  // the stored corner value
    } cases[] = {
        {"1 bit white", 1, tColor(255, 255, 255), 1},
        {"1 bit other", 1, tColor(255, 255, 254), 0},
        {"8 bits in the table", 8, tColor(0x33, 0x32, 0x31), 3},
        {"8 bits not in the table", 8, tColor(9, 9, 9), 0},
        {"4 bits in the table", 4, tColor(0x23, 0x22, 0x21), 2},
        {"24 bits", 24, tColor(0x12, 0x34, 0x56), 0x123456},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The image is filled with 1, so a corner value of 0, 2, 3 or 0x123456 cannot come from
        // the image itself.
        const Rows rows(4, std::vector<std::uint32_t>(4, 1));
        tBitmap bitmap = Section(c.bits, 4, rows);
        tBitmap turned;
        ASSERT_TRUE(turned.Attach(RotateBitmap(bitmap, std::numbers::pi / 4, c.background)));
        // Column 0 of the top row lies outside the turned square.
        const Unpacked u = Split(turned.GetDIB(nullptr));
        // Fatal, because the offset of the top row below assumes five rows.
        ASSERT_EQ(u.header.height, 5);
        const std::uint8_t* top =
            u.rows.data() + 4 * plat::DibRowBytes(u.header.width, u.header.bitCount);
        // Takes pixel 0 out of the row, the reverse of Pack: the top bit for 1 bit, the high half
        // for 4 bits, and three bytes, blue first, for 24 bits.
        std::uint32_t corner = top[0];
        if (c.bits == 1) {
            corner >>= 7;
        } else if (c.bits == 4) {
            corner >>= 4;
        } else if (c.bits == 24) {
            corner = top[0] | (top[1] << 8) | (std::uint32_t{top[2]} << 16);
        }
        EXPECT_EQ(corner, c.expected);
    }
}

TEST(Dib, SixteenBitBackgroundFollowsTheMasks)
{
    // Without masks the rows are 5-5-5: white is 0x7FFF; with 5-6-5 masks 0xFFFF.
    const std::vector<std::uint8_t> rows(32, 0);
    std::vector<std::uint8_t> plain = Info(16, 4, 4, 0);
    plain.insert(plain.end(), rows.begin(), rows.end());
    std::vector<std::uint8_t> masked = Info(16, 4, 4, 0);
    masked[16] = 3;  // BI_BITFIELDS
    // The masks for red, green and blue are 0xF800, 0x07E0 and 0x001F, each stored as four bytes
    // with the lowest first. They take 12 bytes between header and rows, where a colour table
    // would otherwise stand.
    masked.insert(masked.end(), {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0});
    masked.insert(masked.end(), rows.begin(), rows.end());

    // White sets each bit that belongs to a colour: 15 bits without masks, all 16 with them. The
    // offsets into the result must allow for the 12 mask bytes in the second case.
    for (const auto& [packed, white, tableBytes] :
         {std::tuple{plain, 0x7FFF, 0}, std::tuple{masked, 0xFFFF, 12}}) {
        SCOPED_TRACE(white);
        const tPackedDib turned =
            RotatePackedDib(packed, std::numbers::pi / 4, tColor(255, 255, 255), false);
        ASSERT_GT(turned.size(), 42u + tableBytes);
        // The masks travel with the image.
        EXPECT_TRUE(
            std::equal(packed.begin() + 40, packed.begin() + 40 + tableBytes, turned.begin() + 40));
        // Column 0 of the top row (of 5, 8 bytes each) lies outside.
        const std::size_t corner = 40 + static_cast<std::size_t>(tableBytes) + 4 * 8;
        EXPECT_EQ(turned[corner] | (turned[corner + 1] << 8), white);
    }
}

// Each refused image is a copy of the accepted one with a single header field changed, so the
// first check shows that nothing else causes the refusal. A refusal is reported as an empty
// result. An angle that is not a number is refused in the same way.
TEST(Dib, OnlyBottomUpUncompressedImagesAreRotated)
{
    std::vector<std::uint8_t> bottomUp = Info(8, 2, 2, 256);
    // Two pixels of 8 bits are padded to 4 bytes a row, so two rows need 8 bytes.
    bottomUp.resize(bottomUp.size() + 8, 1);
    EXPECT_FALSE(RotatePackedDib(bottomUp, 1.0, tColor(), false).empty());

    std::vector<std::uint8_t> topDown = bottomUp;
    // The height is a signed 32-bit value at offset 8, lowest byte first, so FE FF FF FF reads as
    // -2. A negative height marks rows stored top first.
    topDown[8] = 0xFE;  // height -2
    topDown[9] = topDown[10] = topDown[11] = 0xFF;
    EXPECT_TRUE(RotatePackedDib(topDown, 1.0, tColor(), false).empty());

    std::vector<std::uint8_t> runLength = bottomUp;
    runLength[16] = 1;  // BI_RLE8
    EXPECT_TRUE(RotatePackedDib(runLength, 1.0, tColor(), false).empty());
    EXPECT_TRUE(RotatePackedDib(bottomUp, std::nan(""), tColor(), false).empty());
}

}  // namespace
