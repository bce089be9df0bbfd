// The shapefile reader with its importer making items in a display list, on
// files the bench writes with their .shx: 1,000,000 points, and 100,000
// polylines of 50 vertices. Beside each, shapelib's `shpdump` on the same
// file with its output to /dev/null, in the same run; the target is the load
// within 1x of shpdump. A missing shpdump fails the run.
#include "graphics/displaylist/DisplayList.h"
#include "graphics/paint/LineStyle.h"
#include "graphics/paint/MarkerStyle.h"
#include "readers/shape/ShapefileImporter.h"

#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// One generated file as both benchmarks see it: the name labels the results, the path goes to the
// importer and to shpdump, and the size, that of the .shp alone, gives the throughput.
struct ShapeFile
{
    std::string name;
    std::string path;
    std::int64_t bytes = 0;
};

// Appends the most significant byte first, whatever the host's order: 9994, which is 0x270A,
// becomes 00 00 27 0A. Shifting the unsigned copy keeps sign bits out.
void Big(std::string& out, std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    for (const int shift : {24, 16, 8, 0}) {
        out.push_back(static_cast<char>((u >> shift) & 0xFF));
    }
}

// Copies the value's bytes in the host's own order, so the output is little-endian on a
// little-endian host. Integer callers name T to fix the field's width.
template <typename T>
void Little(std::string& out, T value)
{
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof value);
    out.append(bytes, sizeof bytes);
}

// Builds the 100-byte header that the .shp and .shx share: 36 bytes of integers, then eight
// doubles. The bounds start at (0, 0) and end at (x2, y2); the Z and M ranges stay zero.
std::string Header(std::int32_t type, std::int64_t bytes, double x2, double y2)
{
    std::string h;
    Big(h, 9994);
    h.append(20, '\0');
    // The format counts lengths in 16-bit words, so the points file of 28,000,100 bytes stores
    // 14,000,050.
    Big(h, static_cast<std::int32_t>(bytes / 2));
    Little<std::int32_t>(h, 1000);
    Little<std::int32_t>(h, type);
    for (const double v : {0.0, 0.0, x2, y2, 0.0, 0.0, 0.0, 0.0}) {
        Little(h, v);
    }
    return h;
}

// Records of `type` made by `content`, with the index file beside.
template <typename Content>
ShapeFile Write(const QString& folder,
                const std::string& name,
                std::int32_t type,
                int records,
                Content&& content)
{
    const std::string base =
        (folder + QStringLiteral("/") + QString::fromStdString(name)).toStdString();
    std::string body;
    std::string index;
    // Starts just past the file header and advances by each record's 8-byte header and content, so
    // after the loop it is the whole .shp length. For points, with 20 bytes of content, the index
    // offsets run 50, 64, 78 in words.
    std::int64_t offset = 100;
    for (int i = 0; i < records; ++i) {
        const std::string c = content(i);
        Big(index, static_cast<std::int32_t>(offset / 2));
        Big(index, static_cast<std::int32_t>(c.size() / 2));
        Big(body, i + 1);
        Big(body, static_cast<std::int32_t>(c.size() / 2));
        body += c;
        offset += 8 + static_cast<std::int64_t>(c.size());
    }
    // The header needs the final length, which is why the body is gathered in memory first. Each
    // temporary stream closes at the end of its statement, so both files are complete on return.
    std::ofstream(base + ".shp", std::ios::binary) << Header(type, offset, 1000.0, 1000.0) << body;
    std::ofstream(base + ".shx", std::ios::binary)
        << Header(type, 100 + static_cast<std::int64_t>(index.size()), 1000.0, 1000.0) << index;
    return {name, base + ".shp", offset};
}

// Filled by main before the benchmarks run; the range arguments 0 and 1 index it, so its size and
// both DenseRange calls must agree.
std::vector<ShapeFile> s_files;

void LoadWithImporter(benchmark::State& state)
{
    const ShapeFile& file = s_files[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(file.name);
    tLineStyle line;
    tMarkerStyle point;
    std::size_t items = 0;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        tDisplayList list;
        {
            tShapefileImporter importer(QString::fromStdString(file.path), &point, &line, &list,
                                        QStringLiteral("bench"), true, 4096, 1.0, 0.0, 0.0, true);
            if (!importer.IsValid() || importer.ReadAll() != 0) {
                state.SkipWithError("the importer failed");
                return;
            }
        }
        // Read before the list is emptied. The importer is already destroyed here, so its teardown
        // is timed, while the explicit clearing below is not.
        items = list.GetItemCount();
        state.PauseTiming();
        list.RemoveAllItems();
        list.RemoveAllLayers();
        state.ResumeTiming();
    }
    state.counters["items"] = static_cast<double>(items);
    state.SetBytesProcessed(state.iterations() * file.bytes);
}
BENCHMARK(LoadWithImporter)
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

bool s_toolMissing = false;

void DumpWithShpdump(benchmark::State& state)
{
    const ShapeFile& file = s_files[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(file.name);
    // The quotes keep a path with spaces as one argument, and the error stream follows the output
    // to /dev/null.
    const std::string command = "shpdump '" + file.path + "' > /dev/null 2>&1";
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        // The bench runs on one thread: nothing else touches the environment.
        if (std::system(command.c_str()) != 0) {  // NOLINT(concurrency-mt-unsafe)
            // Any nonzero status sets this, and main then returns 1 after the remaining benchmarks
            // have run.
            s_toolMissing = true;
            state.SkipWithError("shpdump failed (scripts/setup installs shapelib)");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * file.bytes);
}
// The work happens in a child process, which this process's CPU time would not show; wall-clock
// time on both benchmarks makes them comparable.
BENCHMARK(DumpWithShpdump)
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // Removes its directory when destroyed, so it must outlive the benchmark runs that read the
    // files.
    const QTemporaryDir folder;
    s_files = {
        Write(folder.path(), "points_1000000", 1, 1000000,
              [](int i) {
                  std::string c;
                  Little<std::int32_t>(c, 1);
                  Little(c, static_cast<double>(i % 1000));
                  // Integer division lays the points out in rows of 1000: i = 2345 gives x = 345,
                  // y = 2.
                  const int row = i / 1000;
                  Little(c, static_cast<double>(row));
                  return c;
              }),
        Write(folder.path(), "polylines_100000x50", 3, 100000,
              [](int i) {
                  std::string c;
                  Little<std::int32_t>(c, 3);
                  // Lines repeat over 1000 heights: i = 1234 gives y = 234. The vertices zigzag
                  // between y and y + 1 over x from 0 to 49, which is exactly the box written
                  // next.
                  const double y = (i % 1000) * 1.0;
                  for (const double v : {0.0, y, 49.0, y + 1.0}) {
                      Little(c, v);
                  }
                  // One part, 50 points, and the part's first point at index 0, in the order the
                  // format requires ahead of the vertices.
                  Little<std::int32_t>(c, 1);
                  Little<std::int32_t>(c, 50);
                  Little<std::int32_t>(c, 0);
                  for (int k = 0; k < 50; ++k) {
                      Little(c, k * 1.0);
                      Little(c, y + (k % 2));
                  }
                  return c;
              }),
    };
    for (const ShapeFile& file : s_files) {
        std::printf("%s: %.1f MB\n", file.name.c_str(), static_cast<double>(file.bytes) / 1e6);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    s_files.clear();
    if (s_toolMissing) {
        std::fprintf(stderr, "shpdump is missing: the comparison did not run\n");
        return 1;
    }
    return 0;
}
