#include "comui/coord/CoordinateSystem.h"
#include "comui/coord/Position.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kPositions = 1'000'000;

/// A million grid positions on a 1000 by 1000 lattice from a south-west
/// corner, with the spacing in metres.
std::vector<std::pair<double, double>> GridPositions(double northing,
                                                     double easting,
                                                     double spacing)
{
    std::vector<std::pair<double, double>> positions;
    positions.reserve(kPositions);
    // Row by row, 1000 positions to a row.
    for (int row = 0; row * 1000 < kPositions; ++row) {
        for (int column = 0; column < 1000 && row * 1000 + column < kPositions; ++column) {
            positions.emplace_back(northing + column * spacing, easting + row * spacing);
        }
    }
    return positions;
}

// A million positions from grid to geographic coordinates, through a
// position of the system as the program converts them.
void GridToGeographic(benchmark::State& state,
                      const CtCoordinateSystem& system,
                      const std::vector<std::pair<double, double>>& positions)
{
    CtPosition position(system);
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        double sum = 0.0;
        for (const auto& [northing, easting] : positions) {
            double latitude = 0.0;
            double longitude = 0.0;
            double height = 0.0;
            if (position.SetGrid(northing, easting, kUnset, 0.0)
                && position.GetLatLongHeight(latitude, longitude, height)) {
                sum += latitude + longitude;
            } else {
                state.SkipWithError("a position did not convert");
                return;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPositions);
}

void BM_GridToGeographicUtmWgs84(benchmark::State& state)
{
    GridToGeographic(state, CtCoordinateSystem::Utm(33, true),
                     GridPositions(5000000.0, 200000.0, 500.0));
}

void BM_GridToGeographicBritishGrid(benchmark::State& state)
{
    // A projection plus a datum shift to WGS 84.
    GridToGeographic(state, CtCoordinateSystem::FromEpsg(27700),
                     GridPositions(100000.0, 100000.0, 500.0));
}

}  // namespace

BENCHMARK(BM_GridToGeographicUtmWgs84)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridToGeographicBritishGrid)->Unit(benchmark::kMillisecond);
