#include "ConfigurationFolder.h"
#include "ToolArtistManager.h"
#include "ToolTestSupport.h"
#include "comui/coord/CoordinateSystem.h"
#include "comui/fields/FormatSettings.h"
#include "core/formats/DisplayFormats.h"
#include "core/messages/StatusBarText.h"
#include "core/settings/CoordSysSettings.h"
#include "core/settings/DisplayStyle.h"
#include "core/settings/ToolModeState.h"
#include "core/settings/UnitsSettings.h"
#include "graphics/displaylist/Artist.h"
#include "graphics/support/ListSupport.h"
#include "mapview/ArtistView.h"
#include "mapview/MapToolManager.h"
#include "platform/user/InputMessages.h"
#include "platform/user/SystemMetrics.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using namespace velmor::test;

constexpr double kDegree = std::numbers::pi / 180.0;

/// Snaps to the nearest of its vertices inside the pick area, else the
/// area's centre; a vertex far outside any system stands for a point that
/// has no position.
class VertexArtistManager : public velmor::test::ToolArtistManager
{
public:
    void SelectAt(const tExtents& /*rect*/, tArtistView& /*view*/, bool /*anyVertex*/) override {}
    int OpenSelection() override { return -1; }
    QPointF SnapToData(const tExtents& rect, tArtistView& /*view*/) override
    {
        if (rect.ContainsPoint(500373.0, 5000273.0)) {
            return {1e12, 1e12};
        }
        const QPointF centre = rect.Centre();
        QPointF best = centre;
        double bestDistance = 1e300;
        for (const QPointF& vertex : vertices) {
            if (!rect.ContainsPoint(vertex.x(), vertex.y())) {
                continue;
            }
            const double d = std::hypot(vertex.x() - centre.x(), vertex.y() - centre.y());
            if (d < bestDistance) {
                bestDistance = d;
                best = vertex;
            }
        }
        return best;
    }
    void DeleteFeaturesInRect(const tExtents& /*rect*/, tArtistView& /*view*/) override {}

    // UTM zone 33 north grid points (easting, northing).
    std::vector<QPointF> vertices{{500000.0, 5000000.0},
                                  {500300.0, 5000200.0},
                                  {500100.0, 5000250.0}};
};

/// The measure mode over UTM zone 33 north (WGS 84), one metre a pixel:
/// device (x, y) is easting 499975 + x, northing 5000275 - y. The vertices
/// lie at the pixels (25, 275), (325, 75) and (125, 25).
class MeasureFixture : public ConfigurationFolderTest
{
    // First, so that they end last.
    plat::FrameMetricsScope m_frameMetrics{4, 4};
    tMapToolManager::MousePresentProbeScope m_mouseProbe{[] {
        return true;
    }};

public:
    MeasureFixture()
    {
        m_hub.GetCoordSysSettings().SetCoordinateSystem(
            std::make_unique<CtCoordinateSystem>(CtCoordinateSystem::Utm(33, true)));
        // The empty-value text, given to the fields as the program does.
        m_hub.GetDisplayStyle().SetNullString(QStringLiteral("--"));
        CtFormatSettings symbols;
        symbols.SetSymbol(CtFormatSettings::kUnsetText, QStringLiteral("--"));
        CtFormatSettings::Install(symbols);
        m_hub.GetUnitsSettings().SetDistanceUnits(0);
        view.AddArtist(&artist, 1);
        view.SetMargins(0, 0);
        view.ZoomToExtents(Box(499975, 4999975, 500375, 5000275));
        modes.SetMode(tToolModeState::kMeasure);
        manager.Activate();
    }
    ~MeasureFixture() override { CtFormatSettings::Install(CtFormatSettings()); }
    MeasureFixture(const MeasureFixture&) = delete;
    MeasureFixture& operator=(const MeasureFixture&) = delete;

protected:
    tToolMode& Mode() { return *manager.GetCurrentMode(); }
    void Click(int x, int y)
    {
        Mode().OnLeftDown(plat::MK_LBUTTON, x, y);
        Mode().OnLeftUp(0, x, y);
    }
    void Move(int x, int y) { Mode().OnMouseMove(0, x, y); }
    [[nodiscard]] const tMeasureStatus& Status() { return manager.GetMeasureTool().GetStatus(); }
    [[nodiscard]] bool BandOnView()
    {
        return view.FindLayer(&manager.GetMeasureTool().GetRubberBand()) != nullptr;
    }

    tDisplayFormats formats{m_hub, QLocale(QStringLiteral("en_GB"))};
    plat::ServiceScope<tDisplayFormats> formatsScope{formats};
    tArtist artist;  // outlives the view, which detaches it
    PointerWindow window;
    tArtistView view{window};
    VertexArtistManager artistManager;
    tToolModeState modes;
    std::vector<QString> idleTexts;
    tMapToolManager manager{view, artistManager, modes, [] { return 0; },
                            [this](const QString& text) {
                                idleTexts.push_back(text);
                            }};
};

// Reference figures from GeographicLib 2.1.2 on WGS 84:
//   echo "33n 500000 5000000" | GeoConvert -p 12  -> 45.15347718335602 15.00000000000000
//   echo "33n 500300 5000200" | GeoConvert -p 12  -> 45.15527745613092 15.00381669070469
//   echo "33n 500100 5000250" | GeoConvert -p 12  -> 45.15572759686603 15.00127224025097
//   GeodSolve -i -p 9: first to second 360.699407176 m at 56.30993248815972 degrees;
//                      second to third 206.237776280 m at -75.96105041170577 degrees
//   Planimeter -p 6 over the three: area 27522.0 m², path (Planimeter -l) 566.937183 m
TEST_F(MeasureFixture, ClicksSnapToVerticesAndMeasureOnTheEllipsoid)
{
    Click(27, 273);
    EXPECT_TRUE(BandOnView());
    ASSERT_EQ(manager.GetMeasureTool().GetRubberBand().GetPoints().size(), 1u);
    EXPECT_EQ(manager.GetMeasureTool().GetRubberBand().GetPoints()[0],
              QPointF(500000.0, 5000000.0));

    // After one point, the distance and direction to the pointer.
    Move(323, 77);
    EXPECT_NEAR(Status().GetDistance(), 360.699407176, 0.001);
    EXPECT_NEAR(Status().GetDirection() / kDegree, 56.30993248815972, 0.01);
    EXPECT_EQ(manager.GetMeasureTool().GetRubberBand().GetFloatingPoint(),
              QPointF(500300.0, 5000200.0));

    Click(323, 77);
    EXPECT_NEAR(Status().GetDistance(), 360.699407176, 0.001);
    Click(127, 22);
    EXPECT_EQ(manager.GetMeasureTool().GetPointCount(), 3);
    EXPECT_NEAR(Status().GetDistance(), 566.937183, 0.001);
    EXPECT_NEAR(Status().GetDirection() / kDegree, 360.0 - 75.96105041170577, 0.01);
    EXPECT_NEAR(Status().GetArea(), 27522.0, 27.5);
    EXPECT_EQ(idleTexts.back(), Status().GetText());
    // 566.937 m, 284.0389°, 27522 m².
    EXPECT_EQ(Status().GetText().toStdString(),
              "Distance: 566.9 m, Direction: 284°02'20\" (true), Area: 2.75 ha");

    // More moves keep the fixed line's values.
    Move(200, 200);
    EXPECT_NEAR(Status().GetDistance(), 566.937183, 0.001);
}

TEST_F(MeasureFixture, DoubleClickStopsEscAndModeChangeRemove)
{
    Click(27, 273);
    Click(323, 77);
    Mode().OnLeftDoubleClick(0, 323, 77);
    EXPECT_FALSE(manager.GetMeasureTool().IsMeasuring());
    // The line stays; moves change nothing.
    Move(127, 22);
    EXPECT_FALSE(manager.GetMeasureTool().GetRubberBand().IsFloatingShown());
    EXPECT_EQ(manager.GetMeasureTool().GetRubberBand().GetPoints().size(), 2u);
    // The next click starts a new line with its point.
    Click(127, 22);
    EXPECT_EQ(manager.GetMeasureTool().GetRubberBand().GetPoints().size(), 1u);
    EXPECT_EQ(manager.GetMeasureTool().GetPointCount(), 1);

    // Esc removes the line and the band, and ends the gesture.
    Mode().OnKeyDown(plat::VK_ESCAPE, 1, 0);
    EXPECT_FALSE(BandOnView());
    EXPECT_EQ(Mode().GetDragState(), 0);
    EXPECT_TRUE(manager.GetMeasureTool().GetRubberBand().GetPoints().empty());
    EXPECT_EQ(Status().GetText().toStdString(), "Distance: 0.000 m, Direction: --");

    // Another mode during a measurement removes it too.
    Click(27, 273);
    Move(323, 77);
    EXPECT_TRUE(BandOnView());
    modes.SetMode(tToolModeState::kPan);
    EXPECT_FALSE(BandOnView());
    EXPECT_FALSE(manager.GetMeasureTool().IsCaptured());
}

TEST_F(MeasureFixture, APointWithoutPositionAddsNothing)
{
    // The pick area of (398, 2) snaps to a point no system can hold.
    Click(398, 2);
    EXPECT_EQ(manager.GetMeasureTool().GetRubberBand().GetPoints().size(), 1u);
    Move(27, 273);
    EXPECT_EQ(Status().GetDistance(), kUnset);
    EXPECT_EQ(Status().GetText().toStdString(), "Distance: --, Direction: --");
    Click(27, 273);
    Click(323, 77);
    // Only the two good points count.
    EXPECT_NEAR(Status().GetDistance(), 360.699407176, 0.001);
}

/// Keeps the idle text it is given.
class RecordingStatusBar : public tStatusBarText
{
public:
    void SetIdleText(const QString& text) override { idle = text; }
    void ShowTimedText(QObject* /*window*/, const QString& /*text*/) override {}
    QString idle;
};

TEST_F(MeasureFixture, WithoutAWriterTheReadoutGoesToTheStatusBar)
{
    RecordingStatusBar bar;
    const plat::ServiceScope<tStatusBarText> scope(bar);
    const tMeasureTool tool(view, artistManager, {});
    EXPECT_EQ(bar.idle.toStdString(), "Distance: 0.000 m, Direction: --");
}

TEST_F(MeasureFixture, SettingsChanges)
{
    Click(27, 273);
    Click(323, 77);
    // The units: the formatters are made again.
    m_hub.GetUnitsSettings().SetDistanceUnits(1);
    EXPECT_EQ(Status().GetText().toStdString(), "Distance: 1183 ft, Direction: 56°18'36\" (true)");
    EXPECT_EQ(idleTexts.back(), Status().GetText());
    // A change of coordinate system ends the measurement and empties the
    // status bar.
    m_hub.GetCoordSysSettings().SetCoordinateSystem(
        std::make_unique<CtCoordinateSystem>(CtCoordinateSystem::Utm(32, true)));
    EXPECT_EQ(manager.GetMeasureTool().GetPointCount(), 0);
    EXPECT_TRUE(manager.GetMeasureTool().GetRubberBand().GetPoints().empty());
    EXPECT_EQ(idleTexts.back(), QString());
}

}  // namespace
