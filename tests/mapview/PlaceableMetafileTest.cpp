/*
 * Builds small metafiles in memory, plays them into a bitmap and compares the pixels with what the
 * mapping should give. tWmfWriter chains records and wraps them in the two headers and the end
 * record; the MetafilePlay fixture loads those bytes into a new tPlaceableMetafile, maps its frame
 * onto 64 × 64 pixels and plays it into the fixture's device context. Plays within one test share
 * that bitmap, so a test paints it white again where old ink could mislead. The last two tests go
 * without the fixture: one loads from a file, the other from the build's resources.
 */
#include "mapview/PrintPort.h"
#include "mapview/layout/PlaceableMetafile.h"
#include "platform/gdi/ColorRef.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/GdiBitmap.h"
#include "platform/gdi/GdiObjects.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTransform>

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

constexpr QRgb kWhite = 0xFFFFFFFFu;
constexpr QRgb kRed = 0xFFFF0000u;
constexpr QRgb kBlue = 0xFF0000FFu;
// Colour references keep red in the low byte, QRgb keeps it in bits 16 to 23, so 0x000000FF here
// and 0xFFFF0000 above are the same red.
constexpr std::uint32_t kRedRef = 0x000000FFu;
constexpr std::uint32_t kBlueRef = 0x00FF0000u;

/// Writes placeable metafiles record by record, as a drawing program would.
class tWmfWriter
{
public:
    /// A record of 16-bit words after its size and function.
    tWmfWriter& Record(std::uint16_t function, const std::vector<int>& words)
    {
        std::vector<std::uint8_t> params;
        for (const int w : words) {
            // A negative word wraps to 16 bits: the -1 passed for RestoreDC is stored as 0xFFFF.
            Put16(params, static_cast<std::uint16_t>(w));
        }
        return Raw(function, params);
    }
    // Appends one record: size in words as 32 bits, function as 16 bits, then the parameters. The
    // other record methods end up here, directly or through Record, so size and padding are
    // settled in one place.
    tWmfWriter& Raw(std::uint16_t function, const std::vector<std::uint8_t>& params)
    {
        // Three words are the size and the function themselves, and an odd byte count rounds up.
        // The ten parameter bytes of a pen give 3 + 5 = 8 words.
        const std::uint32_t words = static_cast<std::uint32_t>(3 + (params.size() + 1) / 2);
        Put32(m_records, words);
        Put16(m_records, function);
        m_records.insert(m_records.end(), params.begin(), params.end());
        // Sizes count whole words, so an odd parameter list needs a filler byte; without it the
        // next record would start one byte early.
        if (params.size() % 2 != 0) {
            m_records.push_back(0);
        }
        return *this;
    }
    // The width is stored as a point whose second word is written 0, so the parameters take 2 + 2
    // + 2 + 4 = 10 bytes.
    tWmfWriter& Pen(int style, int width, std::uint32_t colour)
    {
        std::vector<std::uint8_t> p;
        Put16(p, static_cast<std::uint16_t>(style));
        Put16(p, static_cast<std::uint16_t>(width));
        Put16(p, 0);
        Put32(p, colour);
        return Raw(0x02FA, p);
    }
    tWmfWriter& Brush(int style, std::uint32_t colour)
    {
        std::vector<std::uint8_t> p;
        Put16(p, static_cast<std::uint16_t>(style));
        Put32(p, colour);
        Put16(p, 0);
        return Raw(0x02FC, p);
    }
    // Slots are numbered by the player as the create records are played. The writer doesn't track
    // them, so a caller has to count: the first object is 0, and a freed slot is taken again.
    tWmfWriter& Select(int slot) { return Record(0x012D, {slot}); }
    tWmfWriter& Delete(int slot) { return Record(0x01F0, {slot}); }
    // The words run bottom, right, top, left, the reverse of the arguments. The raw word lists for
    // the ellipse, pie and chord below use the same reversed order.
    tWmfWriter& Rectangle(int l, int t, int r, int b) { return Record(0x041B, {b, r, t, l}); }

    /// The whole file: placeable header with the box, metafile header, the
    /// records and the end record. `sizeWords` overrides the header's size.
    [[nodiscard]] std::vector<std::uint8_t> Bytes(int left,
                                                  int top,
                                                  int right,
                                                  int bottom,
                                                  int objects = 8,
                                                  std::int64_t sizeWords = -1) const
    {
        // The placeable header takes 22 bytes and the metafile header 18, so the records start at
        // byte 40. Tests that damage a file rely on these offsets.
        std::vector<std::uint8_t> out;
        Put32(out, kPlaceableKey);
        Put16(out, 0);
        for (const int v : {left, top, right, bottom}) {
            Put16(out, static_cast<std::uint16_t>(v));
        }
        Put16(out, 1440);
        Put32(out, 0);
        // The checksum is left at 0 and not computed, so the tests load only as long as the loader
        // doesn't insist on it.
        Put16(out, 0);
        // Nine words of header, the records, three words of end record; the placeable header isn't
        // counted. RedFill's records take 8 + 7 + 4 + 4 = 23 words, which makes 35 in all.
        const std::uint32_t words = static_cast<std::uint32_t>(9 + m_records.size() / 2 + 3);
        Put16(out, 1);
        Put16(out, 9);
        Put16(out, 0x0300);
        // Any negative value means the computed size; 0 and above is written as given, which lets
        // a test store a size that is too small or too large.
        Put32(out, sizeWords < 0 ? words : static_cast<std::uint32_t>(sizeWords));
        Put16(out, static_cast<std::uint16_t>(objects));
        Put32(out, 0);
        Put16(out, 0);
        out.insert(out.end(), m_records.begin(), m_records.end());
        Put32(out, 3);
        Put16(out, 0);
        return out;
    }

    // Low byte first whatever the host's byte order. Put16 and Put32 are public because the image
    // test packs its own parameters with them.
    static void Put16(std::vector<std::uint8_t>& out, std::uint16_t v)
    {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    static void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
    {
        Put16(out, static_cast<std::uint16_t>(v));
        Put16(out, static_cast<std::uint16_t>(v >> 16));
    }

private:
    std::vector<std::uint8_t> m_records;
};

/// A 64 × 64 white bitmap in a context.
class MetafilePlay : public ::testing::Test
{
protected:
    // Runs anew for each test, so each starts on a white bitmap. Without a selected bitmap
    // GetBitmap would have no image to fill or read.
    MetafilePlay()
    {
        m_dc.SelectBitmap(plat::CreateCompatibleBitmap(64, 64));
        m_dc.GetBitmap()->image.fill(kWhite);
    }

    /// Plays the file's frame onto (0, 0)-(64, 64), or keeping its aspect.
    bool Play(const std::vector<std::uint8_t>& bytes, bool keepAspect = false)
    {
        // A new picture for each call, so nothing of an earlier file can help a damaged one to
        // load. A false result means that either the load or the play refused.
        tPlaceableMetafile picture;
        if (!picture.LoadBytes(bytes)) {
            return false;
        }
        return picture.Play(m_dc, MetafileMapping(picture.GetFrame(), {0, 0, 64, 64}, keepAspect));
    }
    [[nodiscard]] QRgb At(int x, int y) const { return m_dc.GetBitmap()->image.pixel(x, y); }
    /// The box of the pixels of a colour; empty when there are none.
    [[nodiscard]] QRect Ink(QRgb colour) const
    {
        // A default QRect is empty, and uniting it with a pixel gives that pixel. The result is
        // inclusive: ink in columns 0 to 30 has width 31.
        QRect box;
        const QImage& image = m_dc.GetBitmap()->image;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) == colour) {
                    box |= QRect(x, y, 1, 1);
                }
            }
        }
        return box;
    }

    plat::DeviceContext m_dc;
};

/// Red fill, no outline: pen 0 null, brush 1 red, both selected. Without a
/// pen a rectangle's fill ends a pixel short of its right and bottom edges,
/// as the old system's does.
tWmfWriter RedFill()
{
    tWmfWriter w;
    // Creation order gives the pen slot 0 and the brush slot 1. Records that a test adds later
    // create their objects from slot 2 on, unless it frees one first.
    w.Pen(plat::kPsNull, 0, 0).Brush(0, kRedRef).Select(0).Select(1);
    return w;
}

TEST_F(MetafilePlay, ShapesLandOnTheMappedPixels)
{
    // Frame 0..640 onto 64 pixels: ten units a pixel.
    struct tCase
    {
        const char* name;
        std::uint16_t function;
        std::vector<int> words;
        QRect ink;
    };
    const std::vector<tCase> cases = {
        {"rectangle", 0x041B, {400, 300, 100, 100}, QRect(10, 10, 20, 30)},
        {"ellipse", 0x0418, {400, 300, 100, 100}, QRect(10, 10, 20, 30)},
        // Upper-right quarter of the ellipse, from the ray to the right
        // counter-clockwise to the ray upwards.
        {"pie", 0x081A, {0, 200, 200, 600, 400, 400, 0, 0}, QRect(20, 0, 20, 21)},
        {"chord", 0x0830, {0, 200, 200, 600, 400, 400, 0, 0}, QRect(20, 0, 20, 20)},
        {"polygon", 0x0324, {3, 100, 100, 500, 100, 100, 500}, QRect(10, 10, 41, 41)},
    };
    for (const tCase& c : cases) {
        // The cases share one bitmap; ink left by the case before would widen this one's box.
        m_dc.GetBitmap()->image.fill(kWhite);
        tWmfWriter w = RedFill();
        w.Record(c.function, c.words);
        ASSERT_TRUE(Play(w.Bytes(0, 0, 640, 640))) << c.name;
        const QRect ink = Ink(kRed);
        // One pixel of tolerance covers the fill's missing last row and column and the rounding of
        // curves: the rectangle is 20 wide at ten units a pixel, yet its fill may end at 28 and
        // not 29. A shape that draws nothing still fails, because an empty box has left 0 and the
        // expected lefts are 10 or 20.
        EXPECT_LE(std::abs(ink.left() - c.ink.left()), 1) << c.name;
        EXPECT_LE(std::abs(ink.top() - c.ink.top()), 1) << c.name;
        EXPECT_LE(std::abs(ink.right() - c.ink.right()), 1) << c.name;
        EXPECT_LE(std::abs(ink.bottom() - c.ink.bottom()), 1) << c.name;
    }
}

TEST_F(MetafilePlay, PolyPolygonLeavesTheHoleOfAlternateFilling)
{
    // The words are the number of polygons, the points in each, then the points as x, y pairs. The
    // outer square covers 0 to 600, the inner one 200 to 400.
    tWmfWriter w = RedFill();
    w.Record(0x0538, {2, 4, 4, 0, 0, 600, 0, 600, 600, 0, 600,  //
                      200, 200, 400, 200, 400, 400, 200, 400});
    ASSERT_TRUE(Play(w.Bytes(0, 0, 640, 640)));
    EXPECT_EQ(At(5, 5), kRed);
    // Pixel 30 is about unit 300, inside both squares. Alternate filling counts two crossings
    // there and leaves it white, while the points at 5 and at (30, 50) lie in the outer square
    // alone.
    EXPECT_EQ(At(30, 30), kWhite);
    EXPECT_EQ(At(30, 50), kRed);
}

TEST_F(MetafilePlay, WindowAndViewportMapAsTheOldSystem)
{
    // The file's own window: 200 × 100 units over the whole 64 × 64.
    tWmfWriter aniso = RedFill();
    // The vertical value comes first in these words, so {100, 200} is a window 200 wide and 100
    // high.
    aniso.Record(0x0103, {8}).Record(0x020B, {0, 0}).Record(0x020C, {100, 200});
    aniso.Rectangle(0, 0, 100, 50);
    ASSERT_TRUE(Play(aniso.Bytes(0, 0, 640, 640)));
    // Half the window each way is 32 pixels, and a fill without a pen stops one short: 31 by 31.
    EXPECT_EQ(Ink(kRed), QRect(0, 0, 31, 31));

    // Isotropic: the larger scale (y, 64 / 100) shrinks to x's (64 / 200).
    m_dc.GetBitmap()->image.fill(kWhite);
    tWmfWriter iso = RedFill();
    iso.Record(0x0103, {7}).Record(0x020B, {0, 0}).Record(0x020C, {100, 200});
    iso.Rectangle(0, 0, 200, 100);
    ASSERT_TRUE(Play(iso.Bytes(0, 0, 640, 640)));
    // At 64 / 200 a pixel scale for both axes, 200 × 100 units cover 64 × 32 pixels, less the last
    // column and row.
    EXPECT_EQ(Ink(kRed), QRect(0, 0, 63, 31));

    // Keeping the aspect: a 2:1 frame into the square takes its width.
    m_dc.GetBitmap()->image.fill(kWhite);
    tWmfWriter wide = RedFill();
    wide.Rectangle(0, 0, 200, 100);
    ASSERT_TRUE(Play(wide.Bytes(0, 0, 200, 100), true));
    // The ink starts at y = 0, so the kept aspect leaves its spare room below the picture and
    // doesn't centre it.
    EXPECT_EQ(Ink(kRed), QRect(0, 0, 63, 31));
}

TEST_F(MetafilePlay, DeletedSlotsAreReusedAndSavedStatesComeBack)
{
    // The order of the records is the test: each create takes the lowest free slot, so moving one
    // changes which object the later Select calls find.
    tWmfWriter w;
    // Slot 0 a pen, slot 1 red; slot 0 freed and taken by blue.
    w.Pen(plat::kPsNull, 0, 0).Brush(0, kRedRef).Delete(0).Brush(0, kBlueRef);
    w.Pen(plat::kPsNull, 0, 0).Select(2);   // the pen went to slot 2
    w.Select(0).Rectangle(0, 0, 320, 320);  // blue
    // Red is current when the state is saved and blue is selected after it, so the next rectangle
    // is red only if the restore brings the selected brush back.
    w.Select(1).Record(0x001E, {}).Select(0).Record(0x0127, {-1});
    w.Rectangle(320, 320, 640, 640);  // red again after RestoreDC
    // A slot outside the table and a freed one select nothing.
    w.Delete(0).Select(0).Select(500).Rectangle(0, 320, 320, 640);  // still red
    ASSERT_TRUE(Play(w.Bytes(0, 0, 640, 640)));
    EXPECT_EQ(At(10, 10), kBlue);
    EXPECT_EQ(At(50, 50), kRed);
    EXPECT_EQ(At(10, 50), kRed);
}

TEST_F(MetafilePlay, TextAndTheCallersStateAfterwards)
{
    const plat::PenHandle pen = plat::CreatePen(plat::kPsSolid, 0, 0);
    // The caller's own pen, text colour, alignment and position differ from what the file sets, so
    // that anything the player leaves behind shows at the end of the test.
    m_dc.SelectPen(pen);
    m_dc.SetTextColor(plat::MakeColorRef(0, 255, 0));
    m_dc.SetTextAlign(plat::kTaCenter);
    m_dc.MoveTo(7, 9);

    tWmfWriter w;
    // Ten bytes of sizes and weight, eight single-byte settings, then 32 bytes for the face name,
    // which stays empty. The height of -200 is 0xFF38, stored as 0x38, 0xFF.
    std::vector<std::uint8_t> font(18 + 32, 0);
    font[0] = static_cast<std::uint8_t>(-200 & 0xFF);  // height −200 units: 20 px
    font[1] = static_cast<std::uint8_t>((-200 >> 8) & 0xFF);
    w.Raw(0x02FB, font).Select(0).Record(0x012E, {0});
    w.Record(0x0209, {kRedRef & 0xFFFF, 0}).Record(0x0102, {plat::kTransparent});
    // ExtTextOut at (50, 50) without a rectangle: "\x80!" (the euro sign).
    w.Raw(0x0A32, {50, 0, 50, 0, 2, 0, 0, 0, 0x80, '!'});
    ASSERT_TRUE(Play(w.Bytes(0, 0, 640, 640)));
    QRect ink;
    const QImage& image = m_dc.GetBitmap()->image;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Ink matches one exact colour and would miss glyph edges that are blended with the
            // background, so any pixel that isn't white counts here.
            if (image.pixel(x, y) != kWhite) {
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    ASSERT_FALSE(ink.isEmpty());
    // Unit 50 is pixel 5, with one pixel of slack to the left and above. The file sets its own
    // alignment; with the caller's centring the text would spread to both sides of that point. The
    // bottom limit is the 20 pixel height plus a little slack.
    EXPECT_GE(ink.left(), 4);
    EXPECT_GE(ink.top(), 4);
    EXPECT_LE(ink.bottom(), 5 + 22);

    EXPECT_EQ(m_dc.GetPen(), pen);
    EXPECT_EQ(m_dc.GetTextColor(), plat::MakeColorRef(0, 255, 0));
    EXPECT_EQ(m_dc.GetTextAlign(), plat::kTaCenter);
    // The caller never set the background mode, so this is the context's default, which the file
    // changed to transparent.
    EXPECT_EQ(m_dc.GetBkMode(), plat::kOpaque);
    EXPECT_EQ(m_dc.GetCurrentPosition(), (plat::POINT{7, 9}));
}

/// A packed 24-bit image of w × h in one colour (bottom-up).
std::vector<std::uint8_t> PackedDib(int width, int height, std::uint32_t colourRef)
{
    plat::BitmapInfoHeader header;
    header.width = width;
    header.height = height;
    header.bitCount = 24;
    std::vector<std::uint8_t> out;
    plat::WriteBitmapInfoHeader(header, out);
    // Rows are padded to four bytes: two pixels are 6 bytes stored as 8, and the loop writes 0 for
    // the two bytes past the last pixel.
    const auto row = plat::DibRowBytes(width, 24);
    for (int y = 0; y < height; ++y) {
        for (std::int64_t x = 0; x < row; ++x) {
            // For kBlueRef, channel 0 shifts by 16 and gives 0xFF, while channels 1 and 2 give 0.
            // As all rows are alike, the bottom-up order makes no difference.
            const int channel = static_cast<int>(x % 3);
            // Stored blue, green, red.
            out.push_back(
                x / 3 >= width ? 0 : static_cast<std::uint8_t>(colourRef >> (8 * (2 - channel))));
        }
    }
    return out;
}

TEST_F(MetafilePlay, ImagesStretchAndRefusedOnesAreSkipped)
{
    const auto stretchDib = [](const std::vector<std::uint8_t>& dib, int x, int y, int w, int h) {
        std::vector<std::uint8_t> p;
        tWmfWriter::Put32(p, plat::kSrcCopy);
        // Source height, width, y and x come before the destination's, again in reversed order.
        // The source is fixed at 2 × 2 pixels, the size of the images that are meant to be drawn.
        for (const int v : {0, 2, 2, 0, 0, h, w, y, x}) {
            tWmfWriter::Put16(p, static_cast<std::uint16_t>(v));
        }
        p.insert(p.end(), dib.begin(), dib.end());
        return p;
    };
    tWmfWriter w;
    w.Raw(0x0F43, stretchDib(PackedDib(2, 2, kBlueRef), 0, 0, 320, 320));
    // A compressed image is not ours to read: skipped, the next one drawn.
    std::vector<std::uint8_t> rle = PackedDib(2, 2, kBlueRef);
    // Byte 16 starts the compression field of the 40-byte header, after size, width, height,
    // planes and bit count; 0 would mean uncompressed.
    rle[16] = 1;
    w.Raw(0x0F43, stretchDib(rle, 320, 0, 320, 320));
    // Width × height far beyond what any picture needs.
    std::vector<std::uint8_t> huge = PackedDib(1, 1, kBlueRef);
    // Bytes 4 and 5 are the low half of the width, which becomes 0x7FFF = 32767 pixels. A row of
    // that width needs 98304 bytes, and the image holds 4.
    huge[4] = 0xFF;
    huge[5] = 0x7F;
    w.Raw(0x0F43, stretchDib(huge, 320, 0, 320, 320));
    w.Raw(0x0F43, stretchDib(PackedDib(2, 2, kRedRef), 0, 320, 320, 320));
    ASSERT_TRUE(Play(w.Bytes(0, 0, 640, 640)));
    // Both refused images are blue and aimed at the upper right, so drawing either would widen
    // this box. Images fill their whole 32 × 32 pixels, unlike the shapes without a pen.
    EXPECT_EQ(Ink(kBlue), QRect(0, 0, 32, 32));
    EXPECT_EQ(Ink(kRed), QRect(0, 32, 32, 32));
}

TEST_F(MetafilePlay, DamagedFilesLoadNothingOrPlayTheRecordsSoFar)
{
    tWmfWriter good = RedFill();
    good.Rectangle(0, 0, 320, 320);
    const std::vector<std::uint8_t> bytes = good.Bytes(0, 0, 640, 640);

    std::vector<std::uint8_t> wrongKey = bytes;
    wrongKey[0] ^= 1;
    EXPECT_FALSE(Play(wrongKey));
    // Thirty bytes hold the placeable header and 8 of the 18 bytes of the metafile header.
    EXPECT_FALSE(Play(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 30)));
    EXPECT_FALSE(Play(good.Bytes(0, 0, 640, 640, 8, 2)));  // size smaller than its header

    // A size far past the file is bounded by it.
    EXPECT_TRUE(Play(good.Bytes(0, 0, 640, 640, 8, 0x7FFFFFFF)));
    EXPECT_EQ(At(5, 5), kRed);

    // Records after a record of size 0 or past the end are not played.
    for (const std::uint32_t size : {0u, 2u, 0x40000000u}) {
        m_dc.GetBitmap()->image.fill(kWhite);
        tWmfWriter cut = RedFill();
        cut.Rectangle(0, 0, 320, 320);
        cut.Raw(0x0418, {1, 2, 3, 4});
        cut.Rectangle(320, 320, 640, 640);
        std::vector<std::uint8_t> damaged = cut.Bytes(0, 0, 640, 640);
        // The Ellipse record starts where the file of the records before it
        // has its end record.
        tWmfWriter head = RedFill();
        head.Rectangle(0, 0, 320, 320);
        // Taking off the 6 bytes of the end record leaves the offset of the next record: 40 bytes
        // of headers and 30 words of records give 100.
        const std::size_t at = head.Bytes(0, 0, 640, 640).size() - 6;
        // Checks the offset before anything is overwritten: byte 4 of the record must be the low
        // byte of function 0x0418.
        ASSERT_EQ(damaged[at + 4], 0x18);
        damaged[at] = static_cast<std::uint8_t>(size);
        damaged[at + 1] = static_cast<std::uint8_t>(size >> 8);
        damaged[at + 2] = static_cast<std::uint8_t>(size >> 16);
        damaged[at + 3] = static_cast<std::uint8_t>(size >> 24);
        EXPECT_TRUE(Play(damaged)) << size;
        EXPECT_EQ(At(5, 5), kRed) << size;
        // This pixel lies in the rectangle after the damaged record, so white shows that the play
        // stopped there.
        EXPECT_EQ(At(50, 50), kWhite) << size;
    }

    // Counts past their record draw nothing and stop nothing.
    m_dc.GetBitmap()->image.fill(kWhite);
    tWmfWriter counts = RedFill();
    // Here the record sizes are right and just the counts inside them are too large: 500 points
    // where two follow. The player can still find the next record, so the rectangle at the end
    // must appear.
    counts.Record(0x0324, {500, 0, 0, 100, 100});
    counts.Record(0x0538, {3, 2, 2});
    counts.Record(0x0538, {1, 900, 0, 0, 10, 10});
    counts.Raw(0x0521, {0xFF, 0x7F, 'a', 'b'});
    counts.Raw(0x0A32, {0, 0, 0, 0, 0xFF, 0x7F, 0, 0});
    counts.Rectangle(0, 0, 320, 320);
    // 0xFFFF is the largest object count the header can hold, far more than the two objects that
    // are created.
    EXPECT_TRUE(Play(counts.Bytes(0, 0, 640, 640, 0xFFFF)));
    EXPECT_EQ(Ink(kRed), QRect(0, 0, 31, 31));
}

TEST(PlaceableMetafile, LoadsFilesAndKeepsTheHeader)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    tWmfWriter w = RedFill();
    const std::vector<std::uint8_t> bytes = w.Bytes(-10, 20, 300, 220);
    QFile file(dir.filePath(QStringLiteral("picture.wmf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    // Closing writes out what is still buffered; the picture opens the file again by its name.
    file.close();

    tPlaceableMetafile picture;
    ASSERT_TRUE(picture.LoadFile(file.fileName()));
    EXPECT_EQ(picture.GetHeader().key, kPlaceableKey);
    EXPECT_EQ(picture.GetHeader().unitsPerInch, 1440);
    // Width and height are the differences of the box, 300 + 10 and 220 - 20. The left edge of -10
    // is stored as an unsigned word and must come back with its sign.
    EXPECT_EQ(picture.GetFrame(), QRect(-10, 20, 310, 200));
    picture.Delete();
    EXPECT_FALSE(picture.IsLoaded());
    EXPECT_EQ(picture.GetFrame(), QRect());
    EXPECT_FALSE(picture.LoadFile(dir.filePath(QStringLiteral("missing.wmf"))));
}

TEST(PlaceableMetafile, TheBuiltResourcesLoadAndDraw)
{
    const QByteArray built = qgetenv("VELMOR_BUILT_METAFILES");
    if (built.isEmpty()) {
        GTEST_SKIP() << "run through ctest: VELMOR_BUILT_METAFILES names the build's folder";
    }
    // The environment belongs to the whole process, so the old value is kept and put back before
    // the checks. An unset variable and an empty one look the same here, and both end up unset.
    const QByteArray before = qgetenv("VELMOR_RESOURCE_DIR");
    qputenv("VELMOR_RESOURCE_DIR", built);
    const auto inkOf = [](int id) {
        tPlaceableMetafile picture;
        if (!picture.LoadResource(id)) {
            // Stands for a failed load. It is below each limit checked further down, so a missing
            // resource fails the test and can't pass as an empty picture.
            return -1;
        }
        plat::DeviceContext dc;
        dc.SelectBitmap(plat::CreateCompatibleBitmap(344, 80));
        dc.GetBitmap()->image.fill(kWhite);
        // The result is dropped because the number of inked pixels is what decides.
        static_cast<void>(
            picture.Play(dc, MetafileMapping(picture.GetFrame(), {0, 0, 344, 80}, true)));
        int ink = 0;
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 344; ++x) {
                ink += dc.GetBitmap()->image.pixel(x, y) != kWhite ? 1 : 0;
            }
        }
        return ink;
    };
    const int logo = inkOf(168);
    const int plotterLogo = inkOf(169);
    const int label = inkOf(170);
    if (before.isEmpty()) {
        qunsetenv("VELMOR_RESOURCE_DIR");
    } else {
        qputenv("VELMOR_RESOURCE_DIR", before);
    }
    EXPECT_GT(label, 50);
    EXPECT_GT(plotterLogo, 50);
    EXPECT_GT(logo, plotterLogo) << "the raster logo is filled, the plotter's outlined";
}

}  // namespace
