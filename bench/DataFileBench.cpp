// Opening a data file of 1,000,000 positions from the page cache, side by
// side: the even survey (lines of 100 positions in segments of ten with
// attribute values, and runs of 25 positions outside features between them),
// once without and once with a quality record before every position; and
// the field day, shaped like a real day's work (points, lines, areas,
// Flagpins, notes, colon notes, a quality record before every fourth
// position, deleted features and positions, unknown records). Counters: the
// resident memory the open added per position, and the system calls it made
// per position (reads and writes, from /proc/self/io).
//
// Given the path of a data file, the program opens that file instead and
// prints its records, entries, features, the time of the open, its system
// calls and the peak resident memory; a file that does not open (not a data
// file, say) prints the open's messages and ends with status 1. Either way
// the run's temporary folder goes with it. With --write-field-day PATH it writes
// the field-day file there (to open it in the program) and stops. With VELMOR_BENCH_KEEP set, the
// generated files stay in the temporary folder, so that a profiler can be run on the open alone.
#include "BenchDocument.h"
#include "comui/ModuleState.h"
#include "comui/ResourceModules.h"
#include "comui/app/LibraryServices.h"
#include "core/settings/CommonServices.h"
#include "core/settings/ProgramSettings.h"
#include "data/features/FeatureManager.h"
#include "data/file/DataFileLibrary.h"
#include "data/file/DataServices.h"
#include "data/file/RVXDataFile.h"
#include "support/GivenDataFile.h"
#include "support/MillionPositionFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace velmor::test;

constexpr std::int64_t kPositions = kMillionPositions;

/// The file of a million positions, with or without quality records.
QString Generate(bool quality)
{
    return GenerateSurvey(quality ? QStringLiteral("quality.rvx") : QStringLiteral("plain.rvx"),
                          quality, kPositions, 1906545600);
}

/// The field day of a million positions.
QString GenerateFieldDayFile()
{
    return GenerateFieldDay(QStringLiteral("fieldday.rvx"), 1906545600);
}

/// Resident memory of the process in bytes.
long long ResidentBytes()
{
    std::ifstream status("/proc/self/statm");
    long long pages = 0;
    long long resident = 0;
    status >> pages >> resident;
    return resident * 4096;
}

long long PeakResidentBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<long long>(usage.ru_maxrss) * 1024;
}

/// A program-settings, manager and data file set to open files.
struct tOpener
{
    tOpener()
        : manager(settings, nullptr, nullptr, [] { return CtTime::GetUtcNow(); })
    {
        UseQuietWorkingFolder(manager.GetDataFile(), NewBenchFolder());
    }

    tProgramSettings settings;
    CFeatureManager manager;
};

void OpenFile(benchmark::State& state, const QString& path)
{
    double perPosition = 0.0;
    double callsPerPosition = 0.0;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        tOpener opener;
        // Hand freed heap back first, so that growth is not hidden in memory
        // an earlier round (or the generator) left in the heap.
        malloc_trim(0);
        const long long before = ResidentBytes();
        const tSystemCalls callsBefore = tSystemCalls::Now();
        if (opener.manager.GetDataFile().Open(path, nullptr, tRVXDataFile::kReadWrite, false)
            != 0) {
            state.SkipWithError("the file did not open");
            break;
        }
        const long long calls = tSystemCalls::Now().Since(callsBefore);
        perPosition = std::max(perPosition, static_cast<double>(ResidentBytes() - before)
                                                / static_cast<double>(kPositions));
        callsPerPosition = std::max(callsPerPosition,
                                    static_cast<double>(calls) / static_cast<double>(kPositions));
        state.PauseTiming();
        opener.manager.GetDataFile().DoClose();
        state.ResumeTiming();
    }
    state.counters["resident_bytes_per_position"] = perPosition;
    state.counters["system_calls_per_position"] = callsPerPosition;
}

void BM_OpenMillionPositions(benchmark::State& state)
{
    OpenFile(state, Generate(false));
}
BENCHMARK(BM_OpenMillionPositions)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenMillionPositionsWithQuality(benchmark::State& state)
{
    OpenFile(state, Generate(true));
}
BENCHMARK(BM_OpenMillionPositionsWithQuality)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenFieldDay(benchmark::State& state)
{
    OpenFile(state, GenerateFieldDayFile());
}
BENCHMARK(BM_OpenFieldDay)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveMillionPositions(benchmark::State& state)
{
    const QString path = Generate(false);
    tOpener opener;
    tRVXDataFile& file = opener.manager.GetDataFile();
    if (file.Open(path, nullptr, tRVXDataFile::kReadWrite, false) != 0) {
        state.SkipWithError("the file did not open");
        return;
    }
    const QString target = QDir(BenchFolder()).filePath(QStringLiteral("saved.rvx"));
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        if (file.Save(target, nullptr) != 0) {
            state.SkipWithError("the file was not saved");
            break;
        }
    }
    file.DoClose();
}
BENCHMARK(BM_SaveMillionPositions)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CombineTenFiles(benchmark::State& state)
{
    QStringList files;
    for (int i = 0; i < 10; ++i) {
        files << GenerateSurvey(QStringLiteral("part%1.rvx").arg(i), false, 100000,
                                1906545600 + i * 3600);
    }
    const datafiles::tPathList paths(files);
    const QByteArray output = QDir(BenchFolder()).filePath(QStringLiteral("~~comb~~.rvx")).toUtf8();
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        char error[datafiles::kErrorTextSize] = {};
        if (DoMultiRVX(paths.GetPaths(), paths.GetCount(), output.constData(),
                       datafiles::MakeOptions(1, 2, 1, 1), error, nullptr, nullptr)
            != datafiles::kCombined) {
            state.SkipWithError(error);
            break;
        }
    }
}
BENCHMARK(BM_CombineTenFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

/// Opens the given file and prints what it found; a file that does not
/// open prints why (the messages of the open) and answers 1.
int OpenGiven(const QString& path)
{
    const tGivenFileOpen found = OpenGivenDataFile(path, NewBenchFolder());
    if (!found.Opened()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(found.error));
        return 1;
    }
    if (!found.error.isEmpty()) {
        // It opened with a word to the user (a damaged file recovered, say).
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(found.error));
    }
    std::printf("records %lld (status 0x%08x)\nentries %d\nfeatures %d\npositions %d\n"
                "open %d in %.3f s\nsystem calls %lld read, %lld write (%.4f a position)\n"
                "peak resident %.1f MB\n",
                static_cast<long long>(found.records), static_cast<unsigned>(found.status),
                found.entries, found.features, found.positions, found.answer, found.seconds,
                found.calls.reads, found.calls.writes,
                static_cast<double>(found.calls.reads + found.calls.writes)
                    / std::max(found.positions, 1),
                static_cast<double>(PeakResidentBytes()) / 1e6);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const CtLibraryServices services;
    const tCommonServices commonServices;
    const tDataServices dataServices;
    // The program's texts, loaded as the program loads them (from the
    // build's resource folder): the messages of a file that does not open.
    CtResourceModules resources;
    (void)resources.Load(CtResourceModules::kProgram, QStringLiteral("WDVelRes.dll"),
                         &CtModuleState::Application());
    (void)resources.Load(CtResourceModules::kSharedLibrary, QStringLiteral("WDComRes.dll"));
    if (argc == 2 && argv[1][0] != '-') {
        // The open's working folder goes with the run, whether it opened or not.
        const int answer = OpenGiven(QString::fromLocal8Bit(argv[1]));
        QDir(BenchFolder()).removeRecursively();
        return answer;
    }
    // --write-field-day PATH: writes the field-day file there and stops.
    if (argc == 3 && std::string(argv[1]) == "--write-field-day") {
        const QString made = GenerateFieldDayFile();
        QFile::remove(QString::fromLocal8Bit(argv[2]));
        const bool copied = QFile::copy(made, QString::fromLocal8Bit(argv[2]));
        QDir(BenchFolder()).removeRecursively();
        return copied ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (qEnvironmentVariableIsEmpty("VELMOR_BENCH_KEEP")) {
        QDir(BenchFolder()).removeRecursively();
    }
    return 0;
}
