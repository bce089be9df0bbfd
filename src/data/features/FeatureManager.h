#pragma once

#include "core/notify/EventNotifier.h"
#include "data/features/EntryFile.h"
#include "data/features/FeatureHost.h"

#include <QString>

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <source_location>
#include <string>
#include <vector>

class CtTimeSpan;
class tCoordSysSettings;
class tDisplayStyle;
class tFeatureStartEntry;
class tFlagpinLogBase;
class tNoteFeature;
class tOpenFeature;
class tPositionEntry;
class tProgramSettings;
class tRecordEntry;
class tTypedFeature;

/// The owner of the open data file's features. It hands features out by
/// entry index with counted references, keeps the loaded ones in a cache
/// and those whose last reference went in a released list bounded by the
/// "Feature cache size" setting, keeps the features open while a file is
/// read or a feature captured (two at most: one and one nested in it),
/// collects the positions logged outside features into runs, deletes and
/// undeletes features and announces every change:
///
/// | code | when | value |
/// |---|---|---|
/// | 0 | a feature was deleted (also a run removed, a note deleted) | -1 |
/// | 1 | a feature was undeleted | -1 |
/// | 4 | a feature's positions, attributes or precision changed | -1 |
/// | 5 | a feature moved to another identifying entry | the old index |
/// | 6 | a feature's nested state changed | -1 |
/// | 7 | a feature was completed and is in the cache | -1 |
/// | 8 | a feature was opened (not for Flagpins) | -1 |
/// | 9 | the open feature is being abandoned | -1 |
/// | 10 | a position was appended to a feature | the position's index |
///
/// While the file is read, events 5, 7 for features that had no index, 8
/// and 10 are not sent, and Flagpins are announced when they are resolved.
///
/// The run of positions logged outside features that is still growing is
/// not in the cache (its identifying entry moves with every position); it
/// gets the run-end flag 0x08 and its place in the cache when it ends.
///
/// User-interface thread only.
class CFeatureManager
    : public tFeatureHost
    , public tEventNotifier<std::int32_t, tFeature*, std::int32_t>
{
public:
    /// The program's current time.
    using Clock = tEntryFileMaker::Clock;

    /// The data file is made by the installed tEntryFileMaker service. The
    /// coordinate-system settings may be null (features then use
    /// WGS 84); so may the display style (the empty-value text is then
    /// empty).
    CFeatureManager(const tProgramSettings& settings,
                    tCoordSysSettings* coordinateSystem,
                    const tDisplayStyle* displayStyle,
                    Clock now);
    ~CFeatureManager() override;

    CFeatureManager(const CFeatureManager&) = delete;
    CFeatureManager& operator=(const CFeatureManager&) = delete;

    /// The open data file, for the program: opening, saving, subscribing.
    [[nodiscard]] tRVXDataFile& GetDataFile() { return m_dataFile->GetDataFile(); }

    // tFeatureHost
    [[nodiscard]] tEntryFile& GetEntryFile() override { return *m_dataFile; }
    [[nodiscard]] const tProgramSettings& GetProgramSettings() const override { return m_settings; }
    [[nodiscard]] CtCoordinateSystem GetCoordinateSystem() const override { return m_system; }
    [[nodiscard]] QString GetEmptyValueText() const override;
    /// -1, an index outside the store and an entry that makes no feature
    /// give null and change no count.
    [[nodiscard]] tFeature* GetFeature(
        std::int32_t entryIndex,
        std::source_location caller = std::source_location::current()) override;
    /// Lowers the count; a cached feature at zero moves to the released
    /// list, any other is deleted at zero. The holder's pointer is nulled.
    void ReleaseFeature(tFeature*& feature,
                        std::source_location caller = std::source_location::current()) override;
    void DeleteFeature(tFeature& feature) override;
    void UndeleteFeature(tFeature& feature) override;
    [[nodiscard]] std::int32_t GetOpenDepth(std::int32_t entryIndex) override;
    void Notify(std::int32_t code, tFeature* feature, std::int32_t value) override;
    void StartNewNotInFeature(tNotInFeature* run) override;
    void SetFeatureEntry(tFeature& feature, std::int32_t entryIndex) override;

    /// Raises the count; null passes through.
    tFeature* AddRefFeature(tFeature* feature,
                            std::source_location caller = std::source_location::current());

    /// Opens a feature at a new start entry (second mark and flag 0x10 set
    /// on it), deleted when asked, with one reference held by the open
    /// stack. Refused (null, the record dropped) while two are open.
    tOpenFeature* OpenFeature(std::unique_ptr<tFeatureStartEntry> start, bool deleted);
    /// Finishes the innermost open feature: its end entry is written from
    /// its attribute record and the finished feature comes back cached
    /// under it with one reference for the caller. Null when none is open,
    /// and when the end could not be written: the feature then stays open
    /// as it was.
    tTypedFeature* CloseFeature();
    /// Gives up the innermost open feature: its start is deleted and its
    /// positions join the current run (a point's are deleted and marked).
    void AbandonFeature();
    /// A note written now, cached with one reference for the caller.
    tNoteFeature* AddNote(const std::string& text, const CtTime& time);
    /// One position of a read or a capture: into the innermost open
    /// feature that is not a Flagpin (when it is live, or a point), else
    /// into the current run.
    void AddPositionRecord(tPositionEntry& record, bool deleted);
    void StartSegment(tRecordEntry& record, bool deleted);
    void EndSegment(tRecordEntry& record, bool deleted);
    [[nodiscard]] bool IsSegmentOpen() const { return m_segmentOpen; }

    [[nodiscard]] tOpenFeature* GetOpenFeature() const;
    /// depth 1 is the outermost.
    [[nodiscard]] tOpenFeature* GetOpenFeatureAt(std::int32_t depth) const;
    [[nodiscard]] std::int32_t GetOpenDepth() const { return m_depth; }
    [[nodiscard]] tNotInFeature* GetNotInFeature() const { return m_run; }

    /// After a file opened: a new empty run.
    void StartNotInFeature();
    /// After a recovery, before FinishReading: each feature whose start is
    /// still marked open (a capture the program ended in: at most two,
    /// outermost first) opens again on its start, so that FinishReading
    /// gives it up as Cancel does.
    void ReopenUnfinished();
    /// After the last record: abandons what is still open, ends the run.
    void FinishReading();
    /// The file closes: every feature goes.
    void CloseAll();

    /// Resolves the Flagpins with the "Flagpin warning time", announces
    /// each while the file is read, releases them and empties the list.
    void ResolveFlagpins(std::vector<tFeature*>& flagpins, tFlagpinLogBase* log);

    struct tDeleteInfo
    {
        std::int32_t previous = -1;
        std::int32_t middle = -1;
        std::int32_t next = -1;
    };
    [[nodiscard]] tDeleteInfo GetLastDeleteInfo() const { return m_deleteInfo; }
    [[nodiscard]] std::int32_t GetDeletedCount() const { return m_deletedCount; }
    void ClearDeletedCount() { m_deletedCount = 0; }

    /// Every feature takes the system.
    void SetCoordinateSystem(const CtCoordinateSystem& system);

    /// The number of features cached and released (tests).
    [[nodiscard]] std::size_t GetCachedCount() const { return m_cache.size(); }
    [[nodiscard]] std::size_t GetReleasedCount() const { return m_released.size(); }

private:
    [[nodiscard]] bool IsReading() const;
    void OnCoordinateSystemChanged(std::uint8_t change);
    /// Takes ownership of a feature outside the cache.
    tFeature* Keep(std::unique_ptr<tFeature> feature);
    /// Puts a feature into the cache under its entry index.
    void Cache(tFeature* feature);
    /// Takes a feature out of the cache or the uncached set; null when it
    /// is in neither.
    std::unique_ptr<tFeature> Detach(tFeature* feature);
    void TrimReleased();
    /// Pushes a feature open on the start entry at index, held once by the
    /// open stack.
    tOpenFeature* PushOpen(std::unique_ptr<tFeatureStartEntry> start, std::int32_t index);
    void EndRun(tNotInFeature* run, bool announce);
    void MarkNestedAfter(std::int32_t first, std::int32_t last, bool live);
    [[nodiscard]] std::int32_t LastOwnPosition(tTypedFeature& feature);
    void RebuildRunAt(std::int32_t positionEntry);
    [[nodiscard]] tNotInFeature* FindRunHolding(tTypedFeature& feature);

    std::unique_ptr<tEntryFile> m_dataFile;
    std::map<std::int32_t, std::unique_ptr<tFeature>> m_cache;
    std::list<std::unique_ptr<tFeature>> m_released;  // oldest first
    std::map<const tFeature*, std::unique_ptr<tFeature>> m_uncached;
    const tProgramSettings& m_settings;
    tCoordSysSettings* m_coordinateSystem;
    const tDisplayStyle* m_displayStyle;
    CtCoordinateSystem m_system;
    tDeleteInfo m_deleteInfo;
    std::int32_t m_deletedCount = 0;
    tNotInFeature* m_run = nullptr;  // one reference held
    std::array<tOpenFeature*, 2> m_open{};
    std::int32_t m_depth = 0;
    bool m_startPending = false;
    std::int32_t m_startMarker = -1;
    bool m_segmentOpen = false;
    tSubscription m_coordinateSubscription;
};
