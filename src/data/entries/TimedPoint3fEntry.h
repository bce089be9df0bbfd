#pragma once

#include "comui/time/Time.h"
#include "data/entries/StoreEntry.h"

#include <array>
#include <cstdint>
#include <memory>

class tRVXTimedThreeValueRecord;

/// Three float values with a time and a 16-bit value (entry type 23), made
/// from a type-30 record.
class tTimedPoint3fEntry : public tStoreEntry
{
public:
    static constexpr std::int32_t kType = 23;
    /// A float at or above this is unset.
    static constexpr float kUnsetFloat = 1e38f;

    tTimedPoint3fEntry() = default;
    /// The three floats, the time (base time plus the record's seconds) and
    /// the 16-bit value.
    tTimedPoint3fEntry(const tRVXTimedThreeValueRecord& record, const CtTime& baseTime);

    [[nodiscard]] std::unique_ptr<tStoreEntry> Clone() const override
    {
        return std::make_unique<tTimedPoint3fEntry>(*this);
    }
    [[nodiscard]] std::int32_t GetType() const override { return kType; }
    /// Stream form, 32 bytes: the three floats (12), four zero bytes, the
    /// time in its stored form (8), the 16-bit value (2), six zero bytes.
    tFileStatus Read(tRVXFile& file) override;
    tFileStatus Write(tRVXFile& file) const override;

    /// True when any of the three floats is not below 1e38.
    [[nodiscard]] bool IsUnset() const;
    [[nodiscard]] float GetValue(std::size_t i) const { return m_values.at(i); }
    [[nodiscard]] CtTime GetTime() const { return m_time; }
    [[nodiscard]] std::uint16_t GetWord() const { return m_word; }

private:
    std::array<float, 3> m_values = {kUnsetFloat, kUnsetFloat, kUnsetFloat};
    CtTime m_time;
    std::uint16_t m_word = 0;
};
