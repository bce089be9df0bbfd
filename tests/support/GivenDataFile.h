#pragma once

// A file given by its path opened as the program opens a data file, read
// only, with nobody to answer a message box: bench_data_file's run on a
// file of the user's, and its tests. Whatever the file holds, the open ends
// with an answer, and the messages it showed are its error.

#include "comui/time/Time.h"
#include "core/settings/ProgramSettings.h"
#include "data/features/FeatureManager.h"
#include "data/file/RVXDataFile.h"
#include "data/rvx/RVXDiskFile.h"
#include "data/rvx/RVXRecordReader.h"
#include "platform/user/MessageBoxRecorder.h"
#include "support/QuietWorkingFolder.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>

namespace velmor::test {

/// The read and write system calls the process made so far.
struct tSystemCalls
{
    long long reads = 0;
    long long writes = 0;

    static tSystemCalls Now()
    {
        tSystemCalls calls;
        std::ifstream io("/proc/self/io");
        std::string key;
        long long value = 0;
        while (io >> key >> value) {
            if (key == "syscr:") {
                calls.reads = value;
            } else if (key == "syscw:") {
                calls.writes = value;
            }
        }
        return calls;
    }

    [[nodiscard]] long long Since(const tSystemCalls& before) const
    {
        return reads - before.reads + writes - before.writes;
    }
};

/// What the open of a given file found.
struct tGivenFileOpen
{
    /// The data file's answer: tRVXDataFile::kDone when it opened.
    int answer = tRVXDataFile::kFailed;
    /// Records read before the open, and the record reader's status then.
    std::int64_t records = 0;
    std::int32_t status = 0;
    std::int32_t entries = 0;
    std::int32_t features = 0;
    std::int32_t positions = 0;
    double seconds = 0.0;
    /// Read and write system calls of the open.
    tSystemCalls calls;
    /// The messages the open showed (one a line), or why the file could
    /// not be read at all; empty when it opened without one.
    QString error;

    [[nodiscard]] bool Opened() const { return answer == tRVXDataFile::kDone; }
};

namespace given_file {

/// Counts the records of a file.
class tRecordCounter : public tRVXRecordReader
{
public:
    using tRVXRecordReader::tRVXRecordReader;
    int ProcessRecord(tRVXRecord& /*record*/, bool /*flag*/) override
    {
        ++m_count;
        return kGoOn;
    }
    bool SkipRecord(std::uint16_t /*type*/, bool /*flag*/) override { return false; }
    std::int64_t m_count = 0;
};

}  // namespace given_file

/// Opens the file at `path` as a data file, its working files in `folder`;
/// the file stays as it is. The message boxes of the open are answered with
/// their default buttons and kept as the error. User-interface thread, with
/// the library's, the common and the data services installed.
inline tGivenFileOpen OpenGivenDataFile(const QString& path, const QString& folder)
{
    tGivenFileOpen found;
    {
        tRVXDiskFile counted;
        if (!counted.Open(path, plat::FileAccess::Read, plat::FileShare::DenyWrite)) {
            found.error = QStringLiteral("cannot open %1").arg(path);
            return found;
        }
        given_file::tRecordCounter counter(counted);
        found.status = counter.ReadAll();
        found.records = counter.m_count;
        static_cast<void>(counted.Close());
    }

    // A bench has no user: a box the open shows would otherwise end the
    // program without a word and leave the working folder behind. The
    // recorder answers the boxes while it lives.
    const plat::MessageBoxRecorder boxes;
    const tProgramSettings settings;
    CFeatureManager manager(settings, nullptr, nullptr, [] { return CtTime::GetUtcNow(); });
    tRVXDataFile& file = manager.GetDataFile();
    UseQuietWorkingFolder(file, folder);
    const tSystemCalls before = tSystemCalls::Now();
    const auto start = std::chrono::steady_clock::now();
    found.answer = file.Open(path, nullptr, tRVXDataFile::kReadOnly, false);
    found.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const tSystemCalls after = tSystemCalls::Now();
    found.calls = {after.reads - before.reads, after.writes - before.writes};
    found.entries = file.GetEntryCount();
    found.features = file.GetFeatureStore().GetFeatureCount();
    found.positions = file.GetFeatureStore().GetPositionCount();
    QStringList messages;
    for (const plat::MessageBoxRecorder::Box& box : boxes.Boxes()) {
        messages << box.text;
    }
    found.error = messages.join(QLatin1Char('\n'));
    if (!found.Opened() && found.error.isEmpty()) {
        found.error = QStringLiteral("%1 did not open (answer %2)").arg(path).arg(found.answer);
    }
    if (file.IsOpen()) {
        file.DoClose();
    }
    return found;
}

}  // namespace velmor::test
