#pragma once

#include "comui/time/Time.h"
#include "data/entries/StoreEntry.h"

#include <cstdint>
#include <memory>
#include <string>

class tRVXTimedTextRecord;

/// A text with a value and a time (entry type 24), made from a type-253
/// record. The text is kept as the bytes read.
class tTimedTextEntry : public tStoreEntry
{
public:
    static constexpr std::int32_t kType = 24;

    tTimedTextEntry() = default;
    /// The record's value taken without sign, its text, and the base time
    /// plus its seconds.
    tTimedTextEntry(const tRVXTimedTextRecord& record, const CtTime& baseTime);

    [[nodiscard]] std::unique_ptr<tStoreEntry> Clone() const override
    {
        return std::make_unique<tTimedTextEntry>(*this);
    }
    [[nodiscard]] std::int32_t GetType() const override { return kType; }
    /// Stream form: the value (4), the time (8), the text length L (2), L
    /// bytes of text.
    tFileStatus Read(tRVXFile& file) override;
    tFileStatus Write(tRVXFile& file) const override;

    [[nodiscard]] std::int32_t GetValue() const { return m_value; }
    [[nodiscard]] const std::string& GetText() const { return m_text; }
    [[nodiscard]] CtTime GetTime() const { return m_time; }

private:
    std::int32_t m_value = 0;
    std::string m_text;
    CtTime m_time;
};
