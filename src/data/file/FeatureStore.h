#pragma once

#include "comui/time/Time.h"
#include "core/values/Point3.h"
#include "data/file/RecordFile.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class CProgress;
class tDoubleItemGroupEntry;

/// The open data file's working file ("wdvel~db.dat"): makes the entries of
/// the feature store from their codes, owns the header (signature 0xDB
/// "larun", version 516, the modified byte) and keeps the data file's running
/// summary (time range, position and feature counts, first and last entries,
/// first position, height value) while entries are added or recovered.
///
/// User-interface thread only.
class tFeatureStore : public tRecordFile
{
public:
    /// The program's current time.
    using Clock = std::function<CtTime()>;

    static constexpr std::uint16_t kVersion = 516;
    static constexpr std::int64_t kHeaderSize = 9;

    /// cacheSize is the "Database cache size" setting; now gives the
    /// program's current time.
    tFeatureStore(std::int32_t cacheSize, Clock now);
    ~tFeatureStore() override;

    tFileStatus MarkDeleted(std::int32_t n) override;
    tFileStatus Undelete(std::int32_t n) override;
    /// A new empty entry for a known code, null for any other.
    [[nodiscard]] std::unique_ptr<tStoreEntry> CreateEntry(std::int32_t code) const override;
    bool WriteHeader() override;
    bool ReadHeader() override;
    void OnEntryRecovered(const tStoreEntry& entry, std::int64_t offset, std::int32_t n) override;

    /// Appends the entry, keeps the summary, commits as it goes when asked,
    /// and marks the new entry deleted when the flag says so.
    virtual tFileStatus AddEntry(tStoreEntry& entry, std::int32_t& number, bool deleted);

    /// Resets the summary and commit-as-you-go, then makes the file.
    tFileStatus CreateStore(const QString& path);

    /// With commit-as-you-go on, every change reaches the system before the
    /// operation returns, and the file is also flushed to the disk after
    /// every tenth position, every attribute set and every note. Switching
    /// it on flushes at once.
    tFileStatus SetCommitAsYouGo(bool on);
    [[nodiscard]] bool IsCommitAsYouGo() const { return m_commitAsYouGo; }

    /// Recover with a progress dialog whose total is the file's size (or
    /// none); the dialog is ended afterwards.
    tFileStatus RecoverStore(const QString& path, CProgress* progress);

    /// Whether the file at the path is a working file of this version. Only
    /// reads: neither the file nor any store changes. A missing file, or one
    /// that another open of this program holds, is not.
    [[nodiscard]] static bool IsWorkingFile(const QString& path);

    /// The start time when set, else now; the end time when set and later
    /// than the start time, else the start time.
    [[nodiscard]] CtTime GetStartTime() const;
    [[nodiscard]] CtTime GetEndTime() const;
    [[nodiscard]] CtTime GetDataStartTime() const;
    [[nodiscard]] CtTime GetDataEndTime() const;

    /// The time of a position entry; unset for any other entry.
    [[nodiscard]] CtTime GetEntryTime(const tStoreEntry& entry) const;

    [[nodiscard]] std::int32_t GetPositionCount() const { return m_positionCount; }
    [[nodiscard]] std::int32_t GetFeatureCount() const { return m_featureCount; }
    [[nodiscard]] std::int32_t GetFirstFeatureEntry() const { return m_firstFeature; }
    [[nodiscard]] std::int32_t GetLastFeatureEntry() const { return m_lastFeature; }
    [[nodiscard]] std::int32_t GetFirstPositionEntry() const { return m_firstPosition; }
    [[nodiscard]] std::int32_t GetLastPositionEntry() const { return m_lastPosition; }
    [[nodiscard]] tPoint3 GetFirstPosition() const { return m_firstPositionPoint; }
    void SetFirstPosition(const tPoint3& point) { m_firstPositionPoint = point; }
    /// The converted value of the file's height offset.
    [[nodiscard]] double GetHeightValue() const { return m_heightValue; }

private:
    void ResetSummary();
    std::int32_t AccountEntry(const tStoreEntry& entry, std::int32_t n);
    void AccountGroup(const tDoubleItemGroupEntry& group);
    void WidenTimeRange(const CtTime& time);
    void CountDeleted(std::int32_t code, int step);

    Clock m_now;
    CtTime m_startTime;
    CtTime m_endTime;
    CtTime m_dataStartTime;
    CtTime m_dataEndTime;
    std::int32_t m_positionCount = 0;
    std::int32_t m_featureCount = 0;
    std::int32_t m_firstFeature = -1;
    std::int32_t m_lastFeature = -1;
    std::int32_t m_firstPosition = -1;
    std::int32_t m_lastPosition = -1;
    tPoint3 m_firstPositionPoint{0.0, 0.0, 0.0};
    double m_heightValue = 0.0;
    CProgress* m_progress = nullptr;  // not owned; set while recovering
    bool m_commitAsYouGo = false;
    double m_lastGroupTimeOfWeek = 0.0;
};
