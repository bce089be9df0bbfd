// The raster display on a 10,000 × 10,000 RGB bitmap shown in a 1920 × 1080
// view, with a memory limit above the image's size (the display image at
// full resolution over the view's region) and below it (a display image of
// the view's detail). Side by side in one run:
// - redraw: the view drawn again from the display image, beside one bare
//   QPainter::drawImage of the same rectangles (target: within 2x);
// - turned: the view turned by 30 degrees drawn again, beside one
//   RotateBitmap of a view-sized image plus drawImage (target: within 3x);
// - first: a new display's first draw (decoding included), beside decoding
//   the same rows into a bare sink plus one stretch (target: within 1.3x).
// Pass a side in pixels as the first argument for a smaller image.
#include "graphics/paint/Bitmap.h"
#include "graphics/paint/Color.h"
#include "graphics/paint/DibFunctions.h"
#include "platform/gdi/Blit.h"
#include "platform/gdi/Dib.h"
#include "readers/image/BMPDecoder.h"
#include "readers/image/ImageStatus.h"
#include "readers/image/ProgressiveRasterDisplay.h"

#include <QCoreApplication>
#include <QPainter>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kTargetWidth = 1920;
constexpr int kTargetHeight = 1080;
constexpr std::uint64_t kAbove = 4ULL * 1024 * 1024 * 1024;
constexpr std::uint64_t kBelow = 64ULL * 1024 * 1024;
constexpr std::uint64_t kBudget = 4ULL * 1024 * 1024;

int s_side = 10000;
std::string s_path;

// The display over the BMP decoder.
class tBenchDisplay : public tProgressiveRasterDisplay
{
public:
    explicit tBenchDisplay(std::uint64_t limit)
        : tProgressiveRasterDisplay(QString::fromStdString(s_path),
                                    kBudget,
                                    true,
                                    1.0,
                                    0.0,
                                    0.0,
                                    true)
    {
        SetDecoder(std::make_unique<tBMPDecoder>(QString::fromStdString(s_path), GetSource(), *this,
                                                 kBudget, limit, true, true),
                   kFormatBMP);
    }
    bool CreateDecoder(const QString&, std::uint64_t, std::uint64_t, bool, bool) override
    {
        return true;
    }
};

// Sums the delivered rows: decoding with nothing else.
class tBareSink : public tProgressiveRasterDisplay
{
public:
    tBareSink()
        : tProgressiveRasterDisplay(QString::fromStdString(s_path),
                                    kBudget,
                                    true,
                                    1.0,
                                    0.0,
                                    0.0,
                                    true)
    {
        SetDecoder(std::make_unique<tBMPDecoder>(QString::fromStdString(s_path), GetSource(), *this,
                                                 kBudget, kAbove, true, true),
                   kFormatBMP);
    }
    bool CreateDecoder(const QString&, std::uint64_t, std::uint64_t, bool, bool) override
    {
        return true;
    }
    void OnChunk(const tImagePoint&,
                 const tImagePoint&,
                 std::int64_t bytes,
                 const unsigned char* rows,
                 std::int32_t&) override
    {
        for (std::int64_t i = 0; i < bytes; i += 64) {
            sum += rows[i];
        }
    }
    std::uint64_t sum = 0;
};

// The middle of the image at about 2.6 image pixels a target pixel.
tRotatedRect View(double degrees)
{
    const double width = s_side * 0.5;
    const double height = width * kTargetHeight / kTargetWidth;
    return {s_side * 0.5, s_side * 0.5, width, height, degrees * std::numbers::pi / 180.0, true};
}

struct Target
{
    Target() { dc.SelectBitmap(plat::CreateCompatibleBitmap(kTargetWidth, kTargetHeight)); }
    plat::DeviceContext dc;
    const plat::RECT rect{0, 0, kTargetWidth, kTargetHeight};
};

void Check(std::int32_t status, benchmark::State& state)
{
    if (status < 0) {
        state.SkipWithError("the draw failed");
    }
}

std::uint64_t LimitOf(const benchmark::State& state)
{
    return state.range(0) != 0 ? kAbove : kBelow;
}

void BM_Redraw(benchmark::State& state)
{
    tBenchDisplay display(LimitOf(state));
    (void)display.Open();
    Target target;
    Check(display.Draw(View(0), target.dc, target.rect, 0xFFFFFF, false, nullptr), state);
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        Check(display.Draw(View(0), target.dc, target.rect, 0xFFFFFF, false, nullptr), state);
    }
    if (display.GetDecodeCount() != 1) {
        state.SkipWithError("the redraw decoded");
    }
}

void BM_BareDrawImage(benchmark::State& state)
{
    tBenchDisplay display(LimitOf(state));
    (void)display.Open();
    Target target;
    Check(display.Draw(View(0), target.dc, target.rect, 0xFFFFFF, false, nullptr), state);
    const QImage& image = display.GetDisplayBitmap()->image;
    QImage& out = target.dc.GetBitmap()->image;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        QPainter painter(&out);
        painter.drawImage(QRect(0, 0, kTargetWidth, kTargetHeight), image, image.rect());
    }
}

void BM_Turned(benchmark::State& state)
{
    tBenchDisplay display(LimitOf(state));
    (void)display.Open();
    Target target;
    Check(display.Draw(View(30), target.dc, target.rect, 0xFFFFFF, false, nullptr), state);
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        Check(display.Draw(View(30), target.dc, target.rect, 0xFFFFFF, false, nullptr), state);
    }
    if (display.GetDecodeCount() != 1) {
        state.SkipWithError("the redraw decoded");
    }
}

void BM_BareRotate(benchmark::State& state)
{
    tBitmap view;
    (void)view.Attach(plat::CreateCompatibleBitmap(kTargetWidth, kTargetHeight));
    view.GetHandle()->image.fill(0xFF336699u);
    Target target;
    QImage& out = target.dc.GetBitmap()->image;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        const plat::BitmapHandle turned =
            RotateBitmap(view, -30.0 * std::numbers::pi / 180.0, tColor(255, 255, 255));
        QPainter painter(&out);
        painter.drawImage(QPoint(0, 0), turned->image,
                          QRect((turned->Width() - kTargetWidth) / 2,
                                (turned->Height() - kTargetHeight) / 2, kTargetWidth,
                                kTargetHeight));
    }
}

void BM_FirstDraw(benchmark::State& state)
{
    Target target;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        tBenchDisplay display(LimitOf(state));
        (void)display.Open();
        Check(display.Draw(View(0), target.dc, target.rect, 0xFFFFFF, false, nullptr), state);
    }
}

void BM_BareDecodeAndStretch(benchmark::State& state)
{
    Target target;
    const tExtents region = View(0).BoundingExtents(0);
    // The display image the first draw stretches from: full resolution or
    // the view's detail.
    const bool full = state.range(0) != 0;
    const int width = full ? static_cast<int>(region.x2 - region.x1) : kTargetWidth;
    const int height = full ? static_cast<int>(region.y2 - region.y1) : kTargetHeight;
    QImage image(width, height, QImage::Format_BGR888);
    image.fill(0);
    QImage& out = target.dc.GetBitmap()->image;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        tBareSink sink;
        (void)sink.Open();
        (void)sink.ReadRegion(region.x1, region.y1, region.x2, region.y2);
        benchmark::DoNotOptimize(sink.sum);
        QPainter painter(&out);
        painter.drawImage(QRect(0, 0, kTargetWidth, kTargetHeight), image, image.rect());
    }
}

// A 24-bit bitmap of s_side × s_side pixels with a world file of one unit
// a pixel from (0, 0).
bool MakeImage(const QString& folder)
{
    s_path = (folder + QStringLiteral("/big.bmp")).toStdString();
    std::ofstream out(s_path, std::ios::binary);
    const std::int64_t stride = plat::DibRowBytes(s_side, 24);
    const auto put = [&out](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
        }
    };
    out.write("BM", 2);
    put(static_cast<std::uint32_t>(54 + stride * s_side), 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(static_cast<std::uint32_t>(s_side), 4);
    put(static_cast<std::uint32_t>(s_side), 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(static_cast<std::uint32_t>(stride * s_side), 4);
    for (int i = 0; i < 4; ++i) {
        put(0, 4);  // resolution and colours
    }
    std::vector<char> row(static_cast<std::size_t>(stride));
    for (int y = 0; y < s_side; ++y) {
        for (int x = 0; x < s_side; ++x) {
            row[static_cast<std::size_t>(x) * 3] = static_cast<char>(x);
            row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<char>(y);
            row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<char>(x ^ y);
        }
        out.write(row.data(), stride);
    }
    std::ofstream world((folder + QStringLiteral("/big.wld")).toStdString());
    world << "1\n0\n0\n-1\n0.5\n" << s_side - 0.5 << "\n";
    return static_cast<bool>(out) && static_cast<bool>(world);
}

}  // namespace

BENCHMARK(BM_Redraw)->ArgName("full")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareDrawImage)->ArgName("full")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Turned)->ArgName("full")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareRotate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstDraw)->ArgName("full")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareDecodeAndStretch)->ArgName("full")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc > 1 && argv[1][0] != '-') {
        s_side = std::max(2200, std::atoi(argv[1]));
        --argc;
        ++argv;
    }
    const QTemporaryDir folder;
    if (!MakeImage(folder.path())) {
        std::fprintf(stderr, "the image could not be written\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
