// Two drawings imported and drawn by the display list's drawing thread into
// a bitmap port, saved as PNG files beside the test binary to be looked at:
// nested blocks and the text alignments.
#include "DXFImportSupport.h"
#include "graphics/displaylist/DrawingThread.h"
#include "graphics/support/ListSupport.h"
#include "platform/kernel/Thread.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace {

using namespace std::chrono_literals;
using velmor::test::Canvas;
using velmor::test::PortPost;
using velmor::test::PortWindow;

// The drawing drawn to fit the canvas; answers the number of pixels that
// are not white.
int DrawToPng(const QString& fixture, const QString& png)
{
    const QDir dir(velmor::test::FixtureDir(QStringLiteral("readers/dxf")));
    auto run = velmor::test::ImportFile(dir.filePath(fixture));
    EXPECT_EQ(run.status, 0);
    tDisplayList& list = *run.list;

    constexpr int kWidth = 800;
    constexpr int kHeight = 600;
    Canvas canvas(kWidth, kHeight);
    const tExtents e = list.GetExtents(false);
    const double x1 = std::min(e.x1, e.x2);
    const double x2 = std::max(e.x1, e.x2);
    const double y1 = std::min(e.y1, e.y2);
    const double y2 = std::max(e.y1, e.y2);
    const double scale =
        0.9 * std::min(kWidth / std::max(x2 - x1, 1e-9), kHeight / std::max(y2 - y1, 1e-9));
    tMatrix device;
    device.Translate(-(x1 + x2) / 2, -(y1 + y2) / 2, 0.0);
    device.Scale(scale, -scale, 1.0);
    device.Translate(kWidth / 2.0, kHeight / 2.0, 0.0);
    canvas.view->GetViewport()->SetDevice(device);

    PortWindow window;
    EXPECT_TRUE(list.AddPort(canvas.view.get(), window.Handle()));
    tDrawingThread thread(list);
    EXPECT_TRUE(thread.Start());
    tExtents all;
    all.Set(-1e12, -1e12, 1e12, 1e12);
    list.QueueDraw(canvas.view.get(), all, true, false);
    // The thread posts wParam 1 when the port's drawing ends.
    const bool ended = plat::WaitProcessingEvents(
        [&] {
            const auto& posts = window.Posts();
            return std::any_of(posts.begin(), posts.end(),
                               [](const PortPost& p) { return p.wParam == 1; });
        },
        20000ms);
    EXPECT_TRUE(ended);
    StopDrawingThread(list, thread);
    list.RemovePort(canvas.view.get());

    const QImage& image = canvas.Image();
    EXPECT_TRUE(image.save(QCoreApplication::applicationDirPath() + u'/' + png));
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            inked += (image.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu ? 1 : 0;
        }
    }
    return inked;
}

TEST(DXFImportLook, NestedBlocksAndTextAlignments)
{
    EXPECT_GT(DrawToPng(QStringLiteral("ezdxf-repo__insert_bricscad_level_1.dxf"),
                        QStringLiteral("dxf_insert_bricscad_level_1.png")),
              500);
    EXPECT_GT(DrawToPng(QStringLiteral("ezdxf-repo__text_alignments.dxf"),
                        QStringLiteral("dxf_text_alignments.png")),
              500);
}

}  // namespace
