/*
 * Exercises the path from a layout template on disk to a map placed on a sheet: the sheet size
 * picks a file, its text is scanned into boxes and numbers, and these together with the map window
 * give a rounded scale, grid intervals and a page transform. The plain tests call the scanner and
 * the rounding functions directly. The fixture tests write a template, show a window in the view
 * and then build a tPlotLayout from both. That order matters, because construction already loads
 * the template and computes from the view. Page and projected lengths are metres, angles are
 * radians, and template file names give millimetres.
 */
#include "ConfigurationFolder.h"
#include "SurfaceWindow.h"
#include "comui/coord/CoordinateSystem.h"
#include "comui/coord/PositionConverter.h"
#include "comui/files/Path.h"
#include "core/formats/DisplayFormats.h"
#include "core/settings/CoordSysSettings.h"
#include "core/settings/DisplayStyle.h"
#include "core/settings/UnitsSettings.h"
#include "mapview/BufferedArtistView.h"
#include "mapview/MapWindowGeometry.h"
#include "mapview/layout/LayoutTemplate.h"
#include "mapview/layout/NiceNumbers.h"
#include "mapview/layout/PlotLayout.h"
#include "mapview/layout/TemplateScan.h"
#include "platform/gdi/Font.h"
#include "platform/kernel/PrinterSheet.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <clocale>
#include <cmath>
#include <string>

namespace {

using velmor::test::WriteFile;

/// A printer sheet of a settable size.
class tFakeSheet : public plat::PrinterSheet
{
public:
    [[nodiscard]] QSizeF GetSheetSize() const override { return size; }
    // Metres, so the default is a sheet of 210 by 297 mm. GetSheetSize returns the current value,
    // so a test can change the sheet after a layout exists and then call LoadTemplate again.
    QSizeF size{0.210, 0.297};
};

/// A template with every key (A4 portrait, metres on the sheet).
QByteArray FullTemplate(const QByteArray& name = "A4 portrait")
{
    // EveryKeyIsReadAndEveryMissingOneHasItsDefault compares parsed fields with these numbers, so
    // a value changed here has to be changed there as well.
    return "[Planform]\nName=" + name
           + "\nRaster Font=Arial,10,2\n"
             "[Plan Window]\nBest Fit=(0.02,0.03,0.19,0.25)\nGrid Tick Radius=0.003\n"
             "Grid Cut Radius=0.002\nGrid Left Labels=yes\nGrid Right Labels=yes\n"
             "Grid Bottom Labels=yes\nGrid Top Labels=yes\nGrid Divisions=3\n"
             "[Frame]\nBorder 1=(0.015,0.025,0.195,0.26)\nBorder 2=(0.01,0.02,0.2,0.28)\n"
             "Title=(0.02,0.26,0.19,0.275)\nNorth Arrow=(0.17,0.255,0.19,0.275)\n"
             "Scale=(0.05,0.021,0.105,0.028)\nLogo=(0.15,0.021,0.16,0.025)\n"
             "File Label=(0.02,0.028)\nFile Value=(0.04,0.028)\nDate Label=(0.11,0.028)\n"
             "Date Value=(0.13,0.028)\nApplication=(0.16,0.028)\n"
             "[Coord System]\nCursor=(0.1,0.024)\n"
             "[PWMF]\nFilename=picture.wmf\nExtents=(0.1,0.1,0.12,0.12)\n";
}

// Joins a fake sheet, a view of 800 by 500 pixels and a folder of templates, from which Make()
// builds a layout. Tests that need another scale change the view with Show() or the frame with the
// Best Fit key.
class PlotLayoutTest : public ConfigurationFolderTest
{
protected:
    void SetUp() override
    {
        // The base has to be set up first, since the lines below already use its hub.
        ConfigurationFolderTest::SetUp();
        m_hub.GetCoordSysSettings().SetCoordinateSystem(
            std::make_unique<CtCoordinateSystem>(CtCoordinateSystem::Utm(14, true)));
        // Without margins the map has the whole 800 by 500 pixels. The extents shown below have
        // the same 1.6 to 1 shape, so one pixel is one metre and the zoom need not widen either
        // side.
        m_view.SetMargins(0, 0);
        m_view.OnSize(800, 500);
        Show(500000.0, 2000000.0, 500800.0, 2000500.0);
    }

    // Writing a name a second time replaces the earlier content, which lets one test run through
    // many templates under a single file name.
    void Template(const char* name, const QByteArray& content) const
    {
        WriteFile(InFolder(name), content);
    }
    // Takes the lower-left corner and then the upper-right one, in the units of the current
    // coordinate system: metres for UTM, radians for a geographic system.
    void Show(double x1, double y1, double x2, double y2)
    {
        tExtents box;
        box.Set(x1, y1, x2, y2);
        m_view.ZoomToExtents(box);
    }
    // The constructor loads the template and computes scale and intervals, so files, view and
    // display settings must be in place before the call. The sheet is not passed in; the layout
    // reaches it through the service scope below.
    [[nodiscard]] std::unique_ptr<tPlotLayout> Make()
    {
        return std::make_unique<tPlotLayout>(m_view, m_hub, m_formats);
    }
    // Runs the file search alone, without a layout, and drops the folder so that a test can
    // compare bare names.
    [[nodiscard]] QString Chosen() const
    {
        return CtPath::GetFileName(layout_template::FindLayoutTemplate(
            m_sheet.size.width(), m_sheet.size.height(), m_folder));
    }

    tFakeSheet m_sheet;
    // Refers to m_sheet and so must be declared after it: members are destroyed in reverse order,
    // which ends the scope while the sheet still exists. The same holds for m_view and its
    // m_window.
    plat::ServiceScope<plat::PrinterSheet> m_sheetScope{m_sheet};
    tDisplayFormats m_formats{m_hub, QLocale(QStringLiteral("en_GB"))};
    maptest::SurfaceWindow m_window{QSize(800, 500)};
    tBufferedArtistView m_view{m_window, 2};
};

TEST(TemplateScan, FieldsAsScanfReadsThemWithoutTheLocale)
{
    struct Case
    {
        const char* text;
        bool point;  // "(%lf,%lf)" reads both
        double x;
    };
    const Case cases[] = {
        {"(1,2", true, 1.0},  // text after the last field is ignored
        {"(1,2)junk", true, 1.0},    {"( 1, 2)", true, 1.0},  // blanks before numbers
        {" (1,2)", false, 0.0},                               // none before a literal
        {"(1 ,2)", false, 0.0},                               // nor after a number
        {"(+1.5e1,-2)", true, 15.0}, {"(1,2,3)", true, 1.0},  {"(1;2)", false, 0.0},
        {"(,2)", false, 0.0},        {"(1,0,5)", true, 1.0},  {"(0,5.3)", true, 0.0},
        {"(1,2.5,3)", true, 1.0},    {"(+-1,2)", false, 0.0},
    };
    // The && chain stops at the first field that fails, as scanf does. "(1,0,5)" therefore reads 1
    // and then 0 and leaves ",5)" alone: a comma ends a number and is not taken as a decimal mark.
    for (const Case& c : cases) {
        tTemplateScan scan(c.text);
        double x = 0.0;
        double y = 0.0;
        const bool read =
            scan.Literal('(') && scan.Double(x) && scan.Literal(',') && scan.Double(y);
        EXPECT_EQ(read, c.point) << c.text;
        if (read) {
            EXPECT_EQ(x, c.x) << c.text;
        }
    }
    // "%100[^,]" takes no blank away and needs one character.
    std::string face;
    // The stop character itself is not part of the result, and a blank in front of the name is
    // kept, so the face comes back with its leading space.
    EXPECT_TRUE(tTemplateScan(" Arial,10").UpTo(',', 100, face));
    EXPECT_EQ(face, " Arial");
    EXPECT_FALSE(tTemplateScan(",10").UpTo(',', 100, face));
    // "%d": beyond int is no number.
    int w = 0;
    EXPECT_FALSE(tTemplateScan("2147483648").Int(w));
    EXPECT_TRUE(tTemplateScan(" -2147483648").Int(w));
    // Written as a subtraction because 2147483648 does not fit an int, so the literal -2147483648
    // would have a wider type.
    EXPECT_EQ(w, -2147483647 - 1);

    const struct
    {
        const char* title;
        bool read;
        int width;
        int height;
    } titles[] = {{"297X210", true, 297, 210},     {"297x210 landscape", true, 297, 210},
                  {"297X210B", true, 297, 210},    {" 297X210", true, 297, 210},
                  {"A4 297X210", false, 0, 0},     {"297 X210", false, 0, 0},
                  {"4294967297X210", false, 0, 0}, {"297X", false, 0, 0}};
    // The size must open the title, apart from blanks before the first number, and text after the
    // second number is ignored. The X may be of either case but must follow the first number
    // directly. 4294967297 is 2^32 + 1 and would wrap to 1 in 32 bits, so it has to be refused
    // rather than cut down.
    for (const auto& t : titles) {
        int width = 0;
        int height = 0;
        EXPECT_EQ(layout_template::ReadTitleSize(QString::fromLatin1(t.title), width, height),
                  t.read)
            << t.title;
        if (t.read) {
            EXPECT_EQ(width, t.width);
            EXPECT_EQ(height, t.height);
        }
    }
}

TEST_F(PlotLayoutTest, TheTemplateThatFitsThePaperBestIsChosen)
{
    // Spares: 0.004 for 210X297, 0.031 for 200X280.
    Template("200x280 small.WDD", FullTemplate());
    Template("210X297 a4.wdd", FullTemplate());
    Template("300X400.wdd", FullTemplate());  // too large
    Template("notes.wdd", FullTemplate());    // no size
    // The spare adds up what both sides leave below the sheet plus 2 mm. For 210X297 that is (212
    // - 210) + (299 - 297) = 4 mm, for 200X280 it is (212 - 200) + (299 - 280) = 31 mm, and the
    // smallest spare wins.
    EXPECT_EQ(Chosen(), QStringLiteral("210X297 a4.wdd"));

    // Up to 2 mm larger each way fits.
    const QString fits = velmor::test::MakeTempDir();
    WriteFile(fits + QStringLiteral("/211X298.wdd"), FullTemplate());
    WriteFile(fits + QStringLiteral("/213X297.wdd"), FullTemplate());
    EXPECT_EQ(CtPath::GetFileName(layout_template::FindLayoutTemplate(0.210, 0.297, fits)),
              QStringLiteral("211X298.wdd"));
    QFile::remove(fits + QStringLiteral("/211X298.wdd"));
    // With 211X298 gone only 213X297 is left. It is 3 mm wider than the sheet, so it is refused
    // although its height matches exactly, and the result is an empty path rather than the nearest
    // file.
    EXPECT_EQ(layout_template::FindLayoutTemplate(0.210, 0.297, fits), QString());

    // Equal spares: the first in the listing's (byte) order.
    const QString equal = velmor::test::MakeTempDir();
    // Both names give the same size and so the same spare. The "b" file is written first, so
    // creation order would give the other answer; "A" is byte 65 and "b" is byte 98.
    WriteFile(equal + QStringLiteral("/210X297b.wdd"), FullTemplate());
    WriteFile(equal + QStringLiteral("/210X297A.wdd"), FullTemplate());
    EXPECT_EQ(CtPath::GetFileName(layout_template::FindLayoutTemplate(0.210, 0.297, equal)),
              QStringLiteral("210X297A.wdd"));

    // A folder that cannot be listed, and a FIFO of a template's name.
    EXPECT_EQ(layout_template::FindLayoutTemplate(0.21, 0.297, m_folder + QStringLiteral("/no")),
              QString());
    const QString fifo = velmor::test::MakeTempDir();
    // Opening a FIFO for reading blocks until a writer appears, so a search that opened every
    // matching name would hang here. The assertion matters because a FIFO that was never created
    // would give the same empty result.
    ASSERT_EQ(::mkfifo((fifo + QStringLiteral("/210X297.wdd")).toLocal8Bit().constData(), 0600), 0);
    EXPECT_EQ(layout_template::FindLayoutTemplate(0.21, 0.297, fifo), QString());
}

TEST_F(PlotLayoutTest, NoSheetOrNoNamedTemplateIsSaidAndRefused)
{
    // The best-fitting file has no name: it is not replaced by the next.
    Template("210X297.wdd", "[Planform]\nName=\n[Plan Window]\nBest Fit=(0,0,1,1)\n");
    Template("200X280.wdd", FullTemplate());
    // 210X297 has the smaller spare and is chosen by size alone; its empty Name is noticed only
    // afterwards. The layout object still exists in this state, and Check() reports the missing
    // template.
    auto layout = Make();
    EXPECT_FALSE(layout->IsTemplateLoaded());
    EXPECT_EQ(layout->Check(), tPlotLayout::kCheckNoTemplate);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_TRUE(BoxTexts()[0].startsWith(QStringLiteral("No layout template fits")));

    // A sheet of zero size stands for having no printer. The message texts accumulate during the
    // test, so the second one is found at index 1.
    m_sheet.size = {0.0, 0.0};
    EXPECT_FALSE(layout->LoadTemplate());
    ASSERT_EQ(BoxTexts().size(), 2u);
    EXPECT_TRUE(BoxTexts()[1].startsWith(QStringLiteral("No printer")));
}

TEST_F(PlotLayoutTest, EveryKeyIsReadAndEveryMissingOneHasItsDefault)
{
    Template("210X297.wdd", FullTemplate());
    // Copied into a string because a later setlocale call may overwrite the buffer behind the
    // returned pointer.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    for (int pass = 0; pass < 2; ++pass) {
        // The second pass reads under a locale whose decimal mark is a comma.
        const bool german = pass == 1 && std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        if (pass == 1 && !german) {
            GTEST_LOG_(INFO) << "de_DE.UTF-8 is not installed";
            break;
        }
        auto layout = Make();
        // Restored before the first assertion, since a failing ASSERT leaves the test at once and
        // would otherwise leave the comma locale set for the tests that follow.
        std::setlocale(LC_ALL, previous.c_str());
        ASSERT_TRUE(layout->IsTemplateLoaded());
        const tPlotLayout::tTemplate& t = layout->GetTemplate();
        tExtents best;
        best.Set(0.02, 0.03, 0.19, 0.25);
        EXPECT_EQ(t.bestFit, best);
        EXPECT_EQ(t.gridTickRadius, 0.003);
        EXPECT_EQ(t.gridCutRadius, 0.002);
        EXPECT_EQ(t.gridDivisions, 3.0);
        EXPECT_EQ(t.gridTopLabels, QStringLiteral("yes"));
        EXPECT_EQ(t.border2.y2, 0.28);
        EXPECT_EQ(t.logoBox.x1, 0.15);
        EXPECT_EQ(t.cursor, QPointF(0.1, 0.024));
        EXPECT_EQ(t.applicationAt, QPointF(0.16, 0.028));
        EXPECT_EQ(t.pictureFile, QStringLiteral("picture.wmf"));
        EXPECT_EQ(t.pictureExtents.x2, 0.12);
        ASSERT_TRUE(t.rasterFont.has_value());
        EXPECT_EQ(t.rasterFont->GetPointSize(), 10);
        // The third field of "Arial,10,2" is a style, and 2 comes back as weight 700.
        EXPECT_EQ(t.rasterFont->GetLogFont().weight, 700);
        EXPECT_STREQ(t.rasterFont->GetLogFont().faceName.data(), "Arial");
    }

    // Only a name: every default.
    Template("210X297.wdd", "\xEF\xBB\xBF[PLANFORM]\r\nNAME=bare\r\n");
    // The section and key are in capitals and the lines end in CR LF, so loading this file also
    // shows that case is ignored and the CR does no harm.
    auto bare = Make();
    ASSERT_TRUE(bare->IsTemplateLoaded()) << "the byte order mark is skipped";
    const tPlotLayout::tTemplate& d = bare->GetTemplate();
    for (const tExtents* e : {&d.bestFit, &d.border1, &d.border2, &d.titleBox, &d.northArrowBox,
                              &d.scaleBox, &d.logoBox, &d.pictureExtents}) {
        EXPECT_TRUE(e->IsEmpty());
    }
    for (const QPointF* p : {&d.cursor, &d.fileLabelAt, &d.fileValueAt, &d.dateLabelAt,
                             &d.dateValueAt, &d.applicationAt}) {
        EXPECT_EQ(*p, QPointF(kUnset, kUnset));
    }
    // The test compares with ==, so kUnset has to equal itself and cannot be a NaN.
    EXPECT_EQ(d.gridTickRadius, kUnset);
    EXPECT_EQ(d.gridCutRadius, kUnset);
    EXPECT_EQ(d.gridDivisions, 2.0);
    EXPECT_TRUE(d.gridLeftLabels.isEmpty() && d.gridBottomLabels.isEmpty());
    EXPECT_TRUE(d.pictureFile.isEmpty());
    EXPECT_FALSE(d.rasterFont.has_value()) << "the system font is used";
    EXPECT_EQ(bare->Check(), tPlotLayout::kCheckNoScale) << "no map frame, no scale";
}

TEST_F(PlotLayoutTest, MalformedValuesCountAsNotGiven)
{
    struct Case
    {
        const char* key;
        const char* value;
    };
    // Each of these leaves its key at its default.
    const Case cases[] = {
        {"Best Fit", "0.02,0.03,0.19,0.25"},
        {"Best Fit", "(0.02,0.03,0.19)"},
        {"Best Fit", "(nan,0,1,1)"},
        {"Best Fit", "(0,0,inf,1)"},
        {"Best Fit", "(0,0,1e999,1)"},
        {"Grid Divisions", "abc"},
        {"Grid Divisions", "0"},
        {"Grid Divisions", "-1"},
        {"Grid Divisions", "nan"},
        {"Grid Divisions", "inf"},
        {"Grid Tick Radius", "x"},
        {"Grid Tick Radius", "-inf"},
    };
    // Each row gives one key of the three, so all the checks below hold for every row: the
    // malformed key falls back to its default and the other two are absent. A bad value does not
    // stop the template from loading.
    for (const Case& c : cases) {
        Template("210X297.wdd",
                 QByteArray("[Planform]\nName=n\nRaster Font=Arial,10\n[Plan Window]\n") + c.key
                     + '=' + c.value + '\n');
        auto layout = Make();
        ASSERT_TRUE(layout->IsTemplateLoaded());
        const tPlotLayout::tTemplate& t = layout->GetTemplate();
        EXPECT_TRUE(t.bestFit.IsEmpty()) << c.key << '=' << c.value;
        EXPECT_EQ(t.gridDivisions, 2.0) << c.key << '=' << c.value;
        EXPECT_EQ(t.gridTickRadius, kUnset) << c.key << '=' << c.value;
        EXPECT_FALSE(t.rasterFont.has_value()) << "two fields of three";
    }
    // Long lines and binary bytes: defaults, no crash.
    Template("210X297.wdd", "[Planform]\nName=n\n[Plan Window]\nBest Fit=("
                                + QByteArray(100000, '1')
                                + ",0,1,1)\nGrid Divisions=\x01\x02\xff\n");
    auto layout = Make();
    // The 100000 digits exceed the range of a double, so the box is dropped as a whole, like the
    // one with 1e999 above.
    EXPECT_TRUE(layout->GetTemplate().bestFit.IsEmpty());
    EXPECT_EQ(layout->GetTemplate().gridDivisions, 2.0);
}

TEST(NiceNumbers, StepsEitherSideOfEachStep)
{
    using namespace nice_numbers;
    const struct
    {
        double x;
        double down;
        double down4;
        double up;
    } cases[] = {
        {1.0, 1.0, 1.0, 1.0},
        {0.999, 0.5, 0.5, 1.0},
        {1.001, 1.0, 1.0, 1.25},
        {1.249, 1.0, 1.0, 1.25},
        {1.25, 1.25, 1.0, 1.25},
        {1.251, 1.25, 1.0, 2.0},
        {1.999, 1.25, 1.0, 2.0},
        {2.0, 2.0, 2.0, 2.0},
        {2.001, 2.0, 2.0, 2.5},
        {2.499, 2.0, 2.0, 2.5},
        {2.5, 2.5, 2.5, 2.5},
        {2.501, 2.5, 2.5, 5.0},
        {4.999, 2.5, 2.5, 5.0},
        {5.0, 5.0, 5.0, 5.0},
        {5.001, 5.0, 5.0, 10.0},
        {9.999, 5.0, 5.0, 10.0},
        {375.0, 250.0, 250.0, 500.0},
        {249.99999999999997, 250.0, 250.0, 250.0},
        {0.0004, 0.00025, 0.00025, 0.0005},
    };
    // The steps are 1, 1.25, 2, 2.5 and 5 times a power of ten, and NiceStepDown4 leaves out 1.25.
    // For 375 the leading part 3.75 goes down to 2.5 and up to 5, giving 250 and 500. The value
    // just under 250 must count as 250, or rounding noise would drop it a full step to 200.
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(NiceStepDown(c.x), c.down) << c.x;
        EXPECT_DOUBLE_EQ(NiceStepDown4(c.x), c.down4) << c.x;
        EXPECT_DOUBLE_EQ(NiceStepUp(c.x), c.up) << c.x;
    }
    // Input that is zero, negative, not finite or already 1e308 yields 1e308, so an unusable value
    // stays recognisable when the result is passed on.
    for (const double bad : {0.0, -1.0, std::nan(""), HUGE_VAL, 1e308}) {
        EXPECT_EQ(NiceStepDown(bad), 1e308);
        EXPECT_EQ(NiceStepUp(bad), 1e308);
        EXPECT_EQ(NiceAngleInterval(bad, 0), 1e308);
    }
    const double angles[][2] = {{1.9, 1},   {2, 2},   {2.9, 2},   {3, 3},     {4.9, 3},
                                {5, 5},     {9.9, 5}, {10, 10},   {14.9, 10}, {15, 15},
                                {19.9, 15}, {20, 20}, {29.9, 20}, {30, 30},   {59, 30}};
    for (const auto& a : angles) {
        EXPECT_EQ(AngleStep(a[0]), a[1]) << a[0];
    }
    // Scale denominators round up: 4000 to 5000; feet per inch with format 1.
    EXPECT_DOUBLE_EQ(RoundScaleRatio(1.0 / 4000.0, 0), 1.0 / 5000.0);
    EXPECT_DOUBLE_EQ(RoundScaleRatio(1.0 / 6250.0, 0), 1.0 / 10000.0);
    // With format 1 the rounding works on feet per inch: 1300 / 12 = 108.3 goes up to 125, which
    // is 1:1500.
    EXPECT_DOUBLE_EQ(RoundScaleRatio(1.0 / 1300.0, 1), 1.0 / 125.0 / 12.0);
    // Scale bar: 1 cm at 1:12000 is 120 m, rounded down to 100 m; in feet
    // (unit 1) 393.7 ft becomes 250 ft.
    EXPECT_DOUBLE_EQ(NiceScaleBarInterval(120.0, 0), 100.0);
    EXPECT_NEAR(NiceScaleBarInterval(120.0, 1), 250.0 * 0.3048, 1e-9);
    // 0.0004 would round down to 0.00025, but a metric grid interval is never less than a
    // millimetre.
    EXPECT_DOUBLE_EQ(NiceGridInterval(0.0004, 0), 0.001);
    EXPECT_NEAR(NiceGridInterval(375.0, 1), 1000.0 * 0.3048, 1e-9) << "1230 ft: 1000 ft";
    // Angles: 0.3 degrees is 18 minutes, 15 minutes; in decimal degrees 0.25.
    constexpr double kDegree = 0.017453292519943295;
    EXPECT_NEAR(NiceAngleInterval(0.3 * kDegree, 0), 15.0 / 60.0 * kDegree, 1e-15);
    EXPECT_NEAR(NiceAngleInterval(0.3 * kDegree, 2), 0.25 * kDegree, 1e-15);
    EXPECT_NEAR(NiceAngleInterval(130.0 * kDegree, 0), 120.0 * kDegree, 1e-12);
    EXPECT_NEAR(NiceAngleInterval(7.0 * kDegree, 0), 5.0 * kDegree, 1e-12);
    EXPECT_NEAR(NiceAngleInterval(0.7 / 3600.0 * kDegree, 0), 0.5 / 3600.0 * kDegree, 1e-18);
    EXPECT_NEAR(NiceAngleInterval(0.007 / 60.0 * kDegree, 1), 0.01 / 60.0 * kDegree, 1e-18)
        << "at least 0.01 minutes";
}

TEST_F(PlotLayoutTest, ScaleFitsTheMapWindowIntoTheFrameAndRoundsUp)
{
    // The expected ratios below hold only if the view shows exactly 800 m across, so a zoom that
    // widened the window stops the test here.
    ASSERT_EQ(m_view.GetViewExtents().x2 - m_view.GetViewExtents().x1, 800.0);
    const struct
    {
        const char* bestFit;
        int scaleFormat;
        double ratio;
        QPointF onPage;
    } cases[] = {
        {"(0,0,0.2,0.15)", 0, 1.0 / 5000.0, {0.16, 0.1}},
        {"(0,0,0.2,0.08)", 0, 1.0 / 10000.0, {0.08, 0.05}},
    };
    // The tighter side decides. In the first case 0.2 / 800 is 1:4000 and 0.15 / 500 is 1:3333, so
    // 1:4000 is taken and rounded to 1:5000, which draws 800 m as 0.16 m. In the second 0.08 / 500
    // is 1:6250, rounded to 1:10000.
    for (const auto& c : cases) {
        Template("210X297.wdd",
                 QByteArray("[Planform]\nName=n\n[Plan Window]\nBest Fit=") + c.bestFit + '\n');
        auto layout = Make();
        EXPECT_DOUBLE_EQ(layout->GetScaleRatio(), c.ratio) << c.bestFit;
        EXPECT_NEAR(layout->GetMapSizeOnPage().x(), c.onPage.x(), 1e-12);
        EXPECT_NEAR(layout->GetMapSizeOnPage().y(), c.onPage.y(), 1e-12);
    }

    // A window smaller than the frame is shown at 1:1, or 1 inch to 1 foot.
    Show(500000.0, 2000000.0, 500000.1, 2000000.0625);
    Template("210X297.wdd", "[Planform]\nName=n\n[Plan Window]\nBest Fit=(0,0,0.2,0.15)\n");
    // The frame is twice as wide as the 0.1 m window, so an unlimited fit would enlarge the map to
    // 2:1.
    EXPECT_DOUBLE_EQ(Make()->GetScaleRatio(), 1.0);
    m_hub.GetDisplayStyle().SetScaleFormat(1);
    EXPECT_DOUBLE_EQ(Make()->GetScaleRatio(), 1.0 / 12.0);
}

TEST_F(PlotLayoutTest, IntervalsTransformAndCheck)
{
    // 0.15 m at 1:5000 in 3 divisions is 250 m, not 200 m.
    Template("210X297.wdd", "[Planform]\nName=n\n[Plan Window]\nBest Fit=(0.01,0.02,0.21,0.17)\n"
                            "Grid Divisions=3\n");
    // From here on one layout is carried through the whole test, and each step starts from the
    // scale, intervals, switches and window the previous one left behind.
    auto layout = Make();
    EXPECT_DOUBLE_EQ(layout->GetScaleRatio(), 1.0 / 5000.0);
    EXPECT_DOUBLE_EQ(layout->GetGridInterval(), 250.0);
    // 250 m of northing is about 8.1 seconds of latitude here: 5 seconds.
    EXPECT_NEAR(layout->GetLatLongInterval(), 5.0 / 3600.0 * 0.017453292519943295, 1e-15);
    EXPECT_EQ(layout->Check(), tPlotLayout::kCheckOk);

    // The map window's centre lands on the frame's centre.
    tMatrix toPage;
    tExtents frame(1);
    ASSERT_TRUE(layout->GetMapToPageTransform(toPage, frame));
    EXPECT_EQ(frame, layout->GetTemplate().bestFit);
    // (500400, 2000250) is the middle of the window shown in SetUp, and (0.11, 0.095) is the
    // middle of the frame from (0.01, 0.02) to (0.21, 0.17).
    const QPointF centre = toPage.TransformPoint(500400.0, 2000250.0);
    EXPECT_NEAR(centre.x(), 0.11, 1e-12);
    EXPECT_NEAR(centre.y(), 0.095, 1e-12);
    // The plot extents are the frame's corners on the ground.
    EXPECT_NEAR(layout->GetPlotExtents().x1, 500400.0 - 500.0, 1e-6);
    // The frame of 0.2 by 0.15 m covers 1000 by 750 m at 1:5000, hence half sides of 500 and 375
    // m. The plot extents thus reach beyond the 800 by 500 m map window.
    EXPECT_NEAR(layout->GetPlotExtents().y2, 2000250.0 + 375.0, 1e-6);

    // The corners as positions of the system.
    double northing = 0.0;
    double easting = 0.0;
    double height = 0.0;
    ASSERT_TRUE(layout->GetUpperRightPosition().HasGrid());
    CtPositionConverter corner(*m_hub.GetCoordSysSettings().GetCurrentSystem());
    corner.SetPosition(layout->GetUpperRightPosition());
    // Get returns the northing before the easting, the reverse of the x, y order used for extents.
    ASSERT_TRUE(corner.Get(CtPosition::Form::Grid, northing, easting, height));
    EXPECT_NEAR(easting, layout->GetPlotExtents().x2, 1e-3);
    EXPECT_NEAR(northing, layout->GetPlotExtents().y2, 1e-3);

    // In feet the interval is a round number of feet.
    m_hub.GetUnitsSettings().SetCoordinateUnits(1);
    layout->ComputeIntervals();
    EXPECT_NEAR(layout->GetGridInterval(), 500.0 * 0.3048, 1e-9) << "820 ft: 500 ft";

    // Ratios that are not a positive number unset the scale: code 5.
    for (const double bad : {0.0, -1.0 / 5000.0, std::nan(""), HUGE_VAL, kUnset}) {
        layout->SetScaleRatio(bad);
        EXPECT_EQ(layout->GetScale(), kUnset) << bad;
        EXPECT_EQ(layout->Check(), tPlotLayout::kCheckNoScale) << bad;
    }
    layout->SetScaleRatio(1.0 / 5000.0);
    layout->ComputeIntervals();
    EXPECT_EQ(layout->Check(), tPlotLayout::kCheckOk);

    // Too many grid lines with ticks on (8), none with ticks and crosses off.
    layout->SetGridInterval(1.0);
    EXPECT_EQ(layout->Check(), tPlotLayout::kCheckTooManyGridLines);
    layout->SetSwitches({false, false, false, false});
    EXPECT_EQ(layout->Check(), tPlotLayout::kCheckOk);
    // A millionth of a radian is about 6 m here, so some 160 meridians would cross the 1000 m
    // frame. The third switch brings the latitude and longitude interval into the check.
    layout->SetLatLongInterval(0.000001);
    layout->SetSwitches({false, false, true, false});
    EXPECT_EQ(layout->Check(), tPlotLayout::kCheckTooManyMeridians);
    layout->SetLatLongInterval(-1.0);
    EXPECT_EQ(layout->Check(), tPlotLayout::kCheckIntervalNotPositive);
    layout->SetLatLongInterval(kUnset);
    EXPECT_EQ(layout->Check(), tPlotLayout::kCheckNoInterval);

    // Panning by corners: the lower-left alone, then both (upper-right wins).
    layout->SetLatLongInterval(0.0001);
    const tExtents plot = layout->GetPlotExtents();
    const tExtents window = layout->GetMapWindow();
    layout->MoveByCorners({plot.x1 + 100.0, plot.y1 - 50.0}, {plot.x2, plot.y2});
    EXPECT_NEAR(layout->GetMapWindow().x1, window.x1 + 100.0, 1e-6);
    EXPECT_NEAR(layout->GetMapWindow().y2, window.y2 - 50.0, 1e-6);
    // Recomputed so that the second move starts from corners that already include the first.
    layout->ComputePlotExtents();
    const tExtents moved = layout->GetPlotExtents();
    // Both corners differ now, and only the upper-right shift of (-10, +20) is applied. With the
    // first shift of (+100, -50) this adds up to +90 and -30 from the original window.
    layout->MoveByCorners({moved.x1 + 7.0, moved.y1}, {moved.x2 - 10.0, moved.y2 + 20.0});
    EXPECT_NEAR(layout->GetMapWindow().x1, window.x1 + 90.0, 1e-6);
    EXPECT_NEAR(layout->GetMapWindow().y1, window.y1 - 30.0, 1e-6);

    // A map window far beyond the projection: its corners do not convert,
    // no plot extents, no graticule interval (code 6).
    layout->SetMapWindow([] {
        tExtents far;
        far.Set(5e9, 5e9, 5e9 + 800.0, 5e9 + 500.0);
        return far;
    }());
    layout->ComputePlotExtents();
    EXPECT_TRUE(layout->GetPlotExtents().IsEmpty());
    layout->ComputeIntervals();
    EXPECT_EQ(layout->GetLatLongInterval(), kUnset);
    EXPECT_EQ(layout->Check(), tPlotLayout::kCheckNoInterval);

    // An empty map window: code 2.
    layout->SetMapWindow(tExtents(1));
    // The graticule interval is still unset from the step above, yet the empty window is what gets
    // reported: Check() tests the window before the intervals.
    EXPECT_EQ(layout->Check(), tPlotLayout::kCheckNoMapWindow);
}

TEST_F(PlotLayoutTest, GeographicRatioUsesTheGroundWidthAlongTheParallel)
{
    // GroundWidthFigures.txt: latitude 0.3, 0.01 radians of longitude from
    // 0.2 is 60950.467404 m (GeodSolve).
    m_hub.GetCoordSysSettings().SetCoordinateSystem(
        std::make_unique<CtCoordinateSystem>(CtCoordinateSystem::FromEpsg(4326)));
    Show(0.2, 0.3, 0.21, 0.30625);
    Template("210X297.wdd", "[Planform]\nName=n\n[Plan Window]\nBest Fit=(0,0,0.2,0.15)\n");
    auto layout = Make();
    ASSERT_TRUE(layout->IsGeographic());
    const double ground = 60950.467404;
    tExtents window;
    window.Set(0.2, 0.3, 0.21, 0.305);
    layout->SetMapWindow(window);
    // The width is measured along the lower edge, latitude 0.3, and not at the middle of the
    // window, where the parallel is shorter.
    EXPECT_NEAR(tMapWindowGeometry::GroundWidth(layout->GetMapWindow(),
                                                m_hub.GetCoordSysSettings().GetCurrentSystem()),
                ground, 0.001);
    layout->SetScaleRatio(1.0 / 50000.0);
    // For a geographic system the scale is page metres per radian, while the ratio compares page
    // metres with ground metres. Here 60950.467 / 50000 = 1.219 m of page for 0.01 rad gives a
    // scale of about 121.9.
    EXPECT_NEAR(layout->GetScale(), ground / 50000.0 / 0.01, 1e-6);
    EXPECT_NEAR(layout->GetScaleRatio(), 1.0 / 50000.0, 1e-15);
    // Fitted and rounded: 0.2 m for 60950 m is 1:304752, rounded up (the
    // height, 0.005 rad, takes less than 0.15 m at that scale).
    layout->ComputeScale();
    EXPECT_NEAR(layout->GetScaleRatio(), 1.0 / 500000.0, 1e-18);
    layout->ComputeIntervals();
    // The grid of a geographic system runs at the angle interval: half the
    // frame's 0.15 m side is 0.0094 rad (32 minutes), rounded to 20 minutes.
    EXPECT_NEAR(layout->GetLatLongInterval(), 20.0 / 60.0 * 0.017453292519943295, 1e-15);
}

}  // namespace
