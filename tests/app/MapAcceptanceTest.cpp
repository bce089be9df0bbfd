#include "AppTestSupport.h"
#include "MexicoSurvey.h"
#include "data/selection/SelectionManager.h"
#include "mapview/BufferedArtistView.h"
#include "mapview/MapState.h"
#include "mapview/MapToolManager.h"
#include "mapview/SelectionArtist.h"
#include "mapview/artists/ArtistManager.h"
#include "mapview/ui/ArtistViewWidget.h"
#include "platform/gdi/ColorRef.h"
#include "platform/gdi/SysColors.h"
#include "platform/user/MessageBoxRecorder.h"
#include "shell/app/MapView.h"
#include "shell/app/VelmorDoc.h"
#include "shell/common/CommonSettings.h"
#include "shell/common/CoordSysSettings.h"
#include "shell/common/DisplayStyle.h"
#include "shell/common/UnitsSettings.h"

#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <utility>

// The program on the shapelib "mexico" sample: the data file written at test
// time, opened from the command line, the Map window opened by its command,
// its picture checked where the data put the cities and roads, and the tools
// driven as a user drives them. On an X server of its own (xvfb-run); the
// offscreen platform skips it.

namespace {

using velmor::test::kRadiansPerDegree;

constexpr QSize kClient(800, 600);
/// 5 % of the smaller side plus 8.
constexpr int kMargin = 38;

/// A city of the fixture: its name and model coordinates.
struct tCity
{
    QString name;
    QPointF model;
};

/// The started program with the Map window over the sample.
class MapAcceptance : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
            GTEST_SKIP() << "runs under xvfb-run";
        }
        ForgetLayout();
        m_fixtures =
            qEnvironmentVariable("VELMOR_SOURCE_DIR") + QStringLiteral("/tests/fixtures/app");
        m_features = velmor::test::ReadMexico(m_fixtures);
        ASSERT_EQ(m_features.size(), 197U);
        m_path = velmor::test::MakeTempDir() + QStringLiteral("/mexico.rvx");
        ASSERT_TRUE(velmor::test::WriteMexicoSurvey(m_path, m_features));
    }
    void TearDown() override
    {
        if (m_app) {
            (void)m_app->ExitInstance();
            m_app.reset();
        }
    }

    /// Starts the program with the file in the system, and the units and
    /// styles the literals assume.
    void Start(const CtCoordinateSystem& system)
    {
        m_app = std::make_unique<tTestApp>();
        m_app->m_realKinds = true;
        ASSERT_TRUE(m_app->InitInstance({m_path}));
        m_frame = m_app->GetMainFrame();
        m_windows = m_app->GetWindowManager();
        tCommonSettings& settings = GetCommonSettings();
        settings.GetUnitsSettings().SetDistanceUnits(4);
        settings.GetUnitsSettings().SetCoordinateUnits(0);
        settings.GetDisplayStyle().SetCoordinateOrderSwapped(false);
        settings.GetCoordSysSettings().SetCoordinateSystem(
            std::make_unique<CtCoordinateSystem>(system));
    }
    /// Runs Map, sizes its drawing window and fits the data again.
    void OpenMap()
    {
        ASSERT_TRUE(m_frame->RouteCommand(CVelmorFrameWnd::ID_MAP));
        m_view = m_windows->FindView<CMapView>();
        ASSERT_NE(m_view, nullptr);
        QWidget* frame = m_view->parentWidget();
        frame->showNormal();
        frame->resize(frame->size() + kClient - m_view->GetMapWindow().size());
        QCoreApplication::processEvents();
        ASSERT_EQ(m_view->GetMapWindow().size(), kClient);
        ASSERT_TRUE(m_view->HasMapData());
        ASSERT_TRUE(m_frame->RouteCommand(CVelmorFrameWnd::ID_FULL_EXTENT));
        QCoreApplication::processEvents();
    }
    /// Processes events until the condition holds (or a minute has passed):
    /// the drawing threads post their pictures as they finish.
    static void WaitFor(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition() && std::chrono::steady_clock::now() < deadline) {
            // A wake-up, so that the deadline is looked at without posts.
            QTimer wake;
            wake.start(50);
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
    [[nodiscard]] QImage Picture() const
    {
        QImage picture;
        m_view->GetMapWindow().GetSurface()->Paint([&picture](const QImage& front) {
            picture = front.convertToFormat(QImage::Format_RGB32);
        });
        return picture;
    }
    void SavePicture(const QString& name) const
    {
        (void)Picture().save(QCoreApplication::applicationDirPath() + u'/' + name);
    }

    /// The pixel of a model point as the fit to the data places it: the
    /// extents' centre in the client's centre, the larger side of the
    /// extents (longitudes compressed by the latitude's factor) filling the
    /// client within the margins.
    [[nodiscard]] static QPointF FittedPixel(const QPointF& model,
                                             const tExtents& extents,
                                             double xScale)
    {
        const QPointF centre = extents.Centre();
        const double width = (extents.x2 - extents.x1) * xScale;
        const double height = extents.y2 - extents.y1;
        const double scale = std::min((kClient.width() - 2.0 * kMargin) / width,
                                      (kClient.height() - 2.0 * kMargin) / height);
        return {kClient.width() / 2.0 + (model.x() - centre.x()) * xScale * scale,
                kClient.height() / 2.0 - (model.y() - centre.y()) * scale};
    }
    /// The model point where the view puts the pixel now.
    [[nodiscard]] QPointF PixelOf(const QPointF& model) const
    {
        const tMatrix& toModel = m_view->GetArtistView().GetDeviceToModel();
        return toModel.Inverse().TransformPoint(model.x(), model.y());
    }
    /// The centre of a filled symbol around the pixel: the pixel centres of
    /// the ink whose eight neighbours are ink too, so that the one-pixel
    /// lines that pass through leave no trace.
    [[nodiscard]] static QPointF SymbolCentre(const QImage& picture, QPointF at)
    {
        const QRgb window =
            plat::ColorRefToQRgb(plat::GetSysColor(plat::kColorWindow)) | 0xff000000;
        const auto ink = [&](int x, int y) {
            return picture.rect().contains(x, y) && (picture.pixel(x, y) | 0xff000000) != window;
        };
        const QPoint centre = at.toPoint();
        double sumX = 0.0;
        double sumY = 0.0;
        int count = 0;
        for (int y = centre.y() - 8; y <= centre.y() + 8; ++y) {
            for (int x = centre.x() - 8; x <= centre.x() + 8; ++x) {
                bool core = true;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        core = core && ink(x + dx, y + dy);
                    }
                }
                if (core) {
                    sumX += x + 0.5;
                    sumY += y + 0.5;
                    ++count;
                }
            }
        }
        return count == 0 ? QPointF(-100, -100) : QPointF(sumX / count, sumY / count);
    }
    [[nodiscard]] static bool HasInkNear(const QImage& picture, QPointF at)
    {
        const QRgb window =
            plat::ColorRefToQRgb(plat::GetSysColor(plat::kColorWindow)) | 0xff000000;
        const QPoint centre = at.toPoint();
        for (int y = centre.y() - 1; y <= centre.y() + 1; ++y) {
            for (int x = centre.x() - 1; x <= centre.x() + 1; ++x) {
                if (picture.rect().contains(x, y) && (picture.pixel(x, y) | 0xff000000) != window) {
                    return true;
                }
            }
        }
        return false;
    }
    /// The cities in model coordinates of the geographic system: the file's
    /// reference point plus each offset as the file holds it (a float).
    [[nodiscard]] std::vector<tCity> GeographicCities() const
    {
        std::vector<tCity> cities;
        for (const velmor::test::tMexicoFeature& feature : m_features) {
            if (feature.layer == QStringLiteral("cities")) {
                cities.push_back({feature.name, Stored(feature.points.front())});
            }
        }
        return cities;
    }
    [[nodiscard]] static QPointF Stored(const QPointF& degrees)
    {
        const double latitude = velmor::test::kMexicoLatitude * kRadiansPerDegree;
        const double longitude = velmor::test::kMexicoLongitude * kRadiansPerDegree;
        const auto dLatitude =
            static_cast<float>((degrees.y() - velmor::test::kMexicoLatitude) * kRadiansPerDegree);
        const auto dLongitude =
            static_cast<float>((degrees.x() - velmor::test::kMexicoLongitude) * kRadiansPerDegree);
        return {longitude + dLongitude, latitude + dLatitude};
    }
    [[nodiscard]] tExtents GeographicExtents() const
    {
        tExtents extents(1);
        for (const velmor::test::tMexicoFeature& feature : m_features) {
            for (const QPointF& point : feature.points) {
                extents.IncludePoint(Stored(point).x(), Stored(point).y());
            }
        }
        return extents;
    }

    plat::MessageBoxRecorder m_boxes;
    QString m_fixtures;
    std::vector<velmor::test::tMexicoFeature> m_features;
    QString m_path;
    std::unique_ptr<tTestApp> m_app;
    CVelmorFrameWnd* m_frame = nullptr;
    CWindowManager* m_windows = nullptr;
    CMapView* m_view = nullptr;
};

TEST_F(MapAcceptance, TheSampleInLatitudeAndLongitude)
{
    Start(CtCoordinateSystem::FromEpsg(4326));
    OpenMap();
    const tExtents extents = GeographicExtents();
    const double xScale = GeographicXScale(extents.Centre().y());
    const std::vector<tCity> cities = GeographicCities();
    ASSERT_EQ(cities.size(), 36U);
    std::vector<std::pair<QPointF, QPointF>> roadSegments;
    for (const velmor::test::tMexicoFeature& feature : m_features) {
        if (feature.layer == QStringLiteral("roads") && roadSegments.size() < 3) {
            roadSegments.emplace_back(FittedPixel(Stored(feature.points[0]), extents, xScale),
                                      FittedPixel(Stored(feature.points[1]), extents, xScale));
        }
    }
    // Drawn: ink at every city and along the first segments of three roads.
    const auto drawn = [&] {
        const QImage now = Picture();
        bool inked = true;
        for (const tCity& city : cities) {
            inked = inked && HasInkNear(now, FittedPixel(city.model, extents, xScale));
        }
        for (const auto& [a, b] : roadSegments) {
            for (const double t : {0.25, 0.5, 0.75}) {
                inked = inked && HasInkNear(now, a + (b - a) * t);
            }
        }
        return inked;
    };
    WaitFor(drawn);
    SavePicture(QStringLiteral("map-acceptance-geographic.png"));
    const QImage picture = Picture();
    // Every city's symbol where the fit puts it.
    for (const tCity& city : cities) {
        SCOPED_TRACE(city.name.toStdString());
        const QPointF expected = FittedPixel(city.model, extents, xScale);
        EXPECT_TRUE(HasInkNear(picture, expected));
        // A symbol of its own (no other city's within 16 pixels) is centred
        // there, on the whole pixel the point falls in.
        bool alone = true;
        for (const tCity& other : cities) {
            const QPointF apart = FittedPixel(other.model, extents, xScale) - expected;
            alone = alone && (&other == &city || std::hypot(apart.x(), apart.y()) > 16.0);
        }
        if (alone) {
            const QPointF core = SymbolCentre(picture, expected);
            EXPECT_NEAR(core.x(), std::floor(expected.x()) + 0.5, 1.0);
            EXPECT_NEAR(core.y(), std::floor(expected.y()) + 0.5, 1.0);
        }
        const QPointF shown = PixelOf(city.model);
        EXPECT_NEAR(shown.x(), expected.x(), 1.0);
        EXPECT_NEAR(shown.y(), expected.y(), 1.0);
    }
    // Three roads have ink along their first segment.
    for (const auto& [a, b] : roadSegments) {
        for (const double t : {0.25, 0.5, 0.75}) {
            EXPECT_TRUE(HasInkNear(picture, a + (b - a) * t)) << t;
        }
    }

    // The wheel over a city zooms in about it: the city stays, the scale's
    // denominator becomes 0.7 of what it was.
    const tCity& monterrey = cities.front();
    const QPointF before = PixelOf(monterrey.model);
    const tExtents wide = m_view->GetArtistView().GetViewWorldExtents();
    CArtistViewWidget& window = m_view->GetMapWindow();
    const QPoint at = before.toPoint();
    QWheelEvent wheel(QPointF(at), window.mapToGlobal(QPointF(at)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&window, &wheel);
    QCoreApplication::processEvents();
    const QPointF after = PixelOf(monterrey.model);
    EXPECT_NEAR(after.x(), before.x(), 1.0);
    EXPECT_NEAR(after.y(), before.y(), 1.0);
    // In latitude and longitude the caption's ground width is taken on the
    // parallel nearest the equator, which moves with the zoom: the
    // ground shown (the world, longitudes compressed by the latitude's
    // factor) is what scales by 0.7.
    const tExtents narrow = m_view->GetArtistView().GetViewWorldExtents();
    EXPECT_NEAR((narrow.x2 - narrow.x1) / (wide.x2 - wide.x1), 0.7, 1e-6);

    // A pan drag moves every city by the drag.
    m_frame->SelectToolMode(3);
    std::vector<QPointF> placed;
    placed.reserve(cities.size());
    for (const tCity& city : cities) {
        placed.push_back(PixelOf(city.model));
    }
    QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(400, 300));
    QTest::mouseMove(&window, QPoint(460, 260));
    QTest::mouseMove(&window, QPoint(520, 220));
    QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(520, 220));
    QCoreApplication::processEvents();
    for (std::size_t i = 0; i < cities.size(); ++i) {
        SCOPED_TRACE(cities[i].name.toStdString());
        const QPointF moved = PixelOf(cities[i].model);
        EXPECT_NEAR(moved.x() - placed[i].x(), 120.0, 1.0);
        EXPECT_NEAR(moved.y() - placed[i].y(), -80.0, 1.0);
    }

    // A click on a city selects it: the cross goes there.
    m_frame->SelectToolMode(0);
    const QPoint city = PixelOf(monterrey.model).toPoint();
    QTest::mouseClick(&window, Qt::LeftButton, {}, city);
    QCoreApplication::processEvents();
    const tSelectionArtist* cross =
        m_windows->GetDocument()->GetArtistManager().GetSelectionArtist();
    ASSERT_NE(cross, nullptr);
    const QPointF crossPixel = PixelOf(QPointF(cross->GetX(), cross->GetY()));
    const QPointF cityPixel = PixelOf(monterrey.model);
    EXPECT_NEAR(crossPixel.x(), cityPixel.x(), 1.0);
    EXPECT_NEAR(crossPixel.y(), cityPixel.y(), 1.0);
}

TEST_F(MapAcceptance, ASecondStartReopensTheMapWithTheFileFitted)
{
    Start(CtCoordinateSystem::FromEpsg(4326));
    OpenMap();
    (void)m_app->ExitInstance();
    m_app.reset();
    Start(CtCoordinateSystem::FromEpsg(4326));
    ASSERT_TRUE(m_windows->IsOpen(CWindowManager::kMap));
    m_view = m_windows->FindView<CMapView>();
    ASSERT_NE(m_view, nullptr);
    EXPECT_TRUE(m_view->HasMapData());
    // Every city is in sight.
    const tExtents shown = m_view->GetArtistView().GetViewExtents();
    for (const tCity& city : GeographicCities()) {
        SCOPED_TRACE(city.name.toStdString());
        EXPECT_TRUE(city.model.x() > shown.x1 && city.model.x() < shown.x2);
        EXPECT_TRUE(city.model.y() > shown.y1 && city.model.y() < shown.y2);
    }
}

}  // namespace
