#include "AppTestSupport.h"
#include "BackgroundsAppTest.h"
#include "MapWindowSize.h"
#include "app/VelmorDoc.h"
#include "backgrounds/BackgroundEntry.h"
#include "backgrounds/BackgroundManager.h"
#include "backgrounds/WmsPeers.h"
#include "backgrounds/ui/BackgroundFilesDialog.h"
#include "backgrounds/ui/BackgroundLayersDialog.h"
#include "comui/ui/SelectCoordSys.h"
#include "core/messages/ResString.h"
#include "gui/LarunFileDialogBase.h"
#include "mapview/BufferedArtistView.h"
#include "mapview/MapDrawnWatch.h"
#include "mapview/artists/ArtistManager.h"
#include "mapview/ui/ArtistViewWidget.h"
#include "mapview/ui/MapView.h"
#include "platform/user/MessageBoxRecorder.h"
#include "resources/ResourceIds.h"
#include "support/MexicoSurvey.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <vector>

// The program with backgrounds the user adds through the Backgrounds
// command and its file dialog: two shapefiles, a DXF drawing and an image
// (beside an LZW image, which is refused), and an internet map of a
// MapProxy peer on the loopback that the list already holds, under a data
// file whose points lie on the shapefile's points; then the styles dialog,
// then a second start that brings them back with one OK, the vectors from
// their caches while their sources hold garbage, then a change of the
// map's system to UTM 32N. On an X server of its own (xvfb-run); the
// offscreen platform skips it.

namespace {

using velmor::test::kRadiansPerDegree;

class BackgroundsAcceptance : public tBackgroundsAppTest
{
protected:
    void SetUp() override
    {
        StartPeers();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_NO_FATAL_FAILURE(ForgetEarlierRuns());
        ASSERT_NO_FATAL_FAILURE(ListInternetMap());
        // Copies in a folder of the test's own: the restart overwrites the
        // vector sources.
        m_dir = velmor::test::MakeTempDir();
        const QString fixtures =
            qEnvironmentVariable("VELMOR_SOURCE_DIR") + QStringLiteral("/tests/fixtures/");
        const QStringList copies = {"backgrounds/shp/generated/ogr2ogr/pts.shp",
                                    "backgrounds/shp/generated/ogr2ogr/pts.shx",
                                    "backgrounds/shp/generated/ogr2ogr/pts.dbf",
                                    "backgrounds/shp/generated/ogr2ogr/pts.prj",
                                    "backgrounds/shp/generated/ogr2ogr/pts.cpg",
                                    "backgrounds/shp/generated/ogr2ogr/polys.shp",
                                    "backgrounds/shp/generated/ogr2ogr/polys.shx",
                                    "backgrounds/shp/generated/ogr2ogr/polys.dbf",
                                    "backgrounds/shp/generated/ogr2ogr/polys.prj",
                                    "readers/dxf/generated__shpdxf_lines.dxf",
                                    "backgrounds/georef/ll.tif",
                                    "backgrounds/georef/ll.tfw",
                                    "readers/image/georef/gdal/ll_lzw.tif",
                                    "readers/image/georef/gdal/ll_lzw.tfw"};
        for (const QString& copy : copies) {
            const QString to = m_dir + u'/' + QFileInfo(copy).fileName();
            ASSERT_TRUE(QFile::copy(fixtures + copy, to)) << copy.toStdString();
            QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
        m_files = {QStringLiteral("generated__shpdxf_lines.dxf"), QStringLiteral("ll.tif"),
                   QStringLiteral("ll_lzw.tif"), QStringLiteral("polys.shp"),
                   QStringLiteral("pts.shp")};
        // Data points where the shapefile has its points.
        std::vector<velmor::test::tMexicoFeature> features;
        for (const QPointF& point : {QPointF(7.1, 50.7), QPointF(7.2, 50.75), QPointF(7.3, 50.8)}) {
            features.push_back({QStringLiteral("cities"), QStringLiteral("P"), {point}});
        }
        m_path = m_dir + QStringLiteral("/points.rvx");
        ASSERT_TRUE(velmor::test::WriteMexicoSurvey(m_path, features));
    }

    void TearDown() override
    {
        Stop();
        m_peers.reset();
    }

    /// The MapProxy peer's roads in WGS 84 as an internet map of the
    /// program's list, not ticked, written by the program's own list.
    void ListInternetMap() const
    {
        CBackgroundEntryList list(CBackgroundList::ProgramListName());
        list.LoadFromRegistry();
        auto entry = std::make_unique<CBackgroundEntry>(m_url, false, list.GetName());
        entry->kind = background_kind::kInternet;
        entry->units = 1;
        entry->SetServerType(CBackgroundEntry::kOpenGis);
        entry->SetServiceUrl(m_url);
        entry->SetServiceCoordSys(QStringLiteral("EPSG:4326"));
        entry->SetServiceLayers(QStringLiteral("roads"));
        static_cast<void>(entry->SetCoordinateSystem(CtCoordinateSystem::FromEpsg(4326)));
        list.Append(std::move(entry));
        ASSERT_TRUE(list.SaveToRegistry());
    }

    /// The pixel where the view puts the model point now.
    [[nodiscard]] QPointF PixelOf(const QPointF& model) const
    {
        const tMatrix& toModel = m_view->GetArtistView().GetDeviceToModel();
        return toModel.Inverse().TransformPoint(model.x(), model.y());
    }
    /// The picture, every layer drawn anew, once `ready` holds for it (the
    /// last one after 30 s).
    [[nodiscard]] QImage PictureWhen(const std::function<bool(const QImage&)>& ready) const
    {
        // Every drawing thread of the view says when it has drawn
        // everything; then the window shows it.
        velmor::test::MapDrawnWatch watch;
        EXPECT_GE(watch.WatchAll(m_view->GetArtistView()), 1U);
        m_view->GetArtistView().MarkAllPending();
        m_view->GetArtistView().InvalidateView();
        EXPECT_TRUE(watch.WaitForAllDrawn());
        QImage now;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                now = Picture();
                return !now.isNull() && ready(now);
            },
            30000))
            << "the picture did not come";
        return now;
    }
    /// Whether a pixel within `reach` of `at` is of the colour.
    [[nodiscard]] static bool NearPixel(const QImage& image,
                                        const QPointF& at,
                                        const std::function<bool(QRgb)>& match,
                                        int reach = 1)
    {
        const QPoint centre = at.toPoint();
        for (int dy = -reach; dy <= reach; ++dy) {
            for (int dx = -reach; dx <= reach; ++dx) {
                const QPoint p = centre + QPoint(dx, dy);
                if (image.rect().contains(p) && match(image.pixel(p) | 0xff000000U)) {
                    return true;
                }
            }
        }
        return false;
    }
    /// The vector sources overwritten with garbage of their size, their
    /// times as they were: only the caches can draw them.
    void SpoilVectorSources() const
    {
        for (const char* name : {"pts.shp", "pts.shx", "pts.dbf", "polys.shp", "polys.shx",
                                 "polys.dbf", "generated__shpdxf_lines.dxf"}) {
            QFile file(m_dir + u'/' + QString::fromLatin1(name));
            ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << name;
            const QDateTime modified = file.fileTime(QFileDevice::FileModificationTime);
            const QDateTime accessed = file.fileTime(QFileDevice::FileAccessTime);
            const qint64 size = file.size();
            ASSERT_TRUE(file.seek(0));
            ASSERT_EQ(file.write(QByteArray(size, '\xA5')), size);
            file.close();
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            EXPECT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
            EXPECT_TRUE(file.setFileTime(accessed, QFileDevice::FileAccessTime));
        }
    }
    void Save(const QImage& image, const QString& name) const
    {
        static_cast<void>(image.save(velmor::test::OutputFolder() + u'/' + name));
    }

    /// Whether the peer's red road lies at each place (degrees) within two
    /// pixels: the road is three pixels wide, and the drawing's line of the
    /// same road may cover its middle.
    [[nodiscard]] bool RoadsAt(const QImage& picture, const std::vector<QPointF>& places) const
    {
        return std::all_of(places.begin(), places.end(), [&](const QPointF& place) {
            return NearPixel(picture, PixelOf(place * kRadiansPerDegree), &IsRed, 2);
        });
    }

    QString m_dir;
    QStringList m_files;  // in m_dir
};

/// The peer's road "road" runs from (7.0, 50.6) through (7.2, 50.7) to
/// (7.4, 50.65): the place at `t` of the way along its first leg (t < 1)
/// or its second (t - 1 of the way).
QPointF AlongRoad(double t)
{
    return t < 1.0 ? QPointF(7.0 + 0.2 * t, 50.6 + 0.1 * t)
                   : QPointF(7.2 + 0.2 * (t - 1.0), 50.7 - 0.05 * (t - 1.0));
}

TEST_F(BackgroundsAcceptance, AddedBackgroundsLieUnderTheDataAndComeBackWithOneOk)
{
    Start();
    const QImage before = DrawnPicture();
    ASSERT_FALSE(before.isNull());
    const QRgb paper = before.pixel(0, 0);
    Save(before, QStringLiteral("backgrounds-before.png"));

    plat::MessageBoxRecorder boxes;
    WhenModal<CBackgroundFilesDlg>([this](CBackgroundFilesDlg& dialog) {
        CCheckListCtrl& list = *dialog.GetList();
        ASSERT_EQ(list.count(), 1);
        EXPECT_EQ(list.item(0)->text(), m_url);
        EXPECT_EQ(list.GetState(0), CCheckListCtrl::kUnticked);
        // Add: the file dialog, the five files typed into its name field.
        WhenModal<QFileDialog>([this](QFileDialog& files) {
            // The program's own file dialog, with its title.
            EXPECT_NE(dynamic_cast<tLarunFileDialogBase*>(&files), nullptr);
            EXPECT_EQ(files.windowTitle(), LoadResString(4141));
            files.setDirectory(m_dir);
            auto* name = files.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (name == nullptr) {
                ADD_FAILURE() << "no file name field";
                files.reject();
                return;
            }
            name->setText(QStringLiteral("\"") + m_files.join(QStringLiteral("\" \""))
                          + QStringLiteral("\""));
            static_cast<void>(files.grab().save(velmor::test::OutputFolder()
                                                + QStringLiteral("/backgrounds-file-dialog.png")));
            static_cast<QDialog&>(files).accept();
        });
        QTest::mouseClick(dialog.GetItem<QAbstractButton>(CBackgroundFilesDlg::kAddId),
                          Qt::LeftButton);
        ASSERT_EQ(list.count(), 6);
        int internet = -1;
        for (int row = 0; row < list.count(); ++row) {
            internet = list.item(row)->text() == m_url ? row : internet;
        }
        ASSERT_GE(internet, 0);
        // The files' rows selected, WGS 84 given by the system button.
        list.selectAll();
        list.item(internet)->setSelected(false);
        bool chosen = false;
        QTimer::singleShot(0, [&chosen] {
            auto* choose = dynamic_cast<CSelectCoordSysDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(choose, nullptr);
            choose->ShowKind(CSelectCoordSysDialog::kGeographic,
                             CtCoordinateSystem::FromEpsg(4326));
            chosen = true;
            choose->accept();
        });
        QTest::mouseClick(dialog.GetItem<QAbstractButton>(CBackgroundFilesDlg::kCoordSysId),
                          Qt::LeftButton);
        EXPECT_TRUE(chosen);
        // The internet map ticked by a click on its state image.
        const QRect internetRow = list.visualItemRect(list.item(internet));
        QTest::mouseClick(
            list.viewport(), Qt::LeftButton, {},
            QPoint(internetRow.left() + CCheckListCtrl::kImageWidth / 2, internetRow.center().y()));
        EXPECT_EQ(list.GetState(internet), CCheckListCtrl::kTicked);
        EXPECT_FALSE(dialog.IsReadOnly());
        static_cast<void>(dialog.grab().save(velmor::test::OutputFolder()
                                             + QStringLiteral("/backgrounds-dialog.png")));
        QTest::mouseClick(dialog.GetItem<QAbstractButton>(plat::ui::IDC_OK), Qt::LeftButton);
    });
    ASSERT_TRUE(m_app->GetMainFrame()->RouteCommand(cmd::ID_BACKGROUNDS));
    ASSERT_NE(Manager(), nullptr);
    // The LZW image is refused with a question naming it; Yes loads the rest.
    const auto lzwQuestions = [](const plat::MessageBoxRecorder& recorder) {
        return std::count_if(recorder.Boxes().begin(), recorder.Boxes().end(),
                             [](const plat::MessageBoxRecorder::Box& box) {
                                 return box.text.contains(QStringLiteral("ll_lzw.tif"));
                             });
    };
    EXPECT_EQ(lzwQuestions(boxes), 1);
    ASSERT_EQ(Manager()->GetLoaded().GetCount(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        const CtCoordinateSystem* system = Manager()->GetLoaded().At(i).GetCoordinateSystem();
        ASSERT_NE(system, nullptr);
        EXPECT_TRUE(system->Equals(CtCoordinateSystem::FromEpsg(4326)));
    }
    EXPECT_TRUE(IsEnabled(*m_app->GetMainFrame(), cmd::ID_BACKGROUND_LAYERS));

    // The Map shows the data's points: the part of the road below (7.2,
    // 50.7), both legs a little before and after that corner.
    const std::vector<QPointF> roadInView = {AlongRoad(0.95), AlongRoad(1.1)};
    const QImage after = DrawnPicture();
    Save(after, QStringLiteral("backgrounds-after.png"));
    for (const QPointF& place : roadInView) {
        const QPointF at = PixelOf(place * kRadiansPerDegree);
        EXPECT_TRUE(after.rect().adjusted(2, 2, -2, -2).contains(at.toPoint()))
            << place.x() << "," << place.y();
        EXPECT_TRUE(NearPixel(after, at, &IsRed, 2))
            << place.x() << "," << place.y() << " at " << at.x() << "," << at.y();
    }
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
    // drawing's layers takes its black lines (below the polygon, over the
    // internet map's red road) off the map.
    const auto drawingPixels = [](const QImage& image) {
        int count = 0;
        for (int y = image.height() - 20; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                count += std::max({qRed(c), qGreen(c), qBlue(c)}) < 100 ? 1 : 0;
            }
        }
        return count;
    };
    ASSERT_GT(drawingPixels(after), 0);
    WhenModal<CBackgroundLayersDlg>([](CBackgroundLayersDlg& dialog) {
        CBackgroundLayerList& list = *dialog.GetList();
        EXPECT_GE(list.count(), 3);
        static_cast<void>(dialog.grab().save(velmor::test::OutputFolder()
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
    const QImage hidden = DrawnPicture();
    Save(hidden, QStringLiteral("backgrounds-hidden.png"));
    // The road shows where the line covered it; the rest stays.
    EXPECT_TRUE(RoadsAt(hidden, roadInView));
    EXPECT_EQ(drawingPixels(hidden), 0);

    // A second start shows none; the list shows all six ticked, and one
    // OK loads them again: the vectors from their caches, their sources now
    // garbage.
    Stop();
    SpoilVectorSources();
    Start();
    ASSERT_NE(Manager(), nullptr);
    EXPECT_EQ(Manager()->GetLoaded().GetCount(), 0u);
    EXPECT_FALSE(IsEnabled(*m_app->GetMainFrame(), cmd::ID_BACKGROUND_LAYERS));
    const QImage restarted = DrawnPicture();
    WhenModal<CBackgroundFilesDlg>([](CBackgroundFilesDlg& dialog) {
        ASSERT_EQ(dialog.GetList()->count(), 6);
        for (int row = 0; row < 6; ++row) {
            EXPECT_EQ(dialog.GetList()->GetState(row), CCheckListCtrl::kTicked);
        }
        QTest::mouseClick(dialog.GetItem<QAbstractButton>(plat::ui::IDC_OK), Qt::LeftButton);
    });
    plat::MessageBoxRecorder againBoxes;
    ASSERT_TRUE(m_app->GetMainFrame()->RouteCommand(cmd::ID_BACKGROUNDS));
    EXPECT_EQ(lzwQuestions(againBoxes), 1);
    ASSERT_EQ(Manager()->GetLoaded().GetCount(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        const auto& entry = static_cast<const CBackgroundEntry&>(Manager()->GetLoaded().At(i));
        if (entry.kind == background_kind::kInternet) {
            EXPECT_EQ(entry.fileName, m_url);
            continue;
        }
        if (background_kind::IsRasterKind(entry.kind)) {
            EXPECT_TRUE(entry.fileName.endsWith(QStringLiteral("/ll.tif")));
            continue;
        }
        EXPECT_EQ(entry.GetLoadedKind(), 8) << entry.fileName.toStdString();
        EXPECT_TRUE(entry.GetLoadedFileName().endsWith(QStringLiteral(".FBK")));
    }
    const QImage again = DrawnPicture();
    EXPECT_NE(again, restarted);
    Save(again, QStringLiteral("backgrounds-again.png"));

    // The files' whole extent (the internet map's service covers the
    // world): the image's centre pixel where its world file puts it, in
    // the colour tiff2rgba decodes there.
    // Where the map shows the image smaller than its pixels, a view pixel
    // shows the source pixel under its own centre, which may be a
    // neighbour of the centre pixel: the 3 x 3 source pixels around it, as
    // tiff2rgba decodes them, all count.
    const QRgb centreColour = qRgb(73, 15, 13);
    const std::array<QRgb, 9> aroundCentre = {
        qRgb(76, 49, 29),  qRgb(83, 50, 27), qRgb(76, 25, 19), qRgb(83, 81, 49), centreColour,
        qRgb(123, 47, 36), qRgb(83, 83, 56), qRgb(97, 70, 39), qRgb(111, 71, 49)};
    const auto nearCentre = [&](QRgb c) {
        return std::find(aroundCentre.begin(), aroundCentre.end(), c | 0xff000000U)
               != aroundCentre.end();
    };
    const QPointF centre(7.0785 * kRadiansPerDegree, 50.9245 * kRadiansPerDegree);
    tExtents files(1);
    files.Set(7.0 * kRadiansPerDegree, 50.6 * kRadiansPerDegree, 7.8 * kRadiansPerDegree,
              51.0 * kRadiansPerDegree);
    m_view->GetArtistView().ZoomToExtents(files);
    const auto inked = [paper](QRgb c) {
        return c != (paper | 0xff000000U);
    };
    // Beside it, the polygons' corners that lie outside the image (its
    // world file and 157 x 151 pixels put it over 7.0..7.157 east,
    // 50.849..51.0 north): the image shares the vectors' buffer and must
    // leave what lies beside it.
    const std::vector<QPointF> besideImage = {{7.0, 50.6}, {7.4, 50.6}, {7.6, 50.7}, {7.8, 50.7}};
    const auto vectorsShown = [&](const QImage& picture) {
        return std::all_of(besideImage.begin(), besideImage.end(), [&](const QPointF& corner) {
            return NearPixel(picture, PixelOf(corner * kRadiansPerDegree), inked);
        });
    };
    // The road's legs halfway, below the image.
    const std::vector<QPointF> roadHalfway = {AlongRoad(0.5), AlongRoad(1.5)};
    const QImage whole = PictureWhen([&](const QImage& picture) {
        return NearPixel(picture, PixelOf(centre), nearCentre) && vectorsShown(picture)
               && RoadsAt(picture, roadHalfway);
    });
    Save(whole, QStringLiteral("backgrounds-whole.png"));
    for (const QPointF& place : roadHalfway) {
        const QPointF at = PixelOf(place * kRadiansPerDegree);
        EXPECT_TRUE(NearPixel(whole, at, &IsRed, 2))
            << place.x() << "," << place.y() << " at " << at.x() << "," << at.y();
    }
    ASSERT_TRUE(whole.rect().contains(PixelOf(centre).toPoint()));
    EXPECT_TRUE(NearPixel(whole, PixelOf(centre), nearCentre))
        << PixelOf(centre).x() << "," << PixelOf(centre).y();
    for (const QPointF& corner : besideImage) {
        const QPointF at = PixelOf(corner * kRadiansPerDegree);
        EXPECT_TRUE(whole.rect().contains(at.toPoint())) << corner.x() << "," << corner.y();
        EXPECT_TRUE(NearPixel(whole, at, inked))
            << corner.x() << "," << corner.y() << " at " << at.x() << "," << at.y();
    }

    // UTM 32N: the vectors are converted (from their caches) and lie where
    // cs2cs puts their vertices; the image and the internet map are dropped.
    plat::MessageBoxRecorder utmBoxes({plat::IDYES});
    QTimer::singleShot(0, [] {
        auto* dialog = dynamic_cast<CSelectCoordSysDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->ShowKind(CSelectCoordSysDialog::kProjected, CtCoordinateSystem::Utm(32, true));
        dialog->accept();
    });
    ASSERT_TRUE(m_app->GetMainFrame()->RouteCommand(cmd::ID_COORDINATE_SYSTEM));
    ASSERT_EQ(Manager()->GetLoaded().GetCount(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(background_kind::IsRasterKind(Manager()->GetLoaded().At(i).kind));
        EXPECT_NE(Manager()->GetLoaded().At(i).kind, background_kind::kInternet);
    }
    ASSERT_TRUE(m_app->GetMainFrame()->RouteCommand(cmd::ID_FULL_EXTENT));
    // cs2cs EPSG:4326 EPSG:32632 (PROJ 9.1.1) of polys.shp's corners.
    struct tCorner
    {
        double lon, lat, east, north;
    };
    const std::vector<tCorner> corners = {{7.4, 50.6, 386768.918, 5606566.749},
                                          {7.0, 50.9, 359365.166, 5640609.793},
                                          {7.6, 50.7, 401132.356, 5617399.420},
                                          {7.8, 50.7, 415255.865, 5617151.398}};
    const QImage utm = PictureWhen([&](const QImage& picture) {
        return std::all_of(corners.begin(), corners.end(), [&](const tCorner& c) {
            return NearPixel(picture, PixelOf(QPointF(c.east, c.north)), inked);
        });
    });
    Save(utm, QStringLiteral("backgrounds-utm.png"));
    for (const tCorner& c : corners) {
        const QPointF at = PixelOf(QPointF(c.east, c.north));
        EXPECT_TRUE(utm.rect().contains(at.toPoint())) << c.lon << "," << c.lat;
        EXPECT_TRUE(NearPixel(utm, at, inked))
            << c.lon << "," << c.lat << " at " << at.x() << "," << at.y();
    }
    // No pixel of the internet map's red nor of the image's colours is left.
    EXPECT_EQ(RedPixels(utm), 0);
    bool imageLeft = false;
    for (int y = 0; y < utm.height() && !imageLeft; ++y) {
        for (int x = 0; x < utm.width() && !imageLeft; ++x) {
            imageLeft = nearCentre(utm.pixel(x, y));
        }
    }
    EXPECT_FALSE(imageLeft);
}

}  // namespace
