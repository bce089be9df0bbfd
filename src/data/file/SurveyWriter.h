#pragma once

#include "comui/time/Time.h"
#include "core/values/Point3.h"
#include "data/file/CoordinateStatistics.h"
#include "data/rvx/RecordPump.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CProgress;
class tDictionaryWriter;
class tDoubleItemGroupEntry;
class tFeatureAttributes;
class tItemGroupEntry;
class tNoteEntry;
class tRVXDataFile;
class tStoreEntry;

/// Turns the content of the open data file back into a data file: the source
/// of a record pump that walks the store's entries in index order and gives,
/// for each entry that was not replaced by a newer version, the records that
/// the survey reader turns into that entry. The file header comes first,
/// then the data dictionary, then everything else; flagged entries give
/// flagged records. A feature cut short, a start without its end or an end
/// without its start, gives no record of either: the entries between them
/// read back as positions outside features. Time offsets count from the whole-second start time
/// written into the header (the base time the reader rebuilds), position
/// offsets from the header's reference point. Three coordinate statistics
/// records end the file.
///
/// One writer per save; user-interface thread only.
class CSurveyWriter : public tRecordPump
{
public:
    /// The sink, data file and progress dialog (may be null) must outlive
    /// the writer; entryCount entries of the store are written.
    CSurveyWriter(tRVXFile& sink,
                  tRVXDataFile& dataFile,
                  std::int32_t entryCount,
                  CProgress* progress);
    ~CSurveyWriter() override;

    /// The copy, the statistics records included: a failed statistics write
    /// fails the copy. An attribute text that no record can hold answers
    /// rvx::kStatusBodyTooLong.
    [[nodiscard]] std::int32_t Run() override;

protected:
    void BeginCopy() override;
    void EndCopy() override;
    [[nodiscard]] int NextRecord(std::unique_ptr<tRVXRecord>& record, bool& flag) override;

private:
    /// The records of one entry; kSourceRecord with none when it gives none.
    int EntryRecords(tStoreEntry& entry, std::unique_ptr<tRVXRecord>& record, bool flag);
    // One handler per entry type, as EntryRecords dispatches them.
    int HeaderRecords(const tStoreEntry& entry, std::unique_ptr<tRVXRecord>& record);
    int FeatureStartRecords(const tStoreEntry& entry, std::unique_ptr<tRVXRecord>& record);
    int HeightOffsetRecords(const tStoreEntry& entry,
                            std::unique_ptr<tRVXRecord>& record,
                            bool flag);
    int PrecisionRecords(const tStoreEntry& entry, std::unique_ptr<tRVXRecord>& record);
    int PrecisionModeRecords(const tStoreEntry& entry, std::unique_ptr<tRVXRecord>& record);
    int PositionRecords(const tStoreEntry& entry, std::unique_ptr<tRVXRecord>& record);
    int AttributeRecords(const tStoreEntry& entry, std::unique_ptr<tRVXRecord>& record);
    int NoteRecords(const tStoreEntry& entry, std::unique_ptr<tRVXRecord>& record);
    int MeasurementRecords(const tStoreEntry& entry, std::unique_ptr<tRVXRecord>& record);
    int TimeRecords(const tStoreEntry& entry, std::unique_ptr<tRVXRecord>& record);
    int TimedValuesRecords(const tStoreEntry& entry, std::unique_ptr<tRVXRecord>& record);
    int TimedTextRecords(const tStoreEntry& entry, std::unique_ptr<tRVXRecord>& record);
    int SatelliteRecords(const tStoreEntry& entry, std::unique_ptr<tRVXRecord>& record);
    int RawRecords(const tStoreEntry& entry, std::unique_ptr<tRVXRecord>& record);
    /// A source file's entry gives no record; the note after it may be its
    /// marker (IsSourceNote).
    int SourceFileRecords(const tStoreEntry& entry);
    /// An entry that keeps its record whole (tRecordEntry) gives it back.
    int KeptRecords(const tStoreEntry& entry, std::unique_ptr<tRVXRecord>& record);
    /// The next attribute value record of the set being written, or null.
    std::unique_ptr<tRVXRecord> NextAttributeRecord();
    std::unique_ptr<tRVXRecord> NextMeasurementRecord();
    std::unique_ptr<tRVXRecord> NextSatelliteRecord();
    /// The reader's current time after it read the record.
    void FollowTime(const tRVXRecord& record);
    [[nodiscard]] double Offset(const CtTime& time) const;
    [[nodiscard]] CtTime At(float seconds) const;
    /// Whether the note is the one the reader made of the source-file marker
    /// written just before it, with its text unchanged.
    [[nodiscard]] bool IsSourceNote(const tNoteEntry& note) const;
    /// Gives the held records (second first), false when none is held.
    bool GiveHeld(std::unique_ptr<tRVXRecord>& record, bool& flag);
    /// Marks in m_cutShort the starts and ends, not replaced, that would
    /// read back without their pair.
    void FindCutShort();

    tRVXDataFile& m_dataFile;
    std::unique_ptr<tDictionaryWriter> m_dictionaryWriter;
    bool m_dictionaryPhase = false;
    std::int32_t m_cursor = 0;
    std::unique_ptr<tRVXRecord> m_held;
    std::unique_ptr<tRVXRecord> m_secondHeld;
    bool m_heldFlag = false;
    std::int32_t m_attributeCursor = 0;
    std::unique_ptr<tFeatureAttributes> m_attributes;
    std::size_t m_measurementItem = 0;
    bool m_measurementSecond = false;
    std::unique_ptr<tDoubleItemGroupEntry> m_measurementGroup;
    std::size_t m_satelliteItem = 0;
    std::unique_ptr<tItemGroupEntry> m_satelliteGroup;
    tPoint3 m_referencePoint{0.0, 0.0, 0.0};
    double m_heightOffset = 0.0;
    std::int32_t m_entryCount;
    CProgress* m_progress;  // not owned
    CtTime m_baseTime;
    CtTime m_readerTime;  // where the reader's current time will be
    tCoordinateStatistics m_statistics;
    /// The last source-file entry met and its name: the note the reader
    /// made of its marker follows it.
    std::int32_t m_sourceEntry = -1;
    std::string m_sourceName;
    std::int32_t m_failure = 0;
    std::int32_t m_endStatus = 0;
    /// By entry: a start or end that is written without its pair.
    std::vector<bool> m_cutShort;
};
