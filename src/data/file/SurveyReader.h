#pragma once

#include "comui/time/Time.h"
#include "core/values/Point3.h"
#include "data/rvx/RVXRecordReader.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class CFeatureManager;
class CProgress;
class tDictionaryReader;
class tDataDictionary;
class tDoubleItemGroupEntry;
class tFlagpinLogBase;
class tItemGroupEntry;
class tPendingFeatureList;
class tRVXDataFile;
class tRVXQualityRecord;
class tStoreEntry;

/// Turns the records of one data file into the content of the open data
/// file: entries of its store, features opened and closed through the
/// feature manager, attribute values, positions and notes. It keeps what
/// ties the records together: the base time and reference point of the file
/// header, the current time, records waiting for those that complete them
/// (quality, measurement and satellite groups), and the Flagpins waiting
/// for a later position.
///
/// Records out of place ask the user once per read whether to go on; a No,
/// or Cancel in the progress dialog, stops the read (kStopWithError). The
/// questions 8046, 8047 and 5183 share one answer: a Yes to one of them
/// silences all three. Question 5184 has its own.
///
/// One reader per read; user-interface thread only.
class CSurveyReader : public tRVXRecordReader
{
public:
    /// Run once when the file's data dictionary is complete.
    using tDictionaryDone = std::function<void()>;

    /// The file, manager, data file, progress dialog (may be null) and log
    /// (may be null) must outlive the reader.
    CSurveyReader(tRVXFile& file,
                  CFeatureManager& manager,
                  CProgress* progress,
                  tFlagpinLogBase* log,
                  tDictionaryDone dictionaryDone,
                  tRVXDataFile& dataFile);
    ~CSurveyReader() override;

    /// Adds the source-file entry of the file at the path (its file name),
    /// not deleted; it becomes the current one. The entry's index, or -1
    /// when it could not be added.
    std::int32_t AddSourceFileEntry(const QString& path);

    /// Whether the read stopped because the user pressed Cancel or answered
    /// No to a question.
    [[nodiscard]] bool IsStoppedByUser() const { return m_stoppedByUser; }

    [[nodiscard]] bool IsDictionaryComplete() const { return m_dictionaryComplete; }

    /// Whether a dictionary and the header text make a waypoint file: a
    /// single "ZAAA" point type whose one attribute is the text "ZAAB", and
    /// a header text that speaks of waypoints.
    [[nodiscard]] static bool IsWaypointDictionary(const tDataDictionary& dictionary,
                                                   std::string_view headerText);

protected:
    [[nodiscard]] int BeginRead() override;
    [[nodiscard]] int EndRead() override;
    [[nodiscard]] int ProcessRecord(tRVXRecord& record, bool flag) override;
    [[nodiscard]] bool SkipRecord(std::uint16_t type, bool flag) override;

private:
    /// Adds an entry with the record's flag as its deleted flag; its index,
    /// or -1.
    std::int32_t Add(tStoreEntry& entry, bool deleted);
    /// Asks a question of the shared answer, or question 5184: kGoOn on a
    /// Yes (now or before), kStopWithError on a No.
    int AskShared(int message);
    int AskCode();
    int Ask(int message, bool& answeredYes);
    /// Whether the working store failed to keep an entry (its file refused a
    /// write, or it held all the entries it can): the read then ends at
    /// once, without questions.
    [[nodiscard]] bool StoreFailed() const;

    /// The record's handler by its type (one per type; records of other
    /// types are passed over); what the reader does next.
    int Dispatch(tRVXRecord& record, bool flag);
    /// Adds the entry (Add); whether the read goes on.
    int AddEntry(tStoreEntry& entry, bool flag);
    /// A record kept whole as an entry of the type.
    int OnKeptRecord(std::int32_t entryType, tRVXRecord& record, bool flag);
    int OnGpsTime(tRVXRecord& record, bool flag);
    int OnQuality(tRVXRecord& record);
    int OnTimedThreeValues(tRVXRecord& record, bool flag);
    int OnSatelliteList(tRVXRecord& record, bool flag);
    int OnSixValues(tRVXRecord& record, bool flag);
    int OnSatelliteModeList(tRVXRecord& record, bool flag);
    int OnOffset(tRVXRecord& record);
    int OnHeightOffset(tRVXRecord& record, bool flag);
    int OnTimedText(tRVXRecord& record, bool flag);
    int OnRaw(tRVXRecord& record, bool flag);
    int OnFileHeader(tRVXRecord& record, bool flag);
    int OnPosition(tRVXRecord& record, bool flag);
    int OnFeatureStart(tRVXRecord& record, bool flag);
    int OnFeatureEnd(bool flag);
    int OnSegmentStart(tRVXRecord& record, bool flag);
    int OnSegmentEnd(tRVXRecord& record, bool flag);
    int OnCode(tRVXRecord& record);
    int OnTextValue(tRVXRecord& record);
    int OnNumberValue(tRVXRecord& record);
    int OnText(tRVXRecord& record, bool flag);
    int OnDictionary(tRVXRecord& record, bool flag);
    int OnMeasurementHeader(tRVXRecord& record, bool flag);
    int OnMeasurementItem(tRVXRecord& record, bool second);
    int OnSatelliteHeader(tRVXRecord& record, bool flag);
    int OnSatelliteItem(tRVXRecord& record);
    /// Ends an open segment with an empty segment end.
    void EndOpenSegment(bool flag);
    /// Reads the rest of the file for its dictionary and comes back.
    int ReadDictionaryAhead();
    /// The end of one source file's records (a "***name***" marker of a
    /// combined file, or the end of the read): waiting Flagpins are
    /// resolved or logged, features still open are abandoned, and nothing
    /// that waits for a later record carries into the next file.
    void EndSourceFile();
    /// The dictionary is complete: a waypoint dictionary ends the read.
    int DictionaryComplete();
    [[nodiscard]] bool IsWaypointDictionary() const;
    /// Raises the current time and the open feature's attribute time to t.
    void AdvanceTimes(const CtTime& time);
    /// The base time plus a record's seconds.
    [[nodiscard]] CtTime At(float seconds) const;

    CFeatureManager& m_manager;
    tRVXDataFile& m_dataFile;
    std::unique_ptr<tDictionaryReader> m_dictionaryReader;
    bool m_dictionaryComplete = false;
    tDictionaryDone m_dictionaryDone;
    CtTime m_currentTime;
    CtTime m_lastPositionTime;
    tPoint3 m_lastPositionOffsets{0.0, 0.0, 0.0};
    CtTime m_baseTime;
    tPoint3 m_referencePoint{0.0, 0.0, 0.0};
    std::int32_t m_precisionEntry = -1;
    std::int32_t m_record43Entry = -1;
    std::unique_ptr<tRVXQualityRecord> m_pendingQuality;
    std::int32_t m_measurementCount = 0;
    std::unique_ptr<tDoubleItemGroupEntry> m_measurementGroup;
    std::int32_t m_satelliteCount = 0;
    std::unique_ptr<tItemGroupEntry> m_satelliteGroup;
    std::string m_headerText;
    std::unique_ptr<tPendingFeatureList> m_pending;
    tFlagpinLogBase* m_log;
    CProgress* m_progress;
    bool m_sharedYes = false;
    bool m_codeYes = false;
    std::int32_t m_sourceFileEntry = -1;
    bool m_stoppedByUser = false;
};
