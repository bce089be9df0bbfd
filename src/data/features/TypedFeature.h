#pragma once

#include "data/entries/FeatureStartEntry.h"
#include "data/features/Feature.h"
#include "data/features/FeatureAttributes.h"
#include "data/features/OffsetGeometry.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class tAttributeValue;
class tDictionaryFeatureType;
class tRVXFeatureCodeRecord;

/// The parts an open feature hands to the finished one: its positions in
/// entry order, and per segment its first and last position's entry index
/// and its start and end marker's entry index.
struct tOpenFeatureLists
{
    struct Segment
    {
        std::int32_t firstPosition = -1;
        std::int32_t lastPosition = -1;
        std::int32_t startMarker = -1;
        std::int32_t endMarker = -1;
    };

    tPositionList positions;
    std::vector<Segment> segments;
};

/// A feature with a data-dictionary feature type (point, Flagpin, line,
/// area, open feature): its start entry (the feature record) and its end
/// entry (the attribute record).
class tTypedFeature : public tFeature
{
public:
    tTypedFeature(tFeatureHost* host, CtCoordinateSystem system, std::int32_t kind);
    ~tTypedFeature() override;

    [[nodiscard]] bool IsTypedFeature() const override { return true; }
    [[nodiscard]] bool IsTopLevelWithPositions() override;
    /// The start entry is flagged.
    [[nodiscard]] bool IsDeleted() const override;
    /// Asks the manager.
    void Delete() override;
    void Undelete() override;
    /// The slope distance of the offset record is not within 0.001 of 0.
    [[nodiscard]] bool HasOffset() const override;

    /// Takes the feature record; its index becomes the start entry.
    virtual void SetStartRecord(std::unique_ptr<tFeatureStartEntry> record);
    /// Takes the attribute record; its index becomes the end entry.
    virtual void SetAttributeRecord(std::unique_ptr<tFeatureAttributes> record);
    /// Adopts an open feature's positions and segments.
    virtual void TakeOpenLists(tOpenFeatureLists lists);
    /// Marks every position entry of the feature deleted (with the second
    /// mark when asked).
    virtual void DeleteAllPositions(bool mark);
    /// Clears the mark of every deleted position entry of the feature.
    virtual void UndeleteAllEntries();
    [[nodiscard]] virtual std::int32_t GetPositionMode() const { return 2; }
    /// The text of the source-file entry the attribute record names, or the
    /// empty-value text.
    [[nodiscard]] virtual QString GetFeatureText() const;
    /// 0 for a deleted feature; else the positions of the list not deleted.
    [[nodiscard]] virtual std::int32_t GetLivePositionCount();

    [[nodiscard]] std::int32_t GetStartEntry() const { return m_startEntry; }
    [[nodiscard]] std::int32_t GetEndEntry() const { return m_endEntry; }
    void SetStartEntry(std::int32_t index) { m_startEntry = index; }
    void SetEndEntry(std::int32_t index) { m_endEntry = index; }
    [[nodiscard]] const tFeatureStartEntry* GetStartRecord() const { return m_start.get(); }
    [[nodiscard]] tFeatureAttributes* GetAttributeRecord() const { return m_attributes.get(); }
    /// Hands the records on (an open feature's, to the finished feature).
    [[nodiscard]] std::unique_ptr<tFeatureStartEntry> TakeStartRecord()
    {
        return std::move(m_start);
    }
    [[nodiscard]] std::unique_ptr<tFeatureAttributes> TakeAttributeRecord()
    {
        return std::move(m_attributes);
    }

    [[nodiscard]] bool IsPointFeature() const;
    [[nodiscard]] bool IsFlagpinFeature() const;
    /// The feature type the record names; null when the dictionary has none.
    [[nodiscard]] const tDictionaryFeatureType* GetDictionaryFeature() const;
    [[nodiscard]] CtTime GetFeatureTime() const;
    [[nodiscard]] tOffsetVector GetOffsetVector() const;
    [[nodiscard]] std::int32_t GetNestedState() const;

    /// Record edits: each rewrites its record, forgets derived data and
    /// sends event 4 (an open feature sends nothing).
    void SetFeatureRecordValues(const tRVXOffsetRecord& offset);
    void SetFeatureTypeRecord(const tRVXFeatureStartRecord& record);
    /// Event 6; the record is rewritten only when the feature has an end.
    void SetNestedState(bool live);
    /// The values go into the attribute record at their attributes' places;
    /// rewritten only when the feature has an end.
    void StoreAttributeValues(const std::vector<tAttributeValue>& values);
    /// Code record and feature type; rewritten, no event.
    void SetFeatureType(const tRVXFeatureCodeRecord& code, std::int32_t featureType);

    /// Lets a deleted point be averaged (its averaged position).
    void SetAverageDeleted(bool on) { m_averageDeleted = on; }
    [[nodiscard]] bool GetAverageDeleted() const { return m_averageDeleted; }

protected:
    /// Rewrites the feature record or the attribute record in the data file.
    void RewriteStart();
    void RewriteAttributes();
    /// The event of a record edit.
    void AfterRecordEdit();
    /// A list built from the entries between start and end, segments
    /// averaged; empty for a deleted feature.
    [[nodiscard]] std::unique_ptr<tPositionList> BuildSegmentedList();

private:
    std::int32_t m_startEntry = -1;
    std::int32_t m_endEntry = -1;
    std::unique_ptr<tFeatureStartEntry> m_start;
    std::unique_ptr<tFeatureAttributes> m_attributes;
    bool m_averageDeleted = false;
};
