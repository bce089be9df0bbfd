// The internet map layer in an offscreen two-buffer map window, over a
// client that records its image requests and answers when the test says.
#include "MapClientTestSupport.h"
#include "backgrounds/WebMapLayerSupport.h"
#include "backgrounds/images/BackgroundRasterFile.h"
#include "backgrounds/images/RasterBackgroundItem.h"
#include "backgrounds/webmap/MapServerBase.h"
#include "backgrounds/webmap/MapServerProxy.h"
#include "backgrounds/webmap/OpenGISServer.h"
#include "backgrounds/webmap/WebMapLayer.h"
#include "comui/app/Registry.h"
#include "comui/coord/CoordinateConverter.h"
#include "core/messages/ResString.h"
#include "core/settings/CommonSettings.h"
#include "graphics/displaylist/Artist.h"
#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/DrawingThread.h"
#include "graphics/displaylist/Layer.h"
#include "graphics/items/ItemTypes.h"
#include "graphics/support/ListSupport.h"
#include "mapview/ArtistLayer.h"
#include "mapview/BufferedArtistView.h"
#include "mapview/BufferedLayerPort.h"
#include "mapview/ui/ArtistViewWidget.h"
#include "platform/kernel/SystemMemory.h"
#include "platform/registry/RegistryStore.h"
#include "platform/user/MessageBoxRecorder.h"
#include "platform/user/MessageEvent.h"
#include "platform/user/SystemMetrics.h"
#include "support/TestEnv.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <mutex>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace {

using velmor::test::CountingLayer;
using velmor::test::LoopbackHttpServer;
using velmor::test::WaitFor;

tExtents Box(double x1, double y1, double x2, double y2)
{
    tExtents box;
    box.Set(x1, y1, x2, y2);
    return box;
}

/// A map-service client that only records what it is asked for.
class RecordingClient : public CMapServerBase
{
public:
    explicit RecordingClient(QObject* owner)
        : CMapServerBase("test", owner)
    {}
    ~RecordingClient() override { ShutDown(); }

    tResult OnServerChanged() override { return {}; }
    tResult GetServices() override { return {}; }
    tResult GetServiceInfo() override { return {}; }
    tResult LoadCoordSystems() override { return {}; }
    tResult CheckCoordSys() override { return {}; }
    tResult LoadLayers() override { return {}; }
    void OnRequestComplete(const tHttpCompletion& /*completion*/,
                           const tMapServerRequest& /*request*/) override
    {}
    int ImageRequest(double maxY, double minY, double minX, double maxX, int height, int width)
        override
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_frames.push_back(
            {minX, minY, maxX, maxY, static_cast<double>(height), static_cast<double>(width)});
        return static_cast<int>(m_frames.size());
    }
    /// Records the request like ImageRequest and answers with the file set
    /// by SetSyncAnswer (none: a failure).
    tMapServerResult ImageRequestSync(double maxY,
                                      double minY,
                                      double minX,
                                      double maxX,
                                      int height,
                                      int width) override
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_syncFrames.push_back(
            {minX, minY, maxX, maxY, static_cast<double>(height), static_cast<double>(width)});
        tMapServerResult answer;
        answer.tag = -1;
        answer.imageFile = std::exchange(m_syncFile, std::string());
        if (answer.imageFile.empty()) {
            answer.result = tResult(map_server_result::kFailed);
        }
        return answer;
    }
    void SetSyncAnswer(const std::string& file)
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_syncFile = file;
    }
    [[nodiscard]] std::vector<tImageFrame> SyncFrames() const
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        return m_syncFrames;
    }

    [[nodiscard]] std::vector<tImageFrame> Frames() const
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        return m_frames;
    }
    /// Answers the request with the file, as the request thread would.
    void Deliver(int tag, const std::string& file, bool failed = false)
    {
        tMapServerResult result;
        result.tag = tag;
        result.imageFile = file;
        if (failed) {
            result.result = tResult(map_server_result::kFailed);
        }
        PostResult(std::move(result));
        DispatchResults();
    }

private:
    mutable std::mutex m_lock;
    std::vector<tImageFrame> m_frames;
    std::vector<tImageFrame> m_syncFrames;
    std::string m_syncFile;
};

// The service area, in radians as a latitude/longitude map shows it.
const tExtents kServiceArea = Box(0.10, 0.80, 0.20, 0.90);
// A view within it, whose image fills the window.
const tExtents kInsideServiceArea = Box(0.13, 0.83, 0.17, 0.87);
// The item's own rectangle, so that the list draws it wherever the view is.
const tExtents kWholeMap = Box(-1.0, -1.0, 1.0, 1.0);

class WebMapLayerThreads : public velmor::test::WebMapWindowTest
{
protected:
    void SetUp() override
    {
        m_folder = velmor::test::MakeTempDir(QStringLiteral("webmap"));
        client = std::make_unique<RecordingClient>(&m_owner);
        adapter = std::make_unique<CMapServerAdapter>(*client);
        auto* layer = new CountingLayer(adapter.get(), std::move(converter), 1.0, kWholeMap, 1, 1,
                                        nullptr, 0);
        layer->SetExtent(kServiceArea);
        ShowLayer(layer, 200, 160);
    }
    void TearDown() override
    {
        HideLayer();
        QDir(m_folder).removeRecursively();
    }

    /// Shows the area and waits for the layer's request.
    void ShowArea(const tExtents& area, std::size_t requests)
    {
        Zoom(area);
        ASSERT_TRUE(WaitFor([&] { return client->Frames().size() >= requests; }));
    }

    /// A downloaded image of the request in one colour, with its world file.
    std::string MakeReply(int tag, QColor colour)
    {
        const tImageFrame frame = client->Frames().at(static_cast<std::size_t>(tag - 1));
        QImage image(static_cast<int>(frame.width), static_cast<int>(frame.height),
                     QImage::Format_RGB888);
        image.fill(colour);
        const QString path = m_folder + QStringLiteral("/reply.%1.bmp").arg(tag);
        EXPECT_TRUE(image.save(path, "BMP"));
        EXPECT_TRUE(CMapServerBase::WriteWorldFile(path.toStdString(), frame));
        return path.toStdString();
    }

    /// Waits until the layer has drawn again after `action`.
    void DrawAgain(const std::function<void()>& action)
    {
        const int before = artist->layer->draws.load();
        action();
        ASSERT_TRUE(WaitFor([&] { return artist->layer->draws.load() > before; }));
    }
    void Zoom(const tExtents& area)
    {
        DrawAgain([&] {
            view->ZoomToExtents(area);
            widget.repaint();
        });
    }
    /// Zooms to the area while another thread holds the images' lock past
    /// the drawing's wait, as a user-interface thread taken off its core in
    /// a swap does on a loaded machine; `held` runs before the lock is let go.
    void ZoomKeptFromTheLock(const tExtents& area, const std::function<void()>& held = {})
    {
        std::promise<void> taken;
        std::promise<void> release;
        std::thread holder([&] {
            const std::lock_guard<std::mutex> guard(artist->layer->ImagesLock());
            taken.set_value();
            release.get_future().wait();
        });
        taken.get_future().wait();
        Zoom(area);
        if (held) {
            held();
        }
        release.set_value();
        holder.join();
    }

    /// What the window shows.
    [[nodiscard]] QImage Shown()
    {
        QImage shown;
        widget.GetSurface()->Paint([&](const QImage& front) { shown = front.copy(); });
        return shown;
    }
    [[nodiscard]] QRgb CentrePixel()
    {
        const QImage shown = Shown();
        return shown.isNull() ? 0 : shown.pixel(shown.width() / 2, shown.height() / 2);
    }

    std::unique_ptr<CtCoordinateConverter> converter;  // before SetUp: none
    QObject m_owner;
    QString m_folder;
    std::unique_ptr<RecordingClient> client;
    std::unique_ptr<CMapServerAdapter> adapter;
};

TEST_F(WebMapLayerThreads, AsksForTheViewAndShowsTheAnswerInTheBuffer)
{
    ShowArea(kServiceArea, 1);
    const tImageFrame frame = client->Frames().front();
    EXPECT_GE(frame.minX, kServiceArea.x1 - 1e-12);
    EXPECT_LE(frame.maxX, kServiceArea.x2 + 1e-12);
    EXPECT_GT(frame.width, 3.0);
    EXPECT_GT(frame.height, 3.0);
    EXPECT_LE(frame.width, 200.0);

    // The answer is drawn into the buffer: the window shows it, the layer
    // says so, and the redraw it causes asks for nothing more.
    const tArtistLayer* port = view->FindLayer(artist.get());
    ASSERT_NE(port, nullptr);
    EXPECT_FALSE(artist->layer->ShowsImageOf(*port));
    const std::string reply = MakeReply(1, Qt::red);
    DrawAgain([&] { client->Deliver(1, reply); });
    ASSERT_TRUE(WaitFor([&] { return QColor(CentrePixel()) == QColor(Qt::red); }));
    EXPECT_TRUE(WaitFor([&] { return artist->layer->ShowsImageOf(*port); }));
    EXPECT_EQ(client->Frames().size(), 1U);
    EXPECT_TRUE(artist->layer->IsEnabled());
    EXPECT_TRUE(questions.empty());

    // A part of the same view drawn again asks for nothing.
    DrawAgain([&] {
        view->AddPending(QRect(60, 50, 30, 30));
        view->GetWindow().Invalidate(QRect(60, 50, 30, 30), true);
    });
    EXPECT_EQ(client->Frames().size(), 1U);

    // A view moved beyond the image asks once; the image shown is no
    // longer the view's.
    ShowArea(Box(0.15, 0.85, 0.25, 0.95), 2);
    EXPECT_EQ(client->Frames().size(), 2U);
    EXPECT_FALSE(artist->layer->ShowsImageOf(*port));
}

TEST_F(WebMapLayerThreads, RedrawsWhileTheViewsImageIsOnItsWayAskForNothing)
{
    ShowArea(kServiceArea, 1);
    // The whole window drawn again, twice, before the answer came (another
    // layer's new drawing, a window uncovered): the request on its way
    // serves them, and its answer is not thrown away for a new one.
    const QRect all(QPoint(0, 0), view->GetClientRecord());
    for (int redraw = 0; redraw < 2; ++redraw) {
        DrawAgain([&] {
            view->AddPending(all);
            view->GetWindow().Invalidate(all, true);
        });
    }
    EXPECT_EQ(client->Frames().size(), 1U);
    DrawAgain([&] { client->Deliver(1, MakeReply(1, Qt::red)); });
    ASSERT_TRUE(WaitFor([&] { return QColor(CentrePixel()) == QColor(Qt::red); }));

    // A failed answer leaves nothing on its way: the next drawing of the
    // view asks again.
    ShowArea(Box(0.15, 0.85, 0.25, 0.95), 2);
    questions.clear();
    client->Deliver(2, {}, true);
    ASSERT_TRUE(WaitFor([&] { return !questions.empty(); }));
    DrawAgain([&] {
        view->AddPending(all);
        view->GetWindow().Invalidate(all, true);
    });
    EXPECT_EQ(client->Frames().size(), 3U);
}

TEST_F(WebMapLayerThreads, ADrawingKeptFromTheLockAsksOnceTheLockIsFree)
{
    ShowArea(kServiceArea, 1);
    // The drawing of the new view can neither show nor ask while the lock
    // is held.
    ZoomKeptFromTheLock(Box(0.15, 0.85, 0.25, 0.95),
                        [&] { EXPECT_EQ(client->Frames().size(), 1U); });
    // The window is drawn again by itself once the lock is free, and the
    // view is asked for: it does not stay empty until the next view change.
    ASSERT_TRUE(WaitFor([&] { return client->Frames().size() >= 2; }));
    EXPECT_EQ(client->Frames().size(), 2U);
}

TEST_F(WebMapLayerThreads, RequestsResetBeforeANewImageIsDrawnAskAgain)
{
    ShowArea(kServiceArea, 1);
    const std::string reply = MakeReply(1, Qt::red);
    // The answer arrives, then the requests are reset (a refresh, or a new
    // choice of layers) before the redraw that shows it has run.
    DrawAgain([&] {
        client->Deliver(1, reply);
        artist->layer->ResetRequests();
    });
    ASSERT_TRUE(WaitFor([&] { return client->Frames().size() >= 2; }));
}

TEST_F(WebMapLayerThreads, AnImageTakenAfterAPanWhoseDrawingIsLateAsksForThePannedView)
{
    ShowArea(kServiceArea, 1);
    const std::string reply = MakeReply(1, Qt::red);
    // The answer is read and taken before the window has painted once
    // more: only the program's posted messages are delivered meanwhile,
    // not the paint, as on a machine whose drawing lags behind the reading.
    client->Deliver(1, reply);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(velmor::test::kWindowWait);
    while (artist->layer->GetCurrentImage() == nullptr
           && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::sendPostedEvents(nullptr, plat::MessageEvent::Type());
        std::this_thread::yield();
    }
    ASSERT_NE(artist->layer->GetCurrentImage(), nullptr);
    // The user pans before the redraw that shows the image has run: the
    // first drawing after the image came is of the panned view, which the
    // image does not cover, and it must ask for it.
    Zoom(kInsideServiceArea);
    ASSERT_TRUE(WaitFor([&] { return client->Frames().size() >= 2; }))
        << "the panned view is never asked for";
    EXPECT_EQ(client->Frames().size(), 2U);
    // Its answer is shown.
    DrawAgain([&] { client->Deliver(2, MakeReply(2, Qt::blue)); });
    ASSERT_TRUE(WaitFor([&] { return QColor(CentrePixel()) == QColor(Qt::blue); }));
    EXPECT_TRUE(questions.empty());
}

TEST_F(WebMapLayerThreads, AnImageTakenAfterADrawingWasStoppedShowsAtItsFirstDrawing)
{
    ShowArea(kServiceArea, 1);
    DrawAgain([&] { client->Deliver(1, MakeReply(1, Qt::red)); });
    ASSERT_TRUE(WaitFor([&] { return QColor(CentrePixel()) == QColor(Qt::red); }));
    ShowArea(kInsideServiceArea, 2);

    // The next drawing is held at its start until a writer of the list
    // (the user-interface thread painting, on a loaded machine) has raised
    // the list's abort flag: the image of the earlier view stops before its
    // first tile, and its drawing is put back.
    tDisplayList& list = artist->GetDisplayList();
    std::promise<void> inside;
    std::promise<void> raised;
    std::shared_future<void> raisedDone = raised.get_future().share();
    artist->layer->beforeDraw = [&inside, raisedDone] {
        inside.set_value();
        raisedDone.wait();
    };
    artist->layer->armed.store(true);
    std::future<void> insideDone = inside.get_future();
    const QRect all(QPoint(0, 0), view->GetClientRecord());
    view->AddPending(all);
    view->GetWindow().Invalidate(all, true);
    ASSERT_TRUE(WaitFor(
        [&] { return insideDone.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    const bool locked = list.TryLock();
    EXPECT_FALSE(locked) << "the drawing thread holds the list";
    raised.set_value();
    if (locked) {
        list.Unlock();
    }
    // The drawing gives the lock up; its rest is dropped.
    list.CancelRequests(nullptr);

    // The view's own image arrives now: its first drawing shows it.
    DrawAgain([&] { client->Deliver(2, MakeReply(2, Qt::blue)); });
    EXPECT_TRUE(WaitFor([&] { return QColor(CentrePixel()) == QColor(Qt::blue); }))
        << "the new image is not shown";
    EXPECT_EQ(client->Frames().size(), 2U);
    EXPECT_TRUE(questions.empty());
}

TEST_F(WebMapLayerThreads, OnlyTheNewestAnswerIsShownAndOlderFilesGo)
{
    ShowArea(kServiceArea, 1);
    ShowArea(Box(0.12, 0.82, 0.22, 0.92), 2);
    const std::string late = MakeReply(1, Qt::green);
    const std::string newest = MakeReply(2, Qt::blue);

    client->Deliver(2, newest);
    ASSERT_TRUE(WaitFor([&] { return QColor(CentrePixel()) == QColor(Qt::blue); }));
    // The first request's answer comes last and is dropped with its files.
    client->Deliver(1, late);
    EXPECT_EQ(QColor(CentrePixel()), QColor(Qt::blue));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(late)));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(CMapServerBase::WorldFileName(late))));
    EXPECT_EQ(artist->layer->GetRequestId(), 2);
    EXPECT_TRUE(questions.empty());
}

TEST_F(WebMapLayerThreads, RepliesStayWhileTheClientLogs)
{
    client->SetLogFile((m_folder + QStringLiteral("/requests.log")).toStdString());
    ASSERT_TRUE(client->IsLogging());
    ShowArea(kServiceArea, 1);
    ShowArea(Box(0.12, 0.82, 0.22, 0.92), 2);
    const std::string late = MakeReply(1, Qt::green);
    const std::string failed = MakeReply(2, Qt::blue);
    client->Deliver(1, late);          // overtaken
    client->Deliver(2, failed, true);  // failed
    for (const std::string& path : {late, failed}) {
        EXPECT_TRUE(QFile::exists(QString::fromStdString(path)));
        EXPECT_TRUE(QFile::exists(QString::fromStdString(CMapServerBase::WorldFileName(path))));
    }
}

TEST_F(WebMapLayerThreads, FailedImagesAskAndNoStopsRequests)
{
    struct Case
    {
        const char* what;
        bool failed;
        bool garbage;
    };
    const Case cases[] = {
        {"failed request", true, false},
        {"unreadable image", false, true},
    };
    int tag = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tag += 1;
        ShowArea(Box(0.10 + 0.01 * tag, 0.80, 0.20 + 0.01 * tag, 0.90),
                 static_cast<std::size_t>(tag));
        std::string path = MakeReply(tag, Qt::red);
        if (c.garbage) {
            QFile file(QString::fromStdString(path));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("<html>not an image</html>");
        }
        questions.clear();
        client->Deliver(tag, path, c.failed);
        // An unreadable image is found so on the thread that reads it.
        ASSERT_TRUE(WaitFor([&] { return !questions.empty(); }));
        EXPECT_EQ(questions.size(), 1U);
        EXPECT_TRUE(artist->layer->IsEnabled());  // Yes goes on
        EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
        EXPECT_FALSE(QFile::exists(QString::fromStdString(CMapServerBase::WorldFileName(path))));
    }

    // No disables the layer: no further requests.
    tag += 1;
    ShowArea(Box(0.13, 0.80, 0.23, 0.90), static_cast<std::size_t>(tag));
    answer = false;
    client->Deliver(tag, {}, true);
    EXPECT_FALSE(artist->layer->IsEnabled());
    Zoom(Box(0.14, 0.81, 0.24, 0.91));
    EXPECT_EQ(client->Frames().size(), static_cast<std::size_t>(tag));
}

namespace {

/// A Map window closed while its image is on its way: the artist leaves the
/// view and the view is destroyed, and the layer is left with the request.
class WebMapClosedWindowThreads : public WebMapLayerThreads
{
protected:
    /// The answer is held by the test until after the close, or has come
    /// before it and is still being read: its thread's "read" message is
    /// taken by this thread's event loop only, after the close. Either way
    /// it is dropped with its files, and nothing is asked.
    void CloseWithTheAnswerOnItsWay(bool readBeforeClose)
    {
        ShowArea(kServiceArea, 1);
        const std::string reply = MakeReply(1, Qt::red);
        if (readBeforeClose) {
            client->Deliver(1, reply);
            ASSERT_EQ(artist->layer->GetDecodingCount(), 1U);
        }
        CloseView();
        if (readBeforeClose) {
            ASSERT_EQ(artist->layer->GetDecodingCount(), 1U);  // not taken yet
        } else {
            client->Deliver(1, reply);
        }
        ASSERT_TRUE(WaitFor([&] { return artist->layer->GetDecodingCount() == 0; }));
        EXPECT_EQ(artist->layer->GetCurrentImage(), nullptr);
        EXPECT_FALSE(QFile::exists(QString::fromStdString(reply)));
        EXPECT_FALSE(QFile::exists(QString::fromStdString(CMapServerBase::WorldFileName(reply))));
        EXPECT_TRUE(questions.empty());
    }
};

}  // namespace

TEST_F(WebMapClosedWindowThreads, AnAnswerDeliveredAfterTheCloseIsDropped)
{
    CloseWithTheAnswerOnItsWay(false);
}

TEST_F(WebMapClosedWindowThreads, AnAnswerStillBeingReadAtTheCloseIsDropped)
{
    CloseWithTheAnswerOnItsWay(true);
}

TEST_F(WebMapClosedWindowThreads, ARedrawOwedToAClosedWindowIsNotDone)
{
    ShowArea(kServiceArea, 1);
    // A drawing kept from the lock owes its window a redraw; the window
    // closes before the lock is free.
    ZoomKeptFromTheLock(Box(0.15, 0.85, 0.25, 0.95));
    ASSERT_TRUE(artist->layer->IsRedrawOwed());
    CloseView();
    ASSERT_TRUE(WaitFor([&] { return !artist->layer->IsRedrawOwed(); }));
    EXPECT_EQ(client->Frames().size(), 1U);
}

namespace {

/// The layer over a WMS client of the loopback server: the capabilities
/// come from the stub, and every later request is answered by the script
/// the test chose last.
class WebMapLayerLoopback : public velmor::test::WebMapWindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(velmor::test::ServeStubWms(server, 1));
        for (int i = 0; i < 200; ++i) {
            server.Then([this](LoopbackHttpServer::Connection& c,
                               const LoopbackHttpServer::Request& request) {
                LoopbackHttpServer::Script script;
                {
                    const std::lock_guard<std::mutex> guard(m_scriptLock);
                    script = m_script;
                }
                script(c, request);
            });
        }
        tHttpLimits limits = velmor::test::LoopbackLimits(std::chrono::seconds(10));
        limits.replyCap = 4000;
        client = std::make_unique<COpenGISServer>("test", &owner, limits);
        static_cast<void>(client->SetServerURL(server.Url("/wms")));
        ASSERT_FALSE(client->GetCapabilities().IsError());
        ASSERT_FALSE(client->SetCoordSys("EPSG:4326").IsError());
        std::vector<tMapServerLayer> layers = client->ListLayers();
        for (tMapServerLayer& layer : layers) {
            layer.selected = 1;
        }
        client->SetLayers(std::move(layers));
        adapter = std::make_unique<CMapServerAdapter>(*client);
        auto* layer = new CountingLayer(adapter.get(), nullptr, 1.0, kWholeMap, 1, 1, nullptr, 0);
        layer->SetExtent(kServiceArea);
        ShowLayer(layer, 200, 160);
    }
    void TearDown() override
    {
        server.Release();
        HideLayer();
        adapter.reset();
        client.reset();
    }

    /// Answers the map requests from now on with `script` and shows a new
    /// area; the first question asked then.
    QString AskedAfter(LoopbackHttpServer::Script script, int step)
    {
        {
            const std::lock_guard<std::mutex> guard(m_scriptLock);
            m_script = std::move(script);
        }
        questions.clear();
        view->ZoomToExtents(Box(0.10 + 0.005 * step, 0.80, 0.20 + 0.005 * step, 0.90));
        widget.repaint();
        return WaitFor([&] { return !questions.empty(); }, 30000) ? questions.back() : QString();
    }

    velmor::test::LoopbackHttpServer server;
    velmor::test::ResultsOwner owner;
    std::unique_ptr<COpenGISServer> client;
    std::unique_ptr<CMapServerAdapter> adapter;

private:
    std::mutex m_scriptLock;
    // Until a case is chosen the server stays silent: no answer, no question.
    LoopbackHttpServer::Script m_script = [](LoopbackHttpServer::Connection& c,
                                             const LoopbackHttpServer::Request&) {
        c.Hold();
    };
};

}  // namespace

TEST_F(WebMapLayerLoopback, AFailedImageNamesItsCauseAsTheServicesOtherRequestsDo)
{
    const auto send = velmor::test::SendAndClose;
    const auto redirect = velmor::test::ClosingRedirect;
    const std::string jpegStart("\xFF\xD8\xFF\xE0", 4);
    // A whole reply whose image ends inside its header.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    QImage image(64, 64, QImage::Format_RGB888);
    image.fill(Qt::gray);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "JPEG"));
    const qsizetype frame = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(frame, 0);
    const std::string headerCut = jpeg.left(frame + 6).toStdString();
    QByteArray twelveBit = jpeg;
    twelveBit[frame + 4] = 12;  // a sample precision the reader does not take
    struct tCase
    {
        const char* what;
        LoopbackHttpServer::Script script;
        int textId;
        const char* detail;  // part of the text after the string's own
    };
    const tCase cases[] = {
        {"too big",
         send(LoopbackHttpServer::Response(200, "image/jpeg", jpegStart + std::string(5000, 'x'))),
         9106, ""},
        {"cut short",
         send("HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: 900\r\n\r\n"
              + jpegStart),
         9103, ""},
        {"redirected in a loop", send(redirect("/wms")), 9104, ""},
        {"redirected to a file", send(redirect("file:///etc/passwd")), 9104, ""},
        {"a page",
         send(LoopbackHttpServer::Response(200, "text/html",
                                           "<html><body>The map is resting.</body></html>")),
         9094, ""},
        {"refused", send(LoopbackHttpServer::Response(503, "text/plain", "busy")), 9108, "503"},
        {"empty", send(LoopbackHttpServer::Response(200, "image/jpeg", "")), 9107, ""},
        {"no header after its start",
         send(LoopbackHttpServer::Response(200, "image/jpeg", jpegStart + std::string(300, '\0'))),
         6777, ""},
        {"damaged image",
         send(LoopbackHttpServer::Response(200, "image/jpeg", twelveBit.toStdString())), 6760, ""},
        {"image cut inside its header",
         send(LoopbackHttpServer::Response(200, "image/jpeg", headerCut)), 6777, ""},
    };
    const QString url = QString::fromStdString(server.Url("/wms"));
    const QString failed = LoadResString(tWebMapLayer::kImageFailedMessage).arg(url);
    const QString goOn = failed.mid(failed.indexOf(QStringLiteral("\n\n")));
    ASSERT_FALSE(goOn.isEmpty());
    const QString named =
        LoadResString(tWebMapLayer::kImageFailedCauseMessage).section(QStringLiteral("%1"), 0, 0)
        + url;
    int step = 0;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString text = AskedAfter(c.script, ++step);
        // The internet map first, by the URL the list names it by, then
        // the cause.
        EXPECT_TRUE(text.startsWith(named)) << text.toStdString();
        EXPECT_TRUE(text.contains(LoadResString(c.textId).section(QStringLiteral("%1"), 0, 0)))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(c.detail))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(goOn)) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("could not be loaded or read")))
            << text.toStdString();
    }
    EXPECT_TRUE(artist->layer->IsEnabled());
}

TEST(WebMapLayer, AFailedImageNamesTheInternetMapAndTheCause)
{
    // Several internet maps may fail: each question says which, and why.
    const std::string first = "http://roads.example/wms";
    const std::string second = "http://rivers.example/cgi?map=%2";  // a place marker in it
    const tResult refused(map_server_result::kFailed);
    const QString cause = CMapServerProxy::ResultText(refused);
    ASSERT_FALSE(cause.isEmpty());
    const QString goOn =
        LoadResString(tWebMapLayer::kImageFailedMessage).section(QStringLiteral("\n\n"), 1);
    for (const std::string& url : {first, second}) {
        SCOPED_TRACE(url);
        const QString text = tWebMapLayer::ImageFailedText(url, refused);
        EXPECT_TRUE(text.contains(QString::fromStdString(url) + QLatin1Char(' ')))
            << text.toStdString();
        EXPECT_EQ(text.count(cause), 1) << text.toStdString();
        EXPECT_TRUE(text.endsWith(goOn)) << text.toStdString();
    }
    // Without a cause more precise than the reply's being no image, the
    // map is named alone.
    EXPECT_EQ(tWebMapLayer::ImageFailedText(first, tResult()),
              LoadResString(tWebMapLayer::kImageFailedMessage).arg(QString::fromStdString(first)));
}

TEST_F(WebMapLayerThreads, RepliesLargerThanAskedForAreRefusedOnceWithoutDecoding)
{
    artist->layer->SetMemoryLimit(std::uint64_t{64} * 1024 * 1024);
    const plat::MessageBoxRecorder boxes;
    const std::string url = "http://maps.example/wms";
    static_cast<void>(client->SetServerURL(url));
    // A JPEG of a few hundred bytes whose header says 30000 × 30000: a
    // reply that would take 2.7 GB and many seconds to decode.
    const auto lyingReply = [&](int tag) {
        std::string path = MakeReply(tag, Qt::red);
        QImage small(8, 8, QImage::Format_RGB32);
        small.fill(Qt::red);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        EXPECT_TRUE(buffer.open(QIODevice::WriteOnly) && small.save(&buffer, "JPEG"));
        const qsizetype frame = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
        EXPECT_GT(frame, 0);
        for (const qsizetype at : {frame + 5, frame + 7}) {  // height, width
            jpeg[at] = static_cast<char>(30000 >> 8);
            jpeg[at + 1] = static_cast<char>(30000 & 0xFF);
        }
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(jpeg);
        return path;
    };
    for (int tag = 1; tag <= 2; ++tag) {
        SCOPED_TRACE(tag);
        ShowArea(Box(0.10 + 0.01 * tag, 0.80, 0.20 + 0.01 * tag, 0.90),
                 static_cast<std::size_t>(tag));
        const std::string path = lyingReply(tag);
        client->Deliver(tag, path);
        ASSERT_TRUE(WaitFor([&] { return artist->layer->GetDecodingCount() == 0; }));
        EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
        EXPECT_EQ(artist->layer->GetCurrentImage(), nullptr);
    }
    // Said once, with the sizes; the user is not asked whether to go on.
    ASSERT_EQ(boxes.Boxes().size(), 1U);
    const tImageFrame asked = client->Frames().front();
    EXPECT_EQ(boxes.Boxes()[0].text, LoadResString(tWebMapLayer::kImageRefusedMessage)
                                         .arg(QString::fromStdString(url))
                                         .arg(30000)
                                         .arg(30000)
                                         .arg(asked.width)
                                         .arg(asked.height));
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(artist->layer->IsEnabled());

    // A reply of the size asked for is still shown.
    ShowArea(Box(0.14, 0.80, 0.24, 0.90), 3);
    const std::string fitting = MakeReply(3, Qt::green);
    client->Deliver(3, fitting);
    ASSERT_TRUE(WaitFor([&] { return QColor(CentrePixel()) == QColor(Qt::green); }));
}

// A reply whose JPEG file ends halfway through its image: what it holds is
// shown, the rows it lacks are not (no black block over the map), and the
// user is told so once for the layer, with the service.
TEST_F(WebMapLayerThreads, RepliesCutShortAreShownAndSaidOnce)
{
    const plat::MessageBoxRecorder boxes;
    const std::string url = "http://maps.example/wms";
    static_cast<void>(client->SetServerURL(url));
    const auto cutReply = [&](int tag) {
        const tImageFrame frame = client->Frames().at(static_cast<std::size_t>(tag - 1));
        QImage image(static_cast<int>(frame.width), static_cast<int>(frame.height),
                     QImage::Format_RGB888);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                image.setPixel(x, y, qRgb((x * 7 + y) & 0xFF, (y * 5) & 0xFF, (x ^ y) & 0xFF));
            }
        }
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        EXPECT_TRUE(buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "JPEG"));
        const QString path = m_folder + QStringLiteral("/cut.%1.jpg").arg(tag);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(jpeg.left(jpeg.size() / 2));
        file.close();
        EXPECT_TRUE(CMapServerBase::WriteWorldFile(path.toStdString(), frame));
        return path.toStdString();
    };
    // The second view lies beyond the first image.
    const tExtents areas[] = {kServiceArea, Box(0.15, 0.85, 0.25, 0.95)};
    for (int tag = 1; tag <= 2; ++tag) {
        SCOPED_TRACE(tag);
        ShowArea(areas[tag - 1], static_cast<std::size_t>(tag));
        const std::string reply = cutReply(tag);
        DrawAgain([&] { client->Deliver(tag, reply); });
        ASSERT_NE(artist->layer->GetCurrentImage(), nullptr);
        EXPECT_TRUE(artist->layer->GetCurrentImage()->GetFile()->IsCutShort());
        if (tag == 1) {
            // The image fills the window; its file holds about its top half.
            QImage shown;
            ASSERT_TRUE(WaitFor([&] {
                shown = Shown();
                return !shown.isNull()
                       && (shown.pixel(shown.width() / 2, shown.height() / 8) & 0xFFFFFF)
                              != 0xFFFFFF;
            }));
            int black = 0;
            for (int y = shown.height() * 7 / 8; y < shown.height(); ++y) {
                for (int x = 0; x < shown.width(); ++x) {
                    black += (shown.pixel(x, y) & 0xFFFFFF) == 0 ? 1 : 0;
                }
            }
            EXPECT_EQ(black, 0);
        }
    }
    ASSERT_EQ(boxes.Boxes().size(), 1U);
    EXPECT_EQ(boxes.Boxes()[0].text,
              LoadResString(tWebMapLayer::kImageCutShortMessage).arg(QString::fromStdString(url)));
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(artist->layer->IsEnabled());
}

TEST(WebMapLayer, ReplySizesWithinTheMarginFit)
{
    using Size = tWebMapLayer::tImageSize;
    const struct
    {
        Size sent;
        Size asked;
        bool fits;
    } cases[] = {
        {{400, 300}, {400, 300}, true},
        {{864, 664}, {400, 300}, true},  // twice the size and the margin
        {{865, 300}, {400, 300}, false},
        {{400, 665}, {400, 300}, false},
        {{30000, 30000}, {1600, 1000}, false},
        {{0, 300}, {400, 300}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tWebMapLayer::ReplyFits(c.sent, c.asked), c.fits)
            << c.sent.width << " x " << c.sent.height;
    }
}

TEST_F(WebMapLayerThreads, ViewsWithoutServiceAreaAskForNothing)
{
    // Outside the service area; then a view that shows a sliver of it, under
    // 4 pixels wide, at its left edge.
    Zoom(Box(0.50, 0.30, 0.60, 0.40));
    EXPECT_TRUE(client->Frames().empty());

    tExtents shown = view->GetViewWorldExtents();
    shown.Normalize(0);
    const double pixel = (shown.x2 - shown.x1) / 200.0;
    const double shift = kServiceArea.x2 - 2.0 * pixel - shown.x1;
    Zoom(Box(0.50 + shift, 0.80, 0.60 + shift, 0.90));
    shown = view->GetViewWorldExtents();
    shown.Normalize(0);
    ASSERT_LT(shown.x1, kServiceArea.x2);
    EXPECT_TRUE(client->Frames().empty());
}

/// A latitude/longitude map over a Web Mercator service.
class WebMapGridThreads : public WebMapLayerThreads
{
protected:
    WebMapGridThreads()
    {
        converter = std::make_unique<CtCoordinateConverter>(CtCoordinateSystem::FromEpsg(4326),
                                                            CtCoordinateSystem::FromEpsg(3857));
    }
};

TEST_F(WebMapGridThreads, CornersGoToTheServiceInItsGridMetres)
{
    ShowArea(kServiceArea, 1);
    const tImageFrame frame = client->Frames().front();
    // Web Mercator: x = R·longitude, y = R·ln(tan(π/4 + latitude/2)).
    constexpr double kRadius = 6378137.0;
    const auto northing = [](double latitude) {
        return kRadius * std::log(std::tan(std::numbers::pi / 4.0 + latitude / 2.0));
    };
    tExtents shown = view->GetViewWorldExtents();
    shown.Normalize(0);
    EXPECT_NEAR(frame.minX, kRadius * std::max(shown.x1, kServiceArea.x1), 0.01);
    EXPECT_NEAR(frame.maxX, kRadius * std::min(shown.x2, kServiceArea.x2), 0.01);
    EXPECT_NEAR(frame.minY, northing(std::max(shown.y1, kServiceArea.y1)), 0.01);
    EXPECT_NEAR(frame.maxY, northing(std::min(shown.y2, kServiceArea.y2)), 0.01);
}

TEST(WebMapLayer, PrintAsksOnceAtTheScreensResolutionAndSkipsAFailedImage)
{
    const QString folder = velmor::test::MakeTempDir(QStringLiteral("webmap.print"));
    QObject owner;
    RecordingClient client(&owner);
    CMapServerAdapter adapter(client);
    std::vector<std::string> questions;
    std::string reply;
    {
        tWebMapLayer layer(&adapter, nullptr, 1.0, kWholeMap, 1, 1, nullptr, 0);
        layer.SetExtent(kServiceArea);
        layer.SetImageFailedQuestion([&](const std::string& url, const QString&) {
            questions.push_back(url);
            return true;
        });
        // A printer page of 400 × 300 pixels showing the service area.
        velmor::test::Canvas page(400, 300);
        page.dc.SetTechnology(plat::kDtRasPrinter);
        tMatrix device;
        device.Translate(-kServiceArea.x1, -kServiceArea.y2, 0.0);
        device.Scale(4000.0, -3000.0, 1.0);
        page.view->GetViewport()->SetDevice(device);
        const tExtents rect = page.view->ClientWorldExtents();
        const auto print = [&] {
            page.port->BeginDraw();
            layer.Draw(*page.view, false, rect);
            page.port->EndDraw();
        };

        int width = 0;
        int height = 0;
        ASSERT_TRUE(tWebMapLayer::PrintImageSize(
            400, 300, plat::GetSystemMetrics(plat::SM_CXSCREEN),
            plat::GetSystemMetrics(plat::SM_CYSCREEN), 100, width, height));

        // A failed image prints without the map and asks nothing.
        print();
        ASSERT_EQ(client.SyncFrames().size(), 1U);
        const tImageFrame frame = client.SyncFrames().front();
        EXPECT_EQ(frame.width, width);
        EXPECT_EQ(frame.height, height);
        EXPECT_NEAR(frame.minX, kServiceArea.x1, 1e-9);
        EXPECT_NEAR(frame.maxY, kServiceArea.y2, 1e-9);
        EXPECT_EQ(layer.GetPrintImage(), nullptr);
        EXPECT_EQ(page.Image().pixel(200, 150), 0xFFFFFFFFu);

        // The answer is printed; the same page drawn again asks nothing.
        QImage image(width, height, QImage::Format_RGB888);
        image.fill(Qt::red);
        reply = (folder + QStringLiteral("/print.bmp")).toStdString();
        ASSERT_TRUE(image.save(QString::fromStdString(reply), "BMP"));
        ASSERT_TRUE(CMapServerBase::WriteWorldFile(reply, frame));
        client.SetSyncAnswer(reply);
        print();
        ASSERT_NE(layer.GetPrintImage(), nullptr);
        EXPECT_EQ(QColor(page.Image().pixel(200, 150)), QColor(Qt::red));
        print();
        EXPECT_EQ(client.SyncFrames().size(), 2U);
        // Printing neither asks for screen images nor asks the user.
        EXPECT_TRUE(client.Frames().empty());
        EXPECT_TRUE(questions.empty());
        EXPECT_EQ(layer.GetRequestId(), 0);
    }
    // The print image's files go with the layer.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(reply)));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(CMapServerBase::WorldFileName(reply))));
    QDir(folder).removeRecursively();
}

TEST(WebMapLayer, TheProgramSettingsGiveTheMemoryShareAndThePrintFactor)
{
    // Without settings: the defaults, 70 % and 100 %; of the memory the
    // system reports available.
    EXPECT_EQ(tWebMapLayer::MemoryLimit(1000), 700U);
    EXPECT_GT(plat::GetAvailablePhysicalMemory(), 0U);

    const plat::MessageBoxRecorder boxes;
    const QString folder = velmor::test::MakeTempDir(QStringLiteral("webmap.settings"));
    plat::RegistryStore store(folder + QStringLiteral("/reg.txt"));
    CtRegistry registry(QStringLiteral("Wendelmoor"), QStringLiteral("Common"), store);
    const QString section = QStringLiteral("Velmor\\Main Program\\Settings");
    ASSERT_TRUE(registry.SetInt(section, QStringLiteral("Percent of memory left"), 40));
    ASSERT_TRUE(registry.SetInt(section, QStringLiteral("WebMap printing factor"), 150));
    tCommonSettings settings(registry);
    ASSERT_FALSE(settings.LoadAll().IsSet());
    const plat::ServiceScope<tCommonSettings> scope(settings);
    EXPECT_EQ(tWebMapLayer::MemoryLimit(1000), 400U);

    QObject owner;
    RecordingClient client(&owner);
    CMapServerAdapter adapter(client);
    tWebMapLayer layer(&adapter, nullptr, 1.0, kWholeMap, 1, 1, nullptr, 0);
    layer.SetExtent(kServiceArea);
    velmor::test::Canvas page(400, 300);
    page.dc.SetTechnology(plat::kDtRasPrinter);
    tMatrix device;
    device.Translate(-kServiceArea.x1, -kServiceArea.y2, 0.0);
    device.Scale(4000.0, -3000.0, 1.0);
    page.view->GetViewport()->SetDevice(device);
    page.port->BeginDraw();
    layer.Draw(*page.view, false, page.view->ClientWorldExtents());
    page.port->EndDraw();
    int width = 0;
    int height = 0;
    ASSERT_TRUE(tWebMapLayer::PrintImageSize(400, 300, plat::GetSystemMetrics(plat::SM_CXSCREEN),
                                             plat::GetSystemMetrics(plat::SM_CYSCREEN), 150, width,
                                             height));
    ASSERT_EQ(client.SyncFrames().size(), 1U);
    EXPECT_EQ(client.SyncFrames().front().width, width);
    EXPECT_EQ(client.SyncFrames().front().height, height);
    QDir(folder).removeRecursively();
}

TEST(WebMapLayer, WithoutAQuestionOfItsOwnTheUserIsAskedInAMessageBox)
{
    QObject owner;
    RecordingClient client(&owner);
    static_cast<void>(client.SetServerURL("http://maps.example/wms"));
    CMapServerAdapter adapter(client);
    tWebMapLayer layer(&adapter, nullptr, 1.0, kWholeMap, 1, 1, nullptr, 0);
    const plat::MessageBoxRecorder boxes({plat::IDYES, plat::IDNO});
    for (const bool goOn : {true, false}) {
        tMapServerResult failed;
        failed.tag = layer.GetRequestId();
        failed.result = tResult(map_server_result::kFailed);
        layer.OnImageReady(failed);
        EXPECT_EQ(layer.IsEnabled(), goOn);
    }
    ASSERT_EQ(boxes.Boxes().size(), 2U);
    // A request that failed without a reply: the map, no connection, then
    // the question of string 6744.
    const QString question = LoadResString(tWebMapLayer::kImageFailedMessage);
    const QString& text = boxes.Boxes()[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("http://maps.example/wms"))) << text.toStdString();
    EXPECT_TRUE(text.contains(LoadResString(9044))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(question.mid(question.indexOf(QStringLiteral("\n\n")))))
        << text.toStdString();
    EXPECT_EQ(boxes.Boxes()[0].type & 0xFU, plat::MB_YESNO);
}

TEST(WebMapLayer, AnswersForItsTypesAndTheBitmapItems)
{
    tWebMapLayer layer(nullptr, nullptr, 1.0, kServiceArea, 1, 1, nullptr, 0);
    EXPECT_EQ(layer.GetType(), 81);
    EXPECT_EQ(layer.QueryType(81), &layer);
    EXPECT_EQ(layer.QueryType(kBitmapItemType), &layer);
    EXPECT_EQ(layer.QueryType(0), &layer);
    EXPECT_EQ(layer.QueryType(kImageItemType), nullptr);
}

TEST(WebMapLayer, PrintImageSizeFollowsTheScreenAndIsClamped)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char* what;
        double w, h;
        int screenW, screenH, factor;
        bool ok;
        int width, height;
    } cases[] = {
        // r = max(1920 / 4800, 1080 / 3600) = 0.4
        {"page wider than the screen", 4800, 3600, 1920, 1080, 100, true, 1920, 1440},
        {"printing factor 150", 4800, 3600, 1920, 1080, 150, true, 2880, 2160},
        // r = max(1920 / 100, 1080 / 50) = 21.6: 2160 × 1080, times 5
        {"clamped alike", 100, 50, 1920, 1080, 500, true, 8192, 4096},
        {"sliver", 4800, 2, 1920, 1080, 100, false, 1920, 0},
        {"no drawing", 0, 3600, 1920, 1080, 100, false, 0, 0},
        {"not a number", nan, 3600, 1920, 1080, 100, false, 0, 0},
        {"no factor", 4800, 3600, 1920, 1080, 0, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int width = -1;
        int height = -1;
        EXPECT_EQ(
            tWebMapLayer::PrintImageSize(c.w, c.h, c.screenW, c.screenH, c.factor, width, height),
            c.ok);
        if (c.ok) {
            EXPECT_EQ(width, c.width);
            EXPECT_EQ(height, c.height);
        }
    }
}

TEST(WebMapLayer, DeleteImageFilesTakesTheWorldFileBesideTheImage)
{
    const QString folder = velmor::test::MakeTempDir(QStringLiteral("webmap.dot"));
    const struct
    {
        const char* name;
        bool logging;
        bool kept;
    } cases[] = {
        {"/reply.jpg", false, false},
        {"/reply", false, false},  // no extension: the world file is "reply.wld"
        {"/reply.jpg", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string image = folder.toStdString() + c.name;
        const std::string world = CMapServerBase::WorldFileName(image);
        for (const std::string& path : {image, world}) {
            QFile file(QString::fromStdString(path));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        tWebMapLayer::DeleteImageFiles(image, c.logging);
        EXPECT_EQ(QFile::exists(QString::fromStdString(image)), c.kept);
        EXPECT_EQ(QFile::exists(QString::fromStdString(world)), c.kept);
        // The folder's dot is never taken for the extension.
        EXPECT_NE(world.find("webmap.dot"), std::string::npos);
    }
    tWebMapLayer::DeleteImageFiles({}, false);  // nothing to delete
    QDir(folder).removeRecursively();
}

}  // namespace
