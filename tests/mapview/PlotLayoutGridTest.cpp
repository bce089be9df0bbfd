/*
 * Checks where a plot layout puts its grid, borders, labels, scale bar and picture on the page. A
 * test writes a template file, makes a tPlotLayout and passes it to Draw, which sets up the page
 * transform and draws into a tRecordingPort; the test then compares the recorded lines and texts
 * with pixel positions worked out from the template's metres. The template has to be written
 * before the layout is made, and a recording has to be read before the next Draw, which replaces
 * the port. Some tests skip the drawing and check the axis values, label formats and graticule
 * counts directly.
 */
#include "ConfigurationFolder.h"
#include "SurfaceWindow.h"
#include "comui/coord/CoordinateSystem.h"
#include "comui/coord/LocalSiteParameters.h"
#include "comui/fields/DateTimeField.h"
#include "comui/time/Time.h"
#include "core/formats/DisplayFormats.h"
#include "core/settings/CoordSysSettings.h"
#include "core/settings/DisplayStyle.h"
#include "core/settings/UnitsSettings.h"
#include "graphics/geometry/Viewport.h"
#include "graphics/paint/Bitmap.h"
#include "graphics/paint/PortView.h"
#include "mapview/BufferedArtistView.h"
#include "mapview/MapPrintContext.h"
#include "mapview/MemoryPort.h"
#include "mapview/layout/GridMarks.h"
#include "mapview/layout/PlotLayout.h"
#include "platform/gdi/Font.h"
#include "platform/kernel/PrinterSheet.h"
#include "support/TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using velmor::test::WriteFile;

/// Device pixels per page metre, and the sheet's height in pixels (y down).
constexpr double kPixelsPerMetre = 10000.0;
// Page y grows upwards and pixels grow downwards, so a page point lands at 3000 - 10000 y: 0.02 m
// up the page is pixel row 2800, and 0.01 m across is column 100.
constexpr double kSheetPixels = 3000.0;

/// A port that records lines and texts with the state they were drawn in.
class tRecordingPort : public tMemoryPort
{
public:
    struct Line
    {
        plat::POINT from;
        plat::POINT to;
        tColor pen;
        // True when a clip region was set as the stroke was drawn. The tests use it to tell the
        // grid's crosses from its frame and ticks.
        bool clipped;
    };
    struct Text
    {
        QString text;
        plat::POINT at;
        // As the tests read them, 0 is left-aligned, 1 centred and 2 right-aligned on the point.
        int horizontal;
        // As the tests read them, 0 hangs the text below the point, 1 sets it on the baseline and
        // 3 puts it above.
        int vertical;
        tColor colour;
        int points;
        std::optional<QRect> clip;
    };

    explicit tRecordingPort(tBitmap& bitmap)
        : tMemoryPort(bitmap)
    {}
    // The position is kept here as well as in the base, because LineTo needs the start of the
    // stroke and DrawText the text's anchor.
    void MoveTo(int x, int y) override
    {
        m_at = {x, y};
        tMemoryPort::MoveTo(x, y);
    }
    bool LineTo(int x, int y) override
    {
        // Recorded before the base draws, with the colour and clip of this moment; a later change
        // of pen doesn't touch it.
        lines.push_back({m_at, {x, y}, GetPenColor(), GetClipRegion().has_value()});
        m_at = {x, y};
        return tMemoryPort::LineTo(x, y);
    }
    // Texts are recorded and not passed on to the memory port, so the bitmap holds no glyphs and
    // the results don't depend on installed fonts' shapes.
    void DrawText(const QString& text) override
    {
        std::optional<QRect> clip;
        if (GetClipRegion()) {
            clip = GetClipRegion()->boundingRect();
        }
        texts.push_back({text, m_at, GetHorizontalAlignment(), GetVerticalAlignment(),
                         GetTextColor(), 0, clip});
    }

    std::vector<Line> lines;
    std::vector<Text> texts;
    int technology = plat::kDtRasDisplay;

protected:
    // The context exists only after the base has attached it, so the technology is set second. The
    // field must therefore have its value before the port is attached; Draw assigns it right after
    // creating the port.
    void AttachDC() override
    {
        tMemoryPort::AttachDC();
        if (GetHDC() != nullptr) {
            GetHDC()->SetTechnology(technology);
        }
    }

private:
    plat::POINT m_at{};
};

// An A4 sheet in metres. The template files are called 210X297.wdd after the same size in
// millimetres, so the two must change together.
class tFakeSheet : public plat::PrinterSheet
{
public:
    [[nodiscard]] QSizeF GetSheetSize() const override { return {0.210, 0.297}; }
};

class PlotLayoutGridTest : public ConfigurationFolderTest
{
protected:
    void SetUp() override
    {
        ConfigurationFolderTest::SetUp();
        m_hub.GetCoordSysSettings().SetCoordinateSystem(
            std::make_unique<CtCoordinateSystem>(CtCoordinateSystem::Utm(14, true)));
        m_view.SetMargins(0, 0);
        m_view.OnSize(800, 500);
        tExtents box;
        // 800 × 500 m in a window of 800 × 500 pixels without margins: one metre a pixel, with no
        // rounding to fit the shape. The plot extents expected below follow from this box.
        box.Set(500000.0, 2000000.0, 500800.0, 2000500.0);
        m_view.ZoomToExtents(box);
        // The page is as wide as A4 at the fixture's pixels per metre (what
        // the scale bar draws on); the drawing itself is recorded.
        ASSERT_TRUE(m_bitmap.CreateMonochrome(2100, 8));
    }
    /// A template with the grid keys and `extra` lines of "Plan Window".
    void Template(const QByteArray& extra)
    {
        // Boxes are left, bottom, right, top in page metres. `extra` is appended to the last
        // section, so its keys belong to "Plan Window" unless it opens a section of its own.
        WriteFile(InFolder("210X297.wdd"),
                  "[Planform]\nName=grid\nRaster Font=Arial,12,1\n[Frame]\n"
                  "Border 1=(0.005,0.01,0.215,0.18)\n[Plan Window]\n"
                  "Best Fit=(0.01,0.02,0.21,0.17)\nGrid Divisions=3\n"
                  "Grid Tick Radius=0.002\nGrid Cut Radius=0.001\n"
                      + extra);
    }
    /// Draws the layout on a sheet of 10000 pixels a metre.
    tRecordingPort& Draw(tPlotLayout& layout)
    {
        // The sheet's handle takes hold of the port; m_port is just a way to reach the recording.
        // The sheet made below replaces the earlier one, so references from an earlier Draw must
        // not be used afterwards.
        m_port = new tRecordingPort(m_bitmap);
        m_port->technology = m_technology;
        m_sheet = std::make_unique<tPortView>(tRefHandle<tPort>(m_port));
        tMatrix toPage;
        tExtents frame(1);
        // Without a template the sheet keeps the identity.
        static_cast<void>(layout.GetMapToPageTransform(toPage, frame));
        tMatrix device;
        // Scaled first and then moved: page y 0.02 becomes -200 and then 2800. The negative factor
        // turns the y axis over.
        device.Scale(kPixelsPerMetre, -kPixelsPerMetre, 1.0);
        device.Translate(0.0, kSheetPixels, 0.0);
        tViewport* viewport = m_sheet->PeekViewport();
        // World takes map coordinates to the page, the view changes nothing and the device step
        // turns metres into pixels. Items given in page metres thus meet the grid in the same
        // pixels.
        viewport->SetWorld(toPage);
        viewport->SetView(tMatrix());
        viewport->SetDevice(device);
        m_sheet->SetContext(&m_context);
        layout.Draw(*m_sheet);
        // Border 1's outline comes before the grid: the items' tests see it.
        if (layout.IsTemplateLoaded() && !layout.GetTemplate().border1.IsEmpty()
            && m_port->lines.size() >= 4) {
            // Tests can then count from the plan window's frame at index 0. A test of a border's
            // own outline has to use Border 2, which isn't removed.
            m_port->lines.erase(m_port->lines.begin(), m_port->lines.begin() + 4);
        }
        return *m_port;
    }
    [[nodiscard]] std::unique_ptr<tPlotLayout> Make()
    {
        return std::make_unique<tPlotLayout>(m_view, m_hub, m_formats);
    }
    // Picks texts by alignment, which tells the page edges apart: (2, 1) is the left edge, (0, 1)
    // the right, (1, 0) the bottom and (1, 3) the top. The order is that of drawing.
    static std::vector<QString> TextsAt(const tRecordingPort& port, int h, int v)
    {
        std::vector<QString> texts;
        for (const auto& t : port.texts) {
            if (t.horizontal == h && t.vertical == v) {
                texts.push_back(t.text);
            }
        }
        return texts;
    }

    tFakeSheet m_printer;
    // Puts the fake sheet in place as the printer service for as long as the fixture lives. It
    // refers to m_printer, which must stay declared before it.
    plat::ServiceScope<plat::PrinterSheet> m_printerScope{m_printer};
    // A fixed locale keeps separators and dates the same on each machine.
    tDisplayFormats m_formats{m_hub, QLocale(QStringLiteral("en_GB"))};
    maptest::SurfaceWindow m_window{QSize(800, 500)};
    tBufferedArtistView m_view{m_window, 2};
    tBitmap m_bitmap;
    // Not owned: the sheet's handle holds the port.
    tRecordingPort* m_port = nullptr;
    std::unique_ptr<tPortView> m_sheet;
    tMapPrintContext m_context;
    int m_technology = plat::kDtRasDisplay;
};

// The first two arguments are the ends of the frame, the next two the model values at those ends.
// A multiple v lands at its share of the way: 1250 between 1000 and 2000 on a frame of 0 to 10
// gives 250 / 1000 × 10 = 2.5.
TEST(GridAxisValues, MultiplesOfTheIntervalWithinTheExtents)
{
    const struct
    {
        double e1;
        double e2;
        std::vector<double> values;
    } cases[] = {
        {1000.0, 1999.0, {1000.0, 1250.0, 1500.0, 1750.0}},
        {1001.0, 1999.0, {1250.0, 1500.0, 1750.0}},
        {1999.0, 1000.0, {1750.0, 1500.0, 1250.0, 1000.0}},
        {1001.0, 1249.0, {}},
    };
    // The third case runs downwards and expects its values in that order, while the fourth has no
    // multiple of 250 between its ends.
    for (const auto& c : cases) {
        // The frame's model values equal the extents: the values themselves.
        EXPECT_EQ(tGridAxisValues::AxisValues(c.e1, c.e2, c.e1, c.e2, 250.0), c.values) << c.e1;
    }
    // Onto a frame of other model values, scaled and shifted.
    EXPECT_EQ(tGridAxisValues::AxisValues(0.0, 10.0, 1000.0, 2000.0, 250.0),
              (std::vector<double>{0.0, 2.5, 5.0, 7.5, 10.0}));
    // Too many lines, no interval, unset values: none.
    EXPECT_TRUE(tGridAxisValues::AxisValues(0.0, 1.0, 0.0, 1e6, 1.0).empty());
    EXPECT_TRUE(tGridAxisValues::AxisValues(0.0, 1.0, 0.0, 1.0, 0.0).empty());
    // The number of lines is beyond any integer type here, so the limit has to be applied before
    // the count is converted.
    EXPECT_TRUE(tGridAxisValues::AxisValues(0.0, 1.0, 0.0, 1e308, 1.0).empty());
}

TEST_F(PlotLayoutGridTest, TicksLabelsAndCrossesPerEdge)
{
    Template("Grid Left Labels=1\nGrid Bottom Labels=1\nGrid Top Labels=1\n");
    auto layout = Make();
    ASSERT_EQ(layout->Check(), tPlotLayout::kCheckOk);
    // The extents are 1000 × 750 m, which at 1:5000 fill the plan window of 0.2 × 0.15 m.
    ASSERT_EQ(layout->GetGridInterval(), 250.0);
    tRecordingPort& port = Draw(*layout);
    ASSERT_TRUE(layout->GetLayoutFont().has_value());
    EXPECT_EQ(layout->GetLayoutFont()->GetPointSize(), 12);

    // Plot extents 499900 .. 500900 by 1999875 .. 2000625: eastings 500000
    // to 500750, northings 2000000 to 2000500. The left edge says the
    // northings right-aligned on the baseline, the bottom and top edges the
    // eastings below and above; the right edge has no labels.
    EXPECT_EQ(TextsAt(port, 2, 1),
              (std::vector<QString>{QStringLiteral("N2000000 m"), QStringLiteral("N2000250 m"),
                                    QStringLiteral("N2000500 m")}));
    // 501000 would be the next multiple of 250 but lies past the right end at 500900, so there are
    // four eastings.
    const std::vector<QString> eastings{QStringLiteral("E500000 m"), QStringLiteral("E500250 m"),
                                        QStringLiteral("E500500 m"), QStringLiteral("E500750 m")};
    EXPECT_EQ(TextsAt(port, 1, 0), eastings);
    EXPECT_EQ(TextsAt(port, 1, 3), eastings);
    EXPECT_TRUE(TextsAt(port, 0, 1).empty());

    // Each label at its tick on the frame: the left edge is x = 100 px.
    for (const auto& t : port.texts) {
        if (t.horizontal == 2) {
            EXPECT_EQ(t.at.x, 100);
        }
        if (t.vertical == 0) {
            EXPECT_EQ(t.at.y, static_cast<int>(kSheetPixels - 0.02 * kPixelsPerMetre));
        }
        EXPECT_FALSE(t.clip.has_value()) << "grid labels are not clipped";
        EXPECT_EQ(t.colour, tColor::FromSysColor(3)) << "window text";
    }
    // The frame (4), ticks (3 + 3 + 4 + 4, 20 pixels long) and crosses (12
    // of 2 strokes, clipped to the frame).
    const auto count = [&port](bool clipped) {
        // Clipping separates the two groups: frame and ticks are drawn without it, crosses with
        // it.
        return std::count_if(port.lines.begin(), port.lines.end(),
                             [clipped](const auto& l) { return l.clipped == clipped; });
    };
    // Each edge has a tick for each value along it: 3 northings on the left and right, 4 eastings
    // at the bottom and top, 14 together.
    EXPECT_EQ(count(false), 4 + 14);
    // Four eastings cross three northings at 12 points, with two strokes at each.
    EXPECT_EQ(count(true), 24);
    for (const auto& line : port.lines) {
        EXPECT_EQ(line.pen, tColor::FromPalette(0));
    }
    // Index 4 is the first stroke after the frame's four. The tick radius of 0.002 m is 20 pixels,
    // and the stroke starts that far to the right of its end.
    const tRecordingPort::Line& tick = port.lines[4];
    EXPECT_EQ(tick.from.x - tick.to.x, 20) << "inward from the left edge";
}

TEST_F(PlotLayoutGridTest, SwitchesAndUnsetRadiiLeaveMarksOut)
{
    Template("Grid Right Labels=1\n");
    auto layout = Make();
    // With the first switch alone the ticks and labels remain and the 24 strokes of the crosses
    // go.
    layout->SetSwitches({true, false, false, false});
    tRecordingPort& ticksOnly = Draw(*layout);
    EXPECT_EQ(ticksOnly.lines.size(), 4u + 14u);
    EXPECT_EQ(TextsAt(ticksOnly, 0, 1).size(), 3u) << "right edge, left-aligned";

    // No tick radius: no ticks or labels; no cut radius: no crosses.
    WriteFile(InFolder("210X297.wdd"),
              "[Planform]\nName=grid\n[Plan Window]\nBest Fit=(0.01,0.02,0.21,0.17)\n"
              "Grid Divisions=3\nGrid Left Labels=1\n");
    auto bare = Make();
    tRecordingPort& frameOnly = Draw(*bare);
    // Left labels are asked for, yet none appear: labels are placed at ticks, and without a radius
    // there are none. This template has no Border 1, so Draw removes nothing from the recording.
    EXPECT_EQ(frameOnly.lines.size(), 4u);
    EXPECT_TRUE(frameOnly.texts.empty());

    // Without a template nothing is drawn.
    QFile::remove(InFolder("210X297.wdd"));
    // A new layout is needed after the template is removed, because the earlier ones have already
    // loaded theirs.
    auto none = Make();
    EXPECT_TRUE(Draw(*none).lines.empty());
}

TEST_F(PlotLayoutGridTest, GraticuleIsGreyAndLabelsOnlyLeftAndBottom)
{
    // 5 seconds of latitude and longitude across the 1:5000 map.
    Template("Grid Left Labels=1\nGrid Bottom Labels=1\n");
    auto layout = Make();
    // The grid's own two switches are off, so the recorded texts must all belong to the graticule.
    layout->SetSwitches({false, false, true, true});
    ASSERT_EQ(layout->Check(), tPlotLayout::kCheckOk);
    tRecordingPort& port = Draw(*layout);
    const tColor grey = tColor::FromPalette(3);
    std::size_t greyLines = 0;
    for (const auto& line : port.lines) {
        // The frame's lines are recorded too, in another colour, so the graticule is counted by
        // its grey. The count is a lower limit, as curved lines are drawn in pieces.
        if (line.pen == grey) {
            ++greyLines;
        }
    }
    EXPECT_GT(greyLines, 20u);
    ASSERT_FALSE(port.texts.empty());
    for (const auto& t : port.texts) {
        EXPECT_EQ(t.colour, grey) << t.text.toStdString();
        EXPECT_TRUE((t.horizontal == 2 && t.vertical == 1)
                    || (t.horizontal == 1 && t.vertical == 0))
            << "left or bottom only: " << t.text.toStdString();
        ASSERT_TRUE(t.clip.has_value()) << "labels clipped to Border 1";
        // Border 1 begins at 0.005 m, which is pixel 50. The grid labels in the test above carry
        // no clip at all.
        EXPECT_EQ(t.clip->left(), 50);
    }
}

TEST_F(PlotLayoutGridTest, TheLayoutFontAndFarOffBoxes)
{
    // Two fields of three: the stock system font, its height as the size,
    // times the print factor.
    WriteFile(InFolder("210X297.wdd"),
              "[Planform]\nName=grid\nRaster Font=Arial,10\n[Plan Window]\n"
              "Best Fit=(0.01,0.02,0.21,0.17)\nGrid Tick Radius=0.002\nGrid Left Labels=1\n");
    auto layout = Make();
    // The context is handed to the sheet by address, so the factor must be set before Draw.
    m_context.printFactor = 2.0;
    Draw(*layout);
    ASSERT_TRUE(layout->GetLayoutFont().has_value());
    EXPECT_STREQ(layout->GetLayoutFont()->GetLogFont().faceName.data(), "System");
    const tFontSpec stock = tFontSpec::FromFont(*plat::GetStockSystemFont());
    // A font height can be negative, so its absolute value is taken before the factor doubles it.
    EXPECT_EQ(layout->GetLayoutFont()->GetPointSize(), 2 * std::abs(stock.GetHeight()));
    // Put back to 1 because the next Draw in this test uses the same context.
    m_context.printFactor = 1.0;

    // A map frame far off the sheet draws without harm, and no more lines
    // than the layout's check allows.
    WriteFile(InFolder("210X297.wdd"),
              "[Planform]\nName=far\n[Plan Window]\nBest Fit=(1e9,1e9,1e9,2e9)\n"
              "Grid Tick Radius=0.002\nGrid Cut Radius=0.001\nGrid Divisions=1e9\n");
    auto far = Make();
    // The last term allows two strokes at each crossing of 501 by 501 lines; the interval asked
    // for would give far more without a limit.
    EXPECT_LE(Draw(*far).lines.size(), 4u + 2u * 501u + 2u * 501u * 501u);
}

TEST(GridLabelFormatters, DecimalsAndAngleFormatsFollowTheInterval)
{
    EXPECT_EQ(tGridLabelFormatter::DecimalsFor(250.0, 4), 0);
    EXPECT_EQ(tGridLabelFormatter::DecimalsFor(2.5, 4), 1);
    // 0.0025 needs four places, which the limit given as second argument just allows. The next
    // value would need five and is held at four.
    EXPECT_EQ(tGridLabelFormatter::DecimalsFor(0.0025, 4), 4);
    EXPECT_EQ(tGridLabelFormatter::DecimalsFor(0.00025, 4), 4) << "at most 4";
}

// The user's format is an upper limit on detail. Whole degrees or minutes reduce it to a shorter
// form, but it is never made finer: with decimal degrees chosen, a step of 0.25 stays in degrees
// with two decimals, although it is 15 whole minutes.
TEST_F(PlotLayoutGridTest, LatLongLabelsReduceTheAngleFormat)
{
    // One degree in radians, the unit in which the intervals are passed.
    constexpr double kDegree = 0.017453292519943295;
    const struct
    {
        int displayFormat;
        double interval;
        // 0 is degrees, minutes and seconds, 1 degrees and minutes, 2 degrees alone.
        int format;
        int decimals;
    } cases[] = {
        {0, 3.0 * kDegree, 2, 0},           // whole degrees: degrees
        {0, 15.0 / 60.0 * kDegree, 1, 0},   // whole minutes: degrees and minutes
        {0, 5.0 / 3600.0 * kDegree, 0, 0},  // seconds
        {0, 0.5 / 3600.0 * kDegree, 0, 1}, {1, 2.0 * kDegree, 2, 0},
        {1, 0.05 / 60.0 * kDegree, 1, 2},  {2, 0.25 * kDegree, 2, 2},
    };
    for (const auto& c : cases) {
        // The display style is changed before the formatter is built, so that the formatter meets
        // the case's format from the start.
        m_hub.GetDisplayStyle().SetAngleFormat(c.displayFormat);
        const tLatLongLabelFormatter labels(m_formats, c.interval);
        EXPECT_EQ(labels.GetAngleFormat(), c.format) << c.interval / kDegree;
        EXPECT_EQ(labels.GetDecimals(), c.decimals) << c.interval / kDegree;
    }
}

TEST(GraticuleLines, OneIntervalBeyondTheCornersOrTheWholeGlobe)
{
    constexpr double kDegree = 0.017453292519943295;
    const struct
    {
        double minLon;
        double maxLon;
        double step;
        // The easternmost meridian, since the lines are counted from there towards the west.
        double firstLon;
        // From 1.5 down to -2.5 is 4 degrees, eight steps of 0.5, hence 9 lines. The second case
        // spans 3 degrees, six steps and 7 lines.
        int meridians;
    } cases[] = {
        {-2.0, 1.0, 0.5, 1.5, 9},  // 1.5 down to -2.5
        {1.0, 3.0, 0.5, 3.5, 7},   // 3.5 down to 0.5
    };
    for (const auto& c : cases) {
        tGraticuleLines lines;
        ASSERT_TRUE(FindGraticuleLines(10.0 * kDegree, 11.0 * kDegree, c.minLon * kDegree,
                                       c.maxLon * kDegree, c.step * kDegree, 43.0, 503.0, lines));
        EXPECT_NEAR(lines.lonStart, c.firstLon * kDegree, 1e-12);
        EXPECT_EQ(lines.meridians, c.meridians);
        // Latitudes 10 to 11 are widened by one step on each side, which makes four steps of 0.5
        // and five lines.
        EXPECT_EQ(lines.parallels, 5) << "11.5 down to 9.5";
    }
    // A degree or more over more than 45 degrees: the whole globe.
    tGraticuleLines globe;
    ASSERT_TRUE(FindGraticuleLines(0.0, 50.0 * kDegree, 0.0, 10.0 * kDegree, 10.0 * kDegree, 100.0,
                                   100.0, globe));
    EXPECT_NEAR(globe.lonStart, 2.0 * 3.14159265358979323846, 1e-12);
    // Two more than the 360 / 10 steps round the globe; the 18 parallels below equal 180 / 10.
    EXPECT_EQ(globe.meridians, 38);
    EXPECT_EQ(globe.parallels, 18);
    // Beyond the limits, or no step: none.
    EXPECT_FALSE(FindGraticuleLines(0.0, 0.1, 0.0, 0.1, 1e-6, 43.0, 503.0, globe));
    EXPECT_FALSE(FindGraticuleLines(0.0, 0.1, 0.0, 0.1, 0.0, 43.0, 503.0, globe));
}

TEST_F(PlotLayoutGridTest, AGeographicGridLabelsTheBottomAndNeverTheTop)
{
    // The system changes after SetUp has zoomed the view in metres, so the view's window no longer
    // fits and the test sets its own map window below.
    m_hub.GetCoordSysSettings().SetCoordinateSystem(
        std::make_unique<CtCoordinateSystem>(CtCoordinateSystem::FromEpsg(4326)));
    Template("Grid Top Labels=1\nGrid Left Labels=1\n");
    auto layout = Make();
    tExtents window;
    window.Set(-1.75, 0.35, -1.70, 0.38);
    layout->SetMapWindow(window);
    // After the window is replaced the scale, the plot extents and the intervals are worked out
    // again in this order, before Check and Draw use them.
    layout->ComputeScale();
    layout->ComputePlotExtents();
    layout->ComputeIntervals();
    ASSERT_EQ(layout->Check(), tPlotLayout::kCheckOk);
    tRecordingPort& port = Draw(*layout);
    // The template has a key for the top and none for the bottom, and the result is the opposite
    // of both.
    EXPECT_FALSE(TextsAt(port, 1, 0).empty()) << "bottom labelled without its key";
    EXPECT_TRUE(TextsAt(port, 1, 3).empty()) << "top never labelled";
    EXPECT_FALSE(TextsAt(port, 2, 1).empty()) << "left: latitudes";
    for (const QString& text : TextsAt(port, 2, 1)) {
        EXPECT_TRUE(text.contains(u'N')) << text.toStdString();
    }
}

using PlotLayoutItemsTest = PlotLayoutGridTest;

TEST_F(PlotLayoutItemsTest, BordersAndTheNorthArrowInIntegerPixels)
{
    // The arrow's box: 165 by 333 pixels. w8 = 165 / 8 = 20; the tip lies
    // (-333 * 5) / 8 = -208 (toward zero, not -209) from the bottom edge.
    WriteFile(InFolder("210X297.wdd"),
              "[Planform]\nName=items\n[Frame]\nBorder 1=(0.005,0.01,0.205,0.29)\n"
              "North Arrow=(0.1,0.2,0.1165,0.2333)\n");
    auto layout = Make();
    tRecordingPort& port = Draw(*layout);
    // Draw's helper drops Border 1's four lines: the arrow's three remain.
    ASSERT_EQ(port.lines.size(), 3u);
    // Page y 0.2 and 0.2333 are rows 1000 and 667, so the tip lies at 1000 - 208 = 792.
    const int bottom = static_cast<int>(kSheetPixels - 2000);
    const int top = static_cast<int>(kSheetPixels - 2333);
    const int tip = bottom - 208;
    // The shaft stands in the middle of the box: 1000 + 165 / 2 = 1082, with the half pixel
    // dropped.
    EXPECT_EQ(port.lines[0].from, (plat::POINT{1082, tip}));
    EXPECT_EQ(port.lines[0].to, (plat::POINT{1082, bottom}));
    // The two strokes of the head start 20 pixels to the side and 21 below the tip, at row 813,
    // and both meet at the tip.
    EXPECT_EQ(port.lines[1].from, (plat::POINT{1082 - 20, tip + 1 + 20}));
    EXPECT_EQ(port.lines[1].to, (plat::POINT{1082, tip}));
    EXPECT_EQ(port.lines[2].from, (plat::POINT{1082 + 20, tip + 1 + 20}));
    ASSERT_EQ(port.texts.size(), 1u);
    EXPECT_EQ(port.texts[0].text, QStringLiteral("N"));
    // The letter hangs from the top edge of the box, centred over the shaft.
    EXPECT_EQ(port.texts[0].at, (plat::POINT{1082, top}));
    EXPECT_EQ(port.texts[0].horizontal, 1);
    EXPECT_EQ(port.texts[0].vertical, 0);

    // The border's outline, from the upper-left corner down and around.
    m_port = new tRecordingPort(m_bitmap);
    m_sheet = std::make_unique<tPortView>(tRefHandle<tPort>(m_port));
    WriteFile(InFolder("210X297.wdd"),
              "[Planform]\nName=items\n[Frame]\nBorder 2=(0.005,0.01,0.205,0.29)\n");
    auto border = Make();
    const std::vector<tRecordingPort::Line> lines = Draw(*border).lines;
    ASSERT_EQ(lines.size(), 4u);
    // Pixel corners of the box: x 0.005 and 0.205 m are 50 and 2050, y 0.29 and 0.01 m are 100 and
    // 2900.
    const std::vector<plat::POINT> corners{{50, 100}, {50, 2900}, {2050, 2900}, {2050, 100}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(lines[i].from, corners[i]) << i;
        // The index wraps, so the fourth line has to end at the first corner and close the
        // outline.
        EXPECT_EQ(lines[i].to, corners[(i + 1) % 4]) << i;
    }
}

TEST_F(PlotLayoutItemsTest, LabelsTheDateOfTheSeamAndTheFallbackTexts)
{
    WriteFile(InFolder("210X297.wdd"),
              "[Planform]\nName=items\n[Frame]\nFile Label=(0.01,0.02)\n"
              "File Value=(0.03,0.02)\nDate Label=(0.01,0.015)\nDate Value=(0.03,0.015)\n"
              "Application=(0.15,0.02)\nLogo=(0.1,0.01,0.12,0.0125)\n");
    auto layout = Make();
    layout->SetFileText(QStringLiteral("mexico.rvx"));
    const CtTime when = CtTime::FromParts(2026, 3, 14, 15, 9, 26);
    // The layout asks this source for the time and not the clock, so the date text is the same on
    // each run.
    layout->SetNowSource([when] { return when; });
    tRecordingPort& port = Draw(*layout);
    // The expected text comes from the same kind of field and the same formats as the layout's, so
    // the test doesn't fix the date's form. The check for the year makes sure that two empty texts
    // can't match.
    std::unique_ptr<CtDateTimeField> date = m_formats.CreateDateField();
    date->SetTime(when);
    ASSERT_TRUE(date->GetText().contains(QStringLiteral("2026"))) << date->GetText().toStdString();
    // The resources are not in the test's resource folder: the fallbacks.
    const struct
    {
        QString text;
        plat::POINT at;
    } expected[] = {
        {QStringLiteral("File:"), {100, 2800}},
        {QStringLiteral("mexico.rvx"), {300, 2800}},
        {QStringLiteral("Date:"), {100, 2850}},
        {date->GetText(), {300, 2850}},
        {QStringLiteral("GPS Wendelmoor"), {1500, 2800}},
        // The logo box's lower-left corner: 1.6 times the 25 px height
        // below the rectangle's top.
        {QStringLiteral("Korvane"), {1000, 2875 + 40}},
    };
    // The texts are compared by index, so their drawing order is part of what is tested.
    ASSERT_EQ(port.texts.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(port.texts[i].text, expected[i].text) << i;
        EXPECT_EQ(port.texts[i].at, expected[i].at) << i;
        EXPECT_EQ(port.texts[i].horizontal, 0) << i;
        EXPECT_EQ(port.texts[i].vertical, 0) << i;
    }
}

TEST_F(PlotLayoutItemsTest, TheScaleBarCountsWholeCentredSegments)
{
    // The box is 550 pixels wide at (1000, 2800)-(1550, 2640): bands
    // mid = 2800 - 80, q = 2800 - 60, low = 2 q - mid.
    WriteFile(InFolder("210X297.wdd"),
              "[Planform]\nName=items\n[Frame]\nScale=(0.1,0.02,0.155,0.036)\n"
              "[Plan Window]\nBest Fit=(0.01,0.02,0.21,0.17)\n");
    m_hub.GetUnitsSettings().SetDistanceUnits(0);
    const int mid = 2720;
    // With q = 2740, low = 2 × 2740 - 2720 = 2760.
    const int low = 2760;
    const struct
    {
        double ratio;
        // Five segments of 100 pixels leave 50 of the 550 free, 25 on each side: 1025 to 1525. Six
        // of 83.33 pixels also make 500, so both cases share their ends.
        int start;
        int end;
        const char* total;
    } cases[] = {
        // 1 cm is 100 m: five segments of 1 cm, 2.5 mm in from the left.
        {1.0 / 10000.0, 1025, 1525, "500"},
        // 1 cm is 120 m, rounded down to 100 m: six of 0.8333 cm.
        {1.0 / 12000.0, 1025, 1525, "600"},
    };
    for (const auto& c : cases) {
        // The texts must be the same for both devices, while the bar's strokes are checked for the
        // plotter alone.
        for (const int technology : {int{plat::kDtRasPrinter}, int{plat::kDtPlotter}}) {
            m_technology = technology;
            auto layout = Make();
            layout->SetScaleRatio(c.ratio);
            tRecordingPort& port = Draw(*layout);
            ASSERT_EQ(port.texts.size(), 4u) << c.ratio;
            EXPECT_EQ(port.texts[0].text, QStringLiteral("0"));
            EXPECT_EQ(port.texts[0].at, (plat::POINT{c.start, mid}));
            EXPECT_EQ(port.texts[0].horizontal, 0);
            EXPECT_EQ(port.texts[0].vertical, 3);
            EXPECT_TRUE(port.texts[1].text.startsWith(QLatin1String(c.total)))
                << port.texts[1].text.toStdString();
            EXPECT_EQ(port.texts[1].at, (plat::POINT{c.end, mid}));
            EXPECT_EQ(port.texts[1].horizontal, 2);
            EXPECT_TRUE(port.texts[2].text.startsWith(QStringLiteral("Scale ")));
            EXPECT_EQ(port.texts[2].at, (plat::POINT{1275, 2640}));
            EXPECT_EQ(port.texts[3].text, QStringLiteral("Metres"));
            EXPECT_EQ(port.texts[3].at, (plat::POINT{1275, 2800}));
            if (technology == plat::kDtPlotter) {
                // Per segment a stroke and a step, then the two long lines
                // and the end's stroke; the first stroke at the start. The
                // map frame's four lines come after.
                const std::size_t segments = c.total[0] == '5' ? 5 : 6;
                // Five segments give 2 × 5 + 3 + 4 = 17 lines and six give 19.
                ASSERT_EQ(port.lines.size(), 2 * segments + 3 + 4);
                EXPECT_EQ(port.lines[0].from, (plat::POINT{c.start, low}));
                EXPECT_EQ(port.lines[0].to, (plat::POINT{c.start, mid}));
                // The division drops the fraction: (2720 - 2760) / 3 = -13, so the first step lies
                // at 2747. The second segment's step is at 2733, since the steps change sides from
                // one segment to the next.
                EXPECT_EQ(port.lines[1].from.y, low + (mid - low) / 3);
                EXPECT_EQ(port.lines[3].from.y, mid - (mid - low) / 3);
                EXPECT_EQ(port.lines[2 * segments + 2].from, (plat::POINT{c.end, low}));
            }
        }
    }

    // Narrower than a segment: the zero and a total of 0 at the centre.
    m_technology = plat::kDtRasPrinter;
    WriteFile(InFolder("210X297.wdd"),
              "[Planform]\nName=items\n[Frame]\nScale=(0.1,0.02,0.104,0.036)\n"
              "[Plan Window]\nBest Fit=(0.01,0.02,0.21,0.17)\n");
    auto narrow = Make();
    narrow->SetScaleRatio(1.0 / 10000.0);
    tRecordingPort& port = Draw(*narrow);
    ASSERT_EQ(port.texts.size(), 4u);
    // The box is 40 pixels wide and a segment needs 100, so none fits and both ends fall together
    // at 1000 + 20.
    EXPECT_EQ(port.texts[0].at, (plat::POINT{1020, mid}));
    EXPECT_EQ(port.texts[1].at, (plat::POINT{1020, mid}));
    EXPECT_TRUE(port.texts[1].text.startsWith(u'0')) << port.texts[1].text.toStdString();

    // No scale: only the two centre texts.
    auto unset = Make();
    unset->SetScaleRatio(kUnset);
    // What is left are the scale text above and the unit below; the zero and the total need a bar.
    EXPECT_EQ(Draw(*unset).texts.size(), 2u);

    // The scale's decimals follow its magnitude.
    const struct
    {
        double ratio;
        const char* scale;
    } scales[] = {{1.0 / 25000.0, "Scale 1:25000"},
                  {1.0 / 2.5, "Scale 1:2.50"},
                  {1.0 / 40.0, "Scale 1:40.0"}};
    for (const auto& c : scales) {
        auto layout = Make();
        layout->SetScaleRatio(c.ratio);
        // Index 2 is the scale text. Group separators are taken out before comparing, so 25,000
        // and 25000 count as the same.
        EXPECT_EQ(Draw(*layout).texts.at(2).text.remove(u','), QLatin1String(c.scale));
    }

    // A box two hundred metres wide: twenty thousand segments, of which
    // only those on the page's 2100 pixels (21 of 100 pixels) are drawn;
    // the total is still the whole bar's.
    m_technology = plat::kDtPlotter;
    WriteFile(InFolder("210X297.wdd"),
              "[Planform]\nName=items\n[Frame]\nScale=(-100,0.02,100,0.036)\n"
              "[Plan Window]\nBest Fit=(0.01,0.02,0.21,0.17)\n");
    auto wide = Make();
    wide->SetScaleRatio(1.0 / 10000.0);
    tRecordingPort& widePort = Draw(*wide);
    // Takes off the two long lines and the end stroke, then the map frame's four, which leaves two
    // strokes for each drawn segment.
    const std::size_t strokes = widePort.lines.size() - 3 - 4;
    EXPECT_GE(strokes, 2u * 21u);
    // Four segments more than the page holds are allowed for those cut by its edges.
    EXPECT_LE(strokes, 2u * (21u + 4u));
    // 200 m are 20000 segments of 1 cm, each standing for 100 m.
    EXPECT_TRUE(widePort.texts.at(1).text.startsWith(QStringLiteral("2000000")))
        << widePort.texts.at(1).text.toStdString();
}

TEST_F(PlotLayoutItemsTest, TheCoordinateSystemBlockShrinksIntoTheRightMargin)
{
    const CtCoordinateSystem* system = m_hub.GetCoordSysSettings().GetCurrentSystem();
    ASSERT_NE(system, nullptr);
    QStringList expected;
    // A system without a name of its own contributes no line, so the block has three or four.
    if (!system->GetName().isEmpty()) {
        expected << system->GetName();
    }
    expected << system->GetSystemName() << system->GetZoneName() << system->GetDatumName();
    // The cursor in a margin of 550 pixels, then of 100.
    const auto block = [&](const char* frameRight, const char* borderRight) {
        WriteFile(InFolder("210X297.wdd"),
                  QByteArray("[Planform]\nName=items\nRaster Font=Arial,12,1\n[Frame]\n"
                             "Border 2=(0.005,0.01,")
                      + borderRight + ",0.29)\n[Coord System]\nCursor=(0.18,0.2)\n"
                      + "[Plan Window]\nBest Fit=(0.01,0.02," + frameRight + ",0.17)\n");
        auto layout = Make();
        tRecordingPort& port = Draw(*layout);
        QStringList texts;
        for (const auto& t : port.texts) {
            EXPECT_EQ(t.at.x, 1800);
            EXPECT_EQ(t.horizontal, 1);
            EXPECT_EQ(t.vertical, 0);
            texts << t.text;
        }
        EXPECT_EQ(texts, expected);
        EXPECT_EQ(port.texts.front().at.y, 1000) << "hanging from the cursor";
        return port.texts.size() > 1 ? port.texts[1].at.y - port.texts[0].at.y : 0;
    };
    // Frame and border at 1250 and 2350 leave 550 pixels on each side of the cursor at 1800. In
    // the next call 1750 and 1850 leave 50.
    const int wideStep = block("0.125", "0.235");
    const int narrowStep = block("0.175", "0.185");
    EXPECT_GT(wideStep, 0);
    EXPECT_LT(narrowStep, wideStep) << "a smaller font";
    EXPECT_GT(narrowStep, 0);

    // A local site's name of 200 characters fits no margin: the font stops
    // at its smallest and the block is drawn all the same.
    LocalSiteParameters level;
    level.verticalShift = 2.0;
    level.slopeX = 0.0;
    level.slopeY = 0.0;
    level.planeOriginX = 0.0;
    level.planeOriginY = 0.0;
    m_hub.GetCoordSysSettings().SetCoordinateSystem(
        std::make_unique<CtCoordinateSystem>(CtCoordinateSystem::LocalSite(
            CtCoordinateSystem::Utm(14, true), level, QString(200, u'S'))));
    // Fetched again because the system obtained at the start of the test has been replaced.
    const CtCoordinateSystem* site = m_hub.GetCoordSysSettings().GetCurrentSystem();
    ASSERT_EQ(site->GetName(), QString(200, u'S'));
    expected = QStringList{site->GetName(), site->GetSystemName(), site->GetZoneName(),
                           site->GetDatumName()};
    const int tinyStep = block("0.175", "0.185");
    EXPECT_GT(tinyStep, 0);
    // Equality is allowed, as the narrow margin may already have brought the font to its smallest
    // size.
    EXPECT_LE(tinyStep, narrowStep);
}

TEST_F(PlotLayoutItemsTest, ThePictureBesideTheTemplateIsFoundWithoutCase)
{
    // A red picture: pen and brush red, a rectangle over its whole frame.
    std::vector<std::uint8_t> bytes;
    const auto put16 = [&bytes](int v) {
        bytes.push_back(static_cast<std::uint8_t>(v));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    const auto record = [&](int function, std::initializer_list<int> words) {
        // The size is a 32-bit count of words written as two halves, and the upper half is 0 for
        // records this short.
        put16(static_cast<int>(3 + words.size()));
        put16(0);
        put16(function);
        for (const int w : words) {
            put16(w);
        }
    };
    put16(0xCDD7);
    put16(0x9AC6);
    // With the two key words these nine make the 22 bytes of the placeable header: a handle, the
    // box of 100 × 100, the units and three words of 0.
    for (const int v : {0, 0, 0, 100, 100, 1440, 0, 0, 0}) {
        put16(v);
    }
    // The two words after 0x0300 are the size, left at 0 for now because the records aren't
    // written yet.
    for (const int v : {1, 9, 0x0300, 0, 0, 2, 0, 0, 0}) {
        put16(v);
    }
    record(0x02FA, {0, 0, 0, 0xFF, 0});  // pen: solid, red
    record(0x02FC, {0, 0xFF, 0, 0});     // brush: solid, red
    record(0x012D, {0});
    record(0x012D, {1});
    record(0x041B, {100, 100, 0, 0});
    record(0, {});
    // Everything after the placeable header counts: 9 words of header and 8 + 7 + 4 + 4 + 7 + 3 of
    // records make 42.
    const std::uint32_t words = static_cast<std::uint32_t>((bytes.size() - 22) / 2);
    bytes[22 + 6] = static_cast<std::uint8_t>(words);
    bytes[22 + 7] = static_cast<std::uint8_t>(words >> 8);
    // The file is saved as Picture.WMF and the template asks for picture.wmf, so on a file system
    // that minds case an exact lookup would fail.
    WriteFile(InFolder("Picture.WMF"), QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<qsizetype>(bytes.size())));
    // Device pixels 1 to 7 across and down.
    WriteFile(InFolder("210X297.wdd"), "[Planform]\nName=items\n[PWMF]\nFilename=picture.wmf\n"
                                       "Extents=(0.0001,0.2993,0.0007,0.2999)\n");
    // Takes the place of the fixture's monochrome bitmap, which couldn't show red, and must happen
    // before Draw builds its port on it.
    ASSERT_TRUE(m_bitmap.CreateCompatible(8, 8, plat::DeviceContext()));
    m_bitmap.GetHandle()->image.fill(0xFFFFFFFFu);
    auto layout = Make();
    Draw(*layout);
    const QImage& image = m_bitmap.GetHandle()->image;
    EXPECT_EQ(image.pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(1, 1), 0xFFFF0000u);
    // The last pixel inside the box. The solid pen covers the right and bottom edge here, where a
    // fill without a pen would stop one short; (7, 7) is already outside.
    EXPECT_EQ(image.pixel(6, 6), 0xFFFF0000u);
    EXPECT_EQ(image.pixel(7, 7), 0xFFFFFFFFu);
}

}  // namespace
