// Drawings imported and drawn by the display list's drawing thread into a
// bitmap port, saved as PNG files beside the test binary to be looked at:
// nested blocks and the text alignments; and the same drawings drawn again
// from their cache, as after a restart.
#include "DXFImportSupport.h"
#include "graphics/displaylist/DrawingThread.h"
#include "graphics/fastbackdrop/BackdropDisplayList.h"
#include "graphics/fastbackdrop/FastBackdropReader.h"
#include "graphics/fastbackdrop/FastBackdropWriter.h"
#include "graphics/geometry/Viewport.h"
#include "graphics/paint/Color.h"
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

// The canvas seen through the device mapping, its whole area the square
// that lines in three coordinates are clipped to, as in a map window.
void SetDevice(Canvas& canvas, const tMatrix& device)
{
    const tRefHandle<tViewport> viewport = canvas.view->GetViewport();
    viewport->SetDevice(device);
    tExtents area;
    area.Set(0, 0, kWidth, kHeight);
    EXPECT_TRUE(viewport->SetWorldExtents(0, area));
}

// The list drawn by its drawing thread, as the Map view has it drawn.
QImage DrawList(tDisplayList& list, const tMatrix& device)
{
    Canvas canvas(kWidth, kHeight);
    SetDevice(canvas, device);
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

// A drawing on a red layer whose SOLID and TRACE have a colour of their
// own (3, green), and beside them a polygon mesh of 3 by 4 vertices in
// blue, closed across (N).
QString ColouredSolids()
{
    using velmor::test::Cat;
    using velmor::test::Groups;
    using velmor::test::LayerEntry;
    using velmor::test::Section;
    using velmor::test::Table;
    const Groups solid = {{0, "SOLID"}, {8, "RED"}, {62, "3"},  {10, "0"},  {20, "0"}, {11, "40"},
                          {21, "0"},    {12, "0"},  {22, "30"}, {13, "40"}, {23, "30"}};
    const Groups trace = {{0, "TRACE"}, {8, "RED"}, {62, "3"},  {10, "60"}, {20, "0"}, {11, "90"},
                          {21, "0"},    {12, "60"}, {22, "30"}, {13, "90"}, {23, "30"}};
    Groups mesh = {{0, "POLYLINE"}, {8, "RED"}, {62, "5"}, {66, "1"},
                   {70, "48"},      {71, "3"},  {72, "4"}};
    for (int m = 0; m < 3; ++m) {
        for (int n = 0; n < 4; ++n) {
            const double x = 110 + 10 * n + 3 * m;
            const double y = 15 * m + (n % 2) * 4;
            mesh.insert(mesh.end(), {{0, "VERTEX"},
                                     {8, "RED"},
                                     {10, std::to_string(x)},
                                     {20, std::to_string(y)},
                                     {70, "64"}});
        }
    }
    mesh.insert(mesh.end(), {{0, "SEQEND"}, {8, "RED"}});
    return velmor::test::SaveDrawing(
        velmor::test::Bytes(Cat({Section("TABLES", Table("LAYER", LayerEntry("RED", 1))),
                                 Section("ENTITIES", Cat({solid, trace, mesh}))})));
}

int PixelsOf(const QImage& image, const tColor& colour)
{
    const QRgb wanted = qRgb(colour.GetRed(), colour.GetGreen(), colour.GetBlue());
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += (image.pixel(x, y) & 0xFFFFFFu) == (wanted & 0xFFFFFFu) ? 1 : 0;
        }
    }
    return count;
}

// The cache a background keeps of a drawing, read back as after a restart,
// draws what the drawing drew, pixel for pixel: texts of one line and of
// several in their font, alignment, height and turn, circles from under
// a pixel to most of the canvas, and the outlines of solids and traces in
// their own colour, none of their layer's left at the corners. (Items that
// overlap in other colours, the cache draws in an order of its own, are
// left out of the drawings.)
TEST(DXFImportLook, TheCacheDrawsWhatTheDrawingDrew)
{
    const QDir dir(velmor::test::FixtureDir(QStringLiteral("readers/dxf")));
    const tColor layerRed = tColor::FromPalette(9);
    const struct
    {
        QString path;
        QString stem;
        int leastInked;
        bool onRedLayer;
    } drawings[] = {
        {dir.filePath(QStringLiteral("faults/ezdxf__mtext_R2000.dxf")),
         QStringLiteral("ezdxf__mtext_R2000"), 500, false},
        {dir.filePath(QStringLiteral("faults/ezdxf__circles_R2000.dxf")),
         QStringLiteral("ezdxf__circles_R2000"), 500, false},
        {ColouredSolids(), QStringLiteral("coloured_solids"), 100, true},
    };
    for (const auto& drawing : drawings) {
        SCOPED_TRACE(drawing.stem.toStdString());
        auto run = velmor::test::ImportFile(drawing.path);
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
        SetDevice(canvas, device);
        cached.DrawPortNow(canvas.view.get(), Everything());
        const QImage again = canvas.Image();

        const QString stem =
            velmor::test::OutputFolder() + QStringLiteral("/dxf_cache_") + drawing.stem;
        EXPECT_TRUE(first.save(stem + QStringLiteral("_first.png")));
        EXPECT_TRUE(again.save(stem + QStringLiteral("_cached.png")));
        EXPECT_GT(Inked(first), drawing.leastInked);
        if (drawing.onRedLayer) {
            // The entities' own colour wins over their layer's.
            EXPECT_EQ(PixelsOf(first, layerRed), 0);
        }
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
