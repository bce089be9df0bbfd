#include "ImageRecorder.h"
#include "RasterDisplayFiles.h"
#include "graphics/paint/BitmapPort.h"
#include "readers/image/DisplayStretch.h"
#include "readers/image/ImageStatus.h"
#include "support/HostileJpeg.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

namespace {

using velmor::test::FixtureDir;
using velmor::test::ImageRecorder;
using velmor::test::kGradientX;
using velmor::test::kGradientY;
using velmor::test::PlaceGradient;
using velmor::test::ProbingDisplay;

constexpr plat::ColorRef kWhite = 0xFFFFFF;
constexpr QRgb kUntouched = 0xFF102030;

struct Target
{
    Target(int width, int height, QRgb fill = kUntouched)
    {
        dc.SelectBitmap(plat::CreateCompatibleBitmap(width, height));
        dc.GetBitmap()->image.fill(fill);
    }
    [[nodiscard]] QImage& Image() { return dc.GetBitmap()->image; }
    [[nodiscard]] plat::RECT Rect() { return {0, 0, Image().width(), Image().height()}; }

    plat::DeviceContext dc;
};

tRotatedRect View(double x, double y, double width, double height, double degrees = 0.0)
{
    return {x, y, width, height, degrees * std::numbers::pi / 180.0, false};
}

// The map point under the centre of target pixel (px, py).
QPointF MapPoint(const tRotatedRect& view, const plat::RECT& rect, int px, int py)
{
    const double u = (px + 0.5 - rect.left) / (rect.right - rect.left) * view.GetWidth();
    const double v = (rect.bottom - (py + 0.5)) / (rect.bottom - rect.top) * view.GetHeight();
    const double c = std::cos(view.GetAngle());
    const double s = std::sin(view.GetAngle());
    return {view.GetX() + u * c - v * s, view.GetY() + u * s + v * c};
}

struct Mismatches
{
    int inside = 0;   // pixels of the image that do not show their image pixel
    int outside = 0;  // pixels beside the image that are not as expected
    int checked = 0;
};

// Compares the target with nearest sampling of PlaceGradient's image of
// width × height pixels: inside, the pixel's blue and green name an image
// pixel within one target pixel (and one image pixel) of the one under it;
// beside the image, the pixel is `beside`. A band of 1.5 pixels along the
// image's edges is not judged.
Mismatches CompareGradient(Target& target,
                           const tRotatedRect& view,
                           int width,
                           int height,
                           QRgb beside,
                           int tolerance = 1)
{
    Mismatches m;
    const plat::RECT rect = target.Rect();
    const double perPixel = view.GetWidth() / (rect.right - rect.left);
    tolerance = std::max(tolerance, static_cast<int>(std::floor(1.0 + perPixel)));
    for (int py = 0; py < rect.bottom; ++py) {
        for (int px = 0; px < rect.right; ++px) {
            const QPointF p = MapPoint(view, rect, px, py);
            const double x = p.x() - kGradientX;
            const double yTop = kGradientY + height - p.y();
            const QRgb drawn = target.Image().pixel(px, py);
            const bool in = x > 1.5 && x < width - 1.5 && yTop > 1.5 && yTop < height - 1.5;
            const bool out = x < -1.5 || x > width + 1.5 || yTop < -1.5 || yTop > height + 1.5;
            if (in) {
                ++m.checked;
                const int dx = qBlue(drawn) - static_cast<int>(std::floor(x));
                const int dy = qGreen(drawn) - static_cast<int>(std::floor(yTop));
                if (std::abs(dx) > tolerance || std::abs(dy) > tolerance || qRed(drawn) != 0x80) {
                    ++m.inside;
                }
            } else if (out && drawn != beside) {
                ++m.outside;
            }
        }
    }
    return m;
}

TEST(ProgressiveRasterDisplay, ViewsAgainstNearestSampling)
{
    constexpr int kW = 200;
    constexpr int kH = 150;
    const QString path = PlaceGradient(kW, kH);
    struct Case
    {
        const char* name;
        tRotatedRect view;
        std::int32_t status;
        std::uint64_t memoryLimit;
        int tolerance;
    };
    const double x = kGradientX;
    const double y = kGradientY;
    const Case cases[] = {
        {"whole image, reduced", View(x, y, 200, 150), kImageStatusOk, 1 << 20, 1},
        {"zoomed in", View(x + 40, y + 30, 48, 36), kImageStatusOk, 1 << 20, 1},
        {"beyond the image", View(x - 50, y - 20, 120, 90), kImageStatusPartlyOutside, 1 << 20, 1},
        // Turned tiles are sampled twice (into the tile, then turned).
        {"turned 30 degrees", View(x + 80, y + 20, 80, 60, 30), kImageStatusOk, 1 << 20, 2},
        {"turned beyond the image", View(x + 150, y - 30, 100, 75, 30), kImageStatusPartlyOutside,
         1 << 20, 2},
        // A display image of the target's size: 200 image pixels over 120.
        {"memory short", View(x, y, 200, 150), kImageStatusOk, 1000, 2},
    };
    const QRgb white = plat::ColorRefToQRgb(kWhite);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbingDisplay display(path, c.memoryLimit);
        ASSERT_EQ(display.Open(), kImageStatusOk);
        Target target(120, 90);
        std::recursive_mutex lock;
        EXPECT_EQ(display.Draw(c.view, target.dc, target.Rect(), kWhite, false, &lock), c.status);
        const Mismatches m = CompareGradient(target, c.view, kW, kH, white, c.tolerance);
        EXPECT_GT(m.checked, 1000);
        EXPECT_EQ(m.inside, 0);
        EXPECT_EQ(m.outside, 0);
    }
}

TEST(ProgressiveRasterDisplay, NothingToDrawAndBadViews)
{
    const QString path = PlaceGradient(40, 30);
    ProbingDisplay display(path);
    ASSERT_EQ(display.Open(), kImageStatusOk);
    const double nan = std::nan("");
    struct Case
    {
        const char* name;
        tRotatedRect view;
        plat::RECT rect;
    };
    const Case cases[] = {
        {"far away", View(-1e9, -1e9, 100, 100), {0, 0, 64, 48}},
        {"no width", View(kGradientX, kGradientY, 0, 30), {0, 0, 64, 48}},
        {"not a number", View(nan, kGradientY, 40, 30), {0, 0, 64, 48}},
        {"empty target", View(kGradientX, kGradientY, 40, 30), {0, 0, 0, 48}},
        {"target inverted", View(kGradientX, kGradientY, 40, 30), {64, 48, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Target target(64, 48);
        EXPECT_EQ(display.Draw(c.view, target.dc, c.rect, kWhite, false, nullptr),
                  kImageStatusNothingToDraw);
        EXPECT_EQ(target.Image().pixel(10, 10), kUntouched);
    }
    // Corners of no width: nothing to draw, nothing divided by 0.
    ProbingDisplay flat(PlaceGradient(40, 30, QStringLiteral("0\n0\n0\n-1\n5\n29.5\n")));
    ASSERT_EQ(flat.Open(), kImageStatusOk);
    EXPECT_EQ(flat.GetPixelsPerUnitX(), 0.0);
    Target flatTarget(64, 48);
    EXPECT_EQ(
        flat.Draw(View(0, 0, 40, 30), flatTarget.dc, flatTarget.Rect(), kWhite, false, nullptr),
        kImageStatusNothingToDraw);
    // A target of 100,000 pixels a side: no display image that large.
    ProbingDisplay huge(path, 1);
    ASSERT_EQ(huge.Open(), kImageStatusOk);
    Target small(8, 8);
    EXPECT_EQ(huge.Draw(View(kGradientX, kGradientY, 40, 30), small.dc, {0, 0, 100000, 100000},
                        kWhite, false, nullptr),
              kImageStatusNoMemory);
}

TEST(ProgressiveRasterDisplay, ReusesWhatItDecoded)
{
    const QString path = PlaceGradient(200, 150);
    ProbingDisplay display(path);  // enough memory: full resolution
    ASSERT_EQ(display.Open(), kImageStatusOk);
    Target target(100, 75);
    const auto draw = [&](const tRotatedRect& view) {
        return display.Draw(view, target.dc, target.Rect(), kWhite, false, nullptr);
    };
    EXPECT_EQ(draw(View(kGradientX, kGradientY, 200, 150)), kImageStatusOk);
    EXPECT_EQ(display.GetDecodeCount(), 1);
    EXPECT_EQ(display.GetDisplayBitmap()->Width(), 200);
    // Zoomed into the decoded region: drawn from the display image.
    const tRotatedRect zoomed = View(kGradientX + 20, kGradientY + 10, 40, 30);
    EXPECT_EQ(draw(zoomed), kImageStatusOk);
    EXPECT_EQ(display.GetDecodeCount(), 1);
    EXPECT_EQ(display.GetTileRows() * display.GetTileColumns(), 1);
    EXPECT_EQ(CompareGradient(target, zoomed, 200, 150, 0).inside, 0);
    // Turned views are drawn in tiles again.
    EXPECT_EQ(draw(View(kGradientX + 60, kGradientY + 10, 40, 30, 30)), kImageStatusOk);
    EXPECT_EQ(display.GetDecodeCount(), 1);
    EXPECT_EQ(display.GetTileColumns(), 10);
    // Short of memory, a turned view's display image has the detail the
    // view needs over the larger region: the same view again reuses it.
    ProbingDisplay reduced(path, 1000);
    ASSERT_EQ(reduced.Open(), kImageStatusOk);
    const tRotatedRect turned = View(kGradientX + 60, kGradientY + 10, 100, 75, 30);
    Target small(60, 45);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(reduced.Draw(turned, small.dc, small.Rect(), kWhite, false, nullptr),
                  kImageStatusOk);
    }
    EXPECT_EQ(reduced.GetDecodeCount(), 1);
    // A view twice as high as wide: 10 rows of 5 tiles.
    ProbingDisplay fresh(path);
    ASSERT_EQ(fresh.Open(), kImageStatusOk);
    Target tall(50, 100);
    EXPECT_EQ(fresh.Draw(View(kGradientX + 10, kGradientY + 10, 50, 100), tall.dc, tall.Rect(),
                         kWhite, false, nullptr),
              kImageStatusOk);
    EXPECT_EQ(fresh.GetTileRows(), 10);
    EXPECT_EQ(fresh.GetTileColumns(), 5);
}

TEST(ProgressiveRasterDisplay, AFlagRaisedBeforeTheFirstDrawOfARegionDecodedAheadIsStale)
{
    // As an internet map takes a new image: the whole image decoded ahead,
    // off the drawing thread, while the cancel flag it shares with the
    // image before still says that image's last drawing was cancelled.
    const QString path = PlaceGradient(200, 150);
    ProbingDisplay display(path);
    ASSERT_EQ(display.Open(), kImageStatusOk);
    const QPointF min = display.GetWorldMin();
    const QPointF max = display.GetWorldMax();
    ASSERT_EQ(display.RenderRegion({min.x(), min.y(), 0.0}, {max.x(), max.y(), 0.0},
                                   plat::RECT{0, 0, 200, 150}),
              kImageStatusOk);
    std::atomic<bool> cancelled{true};
    display.SetCancelFlag(&cancelled);
    Target target(100, 75);
    const tRotatedRect view = View(kGradientX, kGradientY, 200, 150);
    EXPECT_EQ(display.Draw(view, target.dc, target.Rect(), kWhite, false, nullptr), kImageStatusOk);
    EXPECT_EQ(display.GetDecodeCount(), 0);
    EXPECT_EQ(CompareGradient(target, view, 200, 150, 0).inside, 0);
    EXPECT_FALSE(cancelled.load());
}

TEST(ProgressiveRasterDisplay, TransparentDrawingKeepsWhatLiesBeside)
{
    constexpr int kW = 200;
    constexpr int kH = 150;
    const QString path = PlaceGradient(kW, kH);
    const QRgb white = plat::ColorRefToQRgb(kWhite);
    for (const double degrees : {0.0, 30.0}) {
        SCOPED_TRACE(degrees);
        ProbingDisplay display(path);
        ASSERT_EQ(display.Open(), kImageStatusOk);
        // The target shows its background colour: the image goes there.
        Target target(120, 90, white);
        const tRotatedRect view = View(kGradientX + 150, kGradientY - 30, 100, 75, degrees);
        EXPECT_EQ(display.Draw(view, target.dc, target.Rect(), kWhite, true, nullptr),
                  kImageStatusPartlyOutside);
        const Mismatches m = CompareGradient(target, view, kW, kH, white, 2);
        EXPECT_EQ(m.inside, 0);
        EXPECT_EQ(m.outside, 0);
        // Where the target shows something else, it stays.
        ProbingDisplay again(path);
        ASSERT_EQ(again.Open(), kImageStatusOk);
        Target drawn(120, 90, kUntouched);
        EXPECT_EQ(again.Draw(view, drawn.dc, drawn.Rect(), kWhite, true, nullptr),
                  kImageStatusPartlyOutside);
        for (int py = 0; py < 90; py += 3) {
            for (int px = 0; px < 120; px += 3) {
                ASSERT_EQ(drawn.Image().pixel(px, py), kUntouched) << px << "," << py;
            }
        }
    }
}

// A JPEG whose file ends halfway: the rows it lacks are left out as the
// area beside the image is (the background in opaque drawing, the target's
// own pixels in transparent drawing), never shown black, whether the view
// is decoded as it is drawn or the whole image was decoded ahead (as an
// internet map's answer is), turned or not.
TEST(ProgressiveRasterDisplay, TheRowsACutJpegLacksAreLeftOut)
{
    // Wide enough that the decoder's bands are a few rows of the image.
    constexpr int kW = 1024;
    constexpr int kH = 256;
    const QByteArray whole = velmor::test::EncodeJpeg(kW, kH, false, true);
    const qsizetype scan = whole.indexOf(QByteArray("\xFF\xDA", 2));
    ASSERT_GT(scan, 0);
    const QString folder = velmor::test::MakeTempDir(QStringLiteral("cutjpeg"));
    const QString path = folder + QStringLiteral("/c.jpg");
    velmor::test::WriteFile(path, whole.left(scan + (whole.size() - scan) / 2));
    // One unit a pixel: x kGradientX .. + kW, y kGradientY .. + kH.
    velmor::test::WriteFile(folder + QStringLiteral("/c.jgw"),
                            QStringLiteral("1\n0\n0\n-1\n%1\n%2\n")
                                .arg(kGradientX + 0.5)
                                .arg(kGradientY + kH - 0.5)
                                .toLatin1());
    const QRgb white = plat::ColorRefToQRgb(kWhite);
    const struct
    {
        const char* name;
        bool transparent;
        double degrees;
        bool decodedAhead;
    } cases[] = {
        {"opaque", false, 0.0, false},
        {"transparent", true, 0.0, false},
        {"opaque, turned", false, 30.0, false},
        {"transparent, turned", true, 30.0, false},
        {"opaque, decoded ahead", false, 0.0, true},
        {"transparent, decoded ahead", true, 0.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProbingDisplay display(path);
        ASSERT_EQ(display.Open(), kImageStatusOk);
        if (c.decodedAhead) {
            ASSERT_EQ(display.RenderRegion({kGradientX, kGradientY, 0.0},
                                           {kGradientX + kW, kGradientY + kH, 0.0},
                                           plat::RECT{0, 0, kW, kH}),
                      kImageStatusOk);
        }
        // A quarter of the image's size. Transparent drawing shows the
        // image where the target shows the background colour.
        Target target(kW / 4, kH / 4, c.transparent ? white : kUntouched);
        const tRotatedRect view = View(kGradientX, kGradientY, kW, kH, c.degrees);
        const std::int32_t status =
            display.Draw(view, target.dc, target.Rect(), kWhite, c.transparent, nullptr);
        EXPECT_EQ(status, c.degrees == 0.0 ? kImageStatusOk : kImageStatusPartlyOutside);
        ASSERT_TRUE(display.IsCutShort());
        const QImage& drawn = target.Image();
        int black = 0;
        int image = 0;
        for (int py = 0; py < drawn.height(); ++py) {
            for (int px = 0; px < drawn.width(); ++px) {
                const QRgb p = drawn.pixel(px, py);
                black += std::max({qRed(p), qGreen(p), qBlue(p)}) < 40 ? 1 : 0;
                // The flat colour the file holds: red 90, green 140, blue 60.
                image += std::abs(qGreen(p) - 140) < 20 && std::abs(qRed(p) - 90) < 20 ? 1 : 0;
            }
        }
        EXPECT_EQ(black, 0);
        EXPECT_GT(image, drawn.width() * 4);
        if (c.degrees == 0.0) {
            // The file holds about the top half: its bottom quarter is
            // beside what the file holds.
            int notWhite = 0;
            for (int py = drawn.height() * 3 / 4; py < drawn.height(); ++py) {
                for (int px = 0; px < drawn.width(); ++px) {
                    notWhite += drawn.pixel(px, py) != white ? 1 : 0;
                }
            }
            EXPECT_EQ(notWhite, 0);
        }
    }
}

TEST(ProgressiveRasterDisplay, MagnifiedThousandsOfTimesSamplesOnlyWhatShows)
{
    // A view of a few hundredths of an image pixel: each image pixel covers
    // thousands of target pixels, most of them far outside the target.
    constexpr int kW = 200;
    constexpr int kH = 150;
    const QString path = PlaceGradient(kW, kH);
    const QRgb white = plat::ColorRefToQRgb(kWhite);
    struct Case
    {
        const char* name;
        tRotatedRect view;
        bool transparent;
    };
    const Case cases[] = {
        {"opaque", View(kGradientX + 70.99, kGradientY + 40.99, 0.02, 0.015), false},
        {"transparent", View(kGradientX + 70.99, kGradientY + 40.99, 0.02, 0.015), true},
        {"turned", View(kGradientX + 120.5, kGradientY + 80.5, 0.02, 0.015, 30), false},
        {"across the image's edge", View(kGradientX + 199.99, kGradientY + 20, 0.02, 0.015), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbingDisplay display(path);
        ASSERT_EQ(display.Open(), kImageStatusOk);
        // The whole image decoded at full resolution for an earlier view,
        // then drawn for this one without decoding again.
        Target whole(200, 150);
        ASSERT_EQ(display.Draw(View(kGradientX, kGradientY, kW, kH), whole.dc, whole.Rect(), kWhite,
                               false, nullptr),
                  kImageStatusOk);
        Target target(120, 90, white);
        const std::int32_t status =
            display.Draw(c.view, target.dc, target.Rect(), kWhite, c.transparent, nullptr);
        EXPECT_TRUE(status == kImageStatusOk || status == kImageStatusPartlyOutside) << status;
        EXPECT_EQ(display.GetDecodeCount(), 1);
        // Every pixel of the target shows the image pixel under its centre
        // (or the background beside the image).
        const plat::RECT rect = target.Rect();
        int wrong = 0;
        for (int py = 0; py < rect.bottom; ++py) {
            for (int px = 0; px < rect.right; ++px) {
                const QPointF p = MapPoint(c.view, rect, px, py);
                const int x = static_cast<int>(std::floor(p.x() - kGradientX));
                const int yTop = static_cast<int>(std::floor(kGradientY + kH - p.y()));
                const QRgb drawn = target.Image().pixel(px, py);
                const bool inside = x >= 0 && x < kW && yTop >= 0 && yTop < kH;
                if (inside ? qBlue(drawn) != x || qGreen(drawn) != yTop : drawn != white) {
                    ++wrong;
                }
            }
        }
        // The sampling rounds a hair differently from the centre test.
        EXPECT_LE(wrong, rect.right + rect.bottom);
    }
}

TEST(ProgressiveRasterDisplay, ItemInterfaceDrawsOpaque)
{
    ProbingDisplay display(PlaceGradient(40, 30));
    ASSERT_EQ(display.Open(), kImageStatusOk);
    EXPECT_EQ(display.GetWorldMin(), QPointF(kGradientX, kGradientY));
    EXPECT_EQ(display.GetWorldMax(), QPointF(kGradientX + 40, kGradientY + 30));
    Target target(40, 30);
    tBitmapPort port;
    std::recursive_mutex lock;
    tRasterDisplay& item = display;
    EXPECT_EQ(item.Draw(View(kGradientX - 10, kGradientY, 40, 30), target.dc, target.Rect(),
                        static_cast<std::int32_t>(kWhite), port, lock),
              kImageStatusPartlyOutside);
    EXPECT_EQ(target.Image().pixel(2, 15), plat::ColorRefToQRgb(kWhite));
    EXPECT_EQ(qRed(target.Image().pixel(20, 15)), 0x80);
}

// The georeferenced fixtures drawn whole and in part against the pixels
// their decoders give, sampled nearest.
TEST(ProgressiveRasterDisplay, GeoreferencedFixtures)
{
    const QString folder = FixtureDir(QStringLiteral("readers/image")) + "/georef/gdal/";
    for (const char* name : {"utm_rgb.tif", "utm_bmp.bmp", "utm_jpeg.jpg", "utm_packbits_tiled.tif",
                             "utm_g4.tif", "utm_g3.tif"}) {
        SCOPED_TRACE(name);
        const QString path = folder + QString::fromLatin1(name);
        ImageRecorder recorder(path);
        ASSERT_GE(recorder.Open(), 0);
        const tImagePoint first = recorder.GetFirstCorner();
        const tImagePoint second = recorder.GetSecondCorner();
        ASSERT_EQ(recorder.ReadRegion(first.x, first.y, second.x, second.y), kImageStatusOk);
        const QByteArray reference = recorder.Assemble();
        ASSERT_FALSE(reference.isEmpty());
        plat::BitmapInfoHeader header;
        ASSERT_EQ(recorder.GetImageInfo(&header), kImageStatusOk);
        const int width = header.width;
        const int height = std::abs(header.height);

        ProbingDisplay display(path);
        ASSERT_EQ(display.Open(), kImageStatusOk);
        const QPointF min = display.GetWorldMin();
        const QPointF max = display.GetWorldMax();
        const double pw = (max.x() - min.x()) / width;
        const double ph = (max.y() - min.y()) / height;
        for (const double degrees : {0.0, 30.0}) {
            const tRotatedRect view(min.x() + 0.55 * (max.x() - min.x()),
                                    min.y() + 0.45 * (max.y() - min.y()), 0.5 * (max.x() - min.x()),
                                    0.375 * (max.y() - min.y()), degrees * std::numbers::pi / 180.0,
                                    true);
            Target target(160, 120);
            ASSERT_GE(display.Draw(view, target.dc, target.Rect(), kWhite, false, nullptr), 0);
            int wrong = 0;
            int checked = 0;
            for (int py = 0; py < 120; py += 2) {
                for (int px = 0; px < 160; px += 2) {
                    const QPointF p = MapPoint(view, target.Rect(), px, py);
                    const int ix = static_cast<int>(std::floor((p.x() - min.x()) / pw));
                    const int iy = static_cast<int>(std::floor((max.y() - p.y()) / ph));
                    if (ix < 1 || iy < 1 || ix >= width - 1 || iy >= height - 1) {
                        continue;
                    }
                    ++checked;
                    const QRgb drawn = target.Image().pixel(px, py);
                    bool found = false;
                    for (int dy = -1; dy <= 1 && !found; ++dy) {
                        for (int dx = -1; dx <= 1 && !found; ++dx) {
                            const auto* ref = reinterpret_cast<const uchar*>(reference.data())
                                              + ((iy + dy) * width + ix + dx) * std::ptrdiff_t{4};
                            found = qRgb(ref[0], ref[1], ref[2]) == (drawn | 0xFF000000u);
                        }
                    }
                    wrong += found ? 0 : 1;
                }
            }
            EXPECT_GT(checked, 2000) << degrees;
            EXPECT_EQ(wrong, 0) << degrees;
        }
    }
}

// The direct stretch of every display format against Qt's own conversion,
// sampled as the device-context layer samples (i · size / count).
TEST(ProgressiveRasterDisplay, DirectStretchOfEveryDisplayFormat)
{
    QImage colours(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            colours.setPixel(x, y, qRgb(x * 36, y * 60, (x + y) % 2 != 0 ? 255 : 0));
        }
    }
    for (const QImage::Format format :
         {QImage::Format_Mono, QImage::Format_Indexed8, QImage::Format_RGB555, QImage::Format_RGB16,
          QImage::Format_BGR888, QImage::Format_RGB32}) {
        SCOPED_TRACE(format);
        const QImage source = colours.convertToFormat(format);
        const QImage expected = source.convertToFormat(QImage::Format_RGB32);
        QImage target(20, 16, QImage::Format_RGB32);
        target.fill(kUntouched);
        // From (1, 1) 5 × 4 source pixels over 17 × 13 target pixels at
        // (5, 4): the right and bottom part falls off the target.
        ASSERT_TRUE(StretchToRgb32(source, QRect(1, 1, 5, 4), target, QRect(5, 4, 17, 13)));
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 20; ++x) {
                const bool in = x >= 5 && y >= 4;
                const QRgb want =
                    in ? expected.pixel(1 + (x - 5) * 5 / 17, 1 + (y - 4) * 4 / 13) : kUntouched;
                ASSERT_EQ(target.pixel(x, y), want) << x << "," << y;
            }
        }
    }
    QImage argb(4, 4, QImage::Format_ARGB32);
    QImage target(4, 4, QImage::Format_RGB32);
    EXPECT_FALSE(StretchToRgb32(argb, argb.rect(), target, target.rect()));
    EXPECT_FALSE(StretchToRgb32(target, target.rect(), argb, argb.rect()));
}

}  // namespace
