#include "ImageRecorder.h"
#include "support/TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

// clang-format off
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>
// clang-format on

namespace {

using velmor::test::ImageRecorder;
using velmor::test::MakeTempDir;
using velmor::test::ReadFile;
using velmor::test::WriteFile;

// 157 × 151 pixels; the row stride of 24 bits is 472 bytes.
constexpr std::int64_t kStride = 472;

// A copy of a corpus JPEG with a world file of one unit a pixel: the image
// spans x 0 .. 157 and y -151 .. 0.
QString Place(const char* name)
{
    const QString folder = MakeTempDir(QStringLiteral("jpeg"));
    WriteFile(folder + QStringLiteral("/a.jpg"),
              ReadFile(velmor::test::FixtureDir(QStringLiteral("readers/image/jpeg/generated/"))
                       + QLatin1String(name)));
    WriteFile(folder + QStringLiteral("/a.jgw"), "1\n0\n0\n-1\n0.5\n-0.5\n");
    return folder + QStringLiteral("/a.jpg");
}

TEST(JPEGDecoder, GreyComesAsEqualBlueGreenRed)
{
    ImageRecorder image(Place("gray.jpg"));
    ASSERT_EQ(image.Open(), kImageStatusOk);
    plat::BitmapInfoHeader header;
    ASSERT_EQ(image.GetImageInfo(&header), kImageStatusOk);
    EXPECT_EQ(header.bitCount, 24);
    EXPECT_EQ(header.sizeImage, kStride * 151);
    ASSERT_EQ(image.ReadRegion(0, -151, 157, 0), kImageStatusOk);
    bool grey = true;
    bool dark = false;
    for (const ImageRecorder::Chunk& chunk : image.chunks) {
        for (std::int64_t r = 0; r < chunk.format.rows; ++r) {
            for (std::int64_t x = 0; x < 157; ++x) {
                const unsigned char* p = chunk.rows.data() + r * kStride + x * 3;
                grey = grey && p[0] == p[1] && p[1] == p[2];
                dark = dark || p[0] < 128;
            }
        }
    }
    EXPECT_TRUE(grey);
    EXPECT_TRUE(dark);
}

// Bands of the budget from the top; only those that meet the request are
// delivered, and a shorter last band is announced before it comes.
TEST(JPEGDecoder, BandsThatMeetTheRequest)
{
    ImageRecorder image(Place("base.jpg"), true, 16 * kStride);
    ASSERT_EQ(image.Open(), kImageStatusOk);
    ASSERT_EQ(image.ReadRegion(0, -151, 157, -75.5), kImageStatusOk);
    // Rows 64 .. 150 from the top: bands 4 to 9, the last of 7 rows.
    ASSERT_EQ(image.chunks.size(), 6U);
    EXPECT_DOUBLE_EQ(image.chunks[0].second.y, -64.0);
    EXPECT_EQ(image.chunks[5].format.rows, 7);
    EXPECT_DOUBLE_EQ(image.chunks[5].first.y, -151.0);
    EXPECT_EQ(image.formats.back().rows, 7);
    EXPECT_EQ(image.formats.front().rows, 16);
    // The whole image assembled equals the oracle's (as in the corpus test).
    ImageRecorder whole(Place("base.jpg"), true, 16 * kStride);
    ASSERT_EQ(whole.Open(), kImageStatusOk);
    ASSERT_EQ(whole.ReadRegion(0, -151, 157, 0), kImageStatusOk);
    EXPECT_EQ(ImageRecorder::Md5(whole.Assemble()), "1f89c1c88a0720c02c04182e98597a19");
}

TEST(JPEGDecoder, CancelAndNoPlace)
{
    {
        ImageRecorder image(Place("base.jpg"), true, 16 * kStride);
        ASSERT_EQ(image.Open(), kImageStatusOk);
        image.cancelAfter = 1;
        EXPECT_EQ(image.ReadRegion(0, -151, 157, 0), kImageStatusCancelled);
        EXPECT_EQ(image.chunks.size(), 1U);
    }
    {
        const QString path = Place("base.jpg");
        QFile::remove(path.left(path.size() - 3) + QStringLiteral("jgw"));
        ImageRecorder image(path);
        EXPECT_EQ(image.Open(), kImageStatusNoWorldFile);
        EXPECT_EQ(image.ReadRegion(0, -151, 157, 0), kImageStatusOutside);
    }
    {
        // Bands bigger than the memory limit.
        ImageRecorder image(Place("base.jpg"), true, 16 * kStride, 4 * kStride);
        ASSERT_EQ(image.Open(), kImageStatusOk);
        EXPECT_EQ(image.ReadRegion(0, -151, 157, 0), kImageStatusNoMemory);
    }
}

// A library error ends the call with its message code; the stream is then
// closed, once, and later calls say the file cannot be read.
TEST(JPEGDecoder, LibraryErrorsBecomeStatusCodes)
{
    const QString path = Place("base.jpg");
    QByteArray bytes = ReadFile(path);
    const qsizetype sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    QByteArray twelveBit = bytes;
    twelveBit[sof + 4] = 12;  // sample precision
    {
        const QString bad = MakeTempDir() + QStringLiteral("/b.jpg");
        WriteFile(bad, twelveBit);
        ImageRecorder image(bad);
        EXPECT_EQ(image.Open(), kImageStatusReadFailed);
        EXPECT_EQ(image.ReadRegion(0, -151, 157, 0), kImageStatusReadFailed);
    }
    {
        // The file changes between Open and ReadRegion.
        ImageRecorder image(path, false);
        ASSERT_EQ(image.Open(), kImageStatusOk);
        WriteFile(path, twelveBit);
        EXPECT_EQ(image.ReadRegion(0, -151, 157, 0), kImageStatusJpegBase | JERR_BAD_PRECISION);
        EXPECT_TRUE(image.chunks.empty());
        EXPECT_EQ(image.ReadRegion(0, -151, 157, 0), kImageStatusReadFailed);
    }
}

}  // namespace
