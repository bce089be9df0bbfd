// A fast backdrop file of a million segment records (about 37 MB) written
// from a backdrop list and read back into a new one, both through the page
// cache (a temporary file); the read list's heap per segment is reported.

#include "graphics/fastbackdrop/BackdropDisplayList.h"
#include "graphics/fastbackdrop/FastBackdropReader.h"
#include "graphics/fastbackdrop/FastBackdropWriter.h"

#include <QTemporaryFile>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <random>

namespace {

constexpr int kSegments = 1'000'000;

/// A million segments of up to 5 units in left-edge order.
std::unique_ptr<tBackdropDisplayList> MakeList()
{
    auto list = std::make_unique<tBackdropDisplayList>();
    tExtents extent;
    extent.Set(0, 0, 100000, 100000);
    list->CreatePrimitiveList(extent, kSegments, 5.0);
    // The fixed seed yields the same segments on every call, so the write and read benchmarks work
    // on identical lists.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> y(0.0, 100000.0);
    std::uniform_real_distribution<double> step(0.0, 5.0);
    for (int i = 0; i < kSegments; ++i) {
        // Rises by 0.1 a segment, from 0 to 99,999.9 for the last one. The steps added below are
        // never negative, so x is each segment's left edge and the order holds.
        const double x = i * 0.1;
        const double top = y(random);
        list->AddPrimitive(std::make_unique<tFBKSegment>(
            0, tFbkPen{1, 1, 0}, QPointF(x, top), QPointF(x + step(random), top + step(random))));
    }
    return list;
}

// Opens and fills the file on the first call and hands out the same one afterwards, so repeated
// runs of the read benchmark don't write it again.
QTemporaryFile& File()
{
    static QTemporaryFile file;
    if (!file.isOpen()) {
        (void)file.open();
        const std::unique_ptr<tBackdropDisplayList> list = MakeList();
        tFastBackdropWriter writer(file, *list, nullptr, false, true);
        (void)writer.Write();
        file.flush();
    }
    return file;
}

void WriteMillionSegments(benchmark::State& state)
{
    const std::unique_ptr<tBackdropDisplayList> list = MakeList();
    QTemporaryFile file;
    if (!file.open()) {
        state.SkipWithError("no temporary file");
        return;
    }
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        // Each pass overwrites the one before; without the rewind the file would grow with every
        // iteration and the MB counter with it.
        file.seek(0);
        tFastBackdropWriter writer(file, *list, nullptr, false, true);
        if (writer.Write() != 0) {
            state.SkipWithError("write failed");
            return;
        }
        // Timed on purpose: bytes still in Qt's buffer have not reached the page cache yet.
        file.flush();
    }
    state.counters["MB"] = static_cast<double>(file.size()) / 1e6;
}

void ReadMillionSegments(benchmark::State& state)
{
    QTemporaryFile& file = File();
    double perSegment = 0;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        file.seek(0);
        // Read before the list exists, so the difference below covers the list object too.
        const std::size_t before = mallinfo2().uordblks;
        auto list = std::make_unique<tBackdropDisplayList>();
        tFastBackdropReader reader(file, *list);
        if (reader.ReadHeader() != 0 || reader.ReadRecords() != 0) {
            state.SkipWithError("read failed");
            return;
        }
        // Has to be taken while the list is alive. Growth of 50,000,000 bytes would give 50; the
        // last pass's figure is the one reported.
        perSegment = static_cast<double>(mallinfo2().uordblks - before) / kSegments;
        // Frees the segments with the clock stopped, so that their destruction does not count as
        // reading.
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.counters["MB"] = static_cast<double>(file.size()) / 1e6;
    state.counters["heap_bytes_per_segment"] = perSegment;
}

}  // namespace

BENCHMARK(WriteMillionSegments)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadMillionSegments)->Unit(benchmark::kMillisecond);
