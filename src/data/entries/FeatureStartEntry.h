#pragma once

#include "comui/time/Time.h"
#include "data/entries/StoreEntry.h"
#include "data/rvx/RVXFeatureCodeRecord.h"
#include "data/rvx/RVXFeatureStartRecord.h"
#include "data/rvx/RVXOffsetRecord.h"

#include <cstdint>
#include <memory>

class tDataDictionary;

/// The start of a feature (entry type 2): its feature start record (48),
/// offset record (55) and feature code record (50), the feature type's
/// index in the data dictionary and the feature's time.
class tFeatureStartEntry : public tStoreEntry
{
public:
    static constexpr std::int32_t kType = 2;

    /// The start record's lead word 4, everything else zero, no feature type,
    /// a cleared time.
    tFeatureStartEntry() = default;
    /// From a feature start record: its body, the base time plus its seconds.
    tFeatureStartEntry(const tRVXFeatureStartRecord& record, const CtTime& baseTime);

    /// A feature of a data-dictionary feature type, as capture starts one:
    /// the kind (1 point, 2 line, 3 area) in the start record, its flag byte
    /// 0, the feature type's code in the code record.
    [[nodiscard]] static tFeatureStartEntry MakeForFeatureType(const tDataDictionary& dictionary,
                                                               std::int32_t featureType);

    [[nodiscard]] std::unique_ptr<tStoreEntry> Clone() const override
    {
        return std::make_unique<tFeatureStartEntry>(*this);
    }
    [[nodiscard]] std::int32_t GetType() const override { return kType; }
    /// Stream form: start record body (12), code record body (10), offset
    /// record body (46), feature-type index (4), time (8).
    tFileStatus Read(tRVXFile& file) override;
    tFileStatus Write(tRVXFile& file) const override;

    [[nodiscard]] CtTime GetTime() const { return m_time; }
    void SetTime(const CtTime& time) { m_time = time; }

    [[nodiscard]] const tRVXFeatureStartRecord& GetStartRecord() const { return m_start; }
    void SetStartRecord(const tRVXFeatureStartRecord& record) { m_start = record; }
    [[nodiscard]] const tRVXFeatureCodeRecord& GetCodeRecord() const { return m_code; }
    /// The code record together with the feature type it names.
    void SetCodeRecord(const tRVXFeatureCodeRecord& record, std::int32_t featureType);
    [[nodiscard]] const tRVXOffsetRecord& GetOffsetRecord() const { return m_offset; }
    void SetOffsetRecord(const tRVXOffsetRecord& record) { m_offset = record; }
    [[nodiscard]] std::int32_t GetFeatureTypeIndex() const { return m_featureType; }

private:
    tRVXFeatureStartRecord m_start;
    tRVXOffsetRecord m_offset;
    tRVXFeatureCodeRecord m_code;
    std::int32_t m_featureType = -1;
    CtTime m_time;
};
