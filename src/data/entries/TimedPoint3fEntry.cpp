/*
 * Joins a record's three floats and 16-bit value with an absolute time, and streams them in a
 * fixed layout. Read and Write must go through the fields and padding in the same order, as
 * nothing in the stream marks where a field begins.
 */
#include "data/entries/TimedPoint3fEntry.h"

#include "data/entries/EntryReader.h"
#include "data/entries/EntryWriter.h"
#include "data/rvx/RVXTimedThreeValueRecord.h"

#include <array>

tTimedPoint3fEntry::tTimedPoint3fEntry(const tRVXTimedThreeValueRecord& record,
                                       const CtTime& baseTime)
    : m_values{record.GetValue(0), record.GetValue(1), record.GetValue(2)}
    , m_time(baseTime + CtTimeSpan::FromSeconds(record.GetTimeOffset()))
    , m_word(record.GetWord())
{}

bool tTimedPoint3fEntry::IsUnset() const
{
    for (const float value : m_values) {
        // The negated comparison also catches NaN, which is not below anything; value >=
        // kUnsetFloat would let it pass as set.
        if (!(value < kUnsetFloat)) {
            return true;
        }
    }
    return false;
}

tFileStatus tTimedPoint3fEntry::Read(tRVXFile& file)
{
    tEntryReader in(file);
    for (float& value : m_values) {
        value = in.Value<float>();
    }
    // One buffer of the larger padding size serves both gaps, and its contents are dropped.
    std::array<std::uint8_t, 6> padding{};
    in.Bytes(padding.data(), 4);
    m_time = in.Time();
    m_word = in.Value<std::uint16_t>();
    in.Bytes(padding.data(), 6);
    return in.GetStatus();
}

tFileStatus tTimedPoint3fEntry::Write(tRVXFile& file) const
{
    tEntryWriter out(file);
    for (const float value : m_values) {
        out.Value(value);
    }
    out.Zeros(4);
    out.Time(m_time);
    out.Value(m_word);
    out.Zeros(6);
    return out.GetStatus();
}
