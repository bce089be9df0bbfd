#include "GatedArtist.h"
#include "ToolTestSupport.h"
#include "graphics/displaylist/Artist.h"
#include "graphics/support/Geometry.h"
#include "mapview/ArtistLayer.h"
#include "mapview/BufferedArtistView.h"
#include "mapview/PrintPort.h"
#include "mapview/ToolMode.h"
#include "mapview/ui/ArtistViewWidget.h"
#include "platform/gdi/ColorRef.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/SysColors.h"
#include "platform/kernel/Services.h"
#include "platform/ui/PrinterPage.h"
#include "platform/user/InputMessages.h"
#include "support/TestEnv.h"
#include "support/Waits.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace velmor::test;

/// Counts the drawings the view queues.
class CountingArtist : public tArtist
{
public:
    void Draw(tPortView* /*layer*/, const tExtents& rect, bool /*cancel*/) override
    {
        draws.push_back(rect);
    }
    std::vector<tExtents> draws;
};

/// An overlay that paints a cross of 9 pixels at a client point while
/// shown.
class CrossArtist : public tArtist
{
public:
    CrossArtist() { SetDirectDraw(true); }
    void DrawDirect(tPortView* /*layer*/,
                    const tExtents& /*rect*/,
                    bool /*erase*/,
                    plat::DeviceContext* dc) override
    {
        if (!shown) {
            return;
        }
        QImage& image = dc->GetBitmap()->image;
        for (int d = -4; d <= 4; ++d) {
            image.setPixel(x + d, y, qRgb(255, 0, 0));
            image.setPixel(x, y + d, qRgb(255, 0, 0));
        }
        ++painted;
    }
    bool shown = false;
    int x = 30;
    int y = 20;
    int painted = 0;
};

/// Logs what reaches it, one line per call.
class RecordingMode : public tToolMode
{
public:
    void OnLeftDown(unsigned f, int x, int y) override { Log("LD", f, x, y); }
    void OnLeftUp(unsigned f, int x, int y) override { Log("LU", f, x, y); }
    void OnLeftDoubleClick(unsigned f, int x, int y) override { Log("LC", f, x, y); }
    void OnRightDown(unsigned f, int x, int y) override { Log("RD", f, x, y); }
    void OnRightUp(unsigned f, int x, int y) override { Log("RU", f, x, y); }
    void OnRightDoubleClick(unsigned f, int x, int y) override { Log("RC", f, x, y); }
    void OnMouseMove(unsigned f, int x, int y) override { Log("MV", f, x, y); }
    bool OnSetCursor(std::uint32_t /*w*/, std::uint32_t hit, std::uint32_t message) override
    {
        ++cursorAsks;
        lastCursorHit = hit;
        lastCursorMessage = message;
        return true;
    }
    void DrawFeedback(plat::DeviceContext& /*dc*/) override { ++feedbacks; }
    void OnTimer(unsigned id) override { Log("TM", id, 0, 0); }
    void OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override
    {
        Log("KD", key, static_cast<int>(repeat), static_cast<int>(flags >> 14U));
    }
    void OnKeyUp(unsigned key, unsigned repeat, unsigned flags) override
    {
        Log("KU", key, static_cast<int>(repeat), static_cast<int>(flags >> 14U));
    }

    std::vector<std::string> log;
    int cursorAsks = 0;
    unsigned lastCursorHit = 0;
    unsigned lastCursorMessage = 0;
    int feedbacks = 0;

private:
    void Log(const char* what, unsigned a, int b, int c)
    {
        log.push_back(std::string(what) + " " + std::to_string(a) + " " + std::to_string(b) + " "
                      + std::to_string(c));
    }
};

class RecordingMapEntry : public tMiddleInputTarget
{
public:
    void OnMiddleInput(unsigned flags, int delta, int x, int y, int kind) override
    {
        log.push_back(std::to_string(kind) + " " + std::to_string(flags) + " "
                      + std::to_string(delta) + " " + std::to_string(x) + " " + std::to_string(y));
    }
    std::vector<std::string> log;
};

/// A shown 80 × 60 view with a counting artist and a cross overlay, its
/// first paint done.
struct WidgetFixture : ::testing::Test
{
    WidgetFixture()
    {
        widget.resize(80, 60);
        widget.GetView().AddArtist(&artist, 1);
        widget.GetView().AddArtist(&cross, 0);
        widget.GetView().SetMargins(0, 0);
        widget.show();
        (void)QTest::qWaitForWindowExposed(&widget, velmor::test::kWindowWait);
        widget.GetView().ZoomToExtents(Box(0, 0, 80, 60));
        (void)widget.grab();
        artist.draws.clear();
    }
    ~WidgetFixture() override = default;
    WidgetFixture(const WidgetFixture&) = delete;
    WidgetFixture& operator=(const WidgetFixture&) = delete;

    /// Draws a colour into the whole picture as a drawing thread would, and
    /// lets the window take the update.
    void DrawPicture(QRgb colour) { ::DrawPicture(widget, colour); }

    CountingArtist artist;
    CrossArtist cross;
    CArtistViewWidget widget;
};

TEST_F(WidgetFixture, AnExposeOnlyCopiesAnInvalidationErasesAndQueues)
{
    DrawPicture(qRgb(0, 0, 255));
    widget.repaint();
    EXPECT_TRUE(artist.draws.empty()) << "a plain expose draws nothing again";
    EXPECT_EQ(widget.grab().toImage().pixel(5, 5), qRgb(0, 0, 255));

    widget.Invalidate(QRect(10, 10, 20, 10), true);
    widget.repaint();
    ASSERT_EQ(artist.draws.size(), 1u);
    // Pixels (10..29, 10..19) of a 60-pixel-high client, one unit a pixel,
    // y up: world x 10..30, y 40..50.
    const tExtents drawn = artist.draws.front();
    EXPECT_NEAR(drawn.x1, 10.0, 1e-9);
    EXPECT_NEAR(drawn.x2, 30.0, 1e-9);
    EXPECT_NEAR(drawn.y1, 40.0, 1e-9);
    EXPECT_NEAR(drawn.y2, 50.0, 1e-9);
    const QImage shown = widget.grab().toImage();
    const QRgb window = plat::ColorRefToQRgb(plat::GetSysColor(plat::kColorWindow));
    EXPECT_EQ(shown.pixel(15, 15), window) << "erased, waiting for the artist";
    EXPECT_EQ(shown.pixel(5, 5), qRgb(0, 0, 255));
    EXPECT_EQ(shown.pixel(35, 15), qRgb(0, 0, 255));
}

TEST_F(WidgetFixture, OverlaysArePaintedOverThePictureAndLeaveNoTrace)
{
    DrawPicture(qRgb(0, 0, 255));
    const QImage without = widget.grab().toImage();
    cross.shown = true;
    widget.InvalidateOverlay(QRect(26, 16, 9, 9));
    QImage with = widget.grab().toImage();
    EXPECT_EQ(with.pixel(30, 20), qRgb(255, 0, 0));
    EXPECT_EQ(with.pixel(34, 20), qRgb(255, 0, 0));
    EXPECT_EQ(with.pixel(30, 24), qRgb(255, 0, 0));
    EXPECT_EQ(with.pixel(31, 21), qRgb(0, 0, 255));
    EXPECT_TRUE(artist.draws.empty()) << "an overlay change draws nothing beneath";

    // A drawing thread shows more of the picture: the cross stays on top.
    DrawPicture(qRgb(0, 255, 0));
    with = widget.grab().toImage();
    EXPECT_EQ(with.pixel(30, 20), qRgb(255, 0, 0));
    EXPECT_EQ(with.pixel(31, 21), qRgb(0, 255, 0));

    cross.shown = false;
    widget.InvalidateOverlay(QRect(26, 16, 9, 9));
    DrawPicture(qRgb(0, 0, 255));
    EXPECT_EQ(widget.grab().toImage(), without) << "no trace of the cross";
}

TEST_F(WidgetFixture, InputReachesTheToolModeAsMessages)
{
    RecordingMode mode;
    widget.GetView().SetToolMode(&mode);
    QTest::mousePress(&widget, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 12));
    QTest::mouseRelease(&widget, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 12));
    QTest::mousePress(&widget, Qt::RightButton, Qt::ControlModifier, QPoint(40, 30));
    QTest::mouseRelease(&widget, Qt::RightButton, Qt::NoModifier, QPoint(41, 30));
    // A double-click comes as it does from the window system: press,
    // release, double-click, release.
    QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(5, 6));
    QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(5, 6));
    QTest::mouseDClick(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(5, 6));
    QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(5, 6));
    QTest::keyClick(&widget, Qt::Key_Return);
    QTest::keyPress(&widget, Qt::Key_Space);
    QTest::keyPress(&widget, Qt::Key_Space, Qt::NoModifier);
    QTest::keyRelease(&widget, Qt::Key_Space);
    const std::vector<std::string> expected{
        "LD 5 10 12",   // MK_LBUTTON | MK_SHIFT
        "LU 4 10 12",   // released: MK_SHIFT
        "RD 10 40 30",  // MK_RBUTTON | MK_CONTROL
        "RU 0 41 30",   // released
        "LD 1 5 6",     // a double-click: press,
        "LU 0 5 6",     // release,
        "LC 1 5 6",     // double-click,
        "LU 0 5 6",     // release
        "KD 13 1 0",    // Enter, once, not down before
        "KU 13 1 3",    // released: previous state and transition bits
        "KD 32 1 0",    // Space
        "KD 32 1 0",    // again
        "KU 32 1 3",    // released
    };
    EXPECT_EQ(mode.log, expected);

    // A move asks for the cursor first, over the client area. The pointer
    // goes somewhere else first: a move to where an earlier test left it
    // would not be a move.
    mode.log.clear();
    QTest::mouseMove(&widget, QPoint(21, 27));
    QTest::mouseMove(&widget, QPoint(20, 25));
    QCoreApplication::processEvents();
    ASSERT_FALSE(mode.log.empty());
    EXPECT_EQ(mode.log.back(), "MV 0 20 25");
    EXPECT_GE(mode.cursorAsks, 1);
    EXPECT_EQ(mode.lastCursorHit, plat::HTCLIENT);
    EXPECT_EQ(mode.lastCursorMessage, plat::WM_MOUSEMOVE);

    // The feedback is painted at every paint.
    const int feedbacks = mode.feedbacks;
    widget.repaint();
    EXPECT_EQ(mode.feedbacks, feedbacks + 1);
    widget.GetView().SetToolMode(nullptr);
}

TEST_F(WidgetFixture, MiddleButtonAndWheelReachTheMapEntry)
{
    RecordingMapEntry entry;
    RecordingMode mode;
    widget.GetView().SetToolMode(&mode);
    QTest::mousePress(&widget, Qt::MiddleButton, Qt::NoModifier, QPoint(10, 20));
    QTest::mouseRelease(&widget, Qt::MiddleButton, Qt::NoModifier, QPoint(10, 20));
    EXPECT_TRUE(entry.log.empty()) << "without a Map window the input is dropped";

    const tArtistView::MiddleInputTargetFinderScope finder([&entry] { return &entry; });
    QTest::mousePress(&widget, Qt::MiddleButton, Qt::NoModifier, QPoint(10, 20));
    QMouseEvent drag(QEvent::MouseMove, QPointF(14, 22), widget.mapToGlobal(QPointF(14, 22)),
                     Qt::NoButton, Qt::MiddleButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &drag);
    QTest::mouseRelease(&widget, Qt::MiddleButton, Qt::NoModifier, QPoint(14, 22));

    // Wheel turns: two touchpad halves make one step; a double notch stays
    // one message with its whole delta; the point is the client's.
    const auto wheel = [&](int delta, QPoint at) {
        QWheelEvent event(QPointF(at), widget.mapToGlobal(QPointF(at)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&widget, &event);
    };
    wheel(60, QPoint(30, 40));
    EXPECT_EQ(entry.log.size(), 3u);
    wheel(60, QPoint(31, 40));
    wheel(240, QPoint(32, 41));
    wheel(-120, QPoint(33, 42));
    const std::vector<std::string> expected{
        "1 16 0 10 20",    // press: MK_MBUTTON
        "3 16 0 14 22",    // drag with the middle button held
        "2 0 0 14 22",     // release
        "0 0 120 31 40",   // two halves of a step
        "0 0 240 32 41",   // a double notch, one message
        "0 0 -120 33 42",  // back
    };
    EXPECT_EQ(entry.log, expected);
    // The tool mode hears the move too, not the middle button itself.
    EXPECT_EQ(mode.log, (std::vector<std::string>{"MV 16 14 22"}));
    widget.GetView().SetToolMode(nullptr);
}

}  // namespace

namespace {

/// Prints a filled rectangle over what it is asked to print, and notes the
/// print scale of the port it printed on.
class PrintingArtist : public tArtist
{
public:
    void DrawNow(tPortView* layer, const tExtents& /*rect*/) override
    {
        auto* port = dynamic_cast<tPrintPort*>(layer->GetPort().Get());
        ASSERT_NE(port, nullptr);
        scales.push_back(port->GetPrintScale().x);
        port->Begin();
        port->FillRectangle(100, 100, 300, 200);
        port->End();
    }
    std::vector<double> scales;
};

}  // namespace

/// A print renders the view's artists synchronously through a print port
/// onto the printer's page, and queues nothing on the window's layers.
TEST_F(WidgetFixture, PrintRendersThroughAPrintPort)
{
    PrintingArtist printing;
    widget.GetView().AddArtist(&printing, 2);
    const QString path = velmor::test::MakeTempDir() + QStringLiteral("/view.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setResolution(600);
    {
        QPainter painter(&printer);
        ASSERT_TRUE(painter.isActive());
        plat::ui::PrinterPage page(printer, painter);
        widget.GetView().OnBeginPrinting(page.GetDC());
        widget.GetView().OnPrint();
        widget.GetView().OnEndPrinting();
        EXPECT_TRUE(painter.end());
    }
    EXPECT_EQ(printing.scales, std::vector<double>{6.25});
    EXPECT_GT(QFileInfo(path).size(), 500);
    EXPECT_EQ(widget.GetView().PrintLayerCount(), 0);
    EXPECT_TRUE(artist.draws.empty()) << "printing queues nothing on the window's layers";
    widget.GetView().RemoveArtist(&printing);
}

namespace {

/// The window of a buffered view of two buffers, as the Map window has.
class BufferedWidget : public CArtistViewWidget
{
public:
    BufferedWidget() { SetView(std::make_unique<tBufferedArtistView>(*this, 2)); }
};

}  // namespace

/// What a drawing thread drew through a buffered layer port reaches the
/// window: the widget shows exactly the composed picture.
TEST(BufferedWidgetThreads, TheWindowShowsTheComposedPicture)
{
    velmor::test::GatedArtist artist(20, 30, tColor(255, 0, 0));
    artist.marker->Free();
    BufferedWidget widget;
    widget.resize(80, 60);
    widget.GetView().SetMargins(0, 0);
    widget.GetView().AddArtist(&artist, 1);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget, velmor::test::kWindowWait));
    widget.GetView().ZoomToExtents(Box(0, 0, 80, 60));
    widget.repaint();
    QImage composed;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {
        QCoreApplication::processEvents();
        widget.GetSurface()->Paint([&](const QImage& front) { composed = front.copy(); });
    } while ((composed.isNull() || composed.pixel(20, 30) != qRgb(255, 0, 0))
             && std::chrono::steady_clock::now() < deadline);
    ASSERT_EQ(composed.pixel(20, 30), qRgb(255, 0, 0)) << "world (20, 30) at pixel (20, 30)";
    QCoreApplication::processEvents();
    const QImage shown = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, composed.convertToFormat(QImage::Format_RGB32));
    widget.GetView().RemoveArtist(&artist);
}
