#pragma once

#include "AppTestSupport.h"
#include "MapWindowSize.h"
#include "app/VelmorDoc.h"
#include "backgrounds/BackgroundEntry.h"
#include "backgrounds/BackgroundManager.h"
#include "backgrounds/InternetBackgrounds.h"
#include "backgrounds/WmsPeers.h"
#include "backgrounds/webmap/MapServerProxy.h"
#include "backgrounds/webmap/WebMapLayer.h"
#include "mapview/ArtistLayer.h"
#include "mapview/BufferedArtistView.h"
#include "mapview/MapDrawnWatch.h"
#include "mapview/artists/ArtistManager.h"
#include "mapview/ui/ArtistViewWidget.h"
#include "mapview/ui/MapView.h"
#include "platform/user/MessageBoxRecorder.h"
#include "resources/ResourceIds.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QSize>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

/// The program started on a data file in WGS 84 with its Map window open
/// at a fixed size, as the background acceptance tests drive it: the
/// program, its Map, the background manager and what the Map shows.
class tBackgroundsAppTest : public ::testing::Test
{
protected:
    static constexpr QSize kClient{640, 480};

    void TearDown() override { Stop(); }

    /// Under an X server of its own (xvfb-run) only, with the MapProxy peer
    /// started (`m_url` its service); skipped, naming the package, where a
    /// peer is missing. Callers return on `IsSkipped()` or a fatal failure.
    void StartPeers()
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
            GTEST_SKIP() << "runs under xvfb-run";
        }
        const QString missing = velmor::test::tWmsPeers::Missing();
        if (!missing.isEmpty()) {
            GTEST_SKIP() << missing.toStdString();
        }
        m_peers = std::make_unique<velmor::test::tWmsPeers>();
        QString failure;
        ASSERT_TRUE(m_peers->Start(failure)) << failure.toStdString();
        m_url = QString::fromStdString(m_peers->MapProxyUrl());
    }

    /// A start as on a fresh home: no window layout and no backgrounds that
    /// an earlier test of this process left in the program's list.
    static void ForgetEarlierRuns()
    {
        ForgetLayout();
        CBackgroundEntryList none(CBackgroundList::ProgramListName());
        ASSERT_TRUE(none.SaveToRegistry());
    }

    /// The program's list holds the map of "roads" and "points" of the
    /// stub WMS at `url` (MapClientTestSupport's ServeStubWms).
    static void StoreStubMap(const std::string& url)
    {
        auto proxy = std::make_unique<CMapServerProxy>(CMapServerProxy::kOpenGIS, url, true);
        ASSERT_EQ(proxy->LoadServiceInfo(), 0);
        ASSERT_EQ(proxy->SetCoordSys("EPSG:4326"), 0);
        ASSERT_EQ(proxy->SelectLayers("roads,points"), 0);
        CBackgroundEntryList list(CBackgroundList::ProgramListName());
        list.Append(internet_background::NewEntry(std::move(proxy),
                                                  CtCoordinateSystem::FromEpsg(4326),
                                                  CBackgroundList::ProgramListName(), 1));
        ASSERT_TRUE(list.SaveToRegistry());
    }

    /// Starts the program on `m_path` (no message box allowed), opens the
    /// Map where the last run left it closed, and fits the data.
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
    /// Roads of the MapProxy peer's map are drawn in red.
    [[nodiscard]] static bool IsRed(QRgb pixel)
    {
        return qRed(pixel) > 150 && qGreen(pixel) < 90 && qBlue(pixel) < 90;
    }
    [[nodiscard]] static int RedPixels(const QImage& image)
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                count += IsRed(image.pixel(x, y)) ? 1 : 0;
            }
        }
        return count;
    }
    /// The Map's picture once all it shows is drawn: every layer of the
    /// view drawn anew and its drawing finished (each drawing thread's own
    /// "drawing finished", and none begun again), the view owing no work,
    /// and each internet map showing the image of the view as it stands
    /// (arrived, and drawn whole by the map's latest drawing).
    [[nodiscard]] QImage DrawnPicture() const
    {
        tBufferedArtistView& view = m_view->GetArtistView();
        velmor::test::MapDrawnWatch watch;
        EXPECT_GE(watch.WatchAll(view), 1U);
        view.MarkAllPending();
        view.InvalidateView();
        const auto internetMapsShown = [&] {
            if (Manager() == nullptr) {
                return true;
            }
            CBackgroundEntryList& loaded = Manager()->GetLoaded();
            for (std::size_t i = 0; i < loaded.GetCount(); ++i) {
                const auto& entry = static_cast<const CBackgroundEntry&>(loaded.At(i));
                const tWebMapLayer* layer = entry.GetWebMapLayer();
                const tArtistLayer* port =
                    entry.GetArtist() != nullptr ? view.FindLayer(entry.GetArtist()) : nullptr;
                if (layer != nullptr && port != nullptr && layer->IsEnabled()
                    && (layer->IsRedrawOwed() || !layer->ShowsImageOf(*port))) {
                    return false;
                }
            }
            return true;
        };
        EXPECT_TRUE(watch.WaitUntil([&] { return watch.ViewAtRest(view) && internetMapsShown(); }))
            << "the Map's drawing did not finish: at rest " << watch.AllAtRest() << ", pending "
            << !view.GetPendingRect().isEmpty() << ", owed " << view.HasOwedWork()
            << ", internet maps shown " << internetMapsShown();
        return Picture();
    }
    [[nodiscard]] CBackgroundManager* Manager() const
    {
        return dynamic_cast<CBackgroundManager*>(
            m_app->GetWindowManager()->GetDocument()->GetArtistManager().GetBackgrounds());
    }
    /// The Map's front buffer as it stands.
    [[nodiscard]] QImage Picture() const
    {
        QImage picture;
        m_view->GetMapWindow().GetSurface()->Paint([&picture](const QImage& front) {
            picture = front.convertToFormat(QImage::Format_RGB32);
        });
        return picture;
    }

    std::unique_ptr<tTestApp> m_app;
    CMapView* m_view = nullptr;
    /// The data file the program starts on.
    QString m_path;
    std::unique_ptr<velmor::test::tWmsPeers> m_peers;
    /// The peer's MapProxy service, the internet map's name in the list.
    QString m_url;
};
