#include "helpers/UemfSampleShapes.h"
#include "mapview/PrintPort.h"
#include "mapview/layout/PlaceableMetafile.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/GdiBitmap.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <span>

// Our player on placeable metafiles that another writer made: libUEMF, run
// at test time by the sample writer of tests/helpers. Shapes are checked at
// the pixels the writer's coordinates give, and against wmf2gd (libwmf) as
// an outside opinion; the bitmap records carry the BMP Suite's bitmaps,
// drawn as Qt's BMP reader reads them where ReadPackedDib takes them and
// skipped where it does not.

namespace {

using namespace uemf_samples;

constexpr int kSide = 400;  // pixels of the played frame
constexpr double kScale = double{kSide} / kFrame;
const QRgb kWhite = qRgb(255, 255, 255);

QString SourceDir()
{
    return qEnvironmentVariable("VELMOR_SOURCE_DIR");
}

QRgb Rgb(const tRgb& c)
{
    return qRgb(c.r, c.g, c.b);
}

/// A box of logical units in pixels of the played frame (right and bottom
/// inclusive, as ink boxes are).
QRect Pixels(const tShape& s)
{
    return QRect(QPoint(static_cast<int>(s.left * kScale), static_cast<int>(s.top * kScale)),
                 QPoint(static_cast<int>(s.right * kScale), static_cast<int>(s.bottom * kScale)));
}

/// The box of the pixels that are not white within `area`.
QRect Ink(const QImage& image, const QRect& area)
{
    QRect box;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) != (kWhite & 0xFFFFFF)) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

/// Colours within 8 of each other in every channel (5 and 6-bit channels
/// widen to 8 bits by a shift here, with the top bits repeated in Qt).
bool Alike(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8
           && std::abs(qBlue(a) - qBlue(b)) <= 8;
}

bool Near(const QRect& a, const QRect& b, int within)
{
    return std::abs(a.left() - b.left()) <= within && std::abs(a.top() - b.top()) <= within
           && std::abs(a.right() - b.right()) <= within
           && std::abs(a.bottom() - b.bottom()) <= within;
}

std::string Text(const QRect& r)
{
    return QStringLiteral("(%1, %2)-(%3, %4)")
        .arg(r.left())
        .arg(r.top())
        .arg(r.right())
        .arg(r.bottom())
        .toStdString();
}

class UemfSamples : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
#ifdef VELMOR_UEMF_SAMPLES
        s_folder = new QString(velmor::test::MakeTempDir(QStringLiteral("uemf")));
        QStringList arguments{*s_folder};
        const QDir bitmaps(SourceDir() + QStringLiteral("/tests/fixtures/mapview/bmpsuite"));
        for (const QString& name : bitmaps.entryList({QStringLiteral("*.bmp")}, QDir::Files)) {
            arguments << bitmaps.filePath(name);
        }
        QProcess writer;
        // libUEMF keeps a few blocks until the process ends.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        writer.setProcessEnvironment(environment);
        writer.start(QStringLiteral(VELMOR_UEMF_SAMPLES), arguments);
        s_written = writer.waitForFinished(60000) && writer.exitStatus() == QProcess::NormalExit
                    && writer.exitCode() == 0;
#endif
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }
    void SetUp() override
    {
#ifndef VELMOR_UEMF_SAMPLES
        GTEST_SKIP() << "libuemf-dev is not installed: no sample writer";
#endif
        if (SourceDir().isEmpty()) {
            GTEST_SKIP() << "run through ctest: VELMOR_SOURCE_DIR names the sources";
        }
        ASSERT_TRUE(s_written) << "the libUEMF sample writer failed";
    }

    [[nodiscard]] static QString Sample(const QString& name) { return *s_folder + u'/' + name; }

    /// Our player: the sample's frame onto a white square of kSide pixels.
    [[nodiscard]] static QImage Play(const QString& name, QSize size = {kSide, kSide})
    {
        tPlaceableMetafile picture;
        if (!picture.LoadFile(Sample(name))) {
            return {};
        }
        plat::DeviceContext dc;
        dc.SelectBitmap(plat::CreateCompatibleBitmap(size.width(), size.height()));
        dc.GetBitmap()->image.fill(kWhite);
        if (!picture.Play(dc, MetafileMapping(picture.GetFrame(),
                                              {0, 0, size.width(), size.height()}, false))) {
            return {};
        }
        return dc.GetBitmap()->image;
    }

    /// The same onto a printer's page (a painter over a white image).
    [[nodiscard]] static QImage PlayOnPage(const QString& name)
    {
        tPlaceableMetafile picture;
        if (!picture.LoadFile(Sample(name))) {
            return {};
        }
        QImage page(kSide, kSide, QImage::Format_RGB32);
        page.fill(kWhite);
        QPainter painter(&page);
        plat::DeviceContext dc;
        dc.SetTechnology(plat::kDtRasPrinter);
        dc.SetPainterTarget(&painter, {QSize(kSide, kSide), 96, 96, QSize(kSide, kSide), QPoint()});
        const bool played =
            picture.Play(dc, MetafileMapping(picture.GetFrame(), {0, 0, kSide, kSide}, false));
        dc.SetPainterTarget(nullptr, {});
        painter.end();
        return played ? page : QImage();
    }

    /// wmf2gd's picture of a sample, kSide pixels on its longer side (it maps
    /// the drawing's extent onto the picture); null without wmf2gd.
    [[nodiscard]] static QImage Wmf2gd(const QString& name)
    {
        if (QStandardPaths::findExecutable(QStringLiteral("wmf2gd")).isEmpty()) {
            return {};
        }
        const QString png = Sample(name + QStringLiteral(".wmf2gd.png"));
        QProcess wmf2gd;
        wmf2gd.start(QStringLiteral("wmf2gd"),
                     {QStringLiteral("--maxwidth=%1").arg(kSide),
                      QStringLiteral("--maxheight=%1").arg(kSide), QStringLiteral("--maxpect"),
                      QStringLiteral("-o"), png, Sample(name)});
        if (!wmf2gd.waitForFinished(60000) || wmf2gd.exitCode() != 0) {
            return {};
        }
        return QImage(png).convertToFormat(QImage::Format_RGB32);
    }

    static QString* s_folder;
    static bool s_written;
};

QString* UemfSamples::s_folder = nullptr;
bool UemfSamples::s_written = false;

// Each drawing record's ink where the writer's coordinates put it, within
// 2 pixels; wmf2gd's within 2 pixels of ours for the records it draws as
// the old system does (its pies and chords are not: left out).
TEST_F(UemfSamples, ShapesLandWhereTheWriterPutThem)
{
    const QImage ours = Play(QStringLiteral("shapes.wmf"));
    ASSERT_FALSE(ours.isNull());
    EXPECT_TRUE(ours.save(velmor::test::OutputFolder() + QStringLiteral("/uemf-shapes.png")));
    const QImage theirs = Wmf2gd(QStringLiteral("shapes.wmf"));
    if (theirs.isNull()) {
        ADD_FAILURE() << "wmf2gd (libwmf-bin) did not run";
    }
    for (const tShape& s : kShapes) {
        const QRect expected = Pixels(s);
        const QRect area = expected.adjusted(-16, -16, 16, 16);
        const QRect ink = Ink(ours, area);
        if (s.text) {
            // Glyphs differ between fonts: ink from the text's top left.
            ASSERT_FALSE(ink.isEmpty()) << s.name;
            EXPECT_NEAR(ink.left(), expected.left(), 4) << s.name;
            EXPECT_GE(ink.top(), expected.top() - 2) << s.name;
            EXPECT_LE(ink.bottom(), expected.bottom() + 2) << s.name;
            continue;
        }
        EXPECT_TRUE(Near(ink, expected, 2))
            << s.name << ": " << Text(ink) << " for " << Text(expected);
        const std::string name = s.name;
        if (!theirs.isNull() && name != "Pie" && name != "Chord") {
            const QRect other = Ink(theirs, area);
            EXPECT_TRUE(Near(ink, other, 2))
                << s.name << ": ours " << Text(ink) << ", wmf2gd's " << Text(other);
        }
    }
    // Filled shapes are blue inside, the PolyPolygon's hole white.
    EXPECT_EQ(ours.pixel(Pixels(kShapes[0]).center()), Rgb(kFill));
    EXPECT_EQ(ours.pixel(Pixels(kShapes[1]).center()), Rgb(kFill));
    EXPECT_EQ(ours.pixel(static_cast<int>(875 * kScale), static_cast<int>(125 * kScale)), kWhite);
    EXPECT_EQ(ours.pixel(static_cast<int>(820 * kScale), static_cast<int>(125 * kScale)),
              Rgb(kFill));
}

// The records a picture uses beyond plain shapes: clipping rectangles (also
// moved), rounded rectangles, pattern fills, pixels, binary raster
// operations, and ExtTextOut's opaque box, clipping and character advances,
// each where the writer put it. wmf2gd is an opinion on where the boxes
// are; it leaves out the excluded hole, rounded corners, raster operations
// other than copying, and ExtTextOut's box.
TEST_F(UemfSamples, RecordsBeyondShapesArePlayed)
{
    const QImage ours = Play(QStringLiteral("records.wmf"));
    ASSERT_FALSE(ours.isNull());
    EXPECT_TRUE(ours.save(velmor::test::OutputFolder() + QStringLiteral("/uemf-records.png")));
    const QImage theirs = Wmf2gd(QStringLiteral("records.wmf"));
    if (theirs.isNull()) {
        ADD_FAILURE() << "wmf2gd (libwmf-bin) did not run";
    }
    const auto pixel = [&](int x, int y) {
        return ours.pixel(static_cast<int>(x * kScale), static_cast<int>(y * kScale)) & 0xFFFFFF;
    };
    const auto centre = [&](const tShape& s) {
        return pixel((s.left + s.right) / 2, (s.top + s.bottom) / 2);
    };
    for (const tShape& s :
         {kClipIntersect, kClipExcluded, kClipOffsetShape, kRoundRect, kPatCopy}) {
        const QRect expected = Pixels(s);
        const QRect area = expected.adjusted(-16, -16, 16, 16);
        const QRect ink = Ink(ours, area);
        EXPECT_TRUE(Near(ink, expected, 2))
            << s.name << ": " << Text(ink) << " for " << Text(expected);
        if (!theirs.isNull()) {
            const QRect other = Ink(theirs, area);
            EXPECT_TRUE(Near(ink, other, 2))
                << s.name << ": ours " << Text(ink) << ", wmf2gd's " << Text(other);
        }
    }
    const QRgb blue = Rgb(kFill) & 0xFFFFFF;
    const QRgb yellow = qRgb(255, 255, 0) & 0xFFFFFF;
    const QRgb black = 0;
    EXPECT_EQ(centre(kClipIntersect), blue);
    EXPECT_EQ(centre(kClipHole), kWhite & 0xFFFFFF);
    EXPECT_EQ(pixel(kClipExcluded.left + 20, kClipExcluded.top + 20), blue);
    // The rounded corner is left out; the inside is filled.
    EXPECT_EQ(pixel(kRoundRect.left + 8, kRoundRect.top + 8), kWhite & 0xFFFFFF);
    EXPECT_EQ(centre(kRoundRect), blue);
    EXPECT_EQ(pixel(kPatCopy.left + 10, kPatCopy.bottom - 10), blue);
    EXPECT_EQ(centre(kPatInverted), yellow);
    EXPECT_EQ(centre(kPatBlack), black);
    EXPECT_EQ(centre(kRopNot), yellow);
    EXPECT_EQ(centre(kRopMerge), qRgb(255, 0, 255) & 0xFFFFFF);
    EXPECT_EQ(centre(kRopNop), blue);
    EXPECT_EQ(centre(kRopMask), black);
    EXPECT_EQ(pixel(kPixelX, kPixelY), Rgb(kSlotRed) & 0xFFFFFF);

    // Opaque: the box in the background colour around the glyphs; clipped:
    // no ink past its right edge.
    const QRect box = Pixels(kOpaqueText);
    int green = 0;
    for (int y = box.top() + 1; y < box.bottom(); ++y) {
        for (int x = box.left() + 1; x < box.right(); ++x) {
            green += (ours.pixel(x, y) & 0xFFFFFF) == (Rgb(kTextBackground) & 0xFFFFFF) ? 1 : 0;
        }
    }
    EXPECT_GT(green, (box.width() - 2) * (box.height() - 2) / 2);
    EXPECT_TRUE(Ink(ours, QRect(box.right() + 2, box.top(), 40, box.height())).isEmpty());
    // Advances: each "I" starts kSpacedAdvance units after the one before;
    // nothing between them.
    const int advance = static_cast<int>(kSpacedAdvance * kScale);
    const QRect first = Pixels(kSpacedText);
    for (int i = 0; i < 3; ++i) {
        const QRect at(first.left() + i * advance - 4, first.top(), 40, first.height());
        const QRect ink = Ink(ours, at);
        EXPECT_FALSE(ink.isEmpty()) << "character " << i;
        EXPECT_NEAR(ink.left(), first.left() + i * advance, 8) << "character " << i;
        if (i < 2) {
            EXPECT_TRUE(Ink(ours, QRect(at.right() + 8, first.top(), advance - 52, first.height()))
                            .isEmpty())
                << "after character " << i;
        }
    }
}

// A printer's page keeps nothing to combine with: a picture whose records
// combine with the pixels under them is drawn over white paper of its own,
// and the page shows what a bitmap shows.
TEST_F(UemfSamples, OnAPageRasterOperationsComeOutAsOnABitmap)
{
    const QImage bitmap = Play(QStringLiteral("records.wmf"));
    const QImage page = PlayOnPage(QStringLiteral("records.wmf"));
    ASSERT_FALSE(bitmap.isNull());
    ASSERT_FALSE(page.isNull());
    for (const tShape& s : {kPatInverted, kPatBlack, kRopNot, kRopMerge, kRopNop, kRopMask,
                            kClipIntersect, kClipHole, kRoundRect}) {
        const QPoint centre = Pixels(s).center();
        EXPECT_EQ(page.pixel(centre), bitmap.pixel(centre)) << s.name;
    }
    // A picture that does not combine is drawn on the page itself.
    const QImage shapes = PlayOnPage(QStringLiteral("shapes.wmf"));
    ASSERT_FALSE(shapes.isNull());
    EXPECT_EQ(shapes.pixel(Pixels(kShapes[0]).center()), Rgb(kFill));
}

// ScaleWindowExt and ScaleViewportExt: rectangles written at twice their
// place land there. (wmf2gd is no opinion here: it maps the extent of every
// coordinate written onto its picture, the doubled ones too.)
TEST_F(UemfSamples, ScaledExtentsScaleTheDrawing)
{
    const QImage ours = Play(QStringLiteral("scaled.wmf"));
    ASSERT_FALSE(ours.isNull());
    for (const tShape& s : {kScaledWindow, kScaledViewport}) {
        const QRect expected = Pixels(s);
        const QRect ink = Ink(ours, expected.adjusted(-16, -16, 16, 16));
        EXPECT_TRUE(Near(ink, expected, 2))
            << s.name << ": " << Text(ink) << " for " << Text(expected);
        EXPECT_EQ(ours.pixel(expected.center()), Rgb(kFill)) << s.name;
    }
}

// A deleted object's slot is taken by the next one, and a restored state
// brings its brush back: A and C blue, B green, in ours and in wmf2gd's.
TEST_F(UemfSamples, DeletedSlotsAreReusedAndStatesComeBack)
{
    const QImage theirs = Wmf2gd(QStringLiteral("slots.wmf"));
    for (const QImage& image : {Play(QStringLiteral("slots.wmf")), theirs}) {
        if (image.isNull()) {
            ADD_FAILURE() << "a picture is missing";
            continue;
        }
        const double scale = static_cast<double>(image.width()) / kFrame;
        const auto at = [&](const tShape& s) {
            return image.pixel(static_cast<int>((s.left + s.right) / 2.0 * scale),
                               static_cast<int>((s.top + s.bottom) / 2.0 * scale))
                   & 0xFFFFFF;
        };
        EXPECT_EQ(at(kSlotA), Rgb(kSlotBlue) & 0xFFFFFF);
        EXPECT_EQ(at(kSlotB), Rgb(kSlotGreen) & 0xFFFFFF);
        EXPECT_EQ(at(kSlotC), Rgb(kSlotBlue) & 0xFFFFFF);
    }
}

// MM_ISOTROPIC: a window twice as wide as tall keeps its aspect in a square
// frame. (wmf2gd is no opinion here: it maps an isotropic window as an
// anisotropic one and fills its square picture.)
TEST_F(UemfSamples, AnIsotropicWindowKeepsItsAspect)
{
    const QImage ours = Play(QStringLiteral("isotropic.wmf"));
    ASSERT_FALSE(ours.isNull());
    const QRect ink = Ink(ours, ours.rect());
    EXPECT_TRUE(Near(ink, QRect(0, 0, kSide, kSide / 2), 2)) << Text(ink);
}

// The BMP Suite's bitmaps in StretchDIB records: what ReadPackedDib takes is
// drawn as Qt reads the BMP (stretched onto 64 × 64, nearest pixel); what
// it refuses is skipped, and the record after it still plays.
TEST_F(UemfSamples, BitmapsAreDrawnAsReadOrSkipped)
{
    const QDir bitmaps(SourceDir() + QStringLiteral("/tests/fixtures/mapview/bmpsuite"));
    int drawn = 0;
    int skipped = 0;
    for (const QString& name : bitmaps.entryList({QStringLiteral("*.bmp")}, QDir::Files)) {
        const std::string label = name.toStdString();
        QFile file(bitmaps.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << label;
        const QByteArray bytes = file.readAll();
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
        const auto dib = plat::ReadPackedDib(std::span(data + 14, data + bytes.size()));
        const QImage played = Play(QStringLiteral("dib-") + QFileInfo(name).completeBaseName()
                                       + QStringLiteral(".wmf"),
                                   {64, 64});
        ASSERT_FALSE(played.isNull()) << label;
        // The blue square after the bitmap, (0, 0)-(100, 100) of 1000.
        EXPECT_EQ(played.pixel(3, 3), Rgb(kFill)) << label;
        if (!dib) {
            EXPECT_EQ(played.pixel(40, 40), kWhite) << label;
            ++skipped;
            continue;
        }
        ++drawn;
        if (name == QStringLiteral("pal8badindex.bmp")) {
            // Indices past the table take its first colour here; Qt's reader
            // has black for them: the two differ by design.
            continue;
        }
        const QImage read = QImage(bitmaps.filePath(name)).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(read.isNull()) << label << ": taken by ReadPackedDib, refused by Qt";
        int same = 0;
        int compared = 0;
        for (int y = 8; y < 64; ++y) {
            for (int x = 8; x < 64; ++x) {
                // The source pixel under the centre, or a neighbour (the
                // two stretches may round a border the other way).
                const int sx = (2 * x + 1) * read.width() / 128;
                const int sy = (2 * y + 1) * read.height() / 128;
                bool found = false;
                for (int dy = -1; dy <= 1 && !found; ++dy) {
                    for (int dx = -1; dx <= 1 && !found; ++dx) {
                        const QPoint p(sx + dx, sy + dy);
                        found = read.rect().contains(p) && Alike(played.pixel(x, y), read.pixel(p));
                    }
                }
                same += found ? 1 : 0;
                ++compared;
            }
        }
        EXPECT_GE(same, compared * 9 / 10) << label << ": " << same << " of " << compared;
    }
    EXPECT_GE(drawn, 5);
    EXPECT_GE(skipped, 4);
}

}  // namespace
