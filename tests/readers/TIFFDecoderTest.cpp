/*
 * Checks which TIFF layouts open, which are refused, and what pixels a read delivers, with files
 * written by libtiff itself. A test fills a TiffLayout, Samples derives pixels from their
 * position, and WriteTiff stores them beside a world file that puts the image's upper left corner
 * at map (0, 0), one unit per pixel. ImageRecorder keeps the delivered chunks for comparison with
 * ExpectedRgba; ChunkWatchingDisplay tells decoding in place from copying. Map y grows upwards, so
 * 24 rows cover y from -24 to 0.
 */
#include "ImageRecorder.h"
#include "RasterDisplayFiles.h"
#include "readers/image/ImageStatus.h"
#include "readers/image/TiffMessageHandlers.h"
#include "support/TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>
#include <tiffio.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

using velmor::test::ImageRecorder;
using velmor::test::MakeTempDir;
using velmor::test::WriteFile;

// What the test writes with libtiff. `pixels` are the stored samples, row
// after row, each row packed to whole bytes.
struct TiffLayout
{
    // The defaults describe a 4 x 4 image of 8-bit grey without compression, so a test sets just
    // the fields its case is about.
    std::uint32_t width = 4;
    std::uint32_t height = 4;
    std::uint16_t bits = 8;
    std::uint16_t samples = 1;
    std::uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    std::uint16_t compression = COMPRESSION_NONE;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    std::uint32_t rowsPerStrip = 0;        // 0: all rows in one strip
    std::uint32_t tile = 0;                // tile width and length, 0: strips
    std::vector<std::uint16_t> colourMap;  // red, green, blue maps one after another
    std::vector<std::uint16_t> dropTags;   // renamed to private tags after writing
    std::vector<unsigned char> pixels;
};

// Rounds the bits of a row up to whole bytes: 37 RGB pixels of 8 bits take 111 bytes, 4 one-bit
// pixels take 1. With separate planes a row holds a single sample per pixel, so the sample count
// drops out.
std::int64_t RowBytes(const TiffLayout& s, std::uint32_t width)
{
    const int per = s.planar == PLANARCONFIG_CONTIG ? s.samples : 1;
    return (std::int64_t{width} * s.bits * per + 7) / 8;
}

// Renames tags in the first IFD so that readers no longer know them.
void DropTags(const QString& path, const std::vector<std::uint16_t>& tags)
{
    // The patch reads and writes little-endian numbers, the order libtiff gives a new file on a
    // little-endian machine. A failed ASSERT here leaves this function and not the test that
    // called it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    auto* d = reinterpret_cast<unsigned char*>(bytes.data());
    // Bytes 4 to 7 of the header hold the offset of the first directory. The top byte is shifted
    // as unsigned, because 0x80 or more would not fit an int.
    const std::uint32_t ifd =
        d[4] | (d[5] << 8) | (d[6] << 16) | (static_cast<unsigned>(d[7]) << 24);
    const int count = d[ifd] | (d[ifd + 1] << 8);
    for (int i = 0; i < count; ++i) {
        // Behind the two-byte count come entries of 12 bytes, with the tag number in the first
        // two. Type, count and value stay as written, so the file keeps its size.
        unsigned char* entry = d + ifd + 2 + std::ptrdiff_t{12} * i;
        const int tag = entry[0] | (entry[1] << 8);
        for (const std::uint16_t drop : tags) {
            if (tag == drop) {
                // The new tag is 0xFDE8 + i, or 65000 plus the index of the entry, so two tags
                // dropped from one file get different numbers. The low byte has room for indexes
                // up to 23.
                entry[0] = static_cast<unsigned char>(0xE8 + i);
                entry[1] = 0xFD;
            }
        }
    }
    // readAll left the position at the end, where the write would append a second copy of the
    // file.
    file.seek(0);
    file.write(bytes);
}

// Writes `s` as a.tif into a new folder and returns the path. `pixels` must hold `height` full
// rows, as the copies below do not check its size. The order matters: tags before image data,
// since they decide how the data is cut and packed, and DropTags after TIFFClose, which writes the
// directory.
QString WriteTiff(const TiffLayout& s, bool worldFile = true)
{
    const QString folder = MakeTempDir(QStringLiteral("tiff"));
    QString path = folder + QStringLiteral("/a.tif");
    const tTiffMessageHandlers quiet;
    TIFF* tif = TIFFOpen(path.toLocal8Bit().constData(), "w");
    EXPECT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, s.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, s.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, s.bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, s.samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, s.photometric);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, s.compression);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, s.planar);
    // The fourth sample has to be declared as an extra one, because RGB itself accounts for three.
    if (s.samples == 4 && s.photometric == PHOTOMETRIC_RGB) {
        const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    if (!s.colourMap.empty()) {
        // The tag takes three separate arrays. Six values for a 1-bit image give n = 2, so red
        // starts at 0, green at 2 and blue at 4.
        const std::size_t n = s.colourMap.size() / 3;
        TIFFSetField(tif, TIFFTAG_COLORMAP, s.colourMap.data(), s.colourMap.data() + n,
                     s.colourMap.data() + 2 * n);
    }
    const std::int64_t row = RowBytes(s, s.width);
    if (s.tile != 0) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, s.tile);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, s.tile);
        // Tiles at the right edge have full size in the file as well, so the buffer is sized by
        // the tile width and not by what is left of the image.
        const std::int64_t tileRow = RowBytes(s, s.tile);
        std::vector<unsigned char> tile(static_cast<std::size_t>(tileRow * s.tile));
        for (std::uint32_t ty = 0; ty < s.height; ty += s.tile) {
            for (std::uint32_t tx = 0; tx < s.width; tx += s.tile) {
                // The buffer serves tile after tile; without clearing it, the part of an edge tile
                // outside the image would hold samples of the tile before.
                std::fill(tile.begin(), tile.end(), 0);
                for (std::uint32_t y = 0; y < s.tile && ty + y < s.height; ++y) {
                    const std::int64_t from = (ty + y) * row + RowBytes(s, tx);
                    // With 40 RGB pixels and tiles of 16, a row has 120 bytes and a tile row 48.
                    // The tile at x = 32 starts at byte 96, so 24 bytes are copied and the other
                    // 24 stay zero.
                    const std::int64_t bytes = std::min(tileRow, row - RowBytes(s, tx));
                    std::memcpy(tile.data() + y * tileRow, s.pixels.data() + from,
                                static_cast<std::size_t>(bytes));
                }
                TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0);
            }
        }
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, s.rowsPerStrip == 0 ? s.height : s.rowsPerStrip);
        // Separate planes are written one after another, and each gets the same rows from
        // `pixels`. That is enough for a case that expects the read to be refused.
        const std::uint16_t planes = s.planar == PLANARCONFIG_CONTIG ? 1 : s.samples;
        for (std::uint16_t p = 0; p < planes; ++p) {
            for (std::uint32_t y = 0; y < s.height; ++y) {
                // TIFFWriteScanline takes a buffer it may change, so it gets a copy and `pixels`
                // stays good for the comparison.
                std::vector<unsigned char> line(static_cast<std::size_t>(row));
                std::memcpy(line.data(), s.pixels.data() + y * row, line.size());
                TIFFWriteScanline(tif, line.data(), y, p);
            }
        }
    }
    TIFFClose(tif);
    if (!s.dropTags.empty()) {
        DropTags(path, s.dropTags);
    }
    if (worldFile) {
        // The lines are x size, two rotations, y size and the centre of the upper left pixel. A
        // centre at (0.5, -0.5) puts the pixel's outer corner at (0, 0).
        WriteFile(folder + QStringLiteral("/a.tfw"), "1\n0\n0\n-1\n0.5\n-0.5\n");
    }
    return path;
}

// Stored 8-bit samples: sample k of pixel (x, y) is x * 16 + y * 4 + k * 64.
std::vector<unsigned char> Samples(const TiffLayout& s)
{
    // Values wrap at 256: pixel (3, 2) has 48 + 8 + 64 = 120 as sample 1, while x = 16 gives the
    // same as x = 0. Position and channel both enter the value, so swapped rows, columns or
    // colours show up in a comparison.
    std::vector<unsigned char> out;
    for (std::uint32_t y = 0; y < s.height; ++y) {
        for (std::uint32_t x = 0; x < s.width; ++x) {
            for (int k = 0; k < s.samples; ++k) {
                out.push_back(static_cast<unsigned char>(x * 16 + y * 4 + k * 64));
            }
        }
    }
    // Other depths and separate planes: as many bytes as they store.
    const int planes = s.planar == PLANARCONFIG_CONTIG ? 1 : s.samples;
    // The buffer grows with zeros but does not shrink. A 4 x 4 image of 16 bits needs 32 bytes and
    // gets 16 zeros more; one of 1 bit needs 4 of the 16 bytes, and the writer takes those from
    // the front.
    out.resize(
        std::max(out.size(), static_cast<std::size_t>(RowBytes(s, s.width) * s.height * planes)));
    return out;
}

// The RGBA8 image, top row first, of 8-bit RGB samples (extra ones dropped).
QByteArray ExpectedRgba(const TiffLayout& s)
{
    // Needs at least three interleaved samples per pixel, as it reads p[0] to p[2]. A fourth one
    // is stepped over, and alpha is 255 whatever the file stores there.
    QByteArray out;
    for (std::uint32_t i = 0; i < s.width * s.height; ++i) {
        const unsigned char* p = s.pixels.data() + std::size_t{i} * s.samples;
        out.append(static_cast<char>(p[0]));
        out.append(static_cast<char>(p[1]));
        out.append(static_cast<char>(p[2]));
        out.append('\xFF');
    }
    return out;
}

// The statuses of Open and of the read after it. `read` stays 0 when Open fails, which is why the
// refused cases below list 0 for it.
struct Whole
{
    std::int32_t open = 0;
    std::int32_t read = 0;
};

// Opens the image and asks for the region between its own two corners, so the tests need not work
// out its extent.
Whole ReadWhole(ImageRecorder& image)
{
    // Covers both calls, since reading can make libtiff report something as well as opening.
    const tTiffMessageHandlers quiet;
    Whole w;
    w.open = image.Open();
    if (w.open == kImageStatusOk) {
        const tImagePoint a = image.GetFirstCorner();
        const tImagePoint b = image.GetSecondCorner();
        w.read = image.ReadRegion(a.x, a.y, b.x, b.y);
    }
    return w;
}

TEST(TIFFDecoder, SampleLayoutsAndCompressions)
{
    struct Case
    {
        const char* name;
        TiffLayout layout;
        std::int32_t open;
        std::int32_t read;
    };
    TiffLayout rgb;
    rgb.samples = 3;
    rgb.photometric = PHOTOMETRIC_RGB;
    TiffLayout rgba = rgb;
    rgba.samples = 4;
    TiffLayout grey16;
    grey16.bits = 16;
    TiffLayout greyAlpha;
    greyAlpha.samples = 2;
    TiffLayout ycbcr = rgb;
    ycbcr.photometric = PHOTOMETRIC_YCBCR;
    TiffLayout cmyk = rgba;
    cmyk.photometric = PHOTOMETRIC_SEPARATED;
    TiffLayout mask;
    mask.bits = 1;
    mask.photometric = PHOTOMETRIC_MASK;
    TiffLayout lzw;
    lzw.compression = COMPRESSION_LZW;
    TiffLayout deflate;
    deflate.compression = COMPRESSION_ADOBE_DEFLATE;
    TiffLayout packbits = rgb;
    packbits.compression = COMPRESSION_PACKBITS;
    TiffLayout planar = rgb;
    planar.planar = PLANARCONFIG_SEPARATE;
    // Sample layout and compression are refused by Open. Separate planes get through Open and fail
    // in the read, so that case has a status for both.
    const Case cases[] = {
        {"RGB", rgb, kImageStatusOk, kImageStatusOk},
        {"RGB with an extra sample", rgba, kImageStatusOk, kImageStatusOk},
        {"PackBits", packbits, kImageStatusOk, kImageStatusOk},
        {"16-bit grey", grey16, kImageStatusLayout, 0},
        {"grey and alpha", greyAlpha, kImageStatusLayout, 0},
        {"YCbCr", ycbcr, kImageStatusLayout, 0},
        {"CMYK", cmyk, kImageStatusLayout, 0},
        {"transparency mask", mask, kImageStatusLayout, 0},
        {"LZW", lzw, kImageStatusCompression, 0},
        {"Deflate", deflate, kImageStatusCompression, 0},
        {"separated planes", planar, kImageStatusOk, kImageStatusLayout},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        c.layout.pixels = Samples(c.layout);
        // Both ways of reading the file have to give the same statuses and pixels.
        for (const bool mapping : {true, false}) {
            ImageRecorder image(WriteTiff(c.layout), mapping);
            const Whole w = ReadWhole(image);
            EXPECT_EQ(w.open, c.open);
            EXPECT_EQ(w.read, c.read);
            if (w.open == kImageStatusOk && w.read == kImageStatusOk
                && c.layout.photometric == PHOTOMETRIC_RGB) {
                plat::BitmapInfoHeader header;
                ASSERT_EQ(image.GetImageInfo(&header), kImageStatusOk);
                // Holds for the file with four samples too: the extra one is gone from what the
                // image reports, not just from the rows.
                EXPECT_EQ(header.bitCount, 24);
                EXPECT_EQ(image.GetSamplesPerPixel(), 3);
                EXPECT_EQ(image.Assemble(), ExpectedRgba(c.layout));
            }
        }
    }
}

// Colour tables from the photometric interpretation.
TEST(TIFFDecoder, ColourTables)
{
    struct Case
    {
        const char* name;
        TiffLayout layout;
        std::vector<unsigned char> reds;  // entries 0, 1 and the last
        unsigned char green;              // of entry 0
    };
    TiffLayout bilevel;
    bilevel.bits = 1;
    // The tag is written and then renamed, so the reader meets a 1-bit file that says nothing
    // about black and white. Entry 0 is then expected black and entry 1 white.
    bilevel.dropTags = {TIFFTAG_PHOTOMETRIC};
    TiffLayout white;
    white.bits = 4;
    // Sixteen levels run from white down to black in steps of 17: entry 0 is 255, entry 1 is 238,
    // entry 15 is 0.
    white.photometric = PHOTOMETRIC_MINISWHITE;
    TiffLayout narrow;
    narrow.bits = 1;
    narrow.photometric = PHOTOMETRIC_PALETTE;
    // Two entries per colour: red 10 and 200, green 20 and 210, blue 30 and 220. With no value
    // above 255 they are taken as bytes.
    narrow.colourMap = {10, 200, 20, 210, 30, 220};
    TiffLayout wide = narrow;
    // The single 256 in the blue map makes the whole table count as 16-bit, so every value loses
    // its low byte: 0x0A00 becomes 10, 0xC800 becomes 200, and green 20 becomes 0.
    wide.colourMap = {0x0A00, 0xC800, 20, 210, 30, 256};
    const Case cases[] = {
        {"1 bit without photometric", bilevel, {0, 255, 255}, 0},
        {"4-bit min-is-white", white, {255, 238, 0}, 255},
        {"palette up to 255", narrow, {10, 200, 200}, 20},
        {"palette with a value above 255", wide, {10, 200, 200}, 0},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        // The pixel values do not matter here, so zeros of the right size will do.
        c.layout.pixels.assign(
            static_cast<std::size_t>(RowBytes(c.layout, c.layout.width) * c.layout.height), 0);
        ImageRecorder image(WriteTiff(c.layout));
        ASSERT_EQ(ReadWhole(image).open, kImageStatusOk);
        const tRgbQuad* palette = nullptr;
        ASSERT_EQ(image.GetPalette(palette), kImageStatusOk);
        ASSERT_NE(palette, nullptr);
        // With 1 bit the last entry is entry 1, so the second and third expected reds are equal;
        // with 4 bits it is entry 15.
        const int last = (1 << c.layout.bits) - 1;
        EXPECT_EQ(palette[0].red, c.reds[0]);
        EXPECT_EQ(palette[1].red, c.reds[1]);
        EXPECT_EQ(palette[last].red, c.reds[2]);
        EXPECT_EQ(palette[0].green, c.green);
    }
}

TEST(TIFFDecoder, StripsAndTilesAsChunks)
{
    TiffLayout layout;
    layout.width = 40;
    layout.height = 24;
    layout.samples = 3;
    layout.photometric = PHOTOMETRIC_RGB;
    layout.pixels = Samples(layout);
    {
        // No rows-per-strip tag: one strip of the whole image.
        TiffLayout one = layout;
        // WriteTiff stores a strip height of 24 and this takes it away again, so the reader has to
        // fall back on the image height.
        one.dropTags = {TIFFTAG_ROWSPERSTRIP};
        ImageRecorder image(WriteTiff(one));
        ASSERT_EQ(ReadWhole(image).read, kImageStatusOk);
        ASSERT_EQ(image.chunks.size(), 1U);
        EXPECT_EQ(image.chunks[0].format.rows, 24);
        EXPECT_EQ(image.Assemble(), ExpectedRgba(layout));
    }
    TiffLayout tiled = layout;
    tiled.tile = 16;
    const QString path = WriteTiff(tiled);
    {
        ImageRecorder image(path);
        ASSERT_EQ(ReadWhole(image).read, kImageStatusOk);
        ASSERT_EQ(image.chunks.size(), 6U);  // 3 across, 2 down
        // Chunks arrive row by row from the top. Chunk 2 ends the upper row and is 40 - 32 = 8
        // pixels wide; chunk 3 starts the lower row and has 24 - 16 = 8 rows.
        EXPECT_EQ(image.chunks[2].format.width, 8);
        EXPECT_EQ(image.chunks[3].format.rows, 8);
        EXPECT_EQ(image.Assemble(), ExpectedRgba(layout));
    }
    {
        // One tile: the middle one of the top row.
        ImageRecorder image(path);
        ASSERT_EQ(image.Open(), kImageStatusOk);
        // The region lies one unit inside columns 16 to 32 and rows 0 to 16. The chunk still comes
        // whole, with the tile's own corners: `first` is the lower left one, `second` the upper
        // right.
        ASSERT_EQ(image.ReadRegion(17, -15, 31, -1), kImageStatusOk);
        ASSERT_EQ(image.chunks.size(), 1U);
        const ImageRecorder::Chunk& chunk = image.chunks[0];
        EXPECT_DOUBLE_EQ(chunk.first.x, 16);
        EXPECT_DOUBLE_EQ(chunk.second.x, 32);
        EXPECT_DOUBLE_EQ(chunk.second.y, 0);
        EXPECT_DOUBLE_EQ(chunk.first.y, -16);
        // Its lowest row first: tile row 15, pixel (16, 15) blue-green-red.
        EXPECT_EQ(chunk.rows[0], static_cast<unsigned char>(16 * 16 + 15 * 4 + 128));
        // The sums wrap to a byte: blue is 256 + 60 + 128 = 444, stored as 188, and red is 316,
        // stored as 60.
        EXPECT_EQ(chunk.rows[2], static_cast<unsigned char>(16 * 16 + 15 * 4));
    }
    {
        // Half a pixel beyond the right edge: the last chunk stretches to it.
        ImageRecorder image(path);
        ASSERT_EQ(image.Open(), kImageStatusOk);
        // The image ends at x = 40 and the region at 40.5. The tile from 32 to 40 reports 40.5 as
        // its right edge, so no gap is left there.
        ASSERT_EQ(image.ReadRegion(35, -5, 40.5, -1), kImageStatusOk);
        ASSERT_EQ(image.chunks.size(), 1U);
        EXPECT_DOUBLE_EQ(image.chunks[0].second.x, 40.5);
    }
    {
        ImageRecorder image(path);
        ASSERT_EQ(image.Open(), kImageStatusOk);
        EXPECT_EQ(image.ReadRegion(41, -5, 50, -1), kImageStatusReadFailed);  // no chunk
    }
}

TEST(TIFFDecoder, CancelMemoryAndNoPlace)
{
    TiffLayout layout;
    layout.width = 8;
    layout.height = 8;
    // Eight rows in strips of two make four chunks, the number the cancel and progress checks
    // build on.
    layout.rowsPerStrip = 2;
    layout.pixels = Samples(layout);
    const QString path = WriteTiff(layout);
    {
        ImageRecorder image(path);
        image.cancelAfter = 1;
        EXPECT_EQ(ReadWhole(image).read, kImageStatusCancelled);
        EXPECT_EQ(image.chunks.size(), 1U);
    }
    {
        // Without the pixels asked for, nothing is delivered; progress runs.
        ImageRecorder image(path, true, 1024, 1 << 20, false);
        // The callback is a plain function pointer that cannot capture, so the vector travels
        // through the user pointer.
        std::vector<std::int32_t> seen;
        image.SetProgressCallback(
            [](void* user, std::int32_t p) {
                static_cast<std::vector<std::int32_t>*>(user)->push_back(p);
                return 0;
            },
            &seen, 0);
        EXPECT_EQ(ReadWhole(image).read, kImageStatusOk);
        EXPECT_TRUE(image.chunks.empty());
        // One report per strip, though no strip was handed over.
        EXPECT_EQ(seen.size(), 4U);
    }
    {
        // A strip of 90000 bytes, larger than the memory limit (compressed:
        // libtiff cuts an uncompressed one into smaller strips of its own).
        TiffLayout big;
        big.width = 300;
        big.height = 300;
        big.compression = COMPRESSION_PACKBITS;
        big.pixels = Samples(big);
        ImageRecorder image(WriteTiff(big), true, 1024, 60000);
        // The size of the strip is no obstacle to Open; the limit of 60000 bytes takes effect when
        // the strip is to be read.
        const Whole w = ReadWhole(image);
        EXPECT_EQ(w.open, kImageStatusOk);
        EXPECT_EQ(w.read, kImageStatusNoMemory);
    }
    {
        const QString bare = WriteTiff(layout, false);
        ImageRecorder image(bare);
        const tTiffMessageHandlers quiet;
        EXPECT_EQ(image.Open(), kImageStatusNoWorldFile);
        // This is the full extent the image would have with its world file. Without one it has no
        // place on the map, so the region counts as outside.
        EXPECT_EQ(image.ReadRegion(0, -8, 8, 0), kImageStatusOutside);
    }
}

// A file cut short after Open: a status, not a crash, in both modes.
TEST(TIFFDecoder, FileCutShortUnderneath)
{
    TiffLayout layout;
    layout.width = 300;
    layout.height = 300;
    // A strip has 16 * 300 = 4800 bytes, so a file of 5000 bytes has room for one whole strip at
    // most, and the read has to run into missing data.
    layout.rowsPerStrip = 16;
    layout.pixels = Samples(layout);
    for (const bool mapping : {true, false}) {
        SCOPED_TRACE(mapping ? "mapped" : "buffered");
        const QString path = WriteTiff(layout);
        ImageRecorder image(path, mapping);
        const tTiffMessageHandlers quiet;
        ASSERT_EQ(image.Open(), kImageStatusOk);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The image stays open while the file shrinks. In mapped mode the pages behind the new end
        // can no longer be touched without a fault from the system, so the reader has to notice
        // the new size first.
        ASSERT_TRUE(file.resize(5000));
        file.close();
        EXPECT_EQ(image.ReadRegion(0, -300, 300, 0), kImageStatusReadFailed);
    }
}

}  // namespace

// A display that hears how its chunks arrive: `copyOnly` refuses every place
// for rows in place, so that every chunk takes the stretching copy; with
// `cancelAt` the cancel flag is raised as that chunk (counted from 1) is
// about to be decoded in place.
class ChunkWatchingDisplay : public velmor::test::ProbingDisplay
{
public:
    // The base class keeps the address of `cancelled`, so the flag has to stay where it is; the
    // atomic member already rules out copying the display.
    ChunkWatchingDisplay(const QString& path, bool copyOnly)
        : ProbingDisplay(path)
        , m_copyOnly(copyOnly)
    {
        SetCancelFlag(&cancelled);
    }

    tChunkTarget GetChunkTarget(const tImagePoint& first, const tImagePoint& second) override
    {
        if (m_copyOnly) {
            return {};
        }
        const tChunkTarget target = ProbingDisplay::GetChunkTarget(first, second);
        // Chunks without a place are not counted. The count starts at 1, so a `cancelAt` of 0
        // matches no chunk. The target is returned even when the flag goes up, so the chunk that
        // raised it is part of `inPlace`.
        if (target.lowestRow != nullptr && ++inPlace == cancelAt) {
            cancelled = true;
        }
        return target;
    }
    void OnChunk(const tImagePoint& first,
                 const tImagePoint& second,
                 std::int64_t bytes,
                 const unsigned char* rows,
                 std::int32_t& status) override
    {
        // Rows come this way when they got no place in the image, so a count of 0 means that all
        // chunks were decoded in place.
        ++copied;
        ProbingDisplay::OnChunk(first, second, bytes, rows, status);
    }

    std::atomic<bool> cancelled{false};
    int inPlace = 0;
    int copied = 0;
    int cancelAt = 0;

private:
    bool m_copyOnly;
};

// Chunks of full detail are decoded straight into the display image; the
// pixels are the same as through the stretching copy, and RGB rows of every
// width come out in the stored colours.
TEST(TIFFDecoder, ChunksDecodedIntoTheDisplayInPlace)
{
    struct Case
    {
        const char* name;
        TiffLayout layout;
        bool inPlace;  // the whole image's chunks
    };
    TiffLayout rgb;
    rgb.width = 37;  // 7 steps of 5 pixels and 2 over
    rgb.height = 23;
    rgb.samples = 3;
    rgb.photometric = PHOTOMETRIC_RGB;
    // 23 rows make five strips of 4 and one of 3.
    rgb.rowsPerStrip = 4;  // the last strip of 3 rows
    TiffLayout narrow = rgb;
    narrow.width = 6;
    TiffLayout tiled = rgb;
    tiled.tile = 16;  // partial tiles at the right and the bottom
    TiffLayout rgba = rgb;
    rgba.samples = 4;
    TiffLayout packbits = tiled;
    packbits.compression = COMPRESSION_PACKBITS;
    TiffLayout grey = rgb;
    grey.samples = 1;
    grey.photometric = PHOTOMETRIC_MINISBLACK;
    TiffLayout palette = grey;
    palette.photometric = PHOTOMETRIC_PALETTE;
    // Multiplying by 257 repeats the byte in both halves of the 16-bit value: i = 1 gives 37 * 257
    // = 0x2525, which shows as 37. The factor 37 visits all 256 values in a scrambled order, so a
    // mix-up of neighbouring indexes changes the colour.
    for (int i = 0; i < 3 * 256; ++i) {
        palette.colourMap.push_back(static_cast<std::uint16_t>((i * 37 % 256) * 257));
    }
    TiffLayout nibbles = grey;
    // Depths below 8 bits are expected to take the copy even at full detail, as their rows cannot
    // stand in the display image the way they are stored.
    nibbles.bits = 4;
    TiffLayout bilevel = grey;
    bilevel.bits = 1;
    const Case cases[] = {
        {"RGB strips", rgb, true},          {"RGB six pixels wide", narrow, true},
        {"RGB tiles", tiled, true},         {"RGB with an extra sample", rgba, true},
        {"PackBits tiles", packbits, true}, {"8-bit grey", grey, true},
        {"8-bit palette", palette, true},   {"4-bit grey", nibbles, false},
        {"1 bit", bilevel, false},
    };
    // Map regions: the whole image, one off the chunks' edges by fractions
    // of a pixel, and the top 16 rows.
    struct Region
    {
        double x1, y1, x2, y2;
        plat::RECT pixels;
        bool whole;
        bool onPixels;  // edges on pixel edges: display pixel = image pixel
    };
    const tTiffMessageHandlers quiet;
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        c.layout.pixels = Samples(c.layout);
        const QString path = WriteTiff(c.layout);
        const auto w = static_cast<double>(c.layout.width);
        const auto h = static_cast<double>(c.layout.height);
        // For the 37 x 23 image the second region runs from (3.5, -20.75) to (35.5, -4), so it
        // cuts through pixels on three sides. The third ends at row 16, an edge of the strips of 4
        // rows as well as of the tiles of 16.
        const Region regions[] = {
            {0, -h, w, 0, {0, 0, 100, 100}, true, true},
            {3.5, -h + 2.25, w - 1.5, -4, {0, 0, 100, 100}, false, false},
            {0, -16, w, 0, {0, 0, 100, 100}, false, true},
        };
        for (const Region& r : regions) {
            SCOPED_TRACE(r.x1);
            // The same region is drawn twice, in place where possible and through the copy
            // throughout, so the copy serves as the reference.
            ChunkWatchingDisplay direct(path, false);
            ChunkWatchingDisplay copied(path, true);
            ASSERT_EQ(direct.Open(), kImageStatusOk);
            ASSERT_EQ(copied.Open(), kImageStatusOk);
            ASSERT_EQ(direct.RenderRegion({r.x1, r.y1, 0}, {r.x2, r.y2, 0}, r.pixels),
                      kImageStatusOk);
            ASSERT_EQ(copied.RenderRegion({r.x1, r.y1, 0}, {r.x2, r.y2, 0}, r.pixels),
                      kImageStatusOk);
            const QImage& image = direct.GetDisplayBitmap()->image;
            EXPECT_EQ(image, copied.GetDisplayBitmap()->image);
            // Which path the chunks take is checked for the whole image; for the other regions
            // just the pixels have to agree.
            if (r.whole) {
                EXPECT_EQ(direct.copied == 0, c.inPlace);
                EXPECT_EQ(direct.inPlace > 0, c.inPlace);
            }
            if (c.layout.samples >= 3 && r.onPixels) {
                // Each display pixel shows its stored pixel's red, green, blue.
                const int left = static_cast<int>(r.x1);
                const int top = static_cast<int>(-r.y2);
                for (int y = 0; y < image.height(); ++y) {
                    for (int x = 0; x < image.width(); ++x) {
                        // The index goes into rows stored from the top: `top` rows down, then
                        // `left` pixels in, times the samples per pixel. An extra sample is
                        // stepped over, not compared.
                        const std::size_t at =
                            (static_cast<std::size_t>(top + y) * c.layout.width + left + x)
                            * c.layout.samples;
                        const unsigned char* p = c.layout.pixels.data() + at;
                        ASSERT_EQ(image.pixel(x, y), qRgb(p[0], p[1], p[2])) << x << "," << y;
                    }
                }
            }
        }
    }

    // A cancel seen at a chunk decoded in place stops the decoding there,
    // drawn as a view or decoded alone.
    TiffLayout strips = rgb;
    // `rgb` has no pixels of its own; the cases above filled their copies.
    strips.pixels = Samples(strips);
    const QString path = WriteTiff(strips);
    for (const bool draw : {true, false}) {
        SCOPED_TRACE(draw ? "drawn" : "decoded");
        ChunkWatchingDisplay display(path, false);
        ASSERT_EQ(display.Open(), kImageStatusOk);
        // The file has six strips, so a cancel at the third leaves three that must not be started.
        display.cancelAt = 3;
        plat::DeviceContext target;
        target.SelectBitmap(plat::CreateCompatibleBitmap(37, 23));
        const std::int32_t status =
            draw ? display.Draw({0, -23, 37, 23, 0.0, false}, target, {0, 0, 37, 23}, 0xFFFFFF,
                                false, nullptr)
                 : display.RenderRegion({0, -23, 0}, {37, 0, 0}, {0, 0, 37, 23});
        EXPECT_EQ(status, kImageStatusCancelled);
        // The third chunk got its place before the flag was looked at, so it counts; a fourth
        // would show that decoding went on.
        EXPECT_EQ(display.inPlace, 3);
        // Nothing in this test lowers the flag, so the display has to do it when it gives up.
        // Otherwise its next drawing would be cancelled at once.
        EXPECT_FALSE(display.cancelled.load());
    }
}
