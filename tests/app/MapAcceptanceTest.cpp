#include "AppTestSupport.h"
#include "Cs2cs.h"
#include "MapWindowSize.h"
#include "app/MainStatusBar.h"
#include "app/VelmorDoc.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "core/settings/DisplayStyle.h"
#include "core/settings/UnitsSettings.h"
#include "data/selection/SelectionManager.h"
#include "mapview/BufferedArtistView.h"
#include "mapview/MapDrawnWatch.h"
#include "mapview/MapState.h"
#include "mapview/MapToolManager.h"
#include "mapview/MapWindowGeometry.h"
#include "mapview/MeasureTool.h"
#include "mapview/SelectionArtist.h"
#include "mapview/artists/ArtistManager.h"
#include "mapview/ui/ArtistViewWidget.h"
#include "mapview/ui/MapView.h"
#include "platform/gdi/ColorRef.h"
#include "platform/gdi/SysColors.h"
#include "platform/user/MessageBoxRecorder.h"
#include "resources/ResourceIds.h"
#include "support/MexicoSurvey.h"

#include <QGuiApplication>
#include <QImage>
#include <QLineF>
#include <QMouseEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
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

/// Where the program puts the sample in one coordinate system: each
/// feature's points in model coordinates and whether the system shows
/// them, the extents of those shown, and the factor the fit gives x.
struct tSampleLayout
{
    std::vector<std::vector<QPointF>> points;
    std::vector<std::vector<bool>> shown;
    tExtents extents{1};
    double xScale = 1.0;
    bool projected = false;
};

/// What the program writes for the sample in one system, as the user reads
/// it: the caption after the fit, the pointer's text over the first city.
struct tLiterals
{
    QString caption;
    QString pointer;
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
        ASSERT_TRUE(StartOnFile(m_app, m_path, system));
        m_frame = m_app->GetMainFrame();
        m_windows = m_app->GetWindowManager();
        tCommonSettings& settings = GetCommonSettings();
        settings.GetUnitsSettings().SetDistanceUnits(4);
        settings.GetUnitsSettings().SetCoordinateUnits(0);
        settings.GetDisplayStyle().SetCoordinateOrderSwapped(false);
    }
    /// Runs Map, sizes its drawing window and fits the data again.
    void OpenMap()
    {
        ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_MAP));
        m_view = m_windows->FindView<CMapView>();
        ASSERT_NE(m_view, nullptr);
        SetMapClientSize(*m_view, kClient);
        ASSERT_EQ(m_view->GetMapWindow().size(), kClient);
        ASSERT_TRUE(m_view->HasMapData());
        ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_FULL_EXTENT));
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
        (void)Picture().save(velmor::test::OutputFolder() + u'/' + name);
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
    /// The scale's denominator in the caption ("1:" and digits).
    [[nodiscard]] double ScaleDenominator() const
    {
        static const QRegularExpression scale(QStringLiteral("1:(\\d+)"));
        const QRegularExpressionMatch match = scale.match(m_view->parentWidget()->windowTitle());
        return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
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
    /// The cities the layout shows, in model coordinates.
    [[nodiscard]] std::vector<tCity> Cities(const tSampleLayout& layout) const
    {
        std::vector<tCity> cities;
        for (std::size_t i = 0; i < m_features.size(); ++i) {
            if (m_features[i].layer == QStringLiteral("cities") && layout.shown[i].front()) {
                cities.push_back({m_features[i].name, layout.points[i].front()});
            }
        }
        return cities;
    }
    /// A place of the fixture as the file holds it: the reference point plus
    /// the offset in radians as a float.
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
    /// In latitude and longitude the model points are the stored places
    /// (radians), all shown; the fit compresses longitudes by the factor of
    /// the extents' middle latitude.
    [[nodiscard]] tSampleLayout GeographicLayout() const
    {
        tSampleLayout layout;
        for (const velmor::test::tMexicoFeature& feature : m_features) {
            std::vector<QPointF> points;
            for (const QPointF& point : feature.points) {
                points.push_back(Stored(point));
                layout.extents.IncludePoint(points.back().x(), points.back().y());
            }
            layout.shown.emplace_back(points.size(), true);
            layout.points.push_back(std::move(points));
        }
        layout.xScale = GeographicXScale(layout.extents.Centre().y());
        return layout;
    }
    /// In UTM zone 14 north the model points are cs2cs's projections of the
    /// stored places. A place more than half a zone outside the zone's area
    /// of use (102° W to 96° W, the equator to 84° N) is not shown, nor is a
    /// feature whose first place is such a place: the vertices the map shows
    /// keep the numbers of the feature's positions, so a feature is drawn
    /// from its first position on.
    [[nodiscard]] tSampleLayout Utm14Layout() const
    {
        std::vector<QPointF> degrees;
        for (const velmor::test::tMexicoFeature& feature : m_features) {
            for (const QPointF& point : feature.points) {
                degrees.push_back(Stored(point) / kRadiansPerDegree);
            }
        }
        const std::vector<QPointF> grid =
            velmor::test::ProjectWithCs2cs(degrees, QStringLiteral("EPSG:32614"));
        tSampleLayout layout;
        layout.projected = true;
        if (grid.empty()) {
            return layout;
        }
        const auto inArea = [](const QPointF& place) {
            return place.x() >= -105.0 && place.x() <= -93.0 && place.y() >= -3.0
                   && place.y() <= 87.0;
        };
        std::size_t k = 0;
        for (const velmor::test::tMexicoFeature& feature : m_features) {
            const bool drawn = inArea(degrees[k]);
            std::vector<QPointF> points;
            std::vector<bool> shown;
            for (std::size_t i = 0; i < feature.points.size(); ++i, ++k) {
                points.push_back(grid[k]);
                shown.push_back(drawn && inArea(degrees[k]));
                if (shown.back()) {
                    layout.extents.IncludePoint(grid[k].x(), grid[k].y());
                }
            }
            layout.points.push_back(std::move(points));
            layout.shown.push_back(std::move(shown));
        }
        return layout;
    }

    /// The sample drawn, checked and used as a user does, in the system the
    /// program was started in; the picture saved under the name.
    void CheckSample(const tSampleLayout& layout,
                     const QString& pictureName,
                     const tLiterals& literals);

    plat::MessageBoxRecorder m_boxes;
    QString m_fixtures;
    std::vector<velmor::test::tMexicoFeature> m_features;
    QString m_path;
    std::unique_ptr<tTestApp> m_app;
    CVelmorFrameWnd* m_frame = nullptr;
    CWindowManager* m_windows = nullptr;
    CMapView* m_view = nullptr;
};

void MapAcceptance::CheckSample(const tSampleLayout& layout,
                                const QString& pictureName,
                                const tLiterals& literals)
{
    const tExtents& extents = layout.extents;
    const double xScale = layout.xScale;
    const std::vector<tCity> cities = Cities(layout);
    ASSERT_GE(cities.size(), 3U);
    std::vector<std::pair<QPointF, QPointF>> roadSegments;
    for (std::size_t i = 0; i < m_features.size() && roadSegments.size() < 3; ++i) {
        if (m_features[i].layer == QStringLiteral("roads") && layout.shown[i][0]
            && layout.shown[i][1]) {
            roadSegments.emplace_back(FittedPixel(layout.points[i][0], extents, xScale),
                                      FittedPixel(layout.points[i][1], extents, xScale));
        }
    }
    ASSERT_EQ(roadSegments.size(), 3U);

    // Every drawing thread of the view says when it has drawn everything.
    velmor::test::MapDrawnWatch watch;
    ASSERT_GE(watch.WatchAll(m_view->GetArtistView()), 1U);
    m_view->GetArtistView().MarkAllPending();
    m_view->GetArtistView().InvalidateView();
    ASSERT_TRUE(watch.WaitForAllDrawn());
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
    SavePicture(pictureName);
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

    // The caption, and the pointer's text over the first city.
    EXPECT_EQ(m_view->parentWidget()->windowTitle().toStdString(), literals.caption.toStdString());
    CArtistViewWidget& window = m_view->GetMapWindow();
    const tCity& monterrey = cities.front();
    ASSERT_EQ(monterrey.name, QStringLiteral("Monterrey"));
    const QPointF over = PixelOf(monterrey.model).toPoint();
    QMouseEvent move(QEvent::MouseMove, over, window.mapToGlobal(over), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &move);
    EXPECT_EQ(m_view->GetPointerText().toStdString(), literals.pointer.toStdString());

    // Measuring from Aguascalientes to Jalapa (two cities with no other
    // vertex of the data within 20 km): the clicks snap to the two cities,
    // and the distance is the geodesic's on the ellipsoid (GeodSolve -i -p 3
    // of the two places as the file stores them gives 608436.606 m).
    const auto named = [&cities](const QString& name) {
        return *std::find_if(cities.begin(), cities.end(),
                             [&name](const tCity& city) { return city.name == name; });
    };
    const tCity from = named(QStringLiteral("Aguascalientes"));
    const tCity to = named(QStringLiteral("Jalapa"));
    m_frame->SelectToolMode(4);
    QTest::mouseClick(&window, Qt::LeftButton, {}, PixelOf(from.model).toPoint());
    QTest::mouseClick(&window, Qt::LeftButton, {}, PixelOf(to.model).toPoint());
    QCoreApplication::processEvents();
    const tMeasureTool& measure = m_view->GetToolManager()->GetMeasureTool();
    const std::vector<QPointF>& snapped = measure.GetRubberBand().GetPoints();
    ASSERT_EQ(snapped.size(), 2U);
    // Metres in the grid, radians in latitude and longitude.
    const double sameDistance = layout.projected ? 1e-3 : 1e-10;
    EXPECT_LT(QLineF(snapped[0], from.model).length(), sameDistance);
    EXPECT_LT(QLineF(snapped[1], to.model).length(), sameDistance);
    EXPECT_NEAR(measure.GetStatus().GetDistance(), 608436.606, 1.0);
    m_frame->SelectToolMode(0);

    // The wheel over a city zooms in about it: the city stays, the ground
    // shown becomes 0.7 of what it was.
    const QPointF before = PixelOf(monterrey.model);
    const tExtents wide = m_view->GetArtistView().GetViewWorldExtents();
    const double wideDenominator = ScaleDenominator();
    const QPoint at = before.toPoint();
    QWheelEvent wheel(QPointF(at), window.mapToGlobal(QPointF(at)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&window, &wheel);
    QCoreApplication::processEvents();
    const QPointF after = PixelOf(monterrey.model);
    EXPECT_NEAR(after.x(), before.x(), 1.0);
    EXPECT_NEAR(after.y(), before.y(), 1.0);
    const tExtents narrow = m_view->GetArtistView().GetViewWorldExtents();
    EXPECT_NEAR((narrow.x2 - narrow.x1) / (wide.x2 - wide.x1), 0.7, 1e-6);
    // In a projected system the caption's scale follows; in latitude and
    // longitude its ground width is taken on the parallel nearest the
    // equator, which moves with the zoom.
    if (layout.projected) {
        EXPECT_NEAR(ScaleDenominator() / wideDenominator, 0.7, 1e-5);
    }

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

TEST_F(MapAcceptance, TheSampleInLatitudeAndLongitude)
{
    Start(CtCoordinateSystem::FromEpsg(4326));
    OpenMap();
    const tSampleLayout layout = GeographicLayout();
    ASSERT_EQ(Cities(layout).size(), 36U);
    // 800 pixels at 96 dots an inch are 0.2117 m of screen; the ground
    // width is the geodesic along the parallel nearest the equator of the
    // view's rectangle at the window's proportions (11.12° N, 33.37° of
    // longitude: 3642.9 km by GeodSolve). The pointer's pixel lies within
    // one pixel (4.7 km) of Monterrey (25°40'38.47" N 100°19'01.51" W).
    CheckSample(layout, QStringLiteral("map-acceptance-geographic.png"),
                {QStringLiteral("Map - Scale 1:17208288, Width 3642 km"),
                 QStringLiteral("25°40'10.84969\" N  100°18'48.97544\" W")});
    // Everything can be shown in latitude and longitude: nothing asked.
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(MapAcceptance, TheSampleInUtmZone14North)
{
    Start(CtCoordinateSystem::FromEpsg(32614));
    OpenMap();
    const tSampleLayout layout = Utm14Layout();
    ASSERT_FALSE(layout.points.empty()) << "cs2cs (proj-bin) did not run";
    // The cities from 105° W to 93° W.
    ASSERT_EQ(Cities(layout).size(), 25U);
    // The data's 1483986 m of northing fill 524 pixels, so 800 pixels (0.2117
    // m of screen at 96 dots an inch) show 2265628 m of ground. The pointer's
    // pixel lies within one pixel (2832 m) of Monterrey (cs2cs: 367823.883 E,
    // 2840611.849 N).
    CheckSample(layout, QStringLiteral("map-acceptance-utm14n.png"),
                {QStringLiteral("Map - Scale 1:10703753, Width 2266 km"),
                 QStringLiteral("367699.147 m  2841017.778 m")});
    // The places beyond the zone were left off after one question.
    ASSERT_EQ(m_boxes.Boxes().size(), 1U);
    EXPECT_TRUE(m_boxes.Boxes().front().text.startsWith(
        QStringLiteral("A position of the data file cannot be shown")));
}

TEST_F(MapAcceptance, MeasuringLeavesTheDataOnTheMapAndRedrawDrawsThemAgain)
{
    Start(CtCoordinateSystem::FromEpsg(4326));
    OpenMap();
    const std::vector<tCity> cities = Cities(GeographicLayout());
    CArtistViewWidget& window = m_view->GetMapWindow();
    // The cities with ink at their pixels, in the view's picture or in what
    // the window shows over it.
    const auto inked = [&](const QImage& picture) {
        return static_cast<std::size_t>(
            std::count_if(cities.begin(), cities.end(), [&](const tCity& city) {
                return HasInkNear(picture, PixelOf(city.model));
            }));
    };
    const auto shown = [&] {
        return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    velmor::test::MapDrawnWatch watch;
    // What the input asked (a paint, a drawing) has ended.
    const auto settle = [&watch] {
        ASSERT_TRUE(watch.WaitUntilNoneOpen());
    };
    ASSERT_GE(watch.WatchAll(m_view->GetArtistView()), 1U);
    m_view->GetArtistView().MarkAllPending();
    m_view->GetArtistView().InvalidateView();
    ASSERT_TRUE(watch.WaitForAllDrawn());
    WaitFor([&] { return inked(Picture()) == cities.size(); });
    ASSERT_EQ(inked(Picture()), cities.size());

    // A measure under way: a click at one city, the pointer over another.
    const auto named = [&cities](const QString& name) {
        return *std::find_if(cities.begin(), cities.end(),
                             [&name](const tCity& city) { return city.name == name; });
    };
    m_frame->SelectToolMode(4);
    QTest::mouseClick(&window, Qt::LeftButton, {},
                      PixelOf(named(QStringLiteral("Aguascalientes")).model).toPoint());
    QTest::mouseMove(&window, PixelOf(named(QStringLiteral("Jalapa")).model).toPoint());
    settle();
    (void)shown().save(velmor::test::OutputFolder() + QStringLiteral("/map-measuring.png"));
    EXPECT_EQ(inked(Picture()), cities.size());
    EXPECT_EQ(inked(shown()), cities.size());

    // Esc ends it; the data stay.
    QTest::keyClick(&window, Qt::Key_Escape);
    settle();
    EXPECT_EQ(inked(Picture()), cities.size());
    EXPECT_EQ(inked(shown()), cities.size());

    // View > Redraw draws them all again.
    m_frame->SelectToolMode(0);
    watch.Clear();
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_REDRAW));
    ASSERT_TRUE(watch.WaitForAllDrawn());
    WaitFor([&] { return inked(Picture()) == cities.size(); });
    (void)shown().save(velmor::test::OutputFolder() + QStringLiteral("/map-after-redraw.png"));
    EXPECT_EQ(inked(Picture()), cities.size());
    EXPECT_EQ(inked(shown()), cities.size());
}

TEST_F(MapAcceptance, TheDataKeepTheirCentreAndScaleWhenTheMapIsRestoredOrResized)
{
    Start(CtCoordinateSystem::FromEpsg(4326));
    OpenMap();
    const std::vector<tCity> cities = Cities(GeographicLayout());
    CArtistViewWidget& window = m_view->GetMapWindow();
    QWidget* frame = m_view->parentWidget();
    // A size taken while an artist drew is made a moment later, without
    // the interface waiting for the drawing.
    const tBufferedArtistView& view = m_view->GetArtistView();
    const auto sized = [&] {
        QCoreApplication::processEvents();
        WaitFor([&] { return !view.HasOwedWork(); });
    };
    // The box of the cities' pixels.
    const auto cityBox = [&] {
        QRectF box;
        for (const tCity& city : cities) {
            const QPointF pixel = PixelOf(city.model);
            box = box.isNull() ? QRectF(pixel, QSizeF(0.001, 0.001))
                               : box.united(QRectF(pixel, QSizeF(0.001, 0.001)));
        }
        return box;
    };
    const auto clientCentre = [&] {
        return QRectF(QPointF(0, 0), QSizeF(window.size())).center();
    };

    // Maximised and fitted: the cities in the window.
    frame->showMaximized();
    QCoreApplication::processEvents();
    const QSize maximised = window.size();
    // A zoom right after the resize fits the window as it now is.
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_FULL_EXTENT));
    QCoreApplication::processEvents();
    const QRectF fitted = cityBox();
    const QPointF offset = fitted.center() - clientCentre();
    EXPECT_TRUE(QRectF(QPointF(0, 0), QSizeF(maximised)).contains(fitted));

    // Each size after it keeps the centre and the scale: the cities stay
    // where they were about the window's centre, at their size.
    const auto expectKept = [&](const char* step) {
        SCOPED_TRACE(step);
        const QRectF box = cityBox();
        const QPointF moved = box.center() - clientCentre() - offset;
        EXPECT_NEAR(moved.x(), 0.0, 1.0);
        EXPECT_NEAR(moved.y(), 0.0, 1.0);
        EXPECT_NEAR(box.width(), fitted.width(), 1.0);
        EXPECT_NEAR(box.height(), fitted.height(), 1.0);
    };
    frame->showNormal();
    sized();
    ASSERT_NE(window.size(), maximised);
    expectKept("restored");
    SavePicture(QStringLiteral("map-restored.png"));

    // Dragged bigger, then smaller, then maximised again.
    frame->resize(frame->size() + QSize(300, 120));
    sized();
    expectKept("bigger");
    frame->resize(frame->size() - QSize(500, 300));
    sized();
    expectKept("smaller");
    frame->showMaximized();
    sized();
    ASSERT_EQ(window.size(), maximised);
    expectKept("maximised again");
    EXPECT_TRUE(QRectF(QPointF(0, 0), QSizeF(maximised)).contains(cityBox()));
}

/// The Map opened by its command over the open file, as a user opens it:
/// the view the user chooses is the one every maximise and restore keeps,
/// cycle after cycle, also once the coordinate system changed.
TEST_F(MapAcceptance, AMapOpenedByItsCommandKeepsScaleAndCentreThroughMaximiseAndRestore)
{
    Start(CtCoordinateSystem::FromEpsg(4326));
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_MAP));
    m_view = m_windows->FindView<CMapView>();
    ASSERT_NE(m_view, nullptr);
    ASSERT_TRUE(m_view->HasMapData());
    QWidget* frame = m_view->parentWidget();
    const tBufferedArtistView& view = m_view->GetArtistView();
    WaitFor([&] { return m_view->GetMapWindow().isVisible() && !view.HasOwedWork(); });
    ASSERT_TRUE(m_view->GetMapWindow().isVisible());
    const auto sized = [&] {
        QCoreApplication::processEvents();
        WaitFor([&] { return !view.HasOwedWork(); });
    };
    const tMapState& state = *GetMapState();
    // The caption's scale in a geographic system is the ground along the
    // parallel across the window over its width: maximised, a hair more
    // (under a unit in 1,000 at this width); the same at each size, cycle
    // after cycle.
    const auto cycles = [&](const char* after, double centreTolerance) {
        const double scale = ScaleDenominator();
        const QPointF centre = view.GetViewExtents().Centre();
        ASSERT_GT(scale, 0.0);
        double maximisedScale = 0.0;
        for (int cycle = 1; cycle <= 10; ++cycle) {
            for (const bool maximise : {true, false}) {
                SCOPED_TRACE(std::string(after) + ", cycle " + std::to_string(cycle)
                             + (maximise ? ", maximised" : ", restored"));
                if (maximise) {
                    frame->showMaximized();
                } else {
                    frame->showNormal();
                }
                sized();
                EXPECT_EQ(frame->isMaximized(), maximise);
                const std::string caption = frame->windowTitle().toStdString();
                EXPECT_NEAR(ScaleDenominator(), scale, scale * 1e-3) << caption;
                if (!maximise) {
                    EXPECT_EQ(ScaleDenominator(), scale) << caption;
                } else if (maximisedScale == 0.0) {
                    maximisedScale = ScaleDenominator();
                } else {
                    EXPECT_EQ(ScaleDenominator(), maximisedScale) << caption;
                }
                const QPointF shown = view.GetViewExtents().Centre();
                EXPECT_NEAR(shown.x(), centre.x(), centreTolerance);
                EXPECT_NEAR(shown.y(), centre.y(), centreTolerance);
            }
        }
    };

    // Scale and Centre: 1:150,000 about Mexico City (19.43 N, 99.13 W).
    tMapWindowGeometry geometry = m_view->MakeMapWindowGeometry();
    ASSERT_TRUE(geometry.SetCentre(QPointF(-99.13 * kRadiansPerDegree, 19.43 * kRadiansPerDegree)));
    ASSERT_TRUE(geometry.SetScale(150000.0));
    m_view->OnViewChanged();
    m_view->ZoomToGeometry(geometry);
    ASSERT_NEAR(ScaleDenominator(), 150000.0, 1.0);
    // About a millimetre of ground, in radians.
    cycles("scale and centre", 1e-10);

    // Into UTM zone 14 north: the view is carried across, and kept.
    GetCommonSettings().GetCoordSysSettings().SetCoordinateSystem(
        std::make_unique<CtCoordinateSystem>(CtCoordinateSystem::FromEpsg(32614)));
    sized();
    ASSERT_TRUE(m_view->HasMapData());
    EXPECT_NEAR(ScaleDenominator(), 150000.0, 150.0);
    EXPECT_NEAR(state.GetScale(), ScaleDenominator(), 1.0);
    // Metres now.
    cycles("in UTM", 1e-3);
    (void)QTest::qWaitFor([&] { return !view.HasOwedWork(); });
    SavePicture(QStringLiteral("map-after-utm-cycles.png"));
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
    for (const tCity& city : Cities(GeographicLayout())) {
        SCOPED_TRACE(city.name.toStdString());
        EXPECT_TRUE(city.model.x() > shown.x1 && city.model.x() < shown.x2);
        EXPECT_TRUE(city.model.y() > shown.y1 && city.model.y() < shown.y2);
    }
}

}  // namespace
