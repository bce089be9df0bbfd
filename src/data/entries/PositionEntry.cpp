/*
 * Makes absolute positions from a record's offsets or from captured input, and moves them to and
 * from the stream. Flag 0x08 steers much of this: it decides whether the height offset is taken
 * off, and whether the precision and record-43 indices may be set later. The quality block is
 * optional in memory and in the stream, with m_hasQuality telling which case applies.
 */
#include "data/entries/PositionEntry.h"

#include "data/entries/CapturePosition.h"
#include "data/entries/EntryReader.h"
#include "data/entries/EntryWriter.h"
#include "data/rvx/RVXPositionRecord.h"
#include "data/rvx/RVXQualityRecord.h"

tPositionEntry::tPositionEntry(const tRVXPositionRecord& record,
                               const tPoint3& origin,
                               const CtTime& baseTime,
                               double heightOffset)
    : m_time(baseTime + CtTimeSpan::FromSeconds(record.GetTimeOffset()))
    , m_flags(record.GetFlags())
{
    // With origin height 100, record offset 5 and height offset 30, the stored height is 75, or
    // 105 when flag 0x08 is set.
    const double offset = (m_flags & kFlagFixedHeight) != 0 ? 0.0 : heightOffset;
    m_point.x = origin.x + static_cast<double>(record.GetLatitudeOffset());
    m_point.y = origin.y + static_cast<double>(record.GetLongitudeOffset());
    m_point.z = origin.z + static_cast<double>(record.GetHeightOffset()) - offset;
}

tPositionEntry::tPositionEntry(const tRVXPositionRecord& record,
                               const tPoint3& origin,
                               const CtTime& baseTime,
                               double heightOffset,
                               const tRVXQualityRecord& quality)
    : tPositionEntry(record, origin, baseTime, heightOffset)
{
    // The delegated constructor has already set point, time and flags; only the quality block is
    // added here.
    m_hasQuality = 1;
    m_quality.values = quality.GetValues();
    m_quality.words = quality.GetWords();
}

tPositionEntry tPositionEntry::MakeFromInput(const tCapturePosition& input,
                                             double heightOffset,
                                             bool keepQuality)
{
    tPositionEntry entry;
    entry.m_point = tPoint3(input.x, input.y, input.z);
    entry.m_time = input.time;
    std::int32_t flags = 0;
    // A present mode gives 0x62 when it is not known, 0x122 when modeFirst is set and 0x222
    // otherwise. baseFlag counts only when no mode is present and gives plain 0x22.
    if (input.modePresent != 0) {
        flags = 0x22;
        if (input.modeKnown == 0) {
            flags |= 0x40;
        } else if (input.modeFirst != 0) {
            flags |= 0x100;
        } else {
            flags |= 0x200;
        }
    } else if (input.baseFlag != 0) {
        flags = 0x22;
    }
    // Bit 0x02 is shared with 0x22, so the two together make 0xA2, while extraFlag alone makes
    // 0x82.
    if (input.extraFlag != 0) {
        flags |= 0x82;
    }
    // The flag and the height must change together: a height without 0x08 is one that has had the
    // offset taken off.
    if (input.manualFlag != 0) {
        flags |= kFlagFixedHeight;
    } else {
        entry.m_point.z -= heightOffset;
    }
    entry.m_flags = flags;
    // The conditional binds last, so the result is 1 only when the caller wants the quality and
    // the input has it. Otherwise m_quality keeps its unset default.
    entry.m_hasQuality = keepQuality && input.hasQuality != 0 ? 1 : 0;
    if (entry.m_hasQuality != 0) {
        entry.m_quality = input.quality;
    }
    return entry;
}

void tPositionEntry::SetPrecisionEntry(std::int32_t entry)
{
    // A fixed-height position keeps the index it has, which is -1 unless Read filled it in.
    if ((m_flags & kFlagFixedHeight) == 0) {
        m_precisionEntry = entry;
    }
}

void tPositionEntry::SetRecord43Entry(std::int32_t entry)
{
    if ((m_flags & kFlagFixedHeight) == 0) {
        m_record43Entry = entry;
    }
}

tFileStatus tPositionEntry::Read(tRVXFile& file)
{
    tEntryReader in(file);
    m_point.x = in.Value<double>();
    m_point.y = in.Value<double>();
    m_point.z = in.Value<double>();
    m_time = in.Time();
    m_flags = in.Value<std::int32_t>();
    m_hasQuality = in.Value<std::uint8_t>();
    // Reset first, so that an entry read without a quality block does not keep values from before.
    m_quality = UnsetQuality();
    if (m_hasQuality != 0) {
        for (double& value : m_quality.values) {
            value = in.Value<double>();
        }
        for (std::int16_t& word : m_quality.words) {
            word = in.Value<std::int16_t>();
        }
        // Takes the two filler bytes that Write puts out as zeros. Without this the three indices
        // below would be read two bytes too early.
        static_cast<void>(in.Value<std::uint16_t>());
    }
    m_precisionEntry = in.Value<std::int32_t>();
    m_record43Entry = in.Value<std::int32_t>();
    m_sourceFileEntry = in.Value<std::int32_t>();
    return in.GetStatus();
}

tFileStatus tPositionEntry::Write(tRVXFile& file) const
{
    tEntryWriter out(file);
    out.Value(m_point.x);
    out.Value(m_point.y);
    out.Value(m_point.z);
    out.Time(m_time);
    out.Value(m_flags);
    out.Value(m_hasQuality);
    // Must test the same byte that was just written, as Read decides by it whether a block
    // follows.
    if (m_hasQuality != 0) {
        for (const double value : m_quality.values) {
            out.Value(value);
        }
        for (const std::int16_t word : m_quality.words) {
            out.Value(word);
        }
        out.Zeros(2);
    }
    out.Value(m_precisionEntry);
    out.Value(m_record43Entry);
    out.Value(m_sourceFileEntry);
    return out.GetStatus();
}
