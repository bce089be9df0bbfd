// A raster background in a buffered map window, as the user sees it: run
// under an X server of its own by CTest (backgrounds-xvfb), offscreen with
// the rest of the binary.
#include "backgrounds/images/BackgroundRasterFile.h"
#include "backgrounds/images/RasterBackgroundItem.h"
#include "graphics/displaylist/Artist.h"
#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/DrawingThread.h"
#include "graphics/displaylist/Layer.h"
#include "graphics/geometry/Matrix.h"
#include "graphics/paint/Bitmap.h"
#include "graphics/paint/PortView.h"
#include "graphics/support/Geometry.h"
#include "mapview/ArtistLayer.h"
#include "mapview/BufferedArtistView.h"
#include "mapview/BufferedLayerPort.h"
#include "mapview/MapDrawnWatch.h"
#include "mapview/ui/ArtistViewWidget.h"
#include "readers/image/ImageStatus.h"
#include "support/TestEnv.h"
#include "support/Waits.h"

#include <QFile>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

namespace {

/// One raster background item on its own list and drawing thread; without
/// the thread, the test draws the item itself in the order it means.
class ImageArtist : public tDisplayListArtist
{
public:
    explicit ImageArtist(std::unique_ptr<tBackgroundRasterFile> file, bool threaded = true)
        : m_layer(new tLayer(QStringLiteral("image")))
    {
        m_list.AddLayer(m_layer);
        item = new tRasterBackgroundItem(std::move(file), nullptr, 0xFFFFFF);
        item->SetLayer(m_layer);
        m_list.AddItem(item, false);
        started = threaded && m_thread.Start();
    }
    ~ImageArtist() override
    {
        if (started) {
            StopDrawingThread(m_list, m_thread);
        }
        m_list.RemoveAllItems();
        m_list.RemoveAllLayers();
    }
    ImageArtist(const ImageArtist&) = delete;
    ImageArtist& operator=(const ImageArtist&) = delete;

    tDisplayList& GetDisplayList() override { return m_list; }
    bool AttachPort(tPortView* layer, plat::HWND window) override
    {
        return m_list.AddPort(layer, window);
    }
    void DetachPort(tPortView* layer) override { m_list.RemovePort(layer); }

    tRasterBackgroundItem* item;
    bool started = false;

private:
    tDisplayList m_list;
    tLayer* m_layer;
    tDrawingThread m_thread{m_list};
};

/// The window of a buffered view of two buffers, as the Map window has.
class TwoBufferWidget : public CArtistViewWidget
{
public:
    TwoBufferWidget() { SetView(std::make_unique<tBufferedArtistView>(*this, 2)); }
};

TEST(BackgroundWindow, ImageOnTheSecondBufferIsShownAsComposed)
{
    auto file = std::make_unique<tBackgroundRasterFile>(
        velmor::test::FixtureDir(QStringLiteral("readers/image/georef/gdal/utm_rgb.tif")), nullptr,
        4096, 256 * 1024 * 1024, true, true, 1.0, 0.0, 0.0, true);
    ASSERT_EQ(file->Open(), kImageStatusOk);
    const QPointF min = file->GetWorldMin();
    const QPointF max = file->GetWorldMax();
    ImageArtist artist(std::move(file));
    ASSERT_TRUE(artist.started);

    TwoBufferWidget widget;
    widget.resize(200, 160);
    auto& view = static_cast<tBufferedArtistView&>(widget.GetView());
    view.SetMargins(10, 10);
    tPort* port = new tBufferedLayerPort(view, 1, view.GetSecondsClock());
    view.InsertArtist(&artist, port, 1);
    velmor::test::MapDrawnWatch watch;
    ASSERT_EQ(watch.WatchAll(view), 1U);
    // The fit is made as the window shows, so that every drawing is of the
    // image's extents.
    view.ZoomToExtents(velmor::test::Box(min.x(), min.y(), max.x(), max.y()));
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget, velmor::test::kWindowWait));
    const QRgb window = widget.grab().toImage().pixel(1, 1);

    // The window's picture once the image is drawn: a drawing thread tells
    // of its end only once its tiles have reached the window's picture.
    ASSERT_TRUE(watch.WaitUntil([&] { return watch.ViewAtRest(view); }));
    QImage composed;
    widget.GetSurface()->Paint(
        [&](const QImage& front) { composed = front.convertToFormat(QImage::Format_RGB32); });
    const QImage shown = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    shown.save(velmor::test::OutputFolder() + QStringLiteral("/background-window.png"));
    EXPECT_EQ(shown, composed);

    // The image fills the view inside the margins; the margins keep the
    // window colour.
    int image = 0;
    for (int y = 20; y < 140; ++y) {
        for (int x = 20; x < 180; ++x) {
            image += shown.pixel(x, y) != window ? 1 : 0;
        }
    }
    EXPECT_GT(image, 160 * 120 * 9 / 10);
    EXPECT_EQ(shown.pixel(2, 2), window);
    EXPECT_FALSE(artist.item->WasCancelled());
    view.RemoveArtist(&artist);
}

// The image shares its buffer with the vector backgrounds, which their own
// threads draw: what the buffer holds stays, beside the image and over it.
TEST(BackgroundWindow, ImageLeavesWhatItsBufferAlreadyHolds)
{
    auto file = std::make_unique<tBackgroundRasterFile>(
        velmor::test::FixtureDir(QStringLiteral("readers/image/georef/gdal/utm_rgb.tif")), nullptr,
        4096, 256 * 1024 * 1024, true, true, 1.0, 0.0, 0.0, true);
    ASSERT_EQ(file->Open(), kImageStatusOk);
    const QPointF min = file->GetWorldMin();
    const QPointF max = file->GetWorldMax();
    tRasterBackgroundItem item(std::move(file), nullptr, 0xFFFFFF);

    TwoBufferWidget widget;
    widget.resize(200, 160);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget, velmor::test::kWindowWait));
    auto& view = static_cast<tBufferedArtistView&>(widget.GetView());
    auto* layerPort = new tBufferedLayerPort(view, 1, view.GetSecondsClock());
    tPortView portView{tRefHandle<tPort>(layerPort)};
    // The image over the client's left 100 x 100 pixels from the top.
    tMatrix device;
    device.Translate(-min.x(), -max.y(), 0.0);
    device.Scale(100.0 / (max.x() - min.x()), -100.0 / (max.y() - min.y()), 1.0);
    portView.GetViewport()->SetDevice(device);

    // What the other backgrounds drew: a black square beside the image and
    // one over it.
    const QRect beside(150, 40, 6, 6);
    const QRect over(40, 40, 6, 6);
    tBitmap* buffer = view.AcquireBuffer(1);
    ASSERT_NE(buffer, nullptr);
    const QRgb window = buffer->GetHandle()->image.pixel(0, 0);
    buffer->GetHandle()->image.fill(window);
    for (const QRect& square : {beside, over}) {
        QPainter(&buffer->GetHandle()->image).fillRect(square, Qt::black);
    }
    view.ReleaseBuffer(1);

    layerPort->BeginDraw();
    item.Draw(portView, false, portView.ClientWorldExtents());
    layerPort->EndDraw();

    buffer = view.AcquireBuffer(1);
    const QImage drawn = buffer->GetHandle()->image.convertToFormat(QImage::Format_RGB32);
    view.ReleaseBuffer(1);
    drawn.save(velmor::test::OutputFolder() + QStringLiteral("/background-behind.png"));
    for (const QRect& square : {beside, over}) {
        for (const QPoint& p : {square.topLeft(), square.center(), square.bottomRight()}) {
            EXPECT_EQ(drawn.pixel(p), 0xFF000000U) << p.x() << "," << p.y();
        }
    }
    // The image around the square over it; the window colour beside it.
    EXPECT_NE(drawn.pixel(20, 20), window);
    EXPECT_NE(drawn.pixel(80, 80), window);
    EXPECT_EQ(drawn.pixel(140, 20), window);
    EXPECT_EQ(drawn.pixel(180, 120), window);
}

// The images of the backgrounds share one buffer, and each background's
// own thread draws its image: whichever draws first, the image of the
// first layer is on top where they overlap, as on the printed page, and
// what else the buffer holds (a vector background's drawing) stays over
// both.
TEST(BackgroundWindow, OverlappingImagesStackByTheirLayersWhicheverDrawsFirst)
{
    // Red over map units (0, 0)-(100, 100), blue over (50, -50)-(150, 50):
    // a pixel a unit.
    struct tImage
    {
        const char* name;
        QRgb colour;
        QPointF corner;  // upper left
    };
    const std::array<tImage, 2> images = {
        {{"red", qRgb(220, 30, 30), {0.0, 100.0}}, {"blue", qRgb(30, 30, 220), {50.0, 50.0}}}};
    const QString folder = velmor::test::MakeTempDir(QStringLiteral("stack"));
    for (const tImage& image : images) {
        QImage pixels(100, 100, QImage::Format_RGB32);
        pixels.fill(image.colour);
        ASSERT_TRUE(
            pixels.save(folder + u'/' + QLatin1String(image.name) + QStringLiteral(".bmp")));
        QFile world(folder + u'/' + QLatin1String(image.name) + QStringLiteral(".wld"));
        ASSERT_TRUE(world.open(QIODevice::WriteOnly));
        world.write(QStringLiteral("1\n0\n0\n-1\n%1\n%2\n")
                        .arg(image.corner.x() + 0.5)
                        .arg(image.corner.y() - 0.5)
                        .toLatin1());
    }
    const QRgb black = 0xFF000000U;
    // A vector background's square over the overlap, drawn after the first
    // image.
    const QRectF square(90.0, 10.0, 6.0, 6.0);

    for (const bool redFirst : {true, false}) {
        for (const bool firstDrawsFirst : {true, false}) {
            SCOPED_TRACE(::testing::Message()
                         << (redFirst ? "red" : "blue") << " first in the list, the "
                         << (firstDrawsFirst ? "first" : "last") << " layer drawn first");
            std::vector<std::unique_ptr<ImageArtist>> artists;
            for (const std::size_t i :
                 redFirst ? std::array<std::size_t, 2>{0, 1} : std::array<std::size_t, 2>{1, 0}) {
                auto file = std::make_unique<tBackgroundRasterFile>(
                    folder + u'/' + QLatin1String(images[i].name) + QStringLiteral(".bmp"), nullptr,
                    4096, 256 * 1024 * 1024, true, true, 1.0, 0.0, 0.0, true);
                ASSERT_EQ(file->Open(), kImageStatusOk);
                artists.push_back(std::make_unique<ImageArtist>(std::move(file), false));
            }
            TwoBufferWidget widget;
            widget.resize(200, 200);
            auto& view = static_cast<tBufferedArtistView&>(widget.GetView());
            for (const std::unique_ptr<ImageArtist>& artist : artists) {
                tPort* port = new tBufferedLayerPort(view, 1, view.GetSecondsClock());
                view.InsertArtist(artist.get(), port, 4);
            }
            view.ZoomToExtents(velmor::test::Box(-25.0, -75.0, 175.0, 125.0));
            widget.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget, velmor::test::kWindowWait));
            view.MarkAllPending();
            view.EraseBackground(QRect(QPoint(0, 0), widget.size()));

            const tMatrix& toWorld = view.GetDeviceToWorld();
            const auto draw = [&view](int place, ImageArtist& artist) {
                tArtistLayer* layer = view.GetLayer(place);
                const tRefHandle<tPort> port = layer->GetPort();
                port->BeginDraw();
                artist.item->Draw(*layer, false, layer->ClientWorldExtents());
                port->EndDraw();
            };
            const int firstPlace = firstDrawsFirst ? 0 : 1;
            draw(firstPlace, *artists[static_cast<std::size_t>(firstPlace)]);
            tBitmap* buffer = view.AcquireBuffer(1);
            ASSERT_NE(buffer, nullptr);
            QImage& image = buffer->GetHandle()->image;
            const QRgb window = image.pixel(0, 0);
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (square.contains(toWorld.TransformPoint(x + 0.5, y + 0.5))) {
                        image.setPixel(x, y, black);
                    }
                }
            }
            view.ReleaseBuffer(1);
            draw(1 - firstPlace, *artists[static_cast<std::size_t>(1 - firstPlace)]);

            buffer = view.AcquireBuffer(1);
            const QImage drawn = buffer->GetHandle()->image.convertToFormat(QImage::Format_RGB32);
            view.ReleaseBuffer(1);
            drawn.save(velmor::test::OutputFolder() + QStringLiteral("/background-stack-")
                       + (redFirst ? u'r' : u'b') + (firstDrawsFirst ? u'1' : u'2')
                       + QStringLiteral(".png"));
            // Each pixel as the layers stack, a unit away from every edge.
            const QRgb top = images[redFirst ? 0 : 1].colour;
            int wrong = 0;
            QString firstWrong;
            const auto inside = [](const QPointF& at, const QRectF& area) {
                return area.adjusted(1.0, 1.0, -1.0, -1.0).contains(at);
            };
            const auto near = [](const QPointF& at, const QRectF& area) {
                return area.adjusted(-1.0, -1.0, 1.0, 1.0).contains(at);
            };
            const QRectF red(0.0, 0.0, 100.0, 100.0);
            const QRectF blue(50.0, -50.0, 100.0, 100.0);
            for (int y = 0; y < drawn.height(); ++y) {
                for (int x = 0; x < drawn.width(); ++x) {
                    const QPointF at = toWorld.TransformPoint(x + 0.5, y + 0.5);
                    std::optional<QRgb> expected;
                    if (inside(at, square)) {
                        expected = black;
                    } else if (near(at, square)) {
                        continue;
                    } else if (inside(at, red) && inside(at, blue)) {
                        expected = top;
                    } else if (inside(at, red) && !near(at, blue)) {
                        expected = images[0].colour;
                    } else if (inside(at, blue) && !near(at, red)) {
                        expected = images[1].colour;
                    } else if (!near(at, red) && !near(at, blue)) {
                        expected = window;
                    }
                    if (expected && drawn.pixel(x, y) != *expected) {
                        if (wrong++ == 0) {
                            firstWrong = QStringLiteral("(%1, %2): #%3 for #%4")
                                             .arg(x)
                                             .arg(y)
                                             .arg(drawn.pixel(x, y) & 0xFFFFFFU, 6, 16)
                                             .arg(*expected & 0xFFFFFFU, 6, 16);
                        }
                    }
                }
            }
            EXPECT_EQ(wrong, 0) << firstWrong.toStdString();
            for (const std::unique_ptr<ImageArtist>& artist : artists) {
                view.RemoveArtist(artist.get());
            }
        }
    }
}

}  // namespace
