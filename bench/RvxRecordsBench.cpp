// Reading and writing a file of a million position records (18-byte bodies,
// 24 bytes framed) through the page cache.
#include "data/rvx/RVXDiskFile.h"
#include "data/rvx/RVXFileHeaderRecord.h"
#include "data/rvx/RVXPositionRecord.h"
#include "data/rvx/RVXRecordReader.h"
#include "data/rvx/RVXRecordWriter.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

namespace {

// Each written file holds this many position records after a single header record, so the read
// benchmark expects one record more than this.
constexpr int kRecords = 1'000'000;
// Every record costs its body plus 6 bytes of framing: 174 for the header and 24 for each
// position, 24,000,174 in all. The figure only feeds the throughput counters, so it has to follow
// any change of record layout by hand.
constexpr std::int64_t kFileBytes = (168 + 6) + static_cast<std::int64_t>(kRecords) * (18 + 6);

QString BenchFile()
{
    return QDir::tempPath() + QStringLiteral("/velmor-rvx-bench.rvx");
}

// Creates the file anew on every call, header record first, and gives up at the first failed
// write. Close's own result is returned, so a failure reported only there still counts.
bool WriteFile(const QString& path)
{
    tRVXDiskFile file;
    if (!file.Open(path, plat::FileAccess::Write, plat::FileShare::DenyWrite,
                   plat::FileDisposition::CreateAlways)) {
        return false;
    }
    tRVXRecordWriter writer(file);
    tRVXFileHeaderRecord header;
    if (writer.WriteRecord(&header, false) != 0) {
        return false;
    }
    for (int i = 0; i < kRecords; ++i) {
        tRVXPositionRecord position(1e-6f * static_cast<float>(i % 1000), -2e-6f, 1.5f, i * 0.5, 0);
        if (writer.WriteRecord(&position, false) != 0) {
            return false;
        }
    }
    return file.Close();
}

class SummingReader : public tRVXRecordReader
{
public:
    using tRVXRecordReader::tRVXRecordReader;
    double sum = 0;

protected:
    int ProcessRecord(tRVXRecord& record, bool /*flag*/) override
    {
        // The type test guards the cast below, since the header record also passes through here
        // and must not be summed.
        if (record.GetType() == tRVXPositionRecord::kType) {
            sum += static_cast<tRVXPositionRecord&>(record).GetTimeOffset();
        }
        return kGoOn;
    }
};

void BM_WriteMillionPositions(benchmark::State& state)
{
    const QString path = BenchFile();
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        if (!WriteFile(path)) {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
    QFile::remove(path);
}
BENCHMARK(BM_WriteMillionPositions)->Unit(benchmark::kMillisecond);

void BM_ReadMillionPositions(benchmark::State& state)
{
    const QString path = BenchFile();
    // Written before the loop, so the timing covers only opening and reading.
    if (!WriteFile(path)) {
        state.SkipWithError("write failed");
        return;
    }
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        tRVXDiskFile file;
        if (!file.Open(path, plat::FileAccess::Read)) {
            state.SkipWithError("open failed");
            break;
        }
        SummingReader reader(file);
        // The count check catches a read that ends early without an error: 1,000,001 records,
        // header included.
        if (reader.ReadAll() != 0 || reader.GetRecordCount() != kRecords + 1) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(reader.sum);
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
    QFile::remove(path);
}
BENCHMARK(BM_ReadMillionPositions)->Unit(benchmark::kMillisecond);

}  // namespace
