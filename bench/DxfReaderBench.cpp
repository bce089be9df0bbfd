// The DXF reader alone (flat mode, empty callbacks), and reader and importer
// into a display list, on drawings of about
// 100 MB that the bench writes: R12 ASCII with LF and with CR-LF line ends,
// and R2000 binary and ASCII (the same entities). Beside each, `ogrinfo -al`
// on the same file with its output to /dev/null, in the same run; the target
// is the reader within 1x of ogrinfo. GDAL 3.6 opens no binary drawing: for
// the binary one ogrinfo's figure is that of the ASCII R2000 drawing. Pass a size in MB as the
// first argument for smaller files. Last, a block bomb (nested INSERTs that
// would make 10^8 lines from a few KB): its refusal's time and the growth of
// the peak resident size (target: refused in about a second, under 300 MB).
#include "graphics/displaylist/DisplayList.h"
#include "readers/DXFGroupWriter.h"
#include "readers/dxf/DXFImporter.h"
#include "readers/dxf/DXFReader.h"

#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using velmor::test::DXFGroupWriter;

struct Drawing
{
    std::string name;
    std::string path;
    std::int64_t bytes = 0;
};

// Lines, polylines of 8 vertices, circles and texts on 16 layers, written in
// pieces until the file reaches `targetBytes`.
Drawing Write(const QString& folder,
              const std::string& name,
              DXFGroupWriter::Form form,
              const std::string& lineEnd,
              bool r2000,
              std::int64_t targetBytes)
{
    Drawing drawing{
        name,
        (folder + QStringLiteral("/") + QString::fromStdString(name) + QStringLiteral(".dxf"))
            .toStdString(),
        0};
    std::ofstream out(drawing.path, std::ios::binary);
    DXFGroupWriter head(form, lineEnd);
    head.Begin("HEADER").Text(9, "$ACADVER").Text(1, r2000 ? "AC1015" : "AC1009").End();
    head.Begin("TABLES").Text(0, "TABLE").Text(2, "LAYER").Int(70, 16);
    for (int i = 0; i < 16; ++i) {
        head.Text(0, "LAYER").Text(2, "L" + std::to_string(i)).Int(70, 0).Int(62, i + 1);
        head.Text(6, "CONTINUOUS");
    }
    head.Text(0, "ENDTAB").End().Begin("ENTITIES");
    out << head.Bytes();
    std::int64_t written = static_cast<std::int64_t>(head.Bytes().size());
    // The binary writer puts its sentinel first; later pieces leave it out.
    const std::size_t skip = form == DXFGroupWriter::Form::Ascii ? 0 : 22;
    int n = 0;
    while (written < targetBytes) {
        DXFGroupWriter piece(form, lineEnd);
        for (int k = 0; k < 1000; ++k, ++n) {
            const std::string layer = "L" + std::to_string(n % 16);
            const double x = 1000.0 + (n % 977) * 1.25;
            const double y = 5000.0 + (n % 1013) * 0.75;
            piece.Text(0, "LINE").Text(8, layer).Real(10, x).Real(20, y).Real(30, 0);
            piece.Real(11, x + 3.5).Real(21, y - 2.25).Real(31, 0);
            if (r2000) {
                piece.Text(0, "LWPOLYLINE").Text(8, layer).Int(90, 8).Int(70, 0);
                for (int v = 0; v < 8; ++v) {
                    piece.Real(10, x + v).Real(20, y + (v % 2));
                }
            } else {
                piece.Text(0, "POLYLINE").Text(8, layer).Int(66, 1).Int(70, 0);
                for (int v = 0; v < 8; ++v) {
                    piece.Text(0, "VERTEX").Text(8, layer).Real(10, x + v).Real(20, y + (v % 2));
                    piece.Real(30, 0);
                }
                piece.Text(0, "SEQEND").Text(8, layer);
            }
            piece.Text(0, "CIRCLE")
                .Text(8, layer)
                .Real(10, x)
                .Real(20, y)
                .Real(30, 0)
                .Real(40, 2.5);
            if (k % 10 == 0) {
                piece.Text(0, "TEXT").Text(8, layer).Real(10, x).Real(20, y).Real(30, 0);
                piece.Real(40, 1.5).Text(1, "Text " + std::to_string(n));
            }
        }
        out.write(piece.Bytes().data() + skip,
                  static_cast<std::streamsize>(piece.Bytes().size() - skip));
        written += static_cast<std::int64_t>(piece.Bytes().size() - skip);
    }
    DXFGroupWriter tail(form, lineEnd);
    tail.End().Eof();
    out.write(tail.Bytes().data() + skip, static_cast<std::streamsize>(tail.Bytes().size() - skip));
    written += static_cast<std::int64_t>(tail.Bytes().size() - skip);
    drawing.bytes = written;
    return drawing;
}

// Written by main before the benchmarks run; indexed by the range.
std::vector<Drawing> s_drawings;

void ReadWithReader(benchmark::State& state)
{
    const Drawing& drawing = s_drawings[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(drawing.name);
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        tDXFReader reader(QString::fromStdString(drawing.path), 10240, tDXFReader::kRecordFlat,
                          tDXFReader::kFormatDetect);
        if (reader.Read() != 0 || reader.ReadBody() != 0) {
            state.SkipWithError("the reader failed");
            return;
        }
        benchmark::DoNotOptimize(reader.GetGroupCount());
    }
    state.SetBytesProcessed(state.iterations() * drawing.bytes);
}
BENCHMARK(ReadWithReader)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The whole load: the reader with the importer making layers, styles and
// items in a display list, which is emptied after each run.
void ImportWithImporter(benchmark::State& state)
{
    const Drawing& drawing = s_drawings[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(drawing.name);
    std::size_t items = 0;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        tDisplayList list;
        {
            tDXFImporter importer(&list, QString::fromStdString(drawing.path),
                                  tFontSpec(0, QStringLiteral("Arial")), tDXFReader::kRecordFlat,
                                  tDXFReader::kFormatDetect, 1.0, 0.0, 0.0, true);
            if (importer.Read() != 0 || importer.ReadBody() != 0) {
                state.SkipWithError("the importer failed");
                return;
            }
        }
        items = list.GetItemCount();
        state.PauseTiming();
        list.RemoveAllItems();
        list.RemoveAllLayers();
        state.ResumeTiming();
    }
    state.counters["items"] = static_cast<double>(items);
    state.SetBytesProcessed(state.iterations() * drawing.bytes);
}
BENCHMARK(ImportWithImporter)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void ReadWithOgrinfo(benchmark::State& state)
{
    const Drawing& drawing = s_drawings[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(drawing.name);
    if (drawing.name.find("binary") != std::string::npos) {
        state.SkipWithError("GDAL 3.6 opens no binary DXF: see R2000_ascii_lf");
        return;
    }
    const std::string command = "ogrinfo -ro -al '" + drawing.path + "' > /dev/null 2>&1";
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        // The bench runs on one thread: nothing else touches the environment.
        if (std::system(command.c_str()) != 0) {  // NOLINT(concurrency-mt-unsafe)
            state.SkipWithError("ogrinfo failed (scripts/setup installs gdal-bin)");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * drawing.bytes);
}
BENCHMARK(ReadWithOgrinfo)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// Ten inserts of the level below, eight levels deep, over a block of one
// line.
std::string WriteBomb(const QString& folder)
{
    const std::string path = (folder + QStringLiteral("/bomb.dxf")).toStdString();
    DXFGroupWriter w(DXFGroupWriter::Form::Ascii);
    w.Begin("BLOCKS").Text(0, "BLOCK").Text(8, "0").Text(2, "L0").Int(70, 0);
    w.Text(0, "LINE").Text(8, "0").Real(10, 0).Real(20, 0).Real(11, 1).Real(21, 0);
    w.Text(0, "ENDBLK");
    for (int level = 1; level <= 8; ++level) {
        w.Text(0, "BLOCK").Text(8, "0").Text(2, "L" + std::to_string(level)).Int(70, 0);
        for (int i = 0; i < 10; ++i) {
            w.Text(0, "INSERT").Text(8, "0").Text(2, "L" + std::to_string(level - 1));
            w.Real(10, i).Real(20, 0);
        }
        w.Text(0, "ENDBLK");
    }
    w.End().Begin("ENTITIES").Text(0, "INSERT").Text(8, "0").Text(2, "L8").Real(10, 0);
    w.Real(20, 0).End();
    std::ofstream(path, std::ios::binary) << w.Eof().Bytes();
    return path;
}

long PeakResidentKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void RefuseBlockBomb(benchmark::State& state)
{
    const QTemporaryDir folder;
    const std::string path = WriteBomb(folder.path());
    const long before = PeakResidentKb();
    std::int32_t status = 0;
    for (auto _ : state) {
        tDisplayList list;
        {
            tDXFImporter importer(&list, QString::fromStdString(path),
                                  tFontSpec(0, QStringLiteral("Arial")), tDXFReader::kRecordFlat,
                                  tDXFReader::kFormatDetect, 1.0, 0.0, 0.0, true);
            status = importer.Read();
            if (status == 0) {
                status = importer.ReadBody();
            }
        }
        list.RemoveAllItems();
        list.RemoveAllLayers();
    }
    state.counters["refused"] = status == kDXFStatusTooLarge ? 1 : 0;
    state.counters["peak_growth_MB"] = static_cast<double>(PeakResidentKb() - before) / 1024.0;
}
BENCHMARK(RefuseBlockBomb)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    std::int64_t megabytes = 100;
    if (argc > 1 && argv[1][0] != '-') {
        megabytes = std::max<std::int64_t>(1, std::atoll(argv[1]));
        --argc;
        ++argv;
    }
    const QTemporaryDir folder;
    const std::int64_t target = megabytes * 1000 * 1000;
    s_drawings = {
        Write(folder.path(), "R12_ascii_lf", DXFGroupWriter::Form::Ascii, "\n", false, target),
        Write(folder.path(), "R12_ascii_crlf", DXFGroupWriter::Form::Ascii, "\r\n", false, target),
        Write(folder.path(), "R2000_binary", DXFGroupWriter::Form::Binary16, "\n", true, target),
        Write(folder.path(), "R2000_ascii_lf", DXFGroupWriter::Form::Ascii, "\n", true, target),
    };
    for (const Drawing& drawing : s_drawings) {
        std::printf("%s: %.1f MB\n", drawing.name.c_str(),
                    static_cast<double>(drawing.bytes) / 1e6);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    s_drawings.clear();
    return 0;
}
