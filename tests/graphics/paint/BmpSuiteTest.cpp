/*
 * Decodes bitmap files from the fixture folder and compares them with a table of expected sizes
 * and pixel digests. PackedImage turns a file into the header, table and rows that
 * CreateBitmapFromDIB accepts; malformed files must give null, and colour indices past the table
 * must fall back to entry 0.
 */
#include "graphics/paint/Bitmap.h"
#include "graphics/support/Image.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QImage>
#include <QTextStream>

#include <gtest/gtest.h>

#include <span>

namespace {

/// The file's packed image: the 14-byte file header stripped.
std::vector<std::uint8_t> PackedImage(const QString& name)
{
    // A file shorter than its header records a failure and yields an empty image, so the caller
    // goes on and fails on its own check too.
    const QByteArray file = velmor::test::ReadFile(
        velmor::test::FixtureDir(QStringLiteral("graphics")) + "/bmp/" + name);
    if (file.size() < 14) {
        ADD_FAILURE() << "short fixture " << name.toStdString();
        return {};
    }
    return {file.begin() + 14, file.end()};
}

TEST(BmpSuite, GoodImagesMatchTheOracle)
{
    QFile table(velmor::test::FixtureDir(QStringLiteral("graphics")) + "/bmp/expected.tsv");
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    QTextStream in(&table);
    // The first line holds the column titles. In the rows below, field 0 is the file name, 1 and 2
    // the size and 4 the digest of the pixels.
    in.readLine();
    int checked = 0;
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split(QLatin1Char('\t'));
        if (fields.size() != 5 || !fields[0].startsWith(QStringLiteral("g/"))) {
            continue;
        }
        SCOPED_TRACE(fields[0].toStdString());
        tBitmap bitmap;
        const std::vector<std::uint8_t> packed = PackedImage(fields[0]);
        ASSERT_TRUE(bitmap.Attach(bitmap.CreateBitmapFromDIB(packed)));
        EXPECT_EQ(bitmap.GetWidth(), fields[1].toInt());
        EXPECT_EQ(bitmap.GetHeight(), fields[2].toInt());
        EXPECT_EQ(velmor::test::Rgba8Digest(bitmap.GetHandle()->image), fields[4].toLatin1());
        ++checked;
    }
    // Guards against a loop that checked nothing, for instance after a change of the table's
    // layout made each row be skipped.
    EXPECT_EQ(checked, 22);
}

TEST(BmpSuite, BadImagesGiveNull)
{
    for (const char* name : {"b/badbitcount.bmp", "b/badpalettesize.bmp", "b/reallybig.bmp",
                             "b/shortfile.bmp", "b/badwidth.bmp"}) {
        SCOPED_TRACE(name);
        tBitmap bitmap;
        EXPECT_EQ(bitmap.CreateBitmapFromDIB(PackedImage(QString::fromLatin1(name))), nullptr);
    }
}

TEST(BmpSuite, IndicesPastTheTableTakeEntryZero)
{
    // 101 colours; the image uses indices up to 255. Entry 0 is (0, 0, 0)
    // here, and a bad index in the bottom-left corner shows it.
    const std::vector<std::uint8_t> packed = PackedImage(QStringLiteral("b/pal8badindex.bmp"));
    tBitmap bitmap;
    ASSERT_TRUE(bitmap.Attach(bitmap.CreateBitmapFromDIB(packed)));
    // The rows follow the 40-byte header and 101 entries of 4 bytes, at offset 444. Entries are
    // stored blue, green, red, hence the reversed indices for entry 0.
    const std::size_t rows = 40 + 101 * 4;
    const QRgb entry0 = qRgb(packed[42], packed[41], packed[40]);
    int bad = 0;
    for (int r = 0; r < 64; ++r) {
        for (int x = 0; x < 127; ++x) {
            const std::uint8_t index = packed[rows + static_cast<std::size_t>(r) * 128 + x];
            if (index >= 101) {
                ++bad;
                ASSERT_EQ(bitmap.GetHandle()->image.pixel(x, 63 - r), entry0);
            }
        }
    }
    EXPECT_GT(bad, 0);
}

}  // namespace
