// The position list of a line of 100,000 positions, a fifth of them in
// segments of five averaged into vertices, built from the working file as a
// view first asks for it; and the memory the built list keeps per position.
#include "core/settings/ProgramSettings.h"
#include "data/entries/FeatureStartEntry.h"
#include "data/entries/PositionEntry.h"
#include "data/entries/RecordEntry.h"
#include "data/features/Feature.h"
#include "data/features/FeatureAttributes.h"
#include "data/features/FeatureFactory.h"
#include "data/features/FeatureHost.h"
#include "data/file/RVXDataFile.h"

#include <QDir>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <numbers>

namespace {

std::atomic<long long> s_liveBytes{0};
std::atomic<bool> s_counting{false};

}  // namespace

// Live heap bytes as the allocator holds them (usable size plus its 8-byte
// header).
void* operator new(std::size_t size)
{
    void* p = std::malloc(size == 0 ? 1 : size);
    if (!p) {
        throw std::bad_alloc();
    }
    if (s_counting.load(std::memory_order_relaxed)) {
        s_liveBytes += static_cast<long long>(malloc_usable_size(p)) + 8;
    }
    return p;
}

void operator delete(void* p) noexcept
{
    if (p && s_counting.load(std::memory_order_relaxed)) {
        s_liveBytes -= static_cast<long long>(malloc_usable_size(p)) + 8;
    }
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    operator delete(p);
}

namespace {

constexpr int kPositions = 100'000;

/// Just enough of a feature manager to hold one line.
class tBenchHost : public tFeatureHost
{
public:
    tBenchHost()
        : m_file(m_settings, this, [] { return CtTime::FromParts(2030, 1, 1); })
    {}
    tEntryFile& GetEntryFile() override { return m_file; }
    const tProgramSettings& GetProgramSettings() const override { return m_settings; }
    CtCoordinateSystem GetCoordinateSystem() const override { return m_system; }
    QString GetEmptyValueText() const override { return {}; }
    tFeature* GetFeature(std::int32_t,
                         std::source_location = std::source_location::current()) override
    {
        return nullptr;
    }
    void ReleaseFeature(tFeature*& feature,
                        std::source_location = std::source_location::current()) override
    {
        feature = nullptr;
    }
    void DeleteFeature(tFeature&) override {}
    void UndeleteFeature(tFeature&) override {}
    std::int32_t GetOpenDepth(std::int32_t) override { return 0; }
    void Notify(std::int32_t, tFeature*, std::int32_t) override {}
    void StartNewNotInFeature(tNotInFeature*) override {}
    void SetFeatureEntry(tFeature&, std::int32_t) override {}

    tProgramSettings m_settings;
    CtCoordinateSystem m_system = CtCoordinateSystem::FromEpsg(4326);
    tRVXDataFile m_file;
};

std::int32_t Add(tRVXDataFile& file, tStoreEntry& entry)
{
    std::int32_t index = -1;
    static_cast<void>(file.AddEntry(entry, false, index));
    return index;
}

/// Fills the store with the line and answers its end entry.
std::int32_t FillLine(tRVXDataFile& file)
{
    const CtTime base = CtTime::FromParts(2030, 1, 1);
    tFeatureStartEntry start;
    tRVXFeatureStartRecord record;
    record.SetKind(2);
    start.SetStartRecord(record);
    start.SetTime(base);
    const std::int32_t startIndex = Add(file, start);
    for (int i = 0; i < kPositions; ++i) {
        const bool segment = i % 25 == 20;
        if (segment) {
            tRecordEntry marker(tFeature::kEntrySegmentStart);
            Add(file, marker);
        }
        tPositionEntry position;
        position.SetPoint({0.8 + i * 1e-7, 0.2 + i * 1e-7, 400.0});
        position.SetTime(base + CtTimeSpan::FromSeconds(i));
        Add(file, position);
        if (i % 25 == 24) {
            tRecordEntry marker(tFeature::kEntrySegmentEnd);
            Add(file, marker);
        }
    }
    tFeatureAttributes end;
    end.SetLinkedValue(startIndex);
    return Add(file, end);
}

void BM_LinePositionList(benchmark::State& state)
{
    tBenchHost host;
    const QString folder = QDir::temp().filePath(QStringLiteral("velmor-bench-")
                                                 + QUuid::createUuid().toString(QUuid::Id128));
    QDir().mkpath(folder);
    static_cast<void>(
        host.m_file.GetFeatureStore().CreateStore(folder + QStringLiteral("/wdvel~db.dat")));
    const std::int32_t end = FillLine(host.m_file);
    auto line = LoadFeature(host, end);
    std::int32_t count = 0;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        state.PauseTiming();
        line->ForgetDerivedData();
        state.ResumeTiming();
        count = line->GetPositionCount();
    }
    // Once more, counting what the built list keeps. Positions freed while
    // it was built are no longer live, so only what it holds remains.
    line->ForgetDerivedData();
    s_liveBytes = 0;
    s_counting = true;
    static_cast<void>(line->GetPositionCount());
    const long long built = s_liveBytes.load();
    line->ForgetDerivedData();
    const long long left = s_liveBytes.load();
    s_counting = false;
    state.counters["list_entries"] = count;
    state.counters["bytes_per_position"] = static_cast<double>(built - left) / kPositions;
    line.reset();
    static_cast<void>(host.m_file.GetFeatureStore().Close());
    QDir(folder).removeRecursively();
}

BENCHMARK(BM_LinePositionList)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
