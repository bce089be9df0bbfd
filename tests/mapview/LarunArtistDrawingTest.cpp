#include "LarunArtistSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace maptest;

namespace {

/// An artist shown in the recording host's buffered view, drawn by its own
/// thread: a line of key -2 along y = 50 from x = 10 to 90, and a waypoint
/// (key -3) at (50, 20) with a precision circle of radius 5.
class DrawnArtist : public ::testing::Test
{
public:
    DrawnArtist(const DrawnArtist&) = delete;
    DrawnArtist& operator=(const DrawnArtist&) = delete;
    ~DrawnArtist() override
    {
        host.view.RemoveArtist(artist.get());
        artist.reset();
        list.RemoveAllItems();
        list.RemoveAllLayers();
    }

protected:
    DrawnArtist()
    {
        EXPECT_TRUE(artist->Activate(false));
        artist->RegisterItem(MakeLine(*artist, 1, -2, {{10, 50, kUnset}, {90, 50, kUnset}}));
        artist->RegisterItem(MakePoint(*artist, 2, -3, 50, 20, 5.0));
    }

    SymbologyFixture symbology;
    RecordingHost host;
    tMapDisplayList list;
    std::unique_ptr<tLarunArtist> artist =
        std::make_unique<tLarunArtist>(symbology.symbology, host, list);
};

}  // namespace

TEST_F(DrawnArtist, EachChangeBitAltersTheRightPixels)
{
    host.RedrawAndWait();
    EXPECT_EQ(host.At(30, 50), kRed);
    EXPECT_EQ(host.At(30, 51), WindowRgb());
    EXPECT_EQ(host.At(50, 20), kRed);         // the symbol's red pixel
    EXPECT_EQ(host.At(45, 20), kGreen);       // its circle
    EXPECT_EQ(host.At(49, 20), WindowRgb());  // the key colour is transparent

    struct Step
    {
        const char* name;
        std::function<void(SymbologyFixture&)> change;
        std::vector<std::pair<QPoint, QRgb>> pixels;
    };
    const Step steps[] = {
        {"colour of the line",
         [](SymbologyFixture& s) { s.SetOutside(tColor(0, 0, 255), 1, true, 1); },
         {{{30, 50}, kBlue}, {{30, 51}, WindowRgb()}}},
        {"width of the line",
         [](SymbologyFixture& s) { s.SetOutside(tColor(0, 0, 255), 3, true, 1); },
         {{{30, 50}, kBlue}, {{30, 51}, kBlue}}},
        {"positions not joined: vertex dots",
         [](SymbologyFixture& s) { s.SetOutside(tColor(0, 0, 255), 3, false, 1); },
         {{{30, 50}, WindowRgb()}, {{10, 50}, kBlue}, {{90, 50}, kBlue}}},
        {"line hidden",
         [](SymbologyFixture& s) { s.SetOutside(tColor(0, 0, 255), 3, false, 0); },
         {{{10, 50}, WindowRgb()}, {{90, 50}, WindowRgb()}, {{50, 20}, kRed}}},
        {"colour of the circles",
         [](SymbologyFixture& s) { s.SetCircles(tColor(255, 255, 0), 1, 1); },
         {{{45, 20}, kYellow}, {{50, 20}, kRed}}},
        {"circles hidden",
         [](SymbologyFixture& s) { s.SetCircles(tColor(255, 255, 0), 1, 0); },
         {{{45, 20}, WindowRgb()}, {{50, 20}, kRed}}},
        {"symbol of the waypoints",
         [](SymbologyFixture& s) { s.SetWaypointSymbol(1); },
         {{{50, 20}, kBlue}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        host.invalidated.clear();
        step.change(symbology);
        EXPECT_EQ(host.invalidated, std::vector<bool>{true});
        host.RedrawAndWait();
        for (const auto& [point, colour] : step.pixels) {
            EXPECT_EQ(host.At(point.x(), point.y()), colour) << point.x() << ", " << point.y();
        }
    }
}

TEST_F(DrawnArtist, ChangesOfEntriesWithoutStylesChangeNothing)
{
    auto point = Point("Point", 0);
    point->SetDefaultIndex(0);
    symbology.symbology.SetDefaultPointStyle(*point);  // key -4: no set made
    EXPECT_TRUE(host.invalidated.empty());
}

TEST_F(DrawnArtist, PointsAddedToAShownLineAreDrawnAtOnce)
{
    host.RedrawAndWait();
    tSurveyDrawable* drawable = artist->FindItem(1);
    ASSERT_NE(drawable, nullptr);
    auto* line = dynamic_cast<tMapPolylineItem*>(drawable->GetItem());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(host.At(90, 70), WindowRgb());
    // From the user-interface thread into the view's buffer, while the
    // drawing thread may draw: under every artist's lock of the view.
    line->AddPoints({{90, 90, 3.0}}, artist->GetScreenPort());
    line->AppendFlags({0});
    EXPECT_EQ(host.At(90, 70), kRed);    // the new segment
    EXPECT_EQ(host.At(87, 90), kGreen);  // the new point's circle
    EXPECT_EQ(line->GetMaxRadius(), 3.0);
}
