/*
 * Times filling a spatial index with a million intervals and walking the items that meet a window.
 * Both benchmarks draw on one set of intervals, built on first use from a fixed seed, so runs
 * compare like with like. Insert fills a fresh index per iteration, while the queries share one
 * filled index.
 */
#include "graphics/displaylist/SpatialIndex.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

// A million items on x = 0 … 1,000,000 with lengths averaging one unit, so
// that about one item meets any point: the redraw of a single item.
constexpr int kItems = 1'000'000;
constexpr double kRange = 1'000'000.0;

struct Intervals
{
    Intervals()
        : cells(kItems)
    {
        std::mt19937 random(1);
        std::uniform_real_distribution<double> start(0.0, kRange);
        std::exponential_distribution<double> length(1.0);
        extents.reserve(kItems);
        for (int i = 0; i < kItems; ++i) {
            const double a = start(random);
            tExtents e;
            // Every extent spans 0 to 1 in y, as the query windows do, so only x tells items
            // apart.
            e.Set(a, 0.0, a + length(random), 1.0);
            extents.push_back(e);
        }
    }

    void Fill(tSpatialIndex& index)
    {
        for (int i = 0; i < kItems; ++i) {
            index.Add(&cells[i], extents[i]);
        }
    }

    // Only the addresses matter, as distinct items for the index; the vector is never resized, so
    // they stay valid.
    std::vector<int> cells;
    std::vector<tExtents> extents;
};

Intervals& TheIntervals()
{
    static Intervals s_intervals;
    return s_intervals;
}

void Insert(benchmark::State& state)
{
    Intervals& intervals = TheIntervals();
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        auto index = std::make_unique<tSpatialIndex>();
        intervals.Fill(*index);
        benchmark::DoNotOptimize(index->Count());
        // Freeing a million entries is kept out of the insertion time.
        state.PauseTiming();
        index.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(Insert)->Unit(benchmark::kMillisecond);

/// Walks windows of the given share of the range, each at a new place.
void Query(benchmark::State& state, double share)
{
    static tSpatialIndex s_index;
    // The function runs again for each share and calibration pass; only the first fills the index,
    // before the timed loop.
    if (s_index.Count() == 0) {
        TheIntervals().Fill(s_index);
    }
    std::mt19937 random(2);
    // Keeps the window inside the range: a share of 0.01 is 10,000 wide and starts below 990,000.
    std::uniform_real_distribution<double> place(0.0, kRange * (1.0 - share));
    std::size_t found = 0;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        const double low = place(random);
        tExtents window;
        window.Set(low, 0.0, low + kRange * share, 1.0);
        auto it = s_index.IteratorForExtents(window, nullptr, nullptr);
        while (it->Next() != nullptr) {
            ++found;
        }
    }
    state.counters["items per walk"] =
        benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(Query, one_percent, 0.01)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Query, one_item, 0.0)->Unit(benchmark::kMicrosecond);

}  // namespace
