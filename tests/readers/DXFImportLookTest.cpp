// Drawings imported and drawn by the display list's drawing thread into a
// bitmap port, saved as PNG files beside the test binary to be looked at:
// nested blocks and the text alignments; and the same drawings drawn again
// from their cache, as after a restart.
#include "DXFImportSupport.h"
#include "graphics/displaylist/DrawingThread.h"
#include "graphics/fastbackdrop/BackdropDisplayList.h"
#include "graphics/fastbackdrop/FastBackdropReader.h"
#include "graphics/fastbackdrop/FastBackdropWriter.h"
#include "graphics/support/ListSupport.h"
#include "platform/kernel/Thread.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace {

using namespace std::chrono_literals;
using velmor::test::Canvas;
using velmor::test::PortPost;
using velmor::test::PortWindow;

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// The device mapping that fits the list's extents into the canvas.
tMatrix FitDevice(tDisplayList& list)
{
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
    return device;
}

tExtents Everything()
{
    tExtents all;
    all.Set(-1e12, -1e12, 1e12, 1e12);
    return all;
}

// The list drawn by its drawing thread, as the Map view has it drawn.
QImage DrawList(tDisplayList& list, const tMatrix& device)
{
    Canvas canvas(kWidth, kHeight);
    canvas.view->GetViewport()->SetDevice(device);
    PortWindow window;
    EXPECT_TRUE(list.AddPort(canvas.view.get(), window.Handle()));
    tDrawingThread thread(list);
    EXPECT_TRUE(thread.Start());
    list.QueueDraw(canvas.view.get(), Everything(), true, false);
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
    return canvas.Image().copy();
}

int Inked(const QImage& image)
{
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            inked += (image.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu ? 1 : 0;
        }
    }
    return inked;
}

// The drawing drawn to fit the canvas; answers the number of pixels that
// are not white.
int DrawToPng(const QString& fixture, const QString& png)
{
    const QDir dir(velmor::test::FixtureDir(QStringLiteral("readers/dxf")));
    auto run = velmor::test::ImportFile(dir.filePath(fixture));
    EXPECT_EQ(run.status, 0);
    const QImage image = DrawList(*run.list, FitDevice(*run.list));
    EXPECT_TRUE(image.save(velmor::test::OutputFolder() + u'/' + png));
    return Inked(image);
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

// The cache a background keeps of a drawing, read back as after a restart,
// draws what the drawing drew, pixel for pixel: texts of one line and of
// several in their font, alignment, height and turn, and circles from under
// a pixel to most of the canvas. (Items that overlap in other colours, the
// cache draws in an order of its own, are left out of the drawings.)
TEST(DXFImportLook, TheCacheDrawsWhatTheDrawingDrew)
{
    for (const char* name : {"faults/ezdxf__mtext_R2000.dxf", "faults/ezdxf__circles_R2000.dxf"}) {
        SCOPED_TRACE(name);
        const QDir dir(velmor::test::FixtureDir(QStringLiteral("readers/dxf")));
        auto run = velmor::test::ImportFile(dir.filePath(QString::fromLatin1(name)));
        ASSERT_EQ(run.status, 0);
        const tMatrix device = FitDevice(*run.list);
        const QImage first = DrawList(*run.list, device);

        const QString path = velmor::test::MakeTempDir() + QStringLiteral("/cache.fbk");
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            tFastBackdropWriter writer(file, *run.list, nullptr, false, true);
            ASSERT_EQ(writer.Write(), 0u);
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        tBackdropDisplayList cached;
        tFastBackdropReader reader(file, cached);
        ASSERT_EQ(reader.ReadHeader(), 0u);
        ASSERT_EQ(reader.ReadRecords(), 0u);
        Canvas canvas(kWidth, kHeight);
        canvas.view->GetViewport()->SetDevice(device);
        cached.DrawPortNow(canvas.view.get(), Everything());
        const QImage again = canvas.Image();

        const QString stem = velmor::test::OutputFolder() + QStringLiteral("/dxf_cache_")
                             + QFileInfo(QString::fromLatin1(name)).completeBaseName();
        EXPECT_TRUE(first.save(stem + QStringLiteral("_first.png")));
        EXPECT_TRUE(again.save(stem + QStringLiteral("_cached.png")));
        EXPECT_GT(Inked(first), 500);
        int differing = 0;
        QRect where;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (first.pixel(x, y) != again.pixel(x, y)) {
                    ++differing;
                    where |= QRect(x, y, 1, 1);
                }
            }
        }
        if (differing > 0) {
            QImage marked = first.copy(where.adjusted(-4, -4, 4, 4));
            QImage other = again.copy(where.adjusted(-4, -4, 4, 4));
            QImage both(marked.width() * 2 + 4, marked.height(), QImage::Format_RGB32);
            both.fill(0xFF0000FFu);
            for (int y = 0; y < marked.height(); ++y) {
                for (int x = 0; x < marked.width(); ++x) {
                    both.setPixel(x, y, marked.pixel(x, y));
                    both.setPixel(x + marked.width() + 4, y, other.pixel(x, y));
                }
            }
            both.scaled(both.width() * 4, both.height() * 4)
                .save(stem + QStringLiteral("_diff.png"));
        }
        EXPECT_EQ(differing, 0) << "in " << where.x() << "," << where.y() << " " << where.width()
                                << "x" << where.height();
    }
}

}  // namespace
