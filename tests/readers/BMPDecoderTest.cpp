#include "ImageRecorder.h"
#include "ImageTestFiles.h"
#include "support/TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

#include <vector>

namespace {

using velmor::test::BitmapFile;
using velmor::test::ImageRecorder;
using velmor::test::MakeTempDir;
using velmor::test::WriteFile;

// The bitmap in a fresh folder with a world file of one unit a pixel: the
// image spans x 0 .. width and y -height .. 0.
QString Place(const QByteArray& bytes)
{
    const QString folder = MakeTempDir(QStringLiteral("bmp"));
    WriteFile(folder + QStringLiteral("/a.bmp"), bytes);
    WriteFile(folder + QStringLiteral("/a.bpw"), "1\n0\n0\n-1\n0.5\n-0.5\n");
    return folder + QStringLiteral("/a.bmp");
}

// A 24-bit image whose row r (from the bottom) is all of value r + 1.
QByteArray Rows24(int width, int height, bool topDown = false)
{
    const auto stride = static_cast<qsizetype>(plat::DibRowBytes(width, 24));
    QByteArray rows(stride * height, '\0');
    for (int r = 0; r < height; ++r) {
        const int stored = topDown ? height - 1 - r : r;
        for (int i = 0; i < width * 3; ++i) {
            rows[stored * stride + i] = static_cast<char>(r + 1);
        }
    }
    return rows;
}

TEST(BMPDecoder, HeaderFormsAndSizes)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        std::int32_t status;
    };
    const QByteArray rows(16, '\0');
    const Case cases[] = {
        {"OS/2 header", BitmapFile(2, 2, 24, {}, 0, rows, 12), kImageStatusHeaderForm},
        {"version 4 header", BitmapFile(2, 2, 24, {}, 0, rows, 108), kImageStatusHeaderForm},
        {"width 0", BitmapFile(0, 2, 24, {}, 0, rows), kImageStatusReadFailed},
        {"negative width", BitmapFile(-2, 2, 24, {}, 0, rows), kImageStatusReadFailed},
        {"height 0", BitmapFile(2, 0, 24, {}, 0, rows), kImageStatusReadFailed},
        {"2 bits", BitmapFile(2, 2, 2, {0, 0, 0, 0}, 0, rows), kImageStatusLayout},
        {"run-length", BitmapFile(2, 2, 8, {0}, 1, rows, 40, 1), kImageStatusCompression},
        {"bit fields", BitmapFile(2, 2, 32, {}, 0, rows, 40, 3), kImageStatusCompression},
        {"rows past the end", BitmapFile(2, 3, 24, {}, 0, rows), kImageStatusReadFailed},
        {"rows far past the end", BitmapFile(0x7FFFFFFF, 0x7FFFFFFF, 32, {}, 0, rows),
         kImageStatusReadFailed},
        {"more colours than the depth", BitmapFile(2, 2, 1, {0, 0, 0}, 3, QByteArray(8, '\0')),
         kImageStatusShortPalette},
        {"24 bits", BitmapFile(2, 2, 24, {}, 0, rows), kImageStatusOk},
        {"top-down", BitmapFile(2, -2, 24, {}, 0, rows), kImageStatusOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool mapping : {true, false}) {
            ImageRecorder image(Place(c.bytes), mapping);
            EXPECT_EQ(image.Open(), c.status);
        }
    }
}

// A short colour table is read as far as the header says; indices past it
// show entry 0, never the bytes that follow the table.
TEST(BMPDecoder, TwoEntryTableOfAnEightBitImage)
{
    const QByteArray rows("\x00\x01\x00\x00\x05\xFF\x00\x00", 8);
    const QString path = Place(BitmapFile(2, 2, 8, {0x00112233, 0x00AABBCC}, 2, rows));
    ImageRecorder image(path);
    ASSERT_EQ(image.Open(), kImageStatusOk);
    const tRgbQuad* palette = nullptr;
    ASSERT_EQ(image.GetPalette(palette), kImageStatusOk);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette[1].red, 0xAA);
    for (int i = 2; i < 256; ++i) {
        EXPECT_EQ(palette[i].red, 0x11);
        EXPECT_EQ(palette[i].blue, 0x33);
    }
    ASSERT_EQ(image.ReadRegion(0, -2, 2, 0), kImageStatusOk);
    const QByteArray rgba = image.Assemble();
    ASSERT_EQ(rgba.size(), 16);
    // Top row first: indices 5 and 255, then 0 and 1.
    const QByteArray expected("\x11\x22\x33\xFF\x11\x22\x33\xFF"
                              "\x11\x22\x33\xFF\xAA\xBB\xCC\xFF",
                              16);
    EXPECT_EQ(rgba, expected);

    ImageRecorder wide(Place(BitmapFile(2, 2, 24, {}, 0, QByteArray(16, '\0'))));
    ASSERT_EQ(wide.Open(), kImageStatusOk);
    const tRgbQuad* none = nullptr;
    ASSERT_EQ(wide.GetPalette(none), kImageStatusOk);
    EXPECT_EQ(none, nullptr);
}

// Bottom-up rows are handed over in place from the mapped view; top-down
// rows are copied reversed; both come out the right way up.
TEST(BMPDecoder, RowsInPlaceOrReversed)
{
    for (const bool topDown : {false, true}) {
        for (const bool mapping : {true, false}) {
            SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
            SCOPED_TRACE(mapping ? "mapped" : "buffered");
            const QByteArray file =
                BitmapFile(3, topDown ? -5 : 5, 24, {}, 0, Rows24(3, 5, topDown));
            ImageRecorder image(Place(file), mapping, /*budget=*/12, /*limit=*/1 << 20);
            ASSERT_EQ(image.Open(), kImageStatusOk);
            ASSERT_EQ(image.ReadRegion(0, -5, 3, 0), kImageStatusOk);
            ASSERT_EQ(image.chunks.size(), 1U);  // the whole request fits the limit
            const ImageRecorder::Chunk& chunk = image.chunks[0];
            EXPECT_EQ(chunk.format.rows, 5);
            for (int r = 0; r < 5; ++r) {
                EXPECT_EQ(chunk.rows[static_cast<std::size_t>(r * 12)], r + 1);
            }
            const bool inPlace = mapping && !topDown;
            EXPECT_EQ(image.MappedStart() != nullptr && chunk.pointer == image.MappedStart() + 54,
                      inPlace);
        }
    }
}

// Bands: a request that does not fit the memory limit comes in bands of the
// budget, as pixels or, when the caller does not need them, as places in the
// file; one band that fails to be allocated is retried in bands.
TEST(BMPDecoder, BandsWhenMemoryIsShort)
{
    const QByteArray file = BitmapFile(3, 5, 24, {}, 0, Rows24(3, 5));
    {
        ImageRecorder image(Place(file), true, 24, 40, true);
        ASSERT_EQ(image.Open(), kImageStatusOk);
        ASSERT_EQ(image.ReadRegion(0, -5, 3, 0), kImageStatusOk);
        ASSERT_EQ(image.chunks.size(), 3U);
        EXPECT_EQ(image.chunks[2].format.rows, 1);  // a shorter last band announced
        EXPECT_DOUBLE_EQ(image.chunks[1].first.y, -3.0);
        EXPECT_DOUBLE_EQ(image.chunks[1].second.y, -1.0);
    }
    {
        ImageRecorder image(Place(file), true, 24, 40, false);
        ASSERT_EQ(image.Open(), kImageStatusOk);
        ASSERT_EQ(image.ReadRegion(0, -5, 3, 0), kImageStatusOk);
        EXPECT_TRUE(image.chunks.empty());
        ASSERT_EQ(image.references.size(), 3U);
        EXPECT_EQ(image.references[1].offset, 54 + 2 * 12);
        EXPECT_EQ(image.references[1].bytes, 24);
    }
    {
        // Half the width: the estimate (30 bytes) fits the limit of 40, the
        // band of 60 bytes read through the buffer does not.
        ImageRecorder image(Place(file), false, 24, 40, true);
        ASSERT_EQ(image.Open(), kImageStatusOk);
        ASSERT_EQ(image.ReadRegion(0, -5, 1.5, 0), kImageStatusOk);
        ASSERT_EQ(image.chunks.size(), 3U);
        EXPECT_EQ(image.chunks[0].format.rows, 2);
    }
    {
        // One row beyond the limit: no band can be had.
        ImageRecorder image(Place(file), false, 24, 8, true);
        ASSERT_EQ(image.Open(), kImageStatusOk);
        EXPECT_EQ(image.ReadRegion(0, -5, 3, 0), kImageStatusNoMemory);
    }
}

TEST(BMPDecoder, RegionsEdgesAndCancel)
{
    const QByteArray file = BitmapFile(3, 5, 24, {}, 0, Rows24(3, 5));
    struct Case
    {
        const char* name;
        double minY;
        double maxY;
        std::int32_t status;
        std::size_t chunks;
    };
    const Case cases[] = {
        {"below the image", -6, 0, kImageStatusOutside, 0},
        {"above the image", -5, 1.5, kImageStatusOutside, 0},
        {"two middle rows", -3, -1, kImageStatusOk, 1},
        {"empty", -3, -3, kImageStatusOk, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageRecorder image(Place(file));
        ASSERT_EQ(image.Open(), kImageStatusOk);
        std::vector<std::int32_t> seen;
        image.SetProgressCallback(
            [](void* user, std::int32_t p) {
                static_cast<std::vector<std::int32_t>*>(user)->push_back(p);
                return 0;
            },
            &seen, 0);
        EXPECT_EQ(image.ReadRegion(0, c.minY, 3, c.maxY), c.status);
        EXPECT_EQ(image.chunks.size(), c.chunks);
    }
    {
        // An edge that cuts a row, at the top or at the bottom: that row is
        // read whole, in its place, and the rows below keep their height.
        const struct
        {
            const char* name;
            double minY;
            double maxY;
            double bottom;
            double top;
            std::int64_t rows;
        } cut[] = {
            {"top edge in the top row", -5, -0.5, -5, 0, 5},
            {"top edge in a middle row", -5, -1.25, -5, -1, 4},
            {"bottom edge in a middle row", -3.5, 0, -4, 0, 4},
            {"both edges in one row", -2.75, -2.25, -3, -2, 1},
        };
        for (const auto& c : cut) {
            SCOPED_TRACE(c.name);
            ImageRecorder image(Place(file));
            ASSERT_EQ(image.Open(), kImageStatusOk);
            ASSERT_EQ(image.ReadRegion(0, c.minY, 3, c.maxY), kImageStatusOk);
            ASSERT_EQ(image.chunks.size(), 1U);
            EXPECT_DOUBLE_EQ(image.chunks[0].first.y, c.bottom);
            EXPECT_DOUBLE_EQ(image.chunks[0].second.y, c.top);
            EXPECT_EQ(image.chunks[0].format.rows, c.rows);
        }
    }
    {
        ImageRecorder image(Place(file), true, 12, 24);
        ASSERT_EQ(image.Open(), kImageStatusOk);
        image.cancelAfter = 1;
        EXPECT_EQ(image.ReadRegion(0, -5, 3, 0), kImageStatusCancelled);
        EXPECT_EQ(image.chunks.size(), 1U);
    }
    {
        // Without a world file the image has no place: no region of it.
        const QString folder = MakeTempDir();
        WriteFile(folder + QStringLiteral("/b.bmp"), file);
        ImageRecorder image(folder + QStringLiteral("/b.bmp"));
        ASSERT_EQ(image.Open(), kImageStatusNoWorldFile);
        EXPECT_EQ(image.ReadRegion(0, -5, 3, 0), kImageStatusOutside);
    }
}

// A file cut short after Open: a status, not a crash, in both modes.
TEST(BMPDecoder, FileCutShortUnderneath)
{
    for (const bool mapping : {true, false}) {
        SCOPED_TRACE(mapping ? "mapped" : "buffered");
        const QString path = Place(BitmapFile(300, 300, 24, {}, 0, Rows24(300, 300)));
        ImageRecorder image(path, mapping);
        ASSERT_EQ(image.Open(), kImageStatusOk);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(100));
        file.close();
        EXPECT_EQ(image.ReadRegion(0, -300, 300, 0), kImageStatusReadFailed);
    }
}

}  // namespace
