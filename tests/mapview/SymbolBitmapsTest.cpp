/*
 * Checks how a 4-bit symbol bitmap file is decoded, cut into one hundred 16 × 16 symbols and
 * matched to map styles, with fallback pictures where it gives none. Most tests paint an image in
 * known colours, encode it as BMP bytes, patch single header fields where needed, and load the
 * result from a temporary file through tSymbolBitmaps. DecodeFile is also called on the bytes
 * alone. Fixture files with stored digests test the decoder on input that the local writer did not
 * make. Message boxes are recorded, so their number shows whether a load failed or went through
 * quietly.
 */
#include "ProgramStrings.h"
#include "graphics/paint/Bitmap.h"
#include "mapview/symbology/NamedLinearFeature.h"
#include "mapview/symbology/NamedPointFeature.h"
#include "mapview/symbology/SymbolBitmaps.h"
#include "mapview/symbology/SymbolSet.h"
#include "platform/gdi/Dib.h"
#include "platform/user/MessageBoxRecorder.h"
#include "support/TestEnv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using velmor::test::FixtureDir;
using velmor::test::MakeTempDir;

/// The 16 colours of the test files: index i has red 16 × i, green 255 − 8 × i
/// and blue 7 × i, so every index is its own colour.
QRgb TestColour(int index)
{
    // Valid for 0 to 15; index 15 gives (240, 135, 105). No entry is white, so a test colour
    // cannot be mistaken for the white of a cell area outside the image.
    return qRgb(16 * index, 255 - 8 * index, 7 * index);
}

/// An indexed image of the given depth in the test colours, index 0 everywhere.
QImage IndexedImage(int width, int height)
{
    // In memory each index takes a whole byte; the depth of the file is chosen later, in
    // WriteFile. The table has 16 entries because 4 bits can name no more.
    QImage image(width, height, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 16; ++i) {
        table.push_back(TestColour(i));
    }
    image.setColorTable(table);
    image.fill(0);
    return image;
}

/// The index written at pixel (x, y) of the cell of symbol k: a pattern that
/// differs between cells and within one.
int CellIndex(int symbol, int x, int y)
{
    // The result runs from 1 to 15 and never hits 0, the background index, so a marked pixel
    // always differs from an unmarked one. Symbol 1 has index 2 at (0, 0) and 5 at (1, 0).
    return 1 + (symbol + 3 * x + 5 * y) % 15;
}

/// A symbol file written by the BMP writer: 4 bits unless told otherwise.
Bytes WriteFile(const QImage& indexed, int bits = 4)
{
    plat::GdiBitmap bitmap{indexed, bits, true};
    // Above 8 bits the pixels carry their colours themselves instead of indexes into a table, so
    // the image is converted before encoding.
    if (bits > 8) {
        bitmap.image = indexed.convertToFormat(QImage::Format_RGB32);
    }
    return plat::EncodeBitmapFile(bitmap);
}

/// 260 × 280, 4 bits, with the cells of symbols 1, 10, 11 and 100 marked.
QImage MarkedGrid()
{
    // Large enough for the last cell: symbol 100 starts at (230, 254) and ends at (245, 269).
    QImage image = IndexedImage(260, 280);
    for (const int k : {1, 10, 11, 100}) {
        // The cells are placed by the function under test, so a wrong origin would go unseen here;
        // the grid test therefore compares the origins with literal numbers too.
        const QPoint origin = tSymbolBitmaps::CellOrigin(k);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                image.setPixel(origin.x() + x, origin.y() + y, CellIndex(k, x, y));
            }
        }
    }
    return image;
}

QString WriteTemp(const Bytes& bytes, const QString& name = QStringLiteral("symbols.bmp"))
{
    QString path = MakeTempDir() + u'/' + name;
    // The length is passed explicitly because the file contains zero bytes. An empty vector gives
    // an empty file, which one of the failure cases relies on.
    velmor::test::WriteFile(path, QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<qsizetype>(bytes.size())));
    return path;
}

Bytes ReadFixture(const QString& name)
{
    const QByteArray bytes = velmor::test::ReadFile(FixtureDir(QStringLiteral("mapview"))
                                                    + QStringLiteral("/symbols/") + name);
    return {bytes.begin(), bytes.end()};
}

// Overwrites four bytes, lowest first, as BMP headers store their numbers: -280 is written as E8
// FE FF FF. The range is not checked, so at + 3 must lie inside the buffer.
void Put32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// The two-byte counterpart, for header fields such as the number of planes.
void Put16(Bytes& bytes, std::size_t at, std::uint16_t value)
{
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

/// The MD5 of the image's RGBA8 pixels, top row first.
QByteArray Rgba8Digest(const QImage& image)
{
    // One fixed pixel format makes the digest independent of the format the decoder returns.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    QCryptographicHash hash(QCryptographicHash::Md5);
    for (int y = 0; y < rgba.height(); ++y) {
        // Only four bytes per pixel are hashed, so any padding at the end of a row stays out of
        // the digest.
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(rgba.constScanLine(y)),
                                    qsizetype{4} * rgba.width()));
    }
    return hash.result().toHex();
}

// Each test gets a fresh fixture and with it a recorder of its own, so boxes from one test do not
// count in another.
class SymbolBitmaps : public ProgramStringsTest
{
protected:
    plat::MessageBoxRecorder m_boxes;
};

TEST_F(SymbolBitmaps, TheGridGivesOneHundredSymbolsFromTheirCells)
{
    const QString path = WriteTemp(WriteFile(MarkedGrid()));
    const tSymbolBitmaps symbols(path);
    ASSERT_EQ(symbols.GetCount(), 100);
    EXPECT_TRUE(m_boxes.Boxes().empty());
    // Symbols run row by row, ten to a row, 25 pixels apart in both directions from (5, 29).
    // Symbol 11 opens the second row at y 29 + 25 = 54, and symbol 100 sits at x 5 + 9 × 25 = 230,
    // y 29 + 9 × 25 = 254.
    const struct
    {
        int symbol;
        QPoint origin;
    } cells[] = {{1, {5, 29}}, {10, {230, 29}}, {11, {5, 54}}, {100, {230, 254}}};
    for (const auto& cell : cells) {
        SCOPED_TRACE(cell.symbol);
        EXPECT_EQ(tSymbolBitmaps::CellOrigin(cell.symbol), cell.origin);
        const tBitmap* bitmap = symbols.GetBitmap(cell.symbol);
        ASSERT_NE(bitmap, nullptr);
        ASSERT_EQ(bitmap->GetSize(), QSize(16, 16));
        const QImage& image = bitmap->GetHandle()->image;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                ASSERT_EQ(image.pixel(x, y), TestColour(CellIndex(cell.symbol, x, y)))
                    << x << ", " << y;
            }
        }
    }
    // An unmarked cell holds index 0 only.
    EXPECT_EQ(symbols.GetBitmap(2)->GetHandle()->image.pixel(7, 7), TestColour(0));
    // Numbers start at 1, so 0 is as invalid as 101 and gives null, not the first symbol.
    EXPECT_EQ(symbols.GetBitmap(0), nullptr);
    EXPECT_EQ(symbols.GetBitmap(101), nullptr);
    EXPECT_EQ(symbols.GetBitmap(-1), nullptr);
}

TEST_F(SymbolBitmaps, FilesThatAreNotSymbolFilesGiveNoneAndMessage5976)
{
    const Bytes good = WriteFile(MarkedGrid());
    // Each change works on a new copy of the good file, so a case has exactly the one defect it
    // names.
    const auto changed = [&](const std::function<void(Bytes&)>& change) {
        Bytes bytes = good;
        change(bytes);
        return bytes;
    };
    struct Case
    {
        const char* name;
        Bytes bytes;
    };
    // The good file has 14 bytes of file header, 40 of info header and 64 of colour table, so its
    // rows start at 118; the cuts at 14, 40 and 100 fall into these parts. The patched offsets are
    // the standard BMP fields: 10 start of rows, 14 header size, 18 width, 22 height, 26 planes,
    // 30 compression, 46 colours used. A negative height means top-down rows.
    const Case cases[] = {
        {"8 bits", WriteFile(MarkedGrid(), 8)},
        {"24 bits", WriteFile(MarkedGrid(), 24)},
        {"empty", {}},
        {"file header only", Bytes(good.begin(), good.begin() + 14)},
        {"cut in the header", Bytes(good.begin(), good.begin() + 40)},
        {"cut in the table", Bytes(good.begin(), good.begin() + 100)},
        {"cut in the rows", Bytes(good.begin(), good.end() - 1)},
        {"top-down", changed([](Bytes& b) { Put32(b, 22, static_cast<std::uint32_t>(-280)); })},
        {"height 0", changed([](Bytes& b) { Put32(b, 22, 0); })},
        {"width 0", changed([](Bytes& b) { Put32(b, 18, 0); })},
        {"huge width", changed([](Bytes& b) { Put32(b, 18, 0x7FFFFFFF); })},
        {"huge height", changed([](Bytes& b) { Put32(b, 22, 0x40000000); })},
        {"header size 39", changed([](Bytes& b) { Put32(b, 14, 39); })},
        {"header size past the end", changed([](Bytes& b) { Put32(b, 14, 0xFFFFFFF0u); })},
        {"rows past the end", changed([](Bytes& b) { Put32(b, 10, 0xFFFFFFF0u); })},
        {"rows inside the table", changed([](Bytes& b) { Put32(b, 10, 100); })},
        {"17 colours", changed([](Bytes& b) { Put32(b, 46, 17); })},
        {"huge colour count", changed([](Bytes& b) { Put32(b, 46, 0x40000001u); })},
        {"two planes", changed([](Bytes& b) { Put16(b, 26, 2); })},
        {"RLE4", changed([](Bytes& b) { Put32(b, 30, 2); })},
        {"bit fields", changed([](Bytes& b) { Put32(b, 30, 3); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Some sizes wrap if they are computed in 32 bits. A row of 260 pixels takes 132 bytes,
        // and 132 × 0x40000000 comes out as 0; 0x40000001 colours of 4 bytes come out as 4 bytes.
        // A decoder that calculated so would accept these files.
        EXPECT_FALSE(tSymbolBitmaps::DecodeFile(c.bytes).has_value());
        const QString path = WriteTemp(c.bytes);
        // The recorder collects boxes over the whole loop, so each load is measured by the
        // increase: exactly one box per bad file.
        const std::size_t before = m_boxes.Boxes().size();
        const tSymbolBitmaps symbols(path);
        EXPECT_EQ(symbols.GetCount(), 0);
        EXPECT_EQ(symbols.GetBitmap(1), nullptr);
        // This has to stop the test on failure, because back() on an empty list is undefined.
        ASSERT_EQ(m_boxes.Boxes().size(), before + 1);
        EXPECT_EQ(m_boxes.Boxes().back().text,
                  QStringLiteral("No symbols could be read from the symbol bitmap file ") + path
                      + QStringLiteral(". Simple symbols are used instead."));
    }
}

TEST_F(SymbolBitmaps, AMissingFileGivesNoneAndNamesThePath)
{
    // Only the folder exists; no file is written at this path.
    const QString path = MakeTempDir() + QStringLiteral("/symbols.bmp");
    const tSymbolBitmaps symbols(path);
    EXPECT_EQ(symbols.GetCount(), 0);
    ASSERT_EQ(m_boxes.Boxes().size(), 1U);
    EXPECT_TRUE(m_boxes.Boxes()[0].text.contains(path));
}

TEST_F(SymbolBitmaps, TheFileIsFoundWithoutRegardToCase)
{
    const QString path = WriteTemp(WriteFile(MarkedGrid()), QStringLiteral("Symbols.BMP"));
    // The file on disk is Symbols.BMP. Where file names are case-sensitive, opening the given path
    // directly would fail, so the loader has to look for a match that ignores case.
    const tSymbolBitmaps symbols(QFileInfo(path).absolutePath() + QStringLiteral("/symbols.bmp"));
    EXPECT_EQ(symbols.GetCount(), 100);
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(SymbolBitmaps, HeadersAreReadAsTheySayTheyAre)
{
    // A small image with every pixel its own index pattern.
    QImage indexed = IndexedImage(20, 9);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 20; ++x) {
            // Indexes stay below 12 so that the same pixels remain valid when the table is cut to
            // twelve colours. The width matters as well: 20 pixels fill 10 bytes, and rows are
            // padded to 12.
            indexed.setPixel(x, y, (x + 2 * y) % 12);
        }
    }
    const Bytes plain = WriteFile(indexed);
    // The plain file is checked against the known colours first and then serves as the reference
    // for the variants.
    const std::optional<QImage> expected = tSymbolBitmaps::DecodeFile(plain);
    ASSERT_TRUE(expected.has_value());
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 20; ++x) {
            ASSERT_EQ(expected->pixel(x, y), TestColour((x + 2 * y) % 12));
        }
    }

    // A 108-byte header: 68 more bytes before the table, the offset moved.
    Bytes v4 = plain;
    // The header grows from 40 to 108 bytes, which moves the rows from 118 to 14 + 108 + 64 = 186.
    // The added bytes are not zero, so a reader that took the table from offset 54 would get wrong
    // colours.
    v4.insert(v4.begin() + 54, 68, 0xAB);
    Put32(v4, 14, 108);
    Put32(v4, 10, 14 + 108 + 64);
    // Twelve colours: the table ends after 48 bytes, the rows follow it.
    Bytes twelve = plain;
    // Four unused entries of 4 bytes go, so the rows begin at 102. The colour count must say 12,
    // or a reader would assume 16 entries and run the table into the rows.
    twelve.erase(twelve.begin() + 54 + 48, twelve.begin() + 54 + 64);
    Put32(twelve, 46, 12);
    Put32(twelve, 10, 54 + 48);
    // A gap between the table and the rows.
    Bytes gap = plain;
    // The table still ends at 118, but the rows start at 128; only the offset field tells where
    // they are.
    gap.insert(gap.begin() + 118, 10, 0xCD);
    Put32(gap, 10, 128);
    // An image size that says nothing.
    Bytes sizeImage = plain;
    // The field is not to be relied on: the size of the rows follows from width, height and depth.
    Put32(sizeImage, 34, 12345);

    for (const auto& [name, bytes] :
         {std::pair{"108-byte header", v4}, std::pair{"12 colours", twelve},
          std::pair{"gap before the rows", gap}, std::pair{"wrong image size", sizeImage}}) {
        SCOPED_TRACE(name);
        const std::optional<QImage> image = tSymbolBitmaps::DecodeFile(bytes);
        ASSERT_TRUE(image.has_value());
        // Converting both sides compares the colours only, not the index format or the length of
        // the colour table.
        EXPECT_EQ(image->convertToFormat(QImage::Format_RGB32),
                  expected->convertToFormat(QImage::Format_RGB32));
    }
}

TEST_F(SymbolBitmaps, OtherWritersFilesDecodeAsTheOracleSays)
{
    QFile table(FixtureDir(QStringLiteral("mapview")) + QStringLiteral("/symbols/expected.tsv"));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly | QIODevice::Text));
    QMap<QString, QByteArray> digests;
    while (!table.atEnd()) {
        // Five fields separated by tabs; the first is the file name and the last the digest.
        const QList<QByteArray> fields = table.readLine().trimmed().split('\t');
        ASSERT_EQ(fields.size(), 5);
        digests.insert(QString::fromLatin1(fields[0]), fields[4]);
    }
    for (const char* name : {"pal4.bmp", "im_pal4.bmp", "nb_win_pal4.bmp"}) {
        SCOPED_TRACE(name);
        const Bytes bytes = ReadFixture(QString::fromLatin1(name));
        const std::optional<QImage> image = tSymbolBitmaps::DecodeFile(bytes);
        ASSERT_TRUE(image.has_value());
        // A name absent from the table yields an empty digest, which no hash equals, so a lost row
        // fails here.
        EXPECT_EQ(Rgba8Digest(*image), digests.value(QString::fromLatin1(name)));

        // Each cell is the image's pixels where it overlaps the image, white
        // elsewhere.
        const tSymbolBitmaps symbols(WriteTemp(bytes));
        // The count is 100 whatever the size of the image; cells that lie partly or wholly outside
        // it still exist.
        ASSERT_EQ(symbols.GetCount(), 100);
        const QImage whole = image->convertToFormat(QImage::Format_RGB32);
        for (int k = 1; k <= 100; ++k) {
            const QPoint origin = tSymbolBitmaps::CellOrigin(k);
            const QImage& cell = symbols.GetBitmap(k)->GetHandle()->image;
            for (int y = 0; y < 16; ++y) {
                for (int x = 0; x < 16; ++x) {
                    const QPoint at = origin + QPoint(x, y);
                    const QRgb want =
                        whole.rect().contains(at) ? whole.pixel(at) : qRgb(255, 255, 255);
                    ASSERT_EQ(cell.pixel(x, y), want) << k << ": " << x << ", " << y;
                }
            }
        }
    }
    // ImageMagick decodes these; the symbol reader takes uncompressed rows only.
    for (const char* name : {"pal4rle.bmp", "badrle4.bmp", "badrle4bis.bmp", "badrle4ter.bmp"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(tSymbolBitmaps::DecodeFile(ReadFixture(QString::fromLatin1(name))));
    }
}

}  // namespace

/// The symbol set over the marked grid: a point style's symbol number n in
/// 0 .. 99 shows symbol n + 1; anything else a fallback by default index.
TEST_F(SymbolBitmaps, TheSymbolSetFallsBackByDefaultIndex)
{
    const tSymbolSet set(std::make_unique<tSymbolBitmaps>(WriteTemp(WriteFile(MarkedGrid()))));
    // The set owns the bitmaps, so this reference holds only as long as the set does.
    const tSymbolBitmaps& symbols = *set.GetSymbolBitmaps();
    EXPECT_EQ(set.GetSymbolColour(), tColor(255, 255, 255));

    // A valid number wins over the default index: number 99 with index 3 shows symbol 100.
    // Otherwise index 0 gives picture 134, 1 gives 135 and 2 gives 133, while 6 and -1 end at 136.
    const struct
    {
        int number;
        int defaultIndex;
        const tBitmap* expected;
    } points[] = {
        {0, 0, symbols.GetBitmap(1)},    {99, 3, symbols.GetBitmap(100)},
        {9, 1, symbols.GetBitmap(10)},   {100, 0, set.GetFallback(134)},
        {-1, 1, set.GetFallback(135)},   {-5, 2, set.GetFallback(133)},
        {1000, 6, set.GetFallback(136)}, {100, -1, set.GetFallback(136)},
    };
    for (const auto& c : points) {
        SCOPED_TRACE(c.number);
        tNamedPointFeature style;
        style.SetDefaultIndex(c.defaultIndex);
        style.SetSymbolNumber(c.number);
        // Without this, two null pointers would compare equal and the case would pass for nothing.
        // The comparison is by address: the set hands out the stored bitmap itself.
        ASSERT_NE(c.expected, nullptr);
        EXPECT_EQ(set.GetFeatureSymbol(style), c.expected);
    }
    // A line style has no symbol: its default index alone decides.
    tNamedLinearFeature line;
    line.SetDefaultIndex(4);
    EXPECT_EQ(set.GetFeatureSymbol(line), set.GetFallback(136));

    // GetSymbol counts from 1, unlike the symbol number of a style, and has no default index to go
    // by, so numbers outside 1 to 100 all give 136.
    EXPECT_EQ(set.GetSymbol(1), symbols.GetBitmap(1));
    EXPECT_EQ(set.GetSymbol(100), symbols.GetBitmap(100));
    EXPECT_EQ(set.GetSymbol(0), set.GetFallback(136));
    EXPECT_EQ(set.GetSymbol(101), set.GetFallback(136));
    // Fallbacks exist for 133 to 136; the neighbours on both sides give null.
    EXPECT_EQ(set.GetFallback(132), nullptr);
    EXPECT_EQ(set.GetFallback(137), nullptr);
}

/// Without a symbol file every style takes its fallback; the fallbacks are
/// symbol-sized pictures on the transparent white, the larger picture 133
/// scaled down.
TEST_F(SymbolBitmaps, WithoutSymbolsTheFallbacksServe)
{
    const tSymbolSet set(nullptr);
    tNamedPointFeature style;
    style.SetDefaultIndex(0);
    style.SetSymbolNumber(0);
    // Number 0 would be valid with a symbol file; without one the default index 0 decides and
    // gives 134.
    EXPECT_EQ(set.GetFeatureSymbol(style), set.GetFallback(134));
    EXPECT_EQ(set.GetSymbol(1), set.GetFallback(136));
    for (int resource = 133; resource <= 136; ++resource) {
        SCOPED_TRACE(resource);
        const tBitmap* bitmap = set.GetFallback(resource);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->GetSize(), QSize(16, 16));
        // For the scaled picture 133 only the size is checked, not the pixels.
        if (resource != 133) {
            const QImage& image = bitmap->GetHandle()->image;
            // Counts the pixels that are not white. More than 8 of the 256 shows that a picture
            // was really loaded, and the white lower left corner that its background is
            // transparent.
            int ink = 0;
            for (int y = 0; y < 16; ++y) {
                for (int x = 0; x < 16; ++x) {
                    ink += image.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
                }
            }
            EXPECT_EQ(image.pixel(0, 15), qRgb(255, 255, 255));
            EXPECT_GT(ink, 8);
        }
    }
}
