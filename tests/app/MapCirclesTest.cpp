#include "AppTestSupport.h"
#include "MapWindowSize.h"
#include "app/VelmorDoc.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "data/support/SurveyFixtures.h"
#include "gui/ColourPickerDialog.h"
#include "gui/ColourSwatchButton.h"
#include "mapview/BufferedArtistView.h"
#include "mapview/symbology/FeatureLibrary.h"
#include "mapview/symbology/FeatureSymbology.h"
#include "mapview/ui/ArtistViewWidget.h"
#include "mapview/ui/MapView.h"
#include "mapview/ui/PrecisionStylePickerDialog.h"
#include "platform/gdi/ColorRef.h"
#include "platform/gdi/SysColors.h"
#include "platform/user/MessageBoxRecorder.h"
#include "resources/ResourceIds.h"

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The precision circles shown through the main frame's command: the picker's
// choice goes into the library and the symbology, the document has the
// survey display drawn again, and the Map window shows the circles.

namespace {

constexpr QSize kClient(400, 300);

/// A run of three positions outside features, 1.5e-5 rad (about 95 m)
/// apart from south to north; the middle one has a precision of about 9 m.
QByteArray RunWithAPrecisePosition()
{
    using namespace velmor::test;
    RvxBytes file = SurveyHeader();
    SurveyDictionary(file)
        .Record(29, Position(-1.5e-5F, 0.0F, 1.0F, 1.0F))
        .Record(22, Quality(2.0F, 4.0F))
        .Record(29, Position(0.0F, 0.0F, 1.0F, 2.0F))
        .Record(29, Position(1.5e-5F, 0.0F, 1.0F, 3.0F));
    const Bytes bytes = file.Get();
    return {reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())};
}

/// The program started on that file in UTM zone 31 north, with the Map
/// window open and fitted to the run.
class MapCircles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ForgetLayout();
        // The default styles, not those that an earlier test of the binary
        // saved in the configuration folder (missing on a fresh start).
        static_cast<void>(
            QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                          + QStringLiteral("/velmor/feature.bin")));
        const QString path = velmor::test::MakeTempDir() + QStringLiteral("/run.rvx");
        velmor::test::WriteFile(path, RunWithAPrecisePosition());
        ASSERT_TRUE(StartOnFile(m_app, path, CtCoordinateSystem::Utm(31, true)));
        m_frame = m_app->GetMainFrame();
        ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_MAP));
        m_view = m_app->GetWindowManager()->FindView<CMapView>();
        ASSERT_NE(m_view, nullptr);
        SetMapClientSize(*m_view, kClient);
        ASSERT_TRUE(m_view->HasMapData());
        ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_FULL_EXTENT));
    }
    void TearDown() override
    {
        if (m_app) {
            // The circles' style goes with the test.
            (void)QFile::remove(CFeatureLibrary::GetPath());
            (void)m_app->ExitInstance();
            m_app.reset();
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
    /// The picture once it passes the test (or after a minute): the drawing
    /// threads post their layers as they finish.
    [[nodiscard]] QImage PictureWhen(const std::function<bool(const QImage&)>& ready) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        QImage picture = Picture();
        while (!ready(picture) && std::chrono::steady_clock::now() < deadline) {
            QTimer wake;
            wake.start(50);
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            picture = Picture();
        }
        return picture;
    }
    /// How far right (+1) or left (-1) of the pixel the colour lies first
    /// along its row, from 6 pixels out (clear of the position's marker)
    /// to the window's edge; nothing when it does not.
    static std::optional<int> Reach(const QImage& picture, QPoint from, int step, QRgb colour)
    {
        for (int distance = 6;; ++distance) {
            const QPoint at(from.x() + step * distance, from.y());
            if (!picture.rect().contains(at)) {
                return std::nullopt;
            }
            if ((picture.pixel(at) & 0x00FFFFFFU) == (colour & 0x00FFFFFFU)) {
                return distance;
            }
        }
    }

    /// The first pixel of ink within two pixels of the point.
    static std::optional<QPoint> Marker(const QImage& picture, QPoint point)
    {
        const QRgb window = plat::ColorRefToQRgb(plat::GetSysColor(plat::kColorWindow));
        for (int y = point.y() - 2; y <= point.y() + 2; ++y) {
            for (int x = point.x() - 2; x <= point.x() + 2; ++x) {
                if ((picture.pixel(x, y) & 0x00FFFFFFU) != (window & 0x00FFFFFFU)) {
                    return QPoint(x, y);
                }
            }
        }
        return std::nullopt;
    }
    static QRgb Swatch(int swatch)
    {
        const tColor colour = CColourPickerDialog::GetPaletteColour(swatch);
        return qRgb(colour.GetRed(), colour.GetGreen(), colour.GetBlue());
    }
    /// Runs the precision circle command: the picker takes the swatch and
    /// the shown flag, then OK.
    void Pick(int swatch, bool shown)
    {
        WhenModal<CPrecisionStylePickerDialog>(
            [swatch, shown](CPrecisionStylePickerDialog& picker) {
                picker.GetSwatch(swatch)->click();
                picker.GetItem<QCheckBox>(CStylePickerDialog::kCheckId)->setChecked(shown);
                picker.GetItem<QPushButton>(plat::ui::IDC_OK)->click();
            });
        ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_PRECISION_CIRCLE_STYLE));
    }

    plat::MessageBoxRecorder m_boxes;
    std::unique_ptr<tTestApp> m_app;
    CVelmorFrameWnd* m_frame = nullptr;
    CMapView* m_view = nullptr;
};

TEST_F(MapCircles, TheCommandShowsTheCircleAroundThePositionWithAPrecision)
{
    CVelmorDoc& document = *m_app->GetDocument();
    ASSERT_EQ(document.GetSymbology().GetPrecisionCircleEntry()->GetVisible(), 0)
        << "the circles start hidden";
    // The fit puts the middle of the run, the position with the precision,
    // in the middle of the window: its marker is drawn there.
    const QPoint centre(kClient.width() / 2, kClient.height() / 2);
    const QImage before =
        PictureWhen([&](const QImage& picture) { return Marker(picture, centre).has_value(); });
    const std::optional<QPoint> marker = Marker(before, centre);
    ASSERT_TRUE(marker.has_value());

    constexpr int kSwatch = 4;
    const QRgb ink = Swatch(kSwatch);
    EXPECT_FALSE(Reach(before, *marker, 1, ink).has_value());
    EXPECT_FALSE(Reach(before, *marker, -1, ink).has_value());

    // The picker: the swatch, shown, OK.
    Pick(kSwatch, true);
    CFeatureLibrary saved;
    ASSERT_TRUE(saved.Load(nullptr));
    EXPECT_EQ(saved.GetDefaultStyle(6)->GetVisible(), 1);

    // The circle: the chosen ink as far east as west of the position's
    // marker (their centres a pixel apart at most).
    const auto circled = [&](QRgb colour) {
        return [&, colour](const QImage& picture) {
            return Reach(picture, *marker, 1, colour).has_value()
                   && Reach(picture, *marker, -1, colour).has_value();
        };
    };
    const QImage after = PictureWhen(circled(ink));
    const std::optional<int> east = Reach(after, *marker, 1, ink);
    const std::optional<int> west = Reach(after, *marker, -1, ink);
    ASSERT_TRUE(east.has_value() && west.has_value());
    EXPECT_NEAR(*east, *west, 2);
    // 9 m or more (the confidence level scales it) at about a pixel and a
    // third a metre.
    EXPECT_GE(*east, 8);
    EXPECT_LT(*east, 120);

    // Another colour, still shown: the circle takes it where it was.
    constexpr int kOther = 10;
    Pick(kOther, true);
    const QImage recoloured = PictureWhen(circled(Swatch(kOther)));
    EXPECT_EQ(Reach(recoloured, *marker, 1, Swatch(kOther)), east);
    EXPECT_EQ(Reach(recoloured, *marker, -1, Swatch(kOther)), west);
    EXPECT_FALSE(Reach(recoloured, *marker, 1, ink).has_value());
}

}  // namespace
