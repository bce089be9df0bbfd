// The map's goal: a data artist's drawing thread draws its display list into
// a 1920 × 1080 buffered layer port, timed from the queued request to the
// composed picture (the port window's "drawing ended"), beside the same
// drawing straight through a QPainter:
// - a million positions as 10,000 polylines of 100 vertices under the
//   positions-outside-features style of the library's defaults (vertices as
//   1-pixel dots, not joined), against drawPoints;
// - the same polylines joined, against drawPolyline;
// - 100,000 16 × 16 symbols, against drawImage of symbols keyed
//   beforehand into transparent ARGB images.

#include "BenchMain.h"
#include "comui/app/LibraryServices.h"
#include "mapview/LarunArtistSupport.h"

#include <QApplication>
#include <QPainter>
#include <QTransform>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace maptest;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kLines = 10'000;
constexpr int kVertices = 100;
constexpr int kSymbols = 100'000;

/// Random walks of 1 to 5 pixel steps that stay in the view.
std::vector<tPointVector> RandomLines()
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> x(20.0, kWidth - 20.0);
    std::uniform_real_distribution<double> y(20.0, kHeight - 20.0);
    std::uniform_real_distribution<double> step(-3.0, 3.0);
    std::vector<tPointVector> lines(kLines);
    for (tPointVector& line : lines) {
        double px = x(random);
        double py = y(random);
        line.reserve(kVertices);
        for (int i = 0; i < kVertices; ++i) {
            line.emplace_back(px, py, kUnset);
            px = std::clamp(px + step(random), 0.0, kWidth - 1.0);
            py = std::clamp(py + step(random), 0.0, kHeight - 1.0);
        }
    }
    return lines;
}

std::vector<QPointF> RandomPlaces()
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(8.0, kWidth - 8.0);
    std::uniform_real_distribution<double> y(8.0, kHeight - 8.0);
    std::vector<QPointF> places;
    places.reserve(kSymbols);
    for (int i = 0; i < kSymbols; ++i) {
        places.emplace_back(x(random), y(random));
    }
    return places;
}

/// An artist over the whole window of a one-buffer view, populated while
/// inactive and then shown.
struct Scene
{
    explicit Scene(bool joined)
    {
        // The library's default style of positions outside features: the
        // class defaults (black, width 1) with the positions not joined.
        auto outside = Line("Outside");
        outside->SetDefaultIndex(4);
        outside->SetJoinPositions(joined);
        symbology.symbology.SetNotInFeatureStyle(*outside, 0);
    }
    ~Scene()
    {
        host.view.RemoveArtist(artist.get());
        artist.reset();
        list.RemoveAllItems();
        list.RemoveAllLayers();
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    void Show()
    {
        (void)artist->Activate(false);
        host.RedrawAndWait();
    }
    /// The whole window drawn again; the seconds it took.
    double DrawAll()
    {
        (void)host.portWindow.Take();
        const auto start = std::chrono::steady_clock::now();
        artist->Draw(host.view.GetLayer(0), host.view.GetViewExtents(), true);
        host.WaitForDrawn();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    SymbologyFixture symbology;
    RecordingHost host{kWidth, kHeight, 1};
    tMapDisplayList list;
    std::unique_ptr<tLarunArtist> artist =
        std::make_unique<tLarunArtist>(symbology.symbology, host, list);
};

void RunDraws(benchmark::State& state, Scene& scene)
{
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        state.SetIterationTime(scene.DrawAll());
    }
}

void ArtistMillionVertexDots(benchmark::State& state)
{
    Scene scene(false);
    int key = 0;
    for (tPointVector& line : RandomLines()) {
        scene.artist->RegisterItem(MakeLine(*scene.artist, key++, -2, std::move(line)));
    }
    scene.Show();
    RunDraws(state, scene);
}
BENCHMARK(ArtistMillionVertexDots)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void PainterMillionPoints(benchmark::State& state)
{
    const std::vector<tPointVector> lines = RandomLines();
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QTransform transform(1, 0, 0, -1, 0, kHeight);
    std::vector<QPointF> points;
    points.reserve(static_cast<std::size_t>(kLines) * kVertices);
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        points.clear();
        for (const tPointVector& line : lines) {
            for (const tPoint3& p : line) {
                points.push_back(transform.map(QPointF(p.x, p.y)));
            }
        }
        QPainter painter(&image);
        painter.setPen(QColor(0, 0, 0));
        painter.drawPoints(points.data(), static_cast<int>(points.size()));
    }
}
BENCHMARK(PainterMillionPoints)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void ArtistTenThousandLines(benchmark::State& state)
{
    Scene scene(true);
    int key = 0;
    for (tPointVector& line : RandomLines()) {
        scene.artist->RegisterItem(MakeLine(*scene.artist, key++, -2, std::move(line)));
    }
    scene.Show();
    RunDraws(state, scene);
}
BENCHMARK(ArtistTenThousandLines)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void PainterTenThousandPolylines(benchmark::State& state)
{
    const std::vector<tPointVector> lines = RandomLines();
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QTransform transform(1, 0, 0, -1, 0, kHeight);
    std::vector<QPointF> points;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        QPainter painter(&image);
        painter.setPen(QColor(0, 0, 0));
        for (const tPointVector& line : lines) {
            points.clear();
            for (const tPoint3& p : line) {
                points.push_back(transform.map(QPointF(p.x, p.y)));
            }
            painter.drawPolyline(points.data(), static_cast<int>(points.size()));
        }
    }
}
BENCHMARK(PainterTenThousandPolylines)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

void ArtistHundredThousandSymbols(benchmark::State& state)
{
    Scene scene(false);
    int key = 0;
    for (const QPointF& place : RandomPlaces()) {
        scene.artist->RegisterItem(MakePoint(*scene.artist, key++, -3, place.x(), place.y()));
    }
    scene.Show();
    RunDraws(state, scene);
}
BENCHMARK(ArtistHundredThousandSymbols)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

void PainterHundredThousandImages(benchmark::State& state)
{
    const std::vector<QPointF> places = RandomPlaces();
    TestSymbols symbols;
    // The symbol keyed beforehand: white becomes transparent.
    QImage keyed =
        symbols.Bitmap(0)->GetHandle()->image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < keyed.height(); ++y) {
        for (int x = 0; x < keyed.width(); ++x) {
            if ((keyed.pixel(x, y) & 0x00FFFFFFu) == 0x00FFFFFFu) {
                keyed.setPixel(x, y, 0u);
            }
        }
    }
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QTransform transform(1, 0, 0, -1, 0, kHeight);
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        QPainter painter(&image);
        for (const QPointF& place : places) {
            const QPointF d = transform.map(place);
            painter.drawImage(QPoint(static_cast<int>(d.x()) - 7, static_cast<int>(d.y()) - 7),
                              keyed);
        }
    }
}
BENCHMARK(PainterHundredThousandImages)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

}  // namespace

int main(int argc, char** argv)
{
    return velmor::bench::RunDrawingBenchmarks(argc, argv);
}
