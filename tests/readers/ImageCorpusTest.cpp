// Images made by other programs, decoded whole and compared with what other
// readers made of them (tests/fixtures/readers/image/README.md).
#include "ImageRecorder.h"
#include "readers/image/TiffMessageHandlers.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace {

using velmor::test::FixtureDir;
using velmor::test::ImageRecorder;

QString ImageDir()
{
    return FixtureDir(QStringLiteral("readers/image"));
}

// Rows of a tab-separated table without its heading.
std::vector<QStringList> ReadTable(const QString& name)
{
    QFile file(ImageDir() + QStringLiteral("/expected/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    std::vector<QStringList> rows;
    bool heading = name != QStringLiteral("georef-corners.tsv");
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (heading) {
            heading = false;
            continue;
        }
        if (!line.isEmpty()) {
            rows.push_back(line.split(u'\t'));
        }
    }
    return rows;
}

// A copy of the image in a fresh folder; a unit world file (one world unit a
// pixel, upper-left corner at (0, 0)) beside it when the image has none.
QString Place(const QString& relative)
{
    const QString source = ImageDir() + u'/' + relative;
    const QString folder = velmor::test::MakeTempDir(QStringLiteral("image"));
    QString copy = folder + u'/' + QFileInfo(source).fileName();
    EXPECT_TRUE(QFile::copy(source, copy)) << relative.toStdString();
    if (tRasterImageFile::MakeWorldFileName(source).isEmpty()) {
        velmor::test::WriteFile(folder + QStringLiteral("/unit.wld"), "1\n0\n0\n-1\n0.5\n-0.5\n");
        const QString base = copy.left(copy.lastIndexOf(u'.'));
        QFile::rename(folder + QStringLiteral("/unit.wld"), base + QStringLiteral(".wld"));
    } else {
        const QString world = tRasterImageFile::MakeWorldFileName(source);
        QFile::copy(world, folder + u'/' + QFileInfo(world).fileName());
    }
    return copy;
}

struct Outcome
{
    std::int32_t open = 0;
    std::int32_t read = 0;
    QString md5;
    bool cutShort = false;
};

Outcome Decode(const QString& path, bool mapping)
{
    const tTiffMessageHandlers quiet;  // libtiff's complaints about damaged files
    ImageRecorder image(path, mapping);
    Outcome outcome;
    outcome.open = image.Open();
    if (outcome.open != kImageStatusOk) {
        return outcome;
    }
    const tImagePoint first = image.GetFirstCorner();
    const tImagePoint second = image.GetSecondCorner();
    outcome.read = image.ReadRegion(first.x, first.y, second.x, second.y);
    outcome.cutShort = image.IsCutShort();
    if (outcome.read == kImageStatusOk && !outcome.cutShort) {
        outcome.md5 = ImageRecorder::Md5(image.Assemble());
    }
    return outcome;
}

// The status the decoders give a bitmap, from its header as a third-party
// tool read it: header form, sizes, sample layout, compression, rows past the
// real end of the file, then the colour table.
std::int32_t ExpectedBitmapStatus(const QStringList& h)
{
    const std::int64_t size = h[1].toLongLong();
    const std::int64_t offset = h[2].toLongLong();
    const std::int64_t width = h[4].toLongLong();
    const std::int64_t height = std::llabs(h[5].toLongLong());
    const int planes = h[6].toInt();
    const int bits = h[7].toInt();
    if (h[3].toInt() != 40) {
        return kImageStatusHeaderForm;
    }
    if (width <= 0 || height == 0) {
        return kImageStatusReadFailed;
    }
    if (planes != 1
        || !(bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32)) {
        return kImageStatusLayout;
    }
    if (h[8].toInt() != 0) {
        return kImageStatusCompression;
    }
    if (offset + plat::DibRowBytes(width, bits) * height > size) {
        return kImageStatusReadFailed;
    }
    if (bits <= 8 && h[9].toLongLong() > (1 << bits)) {
        return kImageStatusShortPalette;
    }
    return kImageStatusOk;
}

// Files that other formats' decoders read and ours refuse, as the decoders
// are meant to: only the compressions none, CCITT, NeXT, PackBits and
// ThunderScan; 1-, 4- and 8-bit single samples and 8-bit RGB; readable IFDs;
// JPEGs of one or three components.
const std::map<QString, std::int32_t>& Refused()
{
    static const std::map<QString, std::int32_t> s_refused = {
        {"georef/gdal/ll_lzw.tif", kImageStatusCompression},
        {"georef/gdal/utm_jpegycbcr.tif", kImageStatusCompression},
        {"tiff/checkit-tiff-should-fail/minimal_IFD_count_is_zero.tiff", kImageStatusReadFailed},
        {"tiff/checkit-tiff-should-fail/minimal_IFD_incomplete.tif", kImageStatusReadFailed},
        {"tiff/checkit-tiff-should-fail/minimal_IFD_points_outside_filesize.tif",
         kImageStatusReadFailed},
        {"tiff/checkit-tiff-should-fail/minimal_empty_IFD.tif", kImageStatusReadFailed},
        {"tiff/checkit-tiff-should-fail/minimal_invalid_type_imagewidth.tif",
         kImageStatusReadFailed},
        {"tiff/checkit-tiff-should-fail/minimal_without_IFD.tif", kImageStatusReadFailed},
        {"tiff/generated-tiffcp/jpeg2.tif", kImageStatusCompression},
        {"tiff/generated-tiffcp/jpeg_rgb.tif", kImageStatusCompression},
        {"tiff/generated-tiffcp/logluv_xyz.tif", kImageStatusCompression},
        {"tiff/generated-tiffcp/lzw_pred2.tif", kImageStatusCompression},
        {"tiff/generated-tiffcp/tiled_lzw.tif", kImageStatusCompression},
        {"tiff/generated-tiffcp/zip_gray.tif", kImageStatusCompression},
        {"tiff/libtiff-test-images/deflate-last-strip-extra-data.tiff", kImageStatusCompression},
        {"tiff/libtiff-test-images/logluv-3c-16b.tiff", kImageStatusCompression},
        {"tiff/libtiff-test-images/lzw-single-strip.tiff", kImageStatusCompression},
        {"tiff/libtiff-test-images/minisblack-1c-16b.tiff", kImageStatusLayout},
        {"tiff/libtiff-test-images/minisblack-2c-8b-alpha.tiff", kImageStatusLayout},
        {"tiff/libtiff-test-images/ojpeg_single_strip_no_rowsperstrip.tiff",
         kImageStatusCompression},
        {"tiff/libtiff-test-images/ojpeg_zackthecat_subsamp22_single_strip.tiff",
         kImageStatusCompression},
        {"tiff/libtiff-test-images/quad-lzw-compat.tiff", kImageStatusCompression},
        {"tiff/libtiff-test-images/quad-tile.jpg.tiff", kImageStatusCompression},
        {"tiff/libtiff-test-images/rgb-3c-16b.tiff", kImageStatusLayout},
        {"tiff/libtiff-test-images/tiff_with_subifd_chain.tif", kImageStatusCompression},
        {"jpeg/generated/cmyk.jpg", kImageStatusLayout},
        // "BA" (an OS/2 bitmap array) is no bitmap file: no decoder is made.
        {"bmp/bmpsuite-2.8/x/ba-bm.bmp", kImageStatusNoDecoder},
    };
    return s_refused;
}

// Accepted files whose pixels differ from the oracle's, and why; the
// assembled image is compared with the md5 given here instead.
const std::map<QString, QString>& OracleDifferences()
{
    static const std::map<QString, QString> s_differences = {
        // The header's file size is wrong; the rows are all there, so the
        // image is read (ImageMagick refuses it). Same pixels as pal1.bmp.
        {"bmp/bmpsuite-2.8/b/badfilesize.bmp", "7bc3eb66af0141bc671fbbe21e811fa8"},
        // A 40-byte header has no alpha: the fourth byte is not used
        // (ImageMagick takes it as alpha). Same pixels as rgb32.bmp.
        {"bmp/bmpsuite-2.8/q/rgb32fakealpha.bmp", "a235eb02732408e29e8d46dea97572a3"},
        // One grey pixel of 107 from the first IFD; tiff2rgba's md5 is of no
        // grey pixel at all.
        {"tiff/libtiff-test-images/test_ifd_loop_to_first.tif", "2ae8f425cac5506caccd875b48e8c8f5"},
        {"tiff/libtiff-test-images/test_two_ifds.tif", "2ae8f425cac5506caccd875b48e8c8f5"},
    };
    return s_differences;
}

// Accepted files whose data end before their image does: the rows past the
// end are not delivered (the oracle shows the library's filling), and the
// decoder says so. No other file is taken as cut short.
const std::set<QString>& CutShort()
{
    static const std::set<QString> s_cut = {
        "jpeg/generated/truncated.jpg",
    };
    return s_cut;
}

// Every image of the TIFF, JPEG, bitmap and georeferenced folders, in both
// file modes: accepted ones equal the oracle's pixels, refused ones give
// their status, and the bad ones of each folder end in a status.
TEST(ImageCorpus, DecodesAsTheOraclesOrRefusesWithTheStatus)
{
    std::map<QString, QStringList> headers;
    for (const QStringList& h : ReadTable(QStringLiteral("bmp-headers.tsv"))) {
        headers[h[0]] = h;
    }
    int checked = 0;
    for (const QStringList& row : ReadTable(QStringLiteral("images.tsv"))) {
        const QString& file = row[0];
        if (!(file.startsWith(QStringLiteral("tiff/")) || file.startsWith(QStringLiteral("jpeg/"))
              || file.startsWith(QStringLiteral("bmp/"))
              || file.startsWith(QStringLiteral("georef/")))) {
            continue;
        }
        SCOPED_TRACE(file.toStdString());
        ++checked;
        const QString path = Place(file);
        const Outcome mapped = Decode(path, true);
        const Outcome buffered = Decode(path, false);
        EXPECT_EQ(mapped.open, buffered.open);
        EXPECT_EQ(mapped.read, buffered.read);
        EXPECT_EQ(mapped.md5, buffered.md5);

        std::int32_t expected = kImageStatusOk;
        if (const auto refused = Refused().find(file); refused != Refused().end()) {
            expected = refused->second;
        } else if (const auto h = headers.find(file); h != headers.end()) {
            expected = ExpectedBitmapStatus(h->second);
        }
        if (expected != kImageStatusOk) {
            EXPECT_EQ(mapped.open, expected);
            continue;
        }
        ASSERT_EQ(mapped.open, kImageStatusOk);
        ASSERT_EQ(mapped.read, kImageStatusOk);
        EXPECT_EQ(mapped.cutShort, CutShort().contains(file));
        if (mapped.cutShort) {
            continue;
        }
        const auto difference = OracleDifferences().find(file);
        EXPECT_EQ(mapped.md5,
                  difference != OracleDifferences().end() ? difference->second : row[4]);
    }
    EXPECT_GT(checked, 150);
}

// The corners GDAL gives the georeferenced images, from their world files.
TEST(ImageCorpus, CornersOfGeoreferencedImagesAreGdals)
{
    for (const QStringList& row : ReadTable(QStringLiteral("georef-corners.tsv"))) {
        SCOPED_TRACE(row[0].toStdString());
        ImageRecorder image(ImageDir() + u'/' + row[0]);
        (void)image.Open();  // corners are read before the compression is checked
        const tImagePoint first = image.GetFirstCorner();
        const tImagePoint second = image.GetSecondCorner();
        EXPECT_NEAR(first.x, row[1].toDouble(), 1e-9);
        EXPECT_NEAR(second.y, row[2].toDouble(), 1e-9);
        EXPECT_NEAR(second.x, row[3].toDouble(), 1e-9);
        EXPECT_NEAR(first.y, row[4].toDouble(), 1e-9);
    }
}

}  // namespace
