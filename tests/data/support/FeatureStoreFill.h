/*
 * Lets feature code run against a real store without the program around it. tStoreFill appends
 * entries to the host's data file and returns their indexes, which later calls take as links: End
 * needs the index from Start, and Position can take one from Satellites. tTestFeatureHost then
 * loads features from those entries on demand, keeps them cached, and logs the calls that features
 * make back to it. Entries have to be added before the feature that covers them is first
 * requested, as a cached feature is not loaded again.
 */
#pragma once

// A feature host over a real data file and store, and helpers that fill the
// store entry by entry as a reader or capture would.

#include "comui/coord/CoordinateSystem.h"
#include "core/settings/ProgramSettings.h"
#include "data/entries/CapturePosition.h"
#include "data/entries/FeatureStartEntry.h"
#include "data/entries/NoteEntry.h"
#include "data/entries/PositionEntry.h"
#include "data/entries/PrecisionEntry.h"
#include "data/entries/RecordEntry.h"
#include "data/features/Feature.h"
#include "data/features/FeatureAttributes.h"
#include "data/features/FeatureFactory.h"
#include "data/features/FeatureHost.h"
#include "data/features/NotInFeature.h"
#include "data/file/RVXDataFile.h"
#include "data/rvx/RVXSatelliteListRecord.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <numbers>
#include <tuple>
#include <vector>

namespace velmor::test {

// Also the value of the data file's clock in the host below, so times taken from that clock are
// the same on every run.
inline const CtTime kBaseTime = CtTime::FromParts(2030, 6, 1, 12);

/// A time s seconds after the base time.
inline CtTime At(double seconds)
{
    // At(90) is 12:01:30 on the base day; a negative argument gives a time before the base.
    return kBaseTime + CtTimeSpan::FromSeconds(seconds);
}

/// Degrees to radians.
inline double Rad(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

/// A feature host over a data file whose store lives in a fresh folder. It
/// caches the features it loads for its own life, counts references, and
/// records every event, run change and re-keying, so tests can check them.
class tTestFeatureHost : public tFeatureHost
{
public:
    // One Notify call with its arguments as passed. The feature pointer is not owned and no
    // reference is taken for it.
    struct Event
    {
        std::int32_t code;
        tFeature* feature;
        std::int32_t value;
    };

    // m_settings is declared before m_file and so is already built when the file receives it. The
    // cache and the logs are built after the file, so they cannot be used while its constructor
    // runs.
    tTestFeatureHost()
        : m_file(m_settings, this, [] { return kBaseTime; })
    {
        const QString path =
            MakeTempDir(QStringLiteral("features")) + QStringLiteral("/wdvel~db.dat");
        // A failed expectation does not stop the constructor; the test is marked as failed and
        // goes on with the host.
        EXPECT_FALSE(m_file.GetFeatureStore().CreateStore(path).IsError());
    }

    tEntryFile& GetEntryFile() override { return m_file; }
    const tProgramSettings& GetProgramSettings() const override { return m_settings; }
    CtCoordinateSystem GetCoordinateSystem() const override { return m_system; }
    QString GetEmptyValueText() const override { return QStringLiteral("---"); }

    // Returns the same object for the same index and adds one reference per call, on a hit as well
    // as on a fresh load. Two calls for index 4 thus need two ReleaseFeature calls.
    tFeature* GetFeature(std::int32_t entryIndex,
                         std::source_location = std::source_location::current()) override
    {
        auto found = m_cache.find(entryIndex);
        if (found == m_cache.end()) {
            auto feature = LoadFeature(*this, entryIndex);
            // A failed load is not cached, so a later call for this index tries again, for example
            // after more entries were added.
            if (!feature) {
                return nullptr;
            }
            found = m_cache.emplace(entryIndex, std::move(feature)).first;
        }
        found->second->AddRef();
        return found->second.get();
    }
    // Drops one reference and clears the caller's pointer, also when it was null already. The
    // object stays in the cache, which owns it until the host is destroyed.
    void ReleaseFeature(tFeature*& feature,
                        std::source_location = std::source_location::current()) override
    {
        if (feature) {
            feature->Release();
        }
        feature = nullptr;
    }
    // Only logs the request; neither the feature nor its entries are changed here. UndeleteFeature
    // does the same with its own list.
    void DeleteFeature(tFeature& feature) override { m_deleted.push_back(&feature); }
    void UndeleteFeature(tFeature& feature) override { m_undeleted.push_back(&feature); }
    std::int32_t GetOpenDepth(std::int32_t entryIndex) override
    {
        // Worked out from the entries at each call, so it follows entries added since the last
        // one.
        return ComputeOpenDepth(m_file, entryIndex);
    }
    void Notify(std::int32_t code, tFeature* feature, std::int32_t value) override
    {
        m_events.push_back({code, feature, value});
    }
    void StartNewNotInFeature(tNotInFeature* run) override { m_newRuns.push_back(run); }
    void SetFeatureEntry(tFeature& feature, std::int32_t entryIndex) override
    {
        // Logged before the change, while the feature still reports its old index. m_cache stays
        // keyed by the index under which the feature was loaded.
        m_rekeyed.emplace_back(&feature, feature.GetEntryIndex(), entryIndex);
        feature.SetEntryIndex(entryIndex);
    }

    tProgramSettings m_settings;
    // EPSG 4326 is WGS 84 latitude and longitude.
    CtCoordinateSystem m_system = CtCoordinateSystem::FromEpsg(4326);
    tRVXDataFile m_file;
    // Declared after m_file, so the cached features are destroyed before the file they were loaded
    // from.
    std::map<std::int32_t, std::unique_ptr<tFeature>> m_cache;
    std::vector<Event> m_events;
    std::vector<tFeature*> m_deleted;
    std::vector<tFeature*> m_undeleted;
    std::vector<tNotInFeature*> m_newRuns;
    // Feature, old entry index, new entry index.
    std::vector<std::tuple<tFeature*, std::int32_t, std::int32_t>> m_rekeyed;
};

/// Fills a data file's store as the reader does: entries appended in order.
class tStoreFill
{
public:
    // Keeps a reference only, so the file must outlive the filler.
    explicit tStoreFill(tRVXDataFile& file)
        : m_file(file)
    {}

    [[nodiscard]] tRVXDataFile& File() { return m_file; }

    // Every helper below ends here. The result is the new entry's index, or -1 if AddEntry fails
    // without setting one; the failure is reported but does not end the test.
    std::int32_t Add(tStoreEntry& entry, bool deleted = false)
    {
        std::int32_t index = -1;
        EXPECT_FALSE(m_file.AddEntry(entry, deleted, index).IsError());
        return index;
    }

    /// A feature start record of a type byte (1 point, 2 line, 3 area,
    /// 4 Flagpin) at a time.
    std::int32_t Start(std::uint8_t kind, const CtTime& time, bool deleted = false)
    {
        tFeatureStartEntry start;
        tRVXFeatureStartRecord record;
        record.SetKind(kind);
        start.SetStartRecord(record);
        start.SetTime(time);
        return Add(start, deleted);
    }

    /// The attribute record that ends the feature started at start.
    std::int32_t End(std::int32_t start,
                     const CtTime& time,
                     bool deleted = false,
                     std::int32_t nested = tFeatureAttributes::kTopLevel)
    {
        tFeatureAttributes set;
        set.SetTime(time);
        // The link back to the start entry; the start must therefore be added first.
        set.SetLinkedValue(start);
        // A top-level set gets no nested state at all. Any other value sets it to true, and
        // kNestedInDeleted then sets it to false, so those two cases differ in the last call.
        if (nested != tFeatureAttributes::kTopLevel) {
            set.SetNestedState(true);
            if (nested == tFeatureAttributes::kNestedInDeleted) {
                set.SetNestedState(false);
            }
        }
        return Add(set, deleted);
    }

    /// A position at latitude and longitude in degrees.
    std::int32_t Position(double latitude,
                          double longitude,
                          double height,
                          const CtTime& time,
                          bool deleted = false,
                          std::int32_t precisionEntry = -1,
                          const tPrecision* quality = nullptr)
    {
        tCapturePosition input;
        // An unset coordinate is passed on unscaled, since multiplying it by pi / 180 could turn
        // the marker into an ordinary number. A set one is converted: 45 degrees becomes 0.7854.
        // The height is passed as it is.
        input.x = IsSet(latitude) ? Rad(latitude) : latitude;
        input.y = IsSet(longitude) ? Rad(longitude) : longitude;
        input.z = height;
        input.time = time;
        // Without a quality the input keeps its default flag and values.
        if (quality) {
            input.hasQuality = 1;
            input.quality = *quality;
        }
        tPositionEntry entry = tPositionEntry::MakeFromInput(input, 0.0, true);
        // -1 stands for no precision entry; otherwise pass the index that Satellites returned.
        entry.SetPrecisionEntry(precisionEntry);
        return Add(entry, deleted);
    }

    std::int32_t SegmentStart(bool deleted = false)
    {
        // The marker is given only its type, so its place among the added positions is what says
        // where the segment begins.
        tRecordEntry marker(tFeature::kEntrySegmentStart);
        return Add(marker, deleted);
    }

    std::int32_t SegmentEnd(bool deleted = false)
    {
        tRecordEntry marker(tFeature::kEntrySegmentEnd);
        return Add(marker, deleted);
    }

    /// A precision entry of the satellite numbers.
    std::int32_t Satellites(const std::vector<std::int16_t>& numbers)
    {
        tRVXSatelliteListRecord record;
        // The count is taken from the list itself. If the record refuses the numbers, the test
        // fails but the entry is still added, which keeps later indexes in step.
        EXPECT_TRUE(record.SetSatellites(static_cast<int>(numbers.size()), numbers));
        tPrecisionEntry entry(record);
        return Add(entry);
    }

    std::int32_t Note(const CtTime& time)
    {
        // The text is fixed; tests tell notes apart by time or index.
        tNoteEntry note;
        EXPECT_TRUE(note.SetText("note"));
        note.SetTime(time);
        return Add(note);
    }

private:
    tRVXDataFile& m_file;
};

}  // namespace velmor::test
