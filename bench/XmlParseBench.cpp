// Parsing a large capabilities reply (1.8 MB, 27,528 elements) from memory,
// beside libxml2's xmllint --noout on the same file. xmllint's figure is a
// whole run: starting the program, reading the file and parsing it.
#include "backgrounds/webmap/xml/XmlDataSource.h"
#include "backgrounds/webmap/xml/XmlDocument.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string ReplyPath()
{
    return std::string(VELMOR_SOURCE_DIR) + "/tests/fixtures/backgrounds/wms/wms_mass_gis-caps.xml";
}

void ParseFromMemory(benchmark::State& state)
{
    std::ifstream in(ReplyPath(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.empty()) {
        state.SkipWithError("the reply file is missing");
        return;
    }
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        CXmlDocument document;
        CXmlDataSource source;
        static_cast<void>(source.Attach(&bytes));
        if (!document.Parse(source)) {
            state.SkipWithError("the reply did not parse");
            return;
        }
        benchmark::DoNotOptimize(document.GetRootElement()->GetNumberOfChildren());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations())
                            * static_cast<std::int64_t>(bytes.size()));
}

void XmllintNoout(benchmark::State& state)
{
    const std::string command = "xmllint --noout '" + ReplyPath() + "'";
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        // The benchmarks run one after another on one thread.
        if (std::system(command.c_str()) != 0) {  // NOLINT(concurrency-mt-unsafe)
            state.SkipWithError("xmllint is missing (scripts/setup installs libxml2-utils)");
            return;
        }
    }
}

BENCHMARK(ParseFromMemory)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(20)
    ->ReportAggregatesOnly(true)
    ->Iterations(1);
BENCHMARK(XmllintNoout)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(20)
    ->ReportAggregatesOnly(true)
    ->Iterations(1);

}  // namespace
