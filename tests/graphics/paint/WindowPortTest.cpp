/*
 * Follows a picture from a drawing pass to the window that shows it. A port draws into an image of
 * a shared surface; ending the pass makes that image the front one and posts an update message, on
 * which the widget repaints from the front image. The tests cover closing and resizing the window,
 * reuse of the shown picture by the next pass, and drawing on a second thread while the window's
 * own thread keeps painting. Waiting for updates has to process events, since the update arrives
 * as a message.
 */
#include "graphics/paint/WindowPort.h"
#include "platform/kernel/Thread.h"
#include "platform/user/MessageEvent.h"
#include "platform/user/Messages.h"

#include <QCoreApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// An upper limit for a wait, not a delay: waiting stops as soon as its condition holds.
constexpr auto kPatience = 10s;
const tColor kRed(255, 0, 0);
const tColor kBlue(0, 0, 255);

unsigned UpdateMessage()
{
    // Registered on the first call and kept, so the surface that posts the message and the widget
    // that receives it compare the same number.
    static const unsigned message = plat::RegisterWindowMessage(QStringLiteral("VelmorTestUpdate"));
    return message;
}

/// A window as the program's views make them: its client size in a surface
/// that drawing threads read, updates by a posted message, painting from the
/// surface's front image.
class SurfaceWidget : public QWidget
{
public:
    SurfaceWidget()
    {
        resize(40, 30);
        // Qt holds back the resize event of a hidden widget until it is shown, so the size is
        // given here too; one test reads it without showing the window.
        surface->SetClientSize(size());
    }
    // A port may still share the surface after the window is gone. Closing it makes later passes
    // find an empty client area and no device context.
    ~SurfaceWidget() override { surface->Close(); }
    SurfaceWidget(const SurfaceWidget&) = delete;
    SurfaceWidget& operator=(const SurfaceWidget&) = delete;

    int updates = 0;

private:
    // Must stay declared before the surface, whose initializer reads its handle.
    plat::WindowRegistration m_registration{this};

public:
    const std::shared_ptr<plat::WindowSurface> surface =
        std::make_shared<plat::WindowSurface>(m_registration.Handle(), UpdateMessage());

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == plat::MessageEvent::Type()
            && static_cast<plat::MessageEvent*>(e)->Message() == UpdateMessage()) {
            ++updates;
            // Taking the update lets a later pass post a new message; until then, further passes
            // add none.
            surface->TakeUpdate();
            update();
            return true;
        }
        return QWidget::event(e);
    }
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::gray);
        surface->Paint([&](const QImage& front) { painter.drawImage(0, 0, front); });
    }
    void resizeEvent(QResizeEvent* /*event*/) override { surface->SetClientSize(size()); }
};

QRgb Shown(QWidget& widget, int x, int y)
{
    // grab() runs paintEvent at once, so this sees the current front image without waiting for a
    // paint event.
    return widget.grab().toImage().pixel(x, y);
}

/// Fills the port's client area in the colour, as one drawing pass.
void Fill(tWindowPort& port, const tColor& colour)
{
    port.BeginDraw();
    port.SetTextColor(colour);
    port.SetFillColor(colour);
    port.SetPenColor(colour);
    const plat::RECT client = port.GetClientRect();
    // Reaches one pixel past the client area at the right and bottom: a 40 by 30 client gives 0,
    // 0, 41, 31.
    port.Rectangle(client.left, client.top, client.right + 1, client.bottom + 1);
    port.EndDraw();
}

TEST(WindowPort, WithoutAWindowDrawsNothing)
{
    tWindowPort port;
    EXPECT_EQ(port.GetType(), 10);
    EXPECT_NE(port.QueryType(10), nullptr);
    EXPECT_NE(port.QueryType(0), nullptr);
    EXPECT_EQ(port.QueryType(20), nullptr);
    EXPECT_FALSE(port.SetWindow(nullptr));
    EXPECT_EQ(port.GetClientRect(), plat::RECT{});
    port.BeginDraw();
    EXPECT_EQ(port.GetHDC(), nullptr);
    port.EndDraw();

    auto widget = std::make_unique<SurfaceWidget>();
    EXPECT_TRUE(port.SetWindow(widget->surface));
    EXPECT_EQ(port.GetClientRect(), (plat::RECT{0, 0, 40, 30}));
    widget.reset();  // the window closes; the port still holds its surface
    EXPECT_EQ(port.GetClientRect(), plat::RECT{});
    port.BeginDraw();
    // A pass without a usable window still runs from BeginDraw to EndDraw, but has no context to
    // draw on.
    EXPECT_EQ(port.GetHDC(), nullptr);
    port.EndDraw();
}

TEST(WindowPort, ResizedWindowGetsANewImageKeepingThePicture)
{
    SurfaceWidget widget;
    widget.show();
    tWindowPort port;
    ASSERT_TRUE(port.SetWindow(widget.surface));
    Fill(port, kRed);
    widget.resize(60, 50);
    EXPECT_EQ(port.GetClientRect(), (plat::RECT{0, 0, 60, 50}));
    port.BeginDraw();
    ASSERT_NE(port.GetHDC(), nullptr);
    EXPECT_EQ(port.GetClientRect(), (plat::RECT{0, 0, 60, 50}));
    EXPECT_EQ(port.GetHDC()->GetPixel(5, 5), kRed.ToColorRef());
    // This point lies outside the old 40 by 30 picture, so the enlarged image shows the port's
    // background colour there, while (5, 5) keeps its red.
    EXPECT_EQ(port.GetHDC()->GetPixel(55, 45), port.GetBackgroundColor().ToColorRef());
    port.EndDraw();
}

TEST(WindowPort, APassDrawsOnThePictureShownWhichIsHandedOverNotCopied)
{
    SurfaceWidget widget;
    tWindowPort port;
    ASSERT_TRUE(port.SetWindow(widget.surface));
    // Reads the surface directly, so the widget need not be shown or repainted.
    const auto front = [&widget](int x, int y) {
        QRgb pixel = 0;
        widget.surface->Paint([&](const QImage& image) { pixel = image.pixel(x, y); });
        return pixel;
    };
    const QRgb red = qRgb(255, 0, 0);
    const QRgb blue = qRgb(0, 0, 255);
    const QRgb white = qRgb(255, 255, 255);
    Fill(port, kRed);

    // Passes drawing a part find the picture shown under the rest; the
    // image a pass drew into is the one shown after it.
    const auto part = [&port](const tColor& colour, int left) {
        port.BeginDraw();
        EXPECT_NE(port.GetHDC(), nullptr);
        // ASSERT_NE cannot be used in a lambda that returns a value, so the null case returns by
        // hand.
        if (port.GetHDC() == nullptr) {
            return static_cast<const uchar*>(nullptr);
        }
        // constBits() does not detach the image, so the address identifies the very buffer that
        // was drawn into.
        const uchar* drawnInto = port.GetHDC()->GetBitmap()->image.constBits();
        EXPECT_EQ(port.GetHDC()->GetPixel(30, 20), kRed.ToColorRef());
        port.SetFillColor(colour);
        port.SetPenColor(colour);
        port.Rectangle(left, 0, left + 10, 10);
        port.EndDraw();
        return drawnInto;
    };
    (void)part(kBlue, 0);
    const uchar* drawnInto = part(tColor(0, 255, 0), 10);
    // Blue comes from the pass before the last one, which shows that a pass continues from the
    // picture shown.
    EXPECT_EQ(front(5, 5), blue);
    EXPECT_EQ(front(15, 5), qRgb(0, 255, 0));
    EXPECT_EQ(front(30, 20), red);
    widget.surface->Paint([&](const QImage& image) { EXPECT_EQ(image.constBits(), drawnInto); });

    // An erase of a part: the rest of the picture stays under the next pass.
    widget.surface->ClearBack(QRect(0, 0, 20, 30), white);
    // An empty pass is enough to bring the erased area to the front.
    port.BeginDraw();
    port.EndDraw();
    EXPECT_EQ(front(5, 5), white);
    EXPECT_EQ(front(30, 20), red);
    // An erase of the whole window.
    widget.surface->ClearBack(QRect(0, 0, 40, 30), white);
    port.BeginDraw();
    port.EndDraw();
    EXPECT_EQ(front(30, 20), white);
}

TEST(WindowPortThreads, DrawingThreadReachesTheWindowThroughOneUpdate)
{
    SurfaceWidget widget;
    widget.show();
    tWindowPort port;
    ASSERT_TRUE(port.SetWindow(widget.surface));

    std::thread drawing([&] {
        Fill(port, kRed);
        Fill(port, kRed);
    });
    // Joining before any event is processed ensures that both passes end before the window can
    // take the first update, so the count below is exact.
    drawing.join();
    EXPECT_TRUE(plat::WaitProcessingEvents([&] { return widget.updates > 0; }, kPatience));
    EXPECT_EQ(Shown(widget, 20, 15), 0xFFFF0000u);
    EXPECT_EQ(widget.updates, 1) << "two passes before the window took the update post one";
}

TEST(WindowPortThreads, PaintingNeverWaitsForAHeldPort)
{
    SurfaceWidget widget;
    widget.show();
    tWindowPort port;
    ASSERT_TRUE(port.SetWindow(widget.surface));
    Fill(port, kRed);
    // The first update must be taken here, or the pass below would not post a second one.
    ASSERT_TRUE(plat::WaitProcessingEvents([&] { return widget.updates == 1; }, kPatience));

    std::mutex mutex;
    std::condition_variable changed;
    bool inside = false;
    bool release = false;
    std::thread drawing([&] {
        port.BeginDraw();
        port.SetFillColor(kBlue);
        port.SetPenColor(kBlue);
        port.Rectangle(0, 0, 41, 31);
        {
            std::unique_lock lock(mutex);
            inside = true;
            changed.notify_all();
            // Waiting gives up the mutex but not the drawing pass, which stays open until release
            // is set.
            changed.wait(lock, [&] { return release; });
        }
        port.EndDraw();
    });
    {
        std::unique_lock lock(mutex);
        // The predicate also covers a notification sent before this wait began.
        changed.wait(lock, [&] { return inside; });
    }
    // The drawing thread holds the port inside its pass: the window still
    // paints, from the picture before it, and its events go on.
    widget.update();
    QCoreApplication::processEvents();
    EXPECT_EQ(Shown(widget, 20, 15), 0xFFFF0000u);
    {
        const std::scoped_lock lock(mutex);
        release = true;
    }
    changed.notify_all();
    // An expectation rather than an assertion: returning here would destroy a thread that is not
    // joined, which ends the program.
    EXPECT_TRUE(plat::WaitProcessingEvents([&] { return widget.updates == 2; }, kPatience));
    EXPECT_EQ(Shown(widget, 20, 15), 0xFF0000FFu);
    drawing.join();
}

}  // namespace
