// Appending a million position-sized entries (49-byte stream forms, 54 bytes
// framed) to the working file, then loading them in order with the cache
// suspended, as the survey reader and writer do.
#include "data/entries/EntryReader.h"
#include "data/entries/EntryWriter.h"
#include "data/file/RecordFile.h"

#include <QDir>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

constexpr int kEntries = 1'000'000;
// GetType reports this code and CreateEntry recognises it; the two must agree for a stored entry
// to be recreated as a tSizedEntry.
constexpr std::int32_t kCode = 8;

// An entry of fixed size whose content is one block of bytes. Read and Write pass the same array
// at the same length, so the stream form has no length field of its own, and a change of the
// array's size changes both sides together.
class tSizedEntry : public tStoreEntry
{
public:
    std::unique_ptr<tStoreEntry> Clone() const override
    {
        return std::make_unique<tSizedEntry>(*this);
    }
    std::int32_t GetType() const override { return kCode; }
    tFileStatus Read(tRVXFile& file) override
    {
        tEntryReader in(file);
        in.Bytes(m_bytes.data(), m_bytes.size());
        return in.GetStatus();
    }
    tFileStatus Write(tRVXFile& file) const override
    {
        tEntryWriter out(file);
        out.Bytes(m_bytes.data(), m_bytes.size());
        return out.GetStatus();
    }

    std::array<std::uint8_t, 49> m_bytes{};
};

// The least a tRecordFile needs here: a factory for the single entry type, which gives null for
// any other code, and a one-byte header. ReadHeader must take exactly as many bytes as WriteHeader
// puts down.
class tBenchFile : public tRecordFile
{
public:
    tBenchFile()
        : tRecordFile(500)
    {}
    std::unique_ptr<tStoreEntry> CreateEntry(std::int32_t code) const override
    {
        return code == kCode ? std::make_unique<tSizedEntry>() : nullptr;
    }
    bool WriteHeader() override
    {
        const std::uint8_t modified = IsModified() ? 1 : 0;
        return GetFile()->Write(&modified, 1);
    }
    bool ReadHeader() override
    {
        std::uint8_t modified = 0;
        return GetFile()->Read(&modified, 1) == 1;
    }
};

QString BenchPath()
{
    return QDir::tempPath() + QStringLiteral("/velmor-working-file-bench.dat");
}

// Leaves the file open with the cache still suspended, which the loading benchmark relies on.
// Stops at the first failure and returns false.
bool Fill(tBenchFile& file)
{
    if (file.Create(BenchPath()).IsError()) {
        return false;
    }
    file.SuspendCache();
    tSizedEntry entry;
    for (int i = 0; i < kEntries; ++i) {
        // The index goes into the first four bytes, so entries differ from one another; the other
        // 45 stay zero.
        std::memcpy(entry.m_bytes.data(), &i, sizeof i);
        std::int32_t n = 0;
        if (file.Append(entry, n).IsError()) {
            return false;
        }
    }
    return true;
}

void AppendMillion(benchmark::State& state)
{
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        // A new file for each iteration, so creating it is timed along with the appends.
        tBenchFile file;
        if (!Fill(file)) {
            state.SkipWithError("append failed");
            return;
        }
        // Closing is kept out of the figure. The destructor runs after timing resumes, but by then
        // Close has been called.
        state.PauseTiming();
        static_cast<void>(file.Close());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}

void LoadMillionInOrder(benchmark::State& state)
{
    tBenchFile file;
    // Filled once, outside the timed loop; every iteration then reads the same entries, numbered
    // from 0.
    if (!Fill(file)) {
        state.SkipWithError("append failed");
        return;
    }
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        std::unique_ptr<tStoreEntry> entry;
        for (std::int32_t n = 0; n < kEntries; ++n) {
            if (file.LoadEntry(n, entry).IsError()) {
                state.SkipWithError("load failed");
                return;
            }
        }
        benchmark::DoNotOptimize(entry);
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}

}  // namespace

BENCHMARK(AppendMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadMillionInOrder)->Unit(benchmark::kMillisecond);
