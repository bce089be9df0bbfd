#include "backgrounds/images/BackgroundRasterFile.h"
#include "backgrounds/images/MrSIDBackgroundItem.h"
#include "backgrounds/images/RasterBackgroundItem.h"
#include "comui/coord/CoordinateConverter.h"
#include "graphics/support/ListSupport.h"
#include "readers/ImageTestFiles.h"
#include "readers/image/ImageStatus.h"
#include "readers/image/SidImage.h"
#include "resources/ResourceIds.h"
#include "support/TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using velmor::test::Canvas;
using velmor::test::FixtureDir;
using velmor::test::MakeTempDir;
using velmor::test::WriteFile;

constexpr double kDegree = std::numbers::pi / 180.0;
constexpr plat::ColorRef kWhite = 0xFFFFFF;

QString Georef(const char* name)
{
    return FixtureDir(QStringLiteral("readers/image/georef/gdal/")) + QString::fromLatin1(name);
}

std::unique_ptr<tBackgroundRasterFile> MakeFile(
    const QString& path,
    std::unique_ptr<CtCoordinateConverter> converter = nullptr)
{
    return std::make_unique<tBackgroundRasterFile>(
        path, std::move(converter), 4096, 256 * 1024 * 1024, true, true, 1.0, 0.0, 0.0, true);
}

// An 8 × 4 red bitmap, one unit a pixel from (100, 200), under `name`.
QString PlaceRedBitmap(const QString& name)
{
    const auto stride = static_cast<qsizetype>(plat::DibRowBytes(8, 24));
    QByteArray rows(stride * 4, '\0');
    for (int r = 0; r < 4; ++r) {
        for (int x = 0; x < 8; ++x) {
            rows[r * stride + x * qsizetype{3} + 2] = static_cast<char>(0xFF);
        }
    }
    const QString folder = MakeTempDir(QStringLiteral("bgimage"));
    WriteFile(folder + "/" + name, velmor::test::BitmapFile(8, 4, 24, {}, 0, rows));
    const QString base = name.left(name.lastIndexOf('.'));
    WriteFile(folder + "/" + base + ".wld", "1\n0\n0\n-1\n100.5\n203.5\n");
    return folder + "/" + name;
}

TEST(BackgroundRasterFile, SignatureUnitsAndConversion)
{
    // The signature decides, not the extension.
    auto disguised = MakeFile(PlaceRedBitmap(QStringLiteral("a.jpg")));
    EXPECT_EQ(disguised->Open(), kImageStatusOk);
    EXPECT_EQ(disguised->GetFormat(), tRasterImageFile::kFormatBMP);
    EXPECT_EQ(disguised->GetWorldMax(), QPointF(108, 204));

    const QString folder = MakeTempDir(QStringLiteral("bgnone"));
    WriteFile(folder + "/n.tif", "this is no image at all");
    EXPECT_EQ(MakeFile(folder + "/n.tif")->Open(), kImageStatusNoDecoder);

    // The unit factor scales the image and its resolution; a factor that
    // turns the corners over is refused.
    EXPECT_EQ(disguised->SetUnitFactor(2.0), kImageStatusOk);
    EXPECT_EQ(disguised->GetWorldMin(), QPointF(200, 400));
    EXPECT_EQ(disguised->GetWorldMax(), QPointF(216, 408));
    EXPECT_DOUBLE_EQ(disguised->GetPixelsPerUnitX(), 0.5);
    EXPECT_EQ(disguised->SetUnitFactor(-1.0), kImageStatusBadWorldFile);
}

TEST(BackgroundRasterFile, UtmImageInGeographicCoordinates)
{
    auto converter = std::make_unique<CtCoordinateConverter>(CtCoordinateSystem::Utm(32, true),
                                                             CtCoordinateSystem::FromEpsg(4326));
    auto file = MakeFile(Georef("utm_rgb.tif"), std::move(converter));
    ASSERT_EQ(file->Open(), kImageStatusOk);
    // cs2cs -f %.10f EPSG:32632 EPSG:4326 of (365000, 5619849) and
    // (365157, 5620000).
    const struct
    {
        QPointF corner;
        double latitude;
        double longitude;
    } cases[] = {
        {file->GetWorldMin(), 50.7147518275, 7.0877207814},
        {file->GetWorldMax(), 50.7161454515, 7.0898881923},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(c.corner.y() / kDegree, c.latitude, 1e-9);
        EXPECT_NEAR(c.corner.x() / kDegree, c.longitude, 1e-9);
    }
    // A point the converter cannot take keeps its scaled coordinates (the
    // doubled image's corners need not convert: its status does not matter).
    static_cast<void>(file->SetUnitFactor(2.0));
    const double nan = std::nan("");
    const tImagePoint far = file->TransformPoint({1e30, 5e29, 7.0});
    EXPECT_EQ(far.x, 2e30);
    EXPECT_EQ(far.y, 1e30);
    EXPECT_EQ(far.z, 7.0);
    const tImagePoint unset = file->TransformPoint2D({nan, 1.0, 0.0});
    EXPECT_TRUE(std::isnan(unset.x));
    EXPECT_EQ(unset.y, 2.0);

    // Drawn in geographic coordinates: the image fills a view inside it.
    tRasterBackgroundItem item(
        MakeFile(Georef("utm_rgb.tif"),
                 std::make_unique<CtCoordinateConverter>(CtCoordinateSystem::Utm(32, true),
                                                         CtCoordinateSystem::FromEpsg(4326))),
        nullptr, kWhite);
    ASSERT_EQ(item.GetFile()->Open(), kImageStatusOk);
    const QPointF min = item.GetFile()->GetWorldMin();
    const QPointF max = item.GetFile()->GetWorldMax();
    Canvas canvas(64, 48);
    tMatrix device;
    device.Translate(-(min.x() * 0.75 + max.x() * 0.25), -(min.y() * 0.75 + max.y() * 0.25), 0.0);
    device.Scale(64.0 / ((max.x() - min.x()) / 2), -48.0 / ((max.y() - min.y()) / 2), 1.0);
    device.Translate(0.0, 48.0, 0.0);
    canvas.view->GetViewport()->SetDevice(device);
    canvas.port->BeginDraw();
    item.Draw(*canvas.view, false, canvas.view->ClientWorldExtents());
    canvas.port->EndDraw();
    int white = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            white += canvas.Image().pixel(x, y) == 0xFFFFFFFFu ? 1 : 0;
        }
    }
    EXPECT_LT(white, 64 * 48 / 20);  // a sample of a photo, rarely pure white
}

TEST(RasterBackgroundItem, TypesTechnologiesAndItsOwnCancelFlag)
{
    tRasterBackgroundItem item(MakeFile(PlaceRedBitmap(QStringLiteral("r.bmp"))), nullptr, kWhite);
    ASSERT_EQ(item.GetFile()->Open(), kImageStatusOk);
    EXPECT_EQ(item.GetType(), 88);
    for (const std::uint16_t type : {88, 1, 0}) {
        EXPECT_EQ(item.QueryType(type), &item) << type;
    }
    EXPECT_EQ(item.QueryType(50), nullptr);
    tExtents extents;
    ASSERT_TRUE(item.GetExtents(tViewTransform(), extents, true));
    EXPECT_EQ(extents.x1, 100.0);
    EXPECT_EQ(extents.y2, 204.0);

    for (const int technology :
         {plat::kDtPlotter, plat::kDtCharStream, plat::kDtRasPrinter, plat::kDtRasDisplay}) {
        SCOPED_TRACE(technology);
        Canvas canvas(16, 8);
        canvas.dc.SetTechnology(technology);
        tMatrix device;
        device.Translate(-100.0, -200.0, 0.0);
        device.Scale(2.0, -2.0, 1.0);
        device.Translate(0.0, 8.0, 0.0);
        canvas.view->GetViewport()->SetDevice(device);
        canvas.port->BeginDraw();
        item.Draw(*canvas.view, false, canvas.view->ClientWorldExtents());
        canvas.port->EndDraw();
        const bool drawn = technology == plat::kDtRasPrinter || technology == plat::kDtRasDisplay;
        EXPECT_EQ(canvas.Image().pixel(8, 4), drawn ? 0xFFFF0000u : 0xFFFFFFFFu);
        EXPECT_FALSE(item.WasCancelled());
    }
}

// A grey MrSID pyramid of 400 × 400 pixels that records the windows it
// decodes, all mid grey.
class GreyPyramid : public tSidBackend
{
public:
    explicit GreyPyramid(std::vector<std::pair<int, int>>* windows)
        : m_windows(windows)
    {}
    int GetMinLevel() const override { return -4; }
    int GetMaxLevel() const override { return 6; }
    std::int64_t GetWidth() const override { return 400; }
    std::int64_t GetHeight() const override { return 400; }
    int GetBands() const override { return 1; }
    bool Decode(int,
                std::int64_t,
                std::int64_t,
                int width,
                int height,
                int,
                unsigned char* rows,
                std::int64_t stride,
                std::string&) override
    {
        m_windows->emplace_back(width, height);
        for (int r = 0; r < height; ++r) {
            std::fill_n(rows + r * stride, width, 0x80);
        }
        return true;
    }
    bool IsMetadataEmpty() const override { return true; }
    std::optional<tSidMetadataElement> GetMetadata(const std::string&) const override
    {
        return std::nullopt;
    }

private:
    std::vector<std::pair<int, int>>* m_windows;
};

TEST(MrSIDBackgroundItem, DecodesAtThePortsResolution)
{
    EXPECT_EQ(tMrSIDBackgroundItem::MrSIDUnavailableTextId(), str::kMessageMrSIDUnavailable);
    std::vector<std::pair<int, int>> windows;
    auto image = std::make_unique<CSidImage>(std::make_unique<GreyPyramid>(&windows));
    image->SetView(0.0, 0.0, 400.0, 400.0, 1.0, 1.0);
    tExtents world;
    world.Set(0, 0, 400, 400);
    tMrSIDBackgroundItem item(std::move(image), world, 400, 400, nullptr, 0);
    EXPECT_EQ(item.GetType(), 71);
    for (const std::uint16_t type : {71, 50, 0}) {
        EXPECT_EQ(item.QueryType(type), &item) << type;
    }
    // The middle half of the image on a screen of 100 × 100 and on a
    // printer's page of 400 × 400 pixels.
    for (const auto& [technology, side] :
         {std::pair{plat::kDtRasDisplay, 100}, std::pair{plat::kDtRasPrinter, 400}}) {
        SCOPED_TRACE(technology);
        windows.clear();
        Canvas canvas(side, side);
        canvas.dc.SetTechnology(technology);
        tMatrix device;
        device.Translate(-100.0, -100.0, 0.0);
        device.Scale(side / 200.0, -side / 200.0, 1.0);
        device.Translate(0.0, side, 0.0);
        canvas.view->GetViewport()->SetDevice(device);
        canvas.port->BeginDraw();
        item.Draw(*canvas.view, false, canvas.view->ClientWorldExtents());
        canvas.port->EndDraw();
        ASSERT_EQ(windows.size(), 1u);
        EXPECT_GE(windows[0].first, side);
        EXPECT_LT(windows[0].first, 2 * side);
        EXPECT_EQ(qRed(canvas.Image().pixel(side / 2, side / 2)), 0x80);
    }
    // Without a decoder nothing is drawn.
    tMrSIDBackgroundItem closed(std::make_unique<CSidImage>(QStringLiteral("x.sid")), world, 400,
                                400, nullptr, 0);
    Canvas canvas(20, 20);
    canvas.port->BeginDraw();
    closed.Draw(*canvas.view, false, canvas.view->ClientWorldExtents());
    canvas.port->EndDraw();
    EXPECT_EQ(canvas.Image().pixel(10, 10), 0xFFFFFFFFu);
}

}  // namespace
