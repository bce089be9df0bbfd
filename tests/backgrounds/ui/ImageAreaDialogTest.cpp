// The image area dialog: its image size (two legs across longitude 0, the
// pixels-per-metre factor taken once), the scale it starts with, and what
// OK refuses.
#include "backgrounds/webmap/ui/ImageAreaDialog.h"
#include "comui/ResourceModules.h"
#include "comui/app/Registry.h"
#include "core/formats/DisplayFormats.h"
#include "core/formats/PositionEntryPanel.h"
#include "core/messages/ResString.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "platform/kernel/Services.h"
#include "platform/registry/RegistryStore.h"
#include "platform/user/MessageBoxRecorder.h"
#include "support/TestEnv.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <numbers>

namespace {

// Longitudes and latitudes reach the tested code in radians; multiplying by this turns the degrees
// written in the tables into radians, and dividing by it turns results back.
constexpr double kDegree = std::numbers::pi / 180;
// Pixels per metre of paper at 72 dpi, about 2834.6. A ground distance in metres divided by the
// scale's ground figure and multiplied by this gives pixels.
constexpr double kScreen = CImageAreaDialog::kInchesPerMetre * 72.0;

// Takes latitude first, unlike DegreesArea below, which takes west before south. A position that
// is refused fails the test through EXPECT_TRUE, but the helper still returns it, so the calling
// expression runs on.
CtPosition Corner(const CtCoordinateSystem& system, double latitude, double longitude)
{
    CtPosition position(system);
    EXPECT_TRUE(position.SetSystemLatLongHeight(latitude * kDegree, longitude * kDegree, 0.0));
    return position;
}

// The x values of an area are longitudes and the y values latitudes, both in radians, in the order
// west, south, east, north.
tExtents DegreesArea(double west, double south, double east, double north)
{
    tExtents area;
    area.Set(west * kDegree, south * kDegree, east * kDegree, north * kDegree);
    return area;
}

}  // namespace

// Calls the static helpers directly, so no dialog, settings or resource module has to be set up
// for the sizes.
TEST(ImageArea, SizesOfCornersAndScales)
{
    const CtCoordinateSystem wgs84 = CtCoordinateSystem::FromEpsg(4326);
    // Ten kilometres along the equator.
    const double tenKm = 10000.0 / wgs84.GetSemiMajorAxis() / kDegree;
    // One call of ComputeSize and what it must give. The corners may come in either order, and the
    // paper side of the scale is 1 throughout. Corners on both sides of longitude 0 are measured
    // along their mean latitude, for example 50.75 for 50.72 and 50.78; corners on the same side
    // along the latitude of the second one.
    struct tCase
    {
        const char* what;
        CtPosition corner1;
        CtPosition corner2;
        double ground;
        double pixelsPerMetre;
        bool computed;
        // Pixels are rounded up: 10 km at 1:100,000 is 0.1 m of paper, 283.46 pixels, so 284. The
        // two legs across longitude 0 add up to 70574.1 m, 2000.5 pixels, so 2001, where one leg
        // along 50.78 would give 1999.2 and so 2000. That single pixel is what tells the two ways
        // of measuring apart.
        int width;
        // Measured along a meridian and rounded up as well: 6674.609 m gives 189.2 pixels, so 190.
        // Two corners on the same latitude give exactly 0, which still counts as computed.
        int height;
    };
    // Distances from GeodSolve: the legs (50.75, -0.5)-(50.75, 0) and on
    // to 0.5 are 35287.051870 m each, (50.78, -0.5)-(50.72, -0.5) is
    // 6674.609134 m; one leg along 50.78 would be 70528.584967 m (2000 px).
    const tCase cases[] = {
        {"10 km at 1:100,000 and 72 dpi", Corner(wgs84, 0, 1), Corner(wgs84, 0, 1 + tenKm), 100000,
         kScreen, true, 284, 0},
        {"across longitude 0 in two legs", Corner(wgs84, 50.72, -0.5), Corner(wgs84, 50.78, 0.5),
         100000, kScreen, true, 2001, 190},
        {"same side: along the second latitude", Corner(wgs84, 50.72, 0.5),
         Corner(wgs84, 50.78, 1.5), 100000, kScreen, true, 2000, 190},
        {"corners the other way round", Corner(wgs84, 50.78, 0.5), Corner(wgs84, 50.72, -0.5),
         100000, kScreen, true, 2001, 190},
        // Longitudes come back in (-180, 180]: a first corner on the
        // antimeridian is its west side. GeodSolve: a quarter of the equator
        // is 10018754.108 m, pole to pole 20003931.459 m; 0.5 degrees along
        // 50.78 from -180 is 35264.494 m; along 0.5 a quarter turn is
        // 10018270.782 m and 85 degrees 9461713.894 m; (1, -180)-(0, -180)
        // is 110574.389 m.
        {"the whole world", Corner(wgs84, -90, -180), Corner(wgs84, 90, 180), 1e8, kScreen, true,
         1136, 568},
        {"from 180 degrees west", Corner(wgs84, 50.72, -180), Corner(wgs84, 50.78, -179.5), 100000,
         kScreen, true, 1000, 190},
        {"to 180 degrees east", Corner(wgs84, 50.72, 179.5), Corner(wgs84, 50.78, 180), 100000,
         kScreen, true, 1000, 190},
        {"180 west to 170 east through 0", Corner(wgs84, 0, -180), Corner(wgs84, 1, 170), 1e8,
         kScreen, true, 1105, 4},
        {"unset corner", CtPosition(wgs84), Corner(wgs84, 50, 7), 100000, kScreen, false, 0, 0},
        {"zero ground length", Corner(wgs84, 50, 7), Corner(wgs84, 51, 8), 0, kScreen, false, 0, 0},
    };
    for (const tCase& c : cases) {
        // Starts at -1, a value no computed size can have, so a refused call that wrote to the
        // width would show.
        int width = -1;
        int height = -1;
        EXPECT_EQ(CImageAreaDialog::ComputeSize(1.0, c.ground, c.pixelsPerMetre, c.corner1,
                                                c.corner2, width, height),
                  c.computed)
            << c.what;
        if (c.computed) {
            EXPECT_EQ(width, c.width) << c.what;
            EXPECT_EQ(height, c.height) << c.what;
        } else {
            EXPECT_EQ(width, -1) << c.what;
        }
    }
    // Corners at equal and opposite latitudes measure across at 0.0001.
    int width = 0;
    // The mean latitude here is exactly 0, the case the comment above speaks of. One degree of
    // longitude near the equator is about 111.3 km, or some 3155 pixels at this scale, so a width
    // above 3000 shows that the full distance was measured.
    int height = 0;
    EXPECT_TRUE(CImageAreaDialog::ComputeSize(1.0, 100000, kScreen, Corner(wgs84, -0.1, -0.5),
                                              Corner(wgs84, 0.1, 0.5), width, height));
    EXPECT_GT(width, 3000);

    // Exactly 1 MiB still reads in KB, and one byte more switches to MB with two decimals. KB
    // values are cut, not rounded: 3000 bytes are 2.93 KB and read as 2 KB.
    EXPECT_EQ(CImageAreaDialog::FileSizeText(1048576.0), QStringLiteral("1024 KB"));
    EXPECT_EQ(CImageAreaDialog::FileSizeText(1048577.0), QStringLiteral("1.00 MB"));
    EXPECT_EQ(CImageAreaDialog::FileSizeText(3000.0), QStringLiteral("2 KB"));
    EXPECT_EQ(CImageAreaDialog::SizeText(640, 480),
              QStringLiteral("640 x 480 ") + LoadResString(8208));
}

namespace {

// Holds the services the dialog works with. Members are built from top to bottom and destroyed in
// reverse, and several take an earlier one as argument (store, registry, settings, formats), so
// their order must stay.
class ImageAreaDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            m_comModules.Load(CtResourceModules::kSharedLibrary, QStringLiteral("WDComRes.dll")))
            << m_comModules.GetLastError().toStdString();
        // Loading comes before the coordinate system is set, so that what the registry holds
        // cannot replace the WGS 84 system the tests count on.
        static_cast<void>(m_hub.LoadAll());
        m_hub.GetCoordSysSettings().SetCoordinateSystem(
            std::make_unique<CtCoordinateSystem>(CtCoordinateSystem::FromEpsg(4326)));
    }

    // Clicks the real button, so the checks behind OK run as they do for a user. The click returns
    // once they are done, and result() or the recorded boxes can be read straight after.
    void Press(CImageAreaDialog& dialog)
    {
        dialog.GetItem<QAbstractButton>(plat::ui::IDC_OK)->click();
    }

    plat::MessageBoxRecorder m_hubBoxes;
    CtResourceModules m_comModules;
    // gtest builds a new fixture object for each test, so each one makes its own temporary folder
    // for the registry file.
    plat::RegistryStore m_store{velmor::test::MakeTempDir() + QStringLiteral("/registry.txt")};
    CtRegistry m_registry{QStringLiteral("Wendelmoor"), QString(), m_store};
    tCommonSettings m_hub{m_registry};
    plat::ServiceScope<tCommonSettings> m_scope{m_hub};
    tDisplayFormats m_formats{m_hub, QLocale(QStringLiteral("en_GB"))};
    plat::ServiceScope<tDisplayFormats> m_formatsScope{m_formats};
    CtCoordinateSystem m_wgs84 = CtCoordinateSystem::FromEpsg(4326);
};

}  // namespace

TEST_F(ImageAreaDialogTest, StartsNearTwoMegabytesAndRefusesBadInput)
{
    CImageAreaDialog dialog(DegreesArea(7.0, 50.5, 7.9, 51.0), m_wgs84, nullptr);
    ASSERT_TRUE(dialog.Create());
    // 1:100 grows tenfold until a screen image stays under 2 MB.
    EXPECT_EQ(dialog.GetScale().GetPaper(), 1.0);
    // Three steps from the start: 100, 1000, 10000, 100000.
    EXPECT_EQ(dialog.GetScale().GetGround(), 100000.0);
    EXPECT_GT(dialog.GetImageWidth(), 32);
    EXPECT_LE(dialog.GetEstimate(), 2097152.0);
    EXPECT_EQ(dialog.GetDlgItemText(CImageAreaDialog::kSizeText),
              CImageAreaDialog::SizeText(dialog.GetImageWidth(), dialog.GetImageHeight()));
    // Kept as the reference for the resolution checks below, which compare against the starting
    // width.
    const int width = dialog.GetImageWidth();
    if (const QByteArray folder = qgetenv("VELMOR_SCREENSHOT_DIR"); !folder.isEmpty()) {
        EXPECT_TRUE(dialog.grab().save(QString::fromLocal8Bit(folder)
                                       + QStringLiteral("/image-area-dialog.png")));
    }

    // A resolution that is no number changes nothing; "(" cuts the text.
    auto* resolution = dialog.GetItem<QComboBox>(CImageAreaDialog::kResolution);
    resolution->setEditText(QStringLiteral("abc (x)"));
    EXPECT_EQ(dialog.GetImageWidth(), width);
    resolution->setEditText(QStringLiteral("144 (double)"));
    // Doubling the resolution may miss twice the width by one pixel, because each width is rounded
    // up on its own: 100.2 becomes 101, but 200.4 becomes 201 and not 202.
    EXPECT_NEAR(dialog.GetImageWidth(), width * 2, 1);
    resolution->setCurrentIndex(0);
    EXPECT_EQ(dialog.GetImageWidth(), width);

    // A recorder of its own for this test, so the boxes counted from here on belong to the
    // refusals.
    plat::MessageBoxRecorder boxes;
    struct tRefusal
    {
        const char* scale;
        int text;
    };
    // At 1:100000000 this area, about 63 km wide, would shrink to an image of about 2 pixels. Each
    // row expects a different text, so the second one cannot pass on the box left by the first.
    const tRefusal refusals[] = {{"1:0", 2923}, {"1:100000000", 8209}};
    for (const tRefusal& refusal : refusals) {
        dialog.SetDlgItemText(CImageAreaDialog::kScale, QString::fromLatin1(refusal.scale));
        Press(dialog);
        // Must stop the test, as back() on an empty list is undefined.
        ASSERT_FALSE(boxes.Boxes().empty()) << refusal.scale;
        EXPECT_EQ(boxes.Boxes().back().text, LoadResString(refusal.text)) << refusal.scale;
        EXPECT_TRUE(dialog.isVisible());
    }
    // With the count taken first, the check below proves that the bad corner brings exactly one
    // more box.
    const std::size_t shown = boxes.Boxes().size();
    // A usable scale goes back in first, so that the corner text is the only thing left for OK to
    // refuse.
    dialog.SetDlgItemText(CImageAreaDialog::kScale, QStringLiteral("1:100000"));
    dialog.SetDlgItemText(CImageAreaDialog::kCorner1Edit1, QStringLiteral("north-ish"));
    Press(dialog);
    ASSERT_EQ(boxes.Boxes().size(), shown + 1);
    EXPECT_EQ(boxes.Boxes().back().text, LoadResString(8211));
    EXPECT_TRUE(dialog.isVisible());

    // Good corners typed the other way round come back normalised.
    dialog.GetPanel(0)->SetPosition(Corner(m_wgs84, 50.9, 7.8));
    dialog.GetPanel(1)->SetPosition(Corner(m_wgs84, 50.6, 7.1));
    Press(dialog);
    EXPECT_EQ(dialog.result(), plat::ui::IDC_OK);
    const tExtents area = dialog.GetArea();
    // A tolerance of 1e-7 radians is about 0.6 m on the ground.
    EXPECT_NEAR(area.x1, 7.1 * kDegree, 1e-7);
    EXPECT_NEAR(area.y1, 50.6 * kDegree, 1e-7);
    EXPECT_NEAR(area.x2, 7.8 * kDegree, 1e-7);
    EXPECT_NEAR(area.y2, 50.9 * kDegree, 1e-7);
}

TEST_F(ImageAreaDialogTest, TheWholeWorldKeepsItsWidth)
{
    // A service of the whole world, -180 to 180 degrees: the start scale
    // follows its true width, and OK hands the whole width back.
    CImageAreaDialog dialog(DegreesArea(-180, -90, 180, 90), m_wgs84, nullptr);
    ASSERT_TRUE(dialog.Create());
    // One step earlier, at 1:10,000,000, the image would measure 11360 by 5671 pixels.
    EXPECT_EQ(dialog.GetScale().GetGround(), 1e8);
    EXPECT_EQ(dialog.GetImageWidth(), 1136);
    EXPECT_EQ(dialog.GetImageHeight(), 568);
    if (const QByteArray folder = qgetenv("VELMOR_SCREENSHOT_DIR"); !folder.isEmpty()) {
        EXPECT_TRUE(dialog.grab().save(QString::fromLocal8Bit(folder)
                                       + QStringLiteral("/image-area-world.png")));
    }
    Press(dialog);
    ASSERT_EQ(dialog.result(), plat::ui::IDC_OK);
    const tExtents area = dialog.GetArea();
    // West and east are the same meridian, so folding -180 into 180 would leave an area of no
    // width; the signs of both edges have to survive the way through the panels.
    EXPECT_NEAR(area.x1, -std::numbers::pi, 1e-9);
    EXPECT_NEAR(area.x2, std::numbers::pi, 1e-9);
    EXPECT_NEAR(area.y1, -std::numbers::pi / 2, 1e-9);
    EXPECT_NEAR(area.y2, std::numbers::pi / 2, 1e-9);
}

TEST_F(ImageAreaDialogTest, CornersThatAreNoPositionsEndTheStart)
{
    tExtents unknown;
    // Finite as radians, but beyond the range of a double once turned into degrees.
    unknown.Set(1e308, 1e308, 1e308, 1e308);
    CImageAreaDialog dialog(unknown, m_wgs84, nullptr);
    ASSERT_TRUE(dialog.Create());
    // One step, then the first failure ends the search.
    EXPECT_EQ(dialog.GetScale().GetGround(), 1000.0);
    // With no size computed, the width stays 0 and the size text stays empty; Create itself still
    // succeeds.
    EXPECT_EQ(dialog.GetImageWidth(), 0);
    EXPECT_TRUE(dialog.GetDlgItemText(CImageAreaDialog::kSizeText).isEmpty());
}
