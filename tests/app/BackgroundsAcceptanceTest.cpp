#include "AppTestSupport.h"
#include "MapWindowSize.h"
#include "backgrounds/BackgroundEntry.h"
#include "backgrounds/BackgroundManager.h"
#include "backgrounds/ui/BackgroundFilesDialog.h"
#include "backgrounds/ui/BackgroundLayersDialog.h"
#include "mapview/artists/ArtistManager.h"
#include "mapview/ui/ArtistViewWidget.h"
#include "mapview/ui/MapView.h"
#include "platform/user/MessageBoxRecorder.h"
#include "resources/ResourceIds.h"
#include "shell/app/VelmorDoc.h"
#include "support/MexicoSurvey.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

// The program with backgrounds the user adds through the Backgrounds
// command: two shapefiles and a DXF drawing under a data file whose points
// lie on the shapefile's points, then the styles dialog, then a second
// start that brings them back from their caches with one OK. On an X
// server of its own (xvfb-run); the offscreen platform skips it.

namespace {

constexpr QSize kClient(640, 480);

class BackgroundsAcceptance : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
            GTEST_SKIP() << "runs under xvfb-run";
        }
        ForgetLayout();
        const QString shp = qEnvironmentVariable("VELMOR_SOURCE_DIR")
                            + QStringLiteral("/tests/fixtures/backgrounds/shp/generated/ogr2ogr/");
        m_files = {shp + "pts.shp", shp + "polys.shp",
                   qEnvironmentVariable("VELMOR_SOURCE_DIR")
                       + QStringLiteral("/tests/fixtures/readers/dxf/generated__shpdxf_lines.dxf")};
        // Data points where the shapefile has its points.
        std::vector<velmor::test::tMexicoFeature> features;
        for (const QPointF& point : {QPointF(7.1, 50.7), QPointF(7.2, 50.75), QPointF(7.3, 50.8)}) {
            features.push_back({QStringLiteral("cities"), QStringLiteral("P"), {point}});
        }
        m_path = velmor::test::MakeTempDir() + QStringLiteral("/points.rvx");
        ASSERT_TRUE(velmor::test::WriteMexicoSurvey(m_path, features));
    }
    void TearDown() override { Stop(); }

    void Start()
    {
        plat::MessageBoxRecorder boxes;
        ASSERT_TRUE(StartOnFile(m_app, m_path, CtCoordinateSystem::FromEpsg(4326)));
        // A second start opens the Map as the first left it.
        if (!m_app->GetWindowManager()->IsOpen(CWindowManager::kMap)) {
            ASSERT_TRUE(m_app->GetMainFrame()->RouteCommand(cmd::ID_MAP));
        }
        for (const auto& box : boxes.Boxes()) {
            ADD_FAILURE() << box.text.toStdString();
        }
        m_view = m_app->GetWindowManager()->FindView<CMapView>();
        ASSERT_NE(m_view, nullptr);
        SetMapClientSize(*m_view, kClient);
        ASSERT_TRUE(m_app->GetMainFrame()->RouteCommand(cmd::ID_FULL_EXTENT));
        QCoreApplication::processEvents();
    }
    void Stop()
    {
        if (m_app) {
            (void)m_app->ExitInstance();
            m_app.reset();
        }
    }
    [[nodiscard]] CBackgroundManager* Manager() const
    {
        return dynamic_cast<CBackgroundManager*>(
            m_app->GetWindowManager()->GetDocument()->GetArtistManager().GetBackgrounds());
    }
    [[nodiscard]] QImage Picture() const
    {
        QImage picture;
        m_view->GetMapWindow().GetSurface()->Paint([&picture](const QImage& front) {
            picture = front.convertToFormat(QImage::Format_RGB32);
        });
        return picture;
    }
    /// The picture once it has stopped changing after the backgrounds came.
    [[nodiscard]] QImage SettledPictureUnlike(const QImage& before) const
    {
        QImage now;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                m_view->GetMapWindow().update();
                QCoreApplication::processEvents();
                now = Picture();
                return !now.isNull() && now != before;
            },
            30000));
        QImage last;
        static_cast<void>(QTest::qWaitFor(
            [&] {
                last = now;
                static_cast<void>(QTest::qWaitFor([] { return false; }, 300));
                now = Picture();
                return now == last;
            },
            10000));
        return now;
    }
    void Save(const QImage& image, const QString& name) const
    {
        static_cast<void>(image.save(QCoreApplication::applicationDirPath() + u'/' + name));
    }

    std::unique_ptr<tTestApp> m_app;
    CMapView* m_view = nullptr;
    QStringList m_files;
    QString m_path;
};

TEST_F(BackgroundsAcceptance, AddedBackgroundsLieUnderTheDataAndComeBackWithOneOk)
{
    Start();
    const QImage before = Picture();
    ASSERT_FALSE(before.isNull());
    const QRgb paper = before.pixel(0, 0);
    Save(before, QStringLiteral("backgrounds-before.png"));

    plat::MessageBoxRecorder boxes;
    WhenModal<CBackgroundFilesDlg>([this](CBackgroundFilesDlg& dialog) {
        dialog.AddPaths(m_files);
        EXPECT_FALSE(dialog.IsReadOnly());
        static_cast<void>(dialog.grab().save(QCoreApplication::applicationDirPath()
                                             + QStringLiteral("/backgrounds-dialog.png")));
        QTest::mouseClick(dialog.GetItem<QAbstractButton>(plat::ui::IDC_OK), Qt::LeftButton);
    });
    ASSERT_TRUE(m_app->GetMainFrame()->RouteCommand(cmd::ID_BACKGROUNDS));
    ASSERT_NE(Manager(), nullptr);
    ASSERT_EQ(Manager()->GetLoaded().GetCount(), 3u);
    EXPECT_TRUE(IsEnabled(*m_app->GetMainFrame(), cmd::ID_BACKGROUND_LAYERS));

    const QImage after = SettledPictureUnlike(before);
    Save(after, QStringLiteral("backgrounds-after.png"));
    // The data stay on top: every pixel they drew is unchanged.
    int data = 0;
    int background = 0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            if (before.pixel(x, y) != paper) {
                ++data;
                EXPECT_EQ(after.pixel(x, y), before.pixel(x, y)) << x << "," << y;
            } else if (after.pixel(x, y) != paper) {
                ++background;
            }
        }
    }
    EXPECT_GT(data, 0);
    EXPECT_GT(background, 100);

    // Background Layers lists the layers of what was loaded; hiding the
    // drawing's layers takes its lines (below the polygon) off the map.
    const auto drawingPixels = [paper](const QImage& image) {
        int count = 0;
        for (int y = image.height() - 20; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                count += image.pixel(x, y) != paper ? 1 : 0;
            }
        }
        return count;
    };
    ASSERT_GT(drawingPixels(after), 0);
    WhenModal<CBackgroundLayersDlg>([](CBackgroundLayersDlg& dialog) {
        CBackgroundLayerList& list = *dialog.GetList();
        EXPECT_GE(list.count(), 3);
        static_cast<void>(dialog.grab().save(QCoreApplication::applicationDirPath()
                                             + QStringLiteral("/backgrounds-layers.png")));
        for (int row = 0; row < list.count(); ++row) {
            if (list.item(row)->text().startsWith(QStringLiteral("lvl_"))) {
                list.SetChecked(row, false);
            }
        }
        dialog.CheckDlgButton(CBackgroundLayersDlg::kFirstModeId, true);  // as ticked
        QTest::mouseClick(dialog.GetItem<QAbstractButton>(plat::ui::IDC_OK), Qt::LeftButton);
    });
    ASSERT_TRUE(m_app->GetMainFrame()->RouteCommand(cmd::ID_BACKGROUND_LAYERS));
    QImage hidden;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            m_view->GetMapWindow().update();
            QCoreApplication::processEvents();
            hidden = Picture();
            return drawingPixels(hidden) == 0;
        },
        30000));
    Save(hidden, QStringLiteral("backgrounds-hidden.png"));

    // A second start shows none; the list shows all three ticked, and one
    // OK loads them again from their caches.
    Stop();
    Start();
    ASSERT_NE(Manager(), nullptr);
    EXPECT_EQ(Manager()->GetLoaded().GetCount(), 0u);
    EXPECT_FALSE(IsEnabled(*m_app->GetMainFrame(), cmd::ID_BACKGROUND_LAYERS));
    const QImage restarted = Picture();
    WhenModal<CBackgroundFilesDlg>([](CBackgroundFilesDlg& dialog) {
        ASSERT_EQ(dialog.GetList()->count(), 3);
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(dialog.GetList()->GetState(row), CCheckListCtrl::kTicked);
        }
        QTest::mouseClick(dialog.GetItem<QAbstractButton>(plat::ui::IDC_OK), Qt::LeftButton);
    });
    ASSERT_TRUE(m_app->GetMainFrame()->RouteCommand(cmd::ID_BACKGROUNDS));
    ASSERT_EQ(Manager()->GetLoaded().GetCount(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& entry = static_cast<const CBackgroundEntry&>(Manager()->GetLoaded().At(i));
        EXPECT_EQ(entry.GetLoadedKind(), 8) << entry.fileName.toStdString();
        EXPECT_TRUE(entry.GetLoadedFileName().endsWith(QStringLiteral(".FBK")));
    }
    const QImage again = SettledPictureUnlike(restarted);
    Save(again, QStringLiteral("backgrounds-again.png"));
}

}  // namespace
