#pragma once

#include "comui/time/Time.h"
#include "core/values/Point3.h"
#include "core/values/Precision.h"
#include "data/entries/StoreEntry.h"
#include "platform/kernel/Unset.h"

#include <cstdint>
#include <memory>

class tRVXPositionRecord;
class tRVXQualityRecord;
struct tCapturePosition;

/// A position (entry type 8): absolute coordinates, the time, the position
/// flags, an optional quality block, and the entries in force when it was
/// recorded (precision, record 43, source file).
class tPositionEntry : public tStoreEntry
{
public:
    static constexpr std::int32_t kType = 8;
    /// Position flag: the height is not relative to the file's height offset.
    static constexpr std::int32_t kFlagFixedHeight = 0x08;

    tPositionEntry() = default;

    /// A plain position record: its offsets added to the origin, the base
    /// time plus its seconds, its flags; the height offset is taken off the
    /// height unless flag 0x08 is set.
    tPositionEntry(const tRVXPositionRecord& record,
                   const tPoint3& origin,
                   const CtTime& baseTime,
                   double heightOffset);
    /// The same with the quality block filled from the latest quality record.
    tPositionEntry(const tRVXPositionRecord& record,
                   const tPoint3& origin,
                   const CtTime& baseTime,
                   double heightOffset,
                   const tRVXQualityRecord& quality);

    /// An entered position (capture), its flags made from the input's flags.
    [[nodiscard]] static tPositionEntry MakeFromInput(const tCapturePosition& input,
                                                      double heightOffset,
                                                      bool keepQuality);

    [[nodiscard]] std::unique_ptr<tStoreEntry> Clone() const override
    {
        return std::make_unique<tPositionEntry>(*this);
    }
    [[nodiscard]] std::int32_t GetType() const override { return kType; }
    /// Stream form: x, y, z (24), time (8), flags (4), quality-present (1),
    /// the quality block (80) only when present, then the precision,
    /// record-43 and source-file entry indices (4 each): 49 or 129 bytes.
    tFileStatus Read(tRVXFile& file) override;
    tFileStatus Write(tRVXFile& file) const override;

    [[nodiscard]] tPoint3 GetPoint() const { return m_point; }
    void SetPoint(const tPoint3& point) { m_point = point; }
    [[nodiscard]] CtTime GetTime() const { return m_time; }
    void SetTime(const CtTime& time) { m_time = time; }
    [[nodiscard]] std::int32_t GetFlags() const { return m_flags; }
    [[nodiscard]] bool HasQuality() const { return m_hasQuality != 0; }
    [[nodiscard]] const tPrecision& GetQuality() const { return m_quality; }

    [[nodiscard]] std::int32_t GetPrecisionEntry() const { return m_precisionEntry; }
    /// Nothing while flag 0x08 is set.
    void SetPrecisionEntry(std::int32_t entry);
    [[nodiscard]] std::int32_t GetRecord43Entry() const { return m_record43Entry; }
    /// Nothing while flag 0x08 is set.
    void SetRecord43Entry(std::int32_t entry);
    [[nodiscard]] std::int32_t GetSourceFileEntry() const { return m_sourceFileEntry; }
    void SetSourceFileEntry(std::int32_t entry) { m_sourceFileEntry = entry; }

private:
    /// The quality block at its default: doubles unset, words -1, -1 and 0.
    [[nodiscard]] static tPrecision UnsetQuality()
    {
        tPrecision quality;
        quality.Reset();
        return quality;
    }

    tPoint3 m_point;
    CtTime m_time;
    std::int32_t m_flags = 0;
    std::uint8_t m_hasQuality = 0;
    tPrecision m_quality = UnsetQuality();
    std::int32_t m_precisionEntry = -1;
    std::int32_t m_record43Entry = -1;
    std::int32_t m_sourceFileEntry = -1;
};
