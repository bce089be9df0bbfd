/*
 * Feeds small files written to temporary folders to the image file base class, through
 * ImageRecorder, and checks what comes back. The tables write the bytes of each case, run a new
 * ImageRecorder over them and compare status, corners or format. Tests that pass an empty path
 * open no image and call ReadWorldFile or ReportProgress directly; those that pass a bitmap and
 * open it go through Open, which finds the world file beside it. Units are classified by Open or
 * ClassifyGeoreference, not by ReadWorldFile.
 */
#include "ImageRecorder.h"
#include "ImageTestFiles.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <clocale>
#include <vector>

namespace {

using velmor::test::BitmapFile;
using velmor::test::ImageRecorder;
using velmor::test::MakeTempDir;
using velmor::test::WriteFile;

// A 2 × 2 24-bit bitmap: any image will do where only the place matters.
QByteArray SmallBitmap()
{
    // A row of 2 pixels is 6 bytes, padded to 8, so two rows take the 16 bytes given here.
    return BitmapFile(2, 2, 24, {}, 0, QByteArray(16, '\x40'));
}

TEST(ImageProbes, ChooseTheDecoderByTheFirstBytes)
{
    struct Case
    {
        const char* name;
        const char* file;
        QByteArray bytes;
        int format;
    };
    // The length is passed where the bytes hold zeros, since QByteArray would otherwise stop at
    // the first one: MM and two zeros would shrink to 2 bytes and find no decoder, as II does. The
    // extension has no say: a.tif holding JPEG bytes gives JPEG.
    const Case cases[] = {
        {"bitmap", "a.bmp", SmallBitmap(), tRasterImageFile::kFormatBMP},
        {"BM in fewer than 14 bytes", "a.bmp", QByteArray("BM\0\0\0\0\0\0\0\0\0\0\0", 13),
         tRasterImageFile::kFormatNone},
        {"JPEG magic behind a TIFF name", "a.tif", QByteArray("\xFF\xD8\xFF\xE0", 4),
         tRasterImageFile::kFormatJPEG},
        {"TIFF of 2 bytes", "a.tif", QByteArray("II"), tRasterImageFile::kFormatNone},
        {"TIFF, version not looked at", "a.tif", QByteArray("MM\0\0", 4),
         tRasterImageFile::kFormatTIFF},
        {"anything else", "a.png", QByteArray("\x89PNG\r\n"), tRasterImageFile::kFormatNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool mapping : {true, false}) {
            const QString path = MakeTempDir() + u'/' + QLatin1String(c.file);
            WriteFile(path, c.bytes);
            ImageRecorder image(path, mapping);
            EXPECT_EQ(image.GetFormat(), c.format);
            if (c.format == tRasterImageFile::kFormatNone) {
                EXPECT_EQ(image.Open(), kImageStatusNoDecoder);
                EXPECT_EQ(image.ReadRegion(0, 0, 1, 1), kImageStatusNoDecoder);
                plat::BitmapInfoHeader header;
                EXPECT_EQ(image.GetImageInfo(&header), kImageStatusNoDecoder);
            }
        }
    }
}

TEST(ImageDecoder, PaletteSizeAndRowStride)
{
    // Bits per pixel and palette entries: 1 << bits for 1, 4 and 8. Two bits count as no palette
    // depth here and give 0, as 16 and 24 do.
    const int cases[][2] = {{1, 2}, {2, 0}, {4, 16}, {8, 256}, {16, 0}, {24, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(tImageDecoder::GetPaletteSize(c[0]), c[1]) << c[0];
    }
    // Rows are rounded up to a multiple of 4 bytes: 3 pixels of 24 bits are 9 bytes and take 12,
    // 33 pixels of 1 bit are 5 bytes and take 8.
    EXPECT_EQ(tRasterImageFile::GetRowStride(3, 24), 12);
    EXPECT_EQ(tRasterImageFile::GetRowStride(33, 1), 8);
    // 64-bit: no wrap for the widest header a file can declare.
    EXPECT_EQ(tRasterImageFile::GetRowStride(0x7FFFFFFF, 32), 8589934588LL);
}

TEST(WorldFile, NameIsTheFirstCandidateThatExists)
{
    struct Case
    {
        const char* name;
        const char* image;
        std::vector<const char*> present;
        const char* found;  // empty: none
    };
    // The search order is first letter, last letter and w (tif gives tfw), then the whole
    // extension and w, then wld. A name equal in case comes before one that differs, which takes a
    // file system that keeps photo.TFW and photo.tfw apart. For sid neither wld nor tfw is
    // accepted. Without an extension, wld is tried before the name and w.
    const Case cases[] = {
        {"tfw before tifw", "photo.tif", {"photo.tfw", "photo.tifw"}, "photo.tfw"},
        {"tifw before wld", "photo.tif", {"photo.tifw", "photo.wld"}, "photo.tifw"},
        {"wld alone", "photo.tif", {"photo.wld"}, "photo.wld"},
        {"case differs", "photo.TIF", {"photo.tfw"}, "photo.tfw"},
        {"exact name first", "photo.TIF", {"photo.TFW", "photo.tfw"}, "photo.TFW"},
        {"jpg gives jgw", "photo.jpg", {"photo.jgw", "photo.tfw"}, "photo.jgw"},
        {"sid only sdw", "map.sid", {"map.wld", "map.tfw"}, ""},
        {"sid finds sdw", "map.SID", {"map.sdw"}, "map.sdw"},
        {"no extension", "photo", {"photow"}, "photow"},
        {"no extension, wld first", "photo", {"photow", "photo.wld"}, "photo.wld"},
        {"long extension", "photo.tiff", {"photo.tiffw"}, "photo.tiffw"},
        {"none", "photo.tif", {"photo.txt"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A dot in the folder's name is no extension.
        const QString folder = MakeTempDir(QStringLiteral("v1.2"));
        for (const char* name : c.present) {
            WriteFile(folder + u'/' + QLatin1String(name), "1");
        }
        const QString found =
            tRasterImageFile::MakeWorldFileName(folder + u'/' + QLatin1String(c.image));
        EXPECT_EQ(found, *c.found == '\0' ? QString() : folder + u'/' + QLatin1String(c.found));
    }
}

TEST(WorldFile, NumbersPlaceTheImage)
{
    struct Case
    {
        const char* name;
        QByteArray text;
        std::int32_t status;
    };
    // The numbers are pixel width, two rotation terms, pixel height and the centre of the
    // upper-left pixel. inf is refused although a number parser may accept it, and a rotation of
    // 1e-12 passes where 0.5 does not. Separators may surround a number, but an empty line between
    // two is an error.
    const Case cases[] = {
        {"six lines", "10\n0\n0\n-10\n1005\n2995\n", kImageStatusOk},
        {"CR LF", "10\r\n0\r\n0\r\n-10\r\n1005\r\n2995\r\n", kImageStatusOk},
        {"CR only", "10\r0\r0\r-10\r1005\r2995\r", kImageStatusOk},
        {"one line with commas", "10, 0, 0, -10, 1005, 2995", kImageStatusOk},
        {"separators at the ends", " ;10:\n\t0\n0,\n-10\n1005 \n2995", kImageStatusOk},
        {"text after the numbers", "10m\n0\n0\n-10\n1005\n2995 north\n", kImageStatusOk},
        {"blank line before the fourth", "10\n0\n0\n\n-10\n1005\n2995\n", kImageStatusBadWorldFile},
        {"five numbers", "10\n0\n0\n-10\n1005\n", kImageStatusBadWorldFile},
        {"not a number", "10\n0\n0\n-10\neast\n2995\n", kImageStatusBadWorldFile},
        {"infinite", "10\n0\n0\n-10\ninf\n2995\n", kImageStatusBadWorldFile},
        {"rotated", "10\n0.5\n0.5\n-10\n1005\n2995\n", kImageStatusBadWorldFile},
        {"rounding noise in the rotation", "10\n1e-12\n0\n-10\n1005\n2995\n", kImageStatusOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = MakeTempDir();
        WriteFile(folder + QStringLiteral("/a.tfw"), c.text);
        ImageRecorder image(QString{});
        tImagePoint first;
        tImagePoint second;
        ASSERT_EQ(image.ReadWorldFile(folder + QStringLiteral("/a.tif"), first, second, 100, 50),
                  c.status);
        // With 100 × 50 pixels of 10 units, the centre (1005, 2995) puts the left edge at 1005 - 5
        // = 1000 and the top at 2995 + 5 = 3000; the right edge is 1000 + 1000 and the bottom 3000
        // - 500. The first corner is the lower left, the second the upper right.
        if (c.status == kImageStatusOk) {
            EXPECT_DOUBLE_EQ(first.x, 1000.0);
            EXPECT_DOUBLE_EQ(first.y, 2500.0);
            EXPECT_DOUBLE_EQ(second.x, 2000.0);
            EXPECT_DOUBLE_EQ(second.y, 3000.0);
            EXPECT_EQ(image.GetGeoreferenceState(), tRasterImageFile::kGeoUnclassified);
        }
    }
    ImageRecorder image(QString{});
    tImagePoint first;
    tImagePoint second;
    EXPECT_EQ(image.ReadWorldFile(MakeTempDir() + QStringLiteral("/none.tif"), first, second, 1, 1),
              kImageStatusNoWorldFile);
}

TEST(WorldFile, ARefusalNamesItsFaultAndLine)
{
    using Fault = tRasterImageFile::WorldFileFault;
    struct Case
    {
        const char* name;
        QByteArray text;
        Fault fault;
        int line;
    };
    const Case cases[] = {
        {"whole", "10\n0\n0\n-10\n1005\n2995\n", Fault::None, 0},
        {"zero pixel size across", "0\n0\n0\n-10\n1005\n2995\n", Fault::ZeroPixel, 1},
        {"zero pixel size down", "10\n0\n0\n0\n1005\n2995\n", Fault::ZeroPixel, 4},
        {"on one line", "10, 0, 0, 0, 1005, 2995", Fault::ZeroPixel, 1},
        {"turned", "10\n0\n0.5\n-10\n1005\n2995\n", Fault::Rotated, 3},
        {"a word", "10\n0\n0\n-10\neast\n2995\n", Fault::NotNumber, 5},
        {"five lines", "10\n0\n0\n-10\n1005\n", Fault::Missing, 6},
        {"empty", "", Fault::Missing, 1},
        {"least subnormal pixel size across", "4.9e-324\n0\n0\n-10\n1005\n2995\n", Fault::TinyPixel,
         1},
        {"least subnormal pixel sizes", "4.9e-324\n0\n0\n-4.9e-324\n1005\n2995\n", Fault::TinyPixel,
         1},
        {"subnormal pixel size down", "10\n0\n0\n-1e-310\n1005\n2995\n", Fault::TinyPixel, 4},
        {"smallest normal pixel size", "2.2250738585072014e-308\n0\n0\n-10\n1005\n2995\n",
         Fault::None, 0},
        {"a first line of 10 MB of digits",
         QByteArray(qsizetype{10} * 1024 * 1024, '7') + "\n0\n0\n-10\n1005\n2995\n",
         Fault::NotNumber, 1},
        {"a third line of 10 MB of digits",
         "10\n0\n" + QByteArray(qsizetype{10} * 1024 * 1024, '7') + "\n-10\n1005\n2995\n",
         Fault::NotNumber, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = MakeTempDir();
        WriteFile(folder + QStringLiteral("/a.tfw"), c.text);
        ImageRecorder image(QString{});
        tImagePoint first;
        tImagePoint second;
        // A pixel size of zero is read; the image it places has no size.
        const bool read = c.fault == Fault::None || c.fault == Fault::ZeroPixel;
        EXPECT_EQ(image.ReadWorldFile(folder + QStringLiteral("/a.tif"), first, second, 100, 50),
                  read ? kImageStatusOk : kImageStatusBadWorldFile);
        EXPECT_EQ(image.GetWorldFileFault(), c.fault);
        EXPECT_EQ(image.GetWorldFileFaultLine(), c.line);
    }
}

TEST(WorldFile, NumbersIgnoreTheLocale)
{
    VELMOR_REQUIRE(velmor::test::HasLocale("de_DE.UTF-8"), "the de_DE.UTF-8 locale");
    // Copied to a string because the next setlocale call may overwrite the text the returned
    // pointer refers to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // German writes a comma as the decimal point, so a parser that follows the locale would stop
    // at the dot and read 0.5 as 0.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    const QString folder = MakeTempDir();
    WriteFile(folder + QStringLiteral("/a.tfw"), "0.5\n0\n0\n-0.5\n10.25\n20.75\n");
    ImageRecorder image(QString{});
    tImagePoint first;
    tImagePoint second;
    const std::int32_t status =
        image.ReadWorldFile(folder + QStringLiteral("/a.tif"), first, second, 2, 2);
    // Restored before the first assertion: a failed ASSERT leaves the function and would hand the
    // German locale to later tests.
    std::setlocale(LC_ALL, previous.c_str());
    ASSERT_EQ(status, kImageStatusOk);
    EXPECT_DOUBLE_EQ(first.x, 10.0);
    EXPECT_DOUBLE_EQ(second.y, 21.0);
}

TEST(WorldFile, UnitsAreClassifiedFromTheCorners)
{
    struct Case
    {
        const char* name;
        QByteArray world;
        int state;
    };
    const Case cases[] = {
        {"degrees", "0.001\n0\n0\n-0.001\n10\n50\n", tRasterImageFile::kGeoDegrees},
        {"radians", "0.00001\n0\n0\n-0.00001\n0.1745\n0.8726\n", tRasterImageFile::kGeoRadians},
        {"metres", "10\n0\n0\n-10\n365000\n5620000\n", tRasterImageFile::kGeoOther},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = MakeTempDir();
        WriteFile(folder + QStringLiteral("/a.bmp"), SmallBitmap());
        WriteFile(folder + QStringLiteral("/a.bpw"), c.world);
        ImageRecorder image(folder + QStringLiteral("/a.bmp"));
        ASSERT_EQ(image.Open(), kImageStatusOk);
        EXPECT_EQ(image.GetGeoreferenceState(), c.state);
    }
    // Without a world file the state stays, and the corners are the fallback.
    const QString folder = MakeTempDir();
    WriteFile(folder + QStringLiteral("/a.bmp"), SmallBitmap());
    ImageRecorder image(folder + QStringLiteral("/a.bmp"));
    EXPECT_EQ(image.Open(), kImageStatusNoWorldFile);
    EXPECT_EQ(image.ClassifyGeoreference(), tRasterImageFile::kGeoNoWorldFile);
    EXPECT_EQ(image.GetFirstCorner().x, 0.0);
    EXPECT_EQ(image.GetSecondCorner().y, 0.0);
}

// Progress callback that appends each percentage to the vector passed as user, which has to
// outlive the calls. Answering 0 lets the work go on.
int Record(void* user, std::int32_t percent)
{
    static_cast<std::vector<std::int32_t>*>(user)->push_back(percent);
    return 0;
}

TEST(RasterImageFile, ProgressComesInSteps)
{
    ImageRecorder image(QString{});
    std::vector<std::int32_t> seen;
    image.SetProgressCallback(&Record, &seen, 5);
    std::int32_t status = 0;
    // With a step of 5, 3 and 4 are too close to 0 to be reported; 12 is reported, 16 is only 4
    // further, 17 is 5 further, and 100 ends it.
    for (const std::int64_t current : {3, 4, 12, 16, 17, 100}) {
        image.ReportProgress(0, 100, current, status);
    }
    EXPECT_EQ(seen, (std::vector<std::int32_t>{12, 17, 100}));
    // An empty range is never divided by.
    seen.clear();
    image.SetProgressCallback(&Record, &seen, 0);
    image.ReportProgress(0, 0, 0, status);
    EXPECT_EQ(seen, (std::vector<std::int32_t>{100}));
    EXPECT_EQ(status, 0);
    // A non-zero answer cancels.
    image.SetProgressCallback([](void*, std::int32_t) { return 1; }, nullptr, 0);
    // 5 of 0 .. 10 is 50 percent; a step of 0 holds nothing back, so the callback is asked and its
    // 1 becomes the cancelled status.
    image.ReportProgress(0, 10, 5, status);
    EXPECT_EQ(status, kImageStatusCancelled);
}

}  // namespace
