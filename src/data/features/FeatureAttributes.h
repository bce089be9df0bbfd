#pragma once

#include "comui/time/Time.h"
#include "core/values/Point3.h"
#include "data/entries/PrecisionSummary.h"
#include "data/entries/StoreEntry.h"
#include "data/features/AttributeValue.h"
#include "data/rvx/RVXFeatureEndRecord.h"

#include <cstdint>
#include <memory>
#include <vector>

class tDataDictionary;

/// The attribute set that ends a feature (entry type 9): the feature type,
/// one value per attribute of that type in attribute order, the feature's
/// time, its nested state, the resolved point of a Flagpin feature and the
/// precision summary of its positions.
class tFeatureAttributes : public tStoreEntry
{
public:
    static constexpr std::int32_t kType = 9;

    /// Nested states.
    static constexpr std::int32_t kTopLevel = 0;
    static constexpr std::int32_t kNestedInDeleted = 1;
    static constexpr std::int32_t kNestedInLive = 2;

    /// No feature type, no attributes.
    tFeatureAttributes();
    /// One empty value for each attribute of the dictionary's feature type.
    tFeatureAttributes(const tDataDictionary& dictionary, std::int32_t featureType);
    ~tFeatureAttributes() override;
    tFeatureAttributes(const tFeatureAttributes&);
    tFeatureAttributes& operator=(const tFeatureAttributes&);

    [[nodiscard]] std::unique_ptr<tStoreEntry> Clone() const override;
    [[nodiscard]] std::int32_t GetType() const override { return kType; }
    tFileStatus Read(tRVXFile& file) override;
    tFileStatus Write(tRVXFile& file) const override;

    /// Stores a copy of the value at the attribute's place; nothing for an
    /// attribute outside the feature type's.
    void SetValue(std::int32_t attribute, const tAttributeValue& value);
    /// A copy of the attribute's value; an empty value of kind none for an
    /// attribute outside the feature type's.
    [[nodiscard]] tAttributeValue GetValue(std::int32_t attribute) const;

    [[nodiscard]] std::int32_t GetFirstAttributeNumber() const { return m_firstAttribute; }
    /// -1 when the feature type has no attributes.
    [[nodiscard]] std::int32_t GetLastAttributeNumber() const;
    [[nodiscard]] std::int32_t GetAttributeCount() const { return m_attributeCount; }
    [[nodiscard]] std::int32_t GetFeatureTypeIndex() const { return m_featureType; }

    [[nodiscard]] CtTime GetTime() const { return m_time; }
    void SetTime(const CtTime& time) { m_time = time; }

    [[nodiscard]] tPoint3 GetPoint() const { return m_point; }
    void SetPoint(const tPoint3& point) { m_point = point; }
    [[nodiscard]] std::int32_t GetPointFlags() const { return m_pointFlags; }
    void SetPointFlags(std::int32_t flags) { m_pointFlags = flags; }

    [[nodiscard]] const tPrecisionSummary& GetSummary() const { return m_summary; }
    void SetSummary(const tPrecisionSummary& summary) { m_summary = summary; }

    /// The value that the feature code keeps with the set.
    [[nodiscard]] std::int32_t GetLinkedValue() const { return m_linkedValue; }
    void SetLinkedValue(std::int32_t value) { m_linkedValue = value; }

    [[nodiscard]] bool IsNestedInLive() const { return m_nestedState == kNestedInLive; }
    [[nodiscard]] bool IsNested() const { return m_nestedState != kTopLevel; }
    [[nodiscard]] std::int32_t GetNestedState() const { return m_nestedState; }
    /// A set nested before, or one nested now in a live feature, becomes
    /// nested in a live (flag set) or deleted (flag clear) feature; a top-level
    /// set with the flag clear stays top-level.
    void SetNestedState(bool live);

    [[nodiscard]] std::int32_t GetSourceFileEntry() const { return m_sourceFileEntry; }
    void SetSourceFileEntry(std::int32_t entry) { m_sourceFileEntry = entry; }

    [[nodiscard]] const tRVXFeatureEndRecord& GetEndRecord() const { return m_endRecord; }
    void SetEndRecord(const tRVXFeatureEndRecord& record) { m_endRecord = record; }

protected:
    /// The attribute layout of a feature type: the first attribute's
    /// dictionary index (-1 for none) and one empty value per attribute.
    void SetLayout(std::int32_t featureType,
                   std::int32_t firstAttribute,
                   std::vector<tAttributeValue> values);

private:
    tRVXFeatureEndRecord m_endRecord;
    CtTime m_time;
    std::int32_t m_featureType = -1;
    std::int32_t m_firstAttribute = -1;
    tPoint3 m_point;
    std::int32_t m_pointFlags = 0;
    tPrecisionSummary m_summary;
    std::int32_t m_attributeCount = 0;
    std::vector<tAttributeValue> m_values;
    std::int32_t m_linkedValue = -1;
    std::int32_t m_nestedState = kTopLevel;
    std::int32_t m_sourceFileEntry = -1;
};
