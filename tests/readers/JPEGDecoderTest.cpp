#include "ImageRecorder.h"
#include "support/HostileJpeg.h"
#include "support/TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

// clang-format off
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>
// clang-format on

namespace {

using velmor::test::EncodeJpeg;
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
        // A file that ends inside its header was cut short, not damaged.
        const QString cut = MakeTempDir() + QStringLiteral("/c.jpg");
        WriteFile(cut, bytes.left(sof + 6));
        ImageRecorder image(cut);
        EXPECT_EQ(image.Open(), kImageStatusHeaderCut);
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

// A made JPEG with a world file of one unit a pixel.
QString PlaceBytes(const QByteArray& bytes)
{
    const QString folder = MakeTempDir(QStringLiteral("jpeg"));
    WriteFile(folder + QStringLiteral("/m.jpg"), bytes);
    WriteFile(folder + QStringLiteral("/m.jgw"), "1\n0\n0\n-1\n0.5\n-0.5\n");
    return folder + QStringLiteral("/m.jpg");
}

struct tProgressLog
{
    int calls = 0;
    int cancelAt = -1;  // the call that cancels; -1 never

    static int Callback(void* user, std::int32_t /*percent*/)
    {
        auto& self = *static_cast<tProgressLog*>(user);
        ++self.calls;
        return self.calls == self.cancelAt ? 1 : 0;
    }
};

// A progressive image is read whole, scan by scan, before its first band:
// Open reads only the header, the reading reports progress and stops at a
// Cancel before any band (the stream stays good for the next call), and an
// image of more scans than any encoder writes is refused.
TEST(JPEGDecoder, ScansReportProgressStopAtCancelAndAreBounded)
{
    constexpr int kSide = 128;
    const QByteArray progressive = EncodeJpeg(kSide, kSide, true);
    const struct
    {
        const char* name;
        int extraScans;
        std::int32_t status;
    } cases[] = {
        {"simple progression", 0, kImageStatusOk},
        {"a hundred scans more", 100, kImageStatusOk},
        {"more scans than the bound", tJPEGDecoder::kMaxScans, kImageStatusTooManyScans},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageRecorder image(
            PlaceBytes(velmor::test::WithRepeatedLastScan(progressive, c.extraScans)));
        ASSERT_EQ(image.Open(), kImageStatusOk);
        plat::BitmapInfoHeader header;
        ASSERT_EQ(image.GetImageInfo(&header), kImageStatusOk);
        EXPECT_EQ(header.width, kSide);
        tProgressLog log;
        image.SetProgressCallback(&tProgressLog::Callback, &log, 0);
        EXPECT_EQ(image.ReadRegion(0, -kSide, kSide, 0), c.status);
        EXPECT_GT(log.calls, 0);
        EXPECT_EQ(image.chunks.empty(), c.status != kImageStatusOk);
    }

    ImageRecorder image(PlaceBytes(velmor::test::WithRepeatedLastScan(progressive, 100)));
    ASSERT_EQ(image.Open(), kImageStatusOk);
    tProgressLog log;
    log.cancelAt = 1;
    image.SetProgressCallback(&tProgressLog::Callback, &log, 0);
    EXPECT_EQ(image.ReadRegion(0, -kSide, kSide, 0), kImageStatusCancelled);
    EXPECT_TRUE(image.chunks.empty());
    image.SetProgressCallback(nullptr, nullptr, 0);
    EXPECT_EQ(image.ReadRegion(0, -kSide, kSide, 0), kImageStatusOk);
    EXPECT_EQ(image.Assemble().size(), kSide * kSide * 4);
}

// A file whose data end before its image does: the decoder delivers the
// rows the data reach and stops there, whatever the header claims and the
// region asks, and says that the file ended first; an honest file does not.
// A progressive image cut in a later scan still has data for every row.
// Restart intervals without data count as the data's end once no coded data
// follow, whatever restart markers do; empty intervals with data after them
// are filled and the decoding goes on, as long as the data could fill as
// many blocks as the intervals filled: past that, as at a restart marker
// where the frame has no restart interval, the data end.
TEST(JPEGDecoder, StopsWhereTheFileEndsAndSaysSo)
{
    const auto cut = [](const QByteArray& jpeg, double share) {
        return jpeg.left(static_cast<qsizetype>(static_cast<double>(jpeg.size()) * share));
    };
    const QByteArray small = EncodeJpeg(16, 16, false);
    const QByteArray smallProgressive = EncodeJpeg(16, 16, true);
    const QByteArray restarts = EncodeJpeg(256, 256, false, false, 1);
    // 256 intervals of 64 blocks, 2 rows of blocks each: 00 holds four blocks.
    const QByteArray empty = velmor::test::EmptyIntervalsJpeg(1024, 1024, 64);
    const QByteArray coded("\x00", 1);
    QByteArray codedInEach = empty;
    for (int i = 0; i < 256; ++i) {
        codedInEach = velmor::test::WithBytesInInterval(codedInEach, i, coded);
    }
    const struct
    {
        const char* name;
        QByteArray bytes;
        int width;
        int height;
        bool ended;
        int minRows;  // rows delivered of the whole image
        int maxRows;
    } cases[] = {
        {"honest", small, 16, 16, false, 16, 16},
        {"honest progressive", smallProgressive, 16, 16, false, 16, 16},
        // The frame's first row of blocks and at most one more, in bands of 8.
        {"claims 640 x 480", velmor::test::WithClaimedSize(small, 640, 480), 640, 480, true, 16,
         40},
        {"progressive, claims 640 x 480", velmor::test::WithClaimedSize(smallProgressive, 640, 480),
         640, 480, true, 16, 40},
        {"cut in half", cut(EncodeJpeg(256, 256, false), 0.5), 256, 256, true, 64, 200},
        {"progressive, cut in its last scans", cut(EncodeJpeg(256, 256, true), 0.9), 256, 256, true,
         256, 256},
        // Nothing but restart markers: the first row of blocks, in bands of 8.
        {"empty restart intervals, claims 1024 x 1024",
         velmor::test::EmptyIntervalsJpeg(1024, 1024, 64), 1024, 1024, true, 8, 16},
        // Rows of blocks 16 high, one interval each: data for the first 8.
        {"restart intervals empty from the middle on",
         velmor::test::WithEmptyIntervals(restarts, 8, 16), 256, 256, true, 128, 152},
        {"empty restart intervals before data", velmor::test::WithEmptyIntervals(restarts, 2, 8),
         256, 256, false, 256, 256},
        // Filled intervals: one at a time, each holding four blocks of data
        // at most, to the row of blocks (2 rows of bands) where they outweigh
        // the coded data.
        {"empty restart intervals, one coded byte in the last",
         velmor::test::WithBytesInInterval(empty, 255, coded), 1024, 1024, true, 8, 16},
        {"empty restart intervals, one coded byte in the middle",
         velmor::test::WithBytesInInterval(empty, 128, coded), 1024, 1024, true, 8, 16},
        // 8 blocks a coded byte at most, 2048 in all: 32 intervals are
        // filled, the decoding ends in the 33rd, in the 17th row of blocks.
        {"empty restart intervals, one coded byte in each", codedInEach, 1024, 1024, true, 136,
         136},
        // Intervals 2 to 12 of 16 empty: those of 5 can be filled, so the
        // decoding ends in the 8th.
        {"more empty restart intervals than data",
         velmor::test::WithEmptyIntervals(restarts, 2, 13), 256, 256, true, 128, 136},
        {"restart marker without a restart interval",
         velmor::test::WithStrayRestartMarker(EncodeJpeg(256, 256, false)), 256, 256, true, 64,
         200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.isEmpty());
        const std::int64_t stride = tImageDecoder::GetRowStride(c.width, 24);
        const auto budget = static_cast<std::uint64_t>(8 * stride);
        const QString path = PlaceBytes(c.bytes);
        ImageRecorder whole(path, true, budget);
        ASSERT_EQ(whole.Open(), kImageStatusOk);
        ASSERT_EQ(whole.ReadRegion(0, -c.height, c.width, 0), kImageStatusOk);
        EXPECT_EQ(whole.GetDecoder()->HasDataEnded(), c.ended);
        EXPECT_EQ(whole.IsCutShort(), c.ended);
        std::int64_t rows = 0;
        for (const ImageRecorder::Chunk& chunk : whole.chunks) {
            rows += chunk.format.rows;
        }
        EXPECT_GE(rows, c.minRows);
        EXPECT_LE(rows, c.maxRows);

        // The last rows asked alone: nothing of them is delivered where the
        // data stop above them, and nothing below the data is decoded.
        ImageRecorder bottom(path, true, budget);
        ASSERT_EQ(bottom.Open(), kImageStatusOk);
        ASSERT_EQ(bottom.ReadRegion(0, -c.height, c.width, -c.height + 8), kImageStatusOk);
        EXPECT_EQ(bottom.chunks.empty(), c.maxRows < c.height);
        EXPECT_LE(bottom.GetDecoder()->GetBytesDone(), c.maxRows * stride);
    }
}

}  // namespace
