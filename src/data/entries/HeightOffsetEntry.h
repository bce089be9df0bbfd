#pragma once

#include "data/entries/StoreEntry.h"

#include <array>
#include <memory>
#include <string>

class tRVXHeightOffsetRecord;

/// The file's height offset (entry type 3): the value, its two-character
/// reference code, its kind letter and the converted value. Heights of
/// positions whose flag 0x08 is clear are stored relative to the converted
/// value.
///
/// The reference codes name no conversion this program knows, so the
/// converted value is the value itself; code and letter are kept as read.
class tHeightOffsetEntry : public tStoreEntry
{
public:
    static constexpr std::int32_t kType = 3;

    /// Value 0, code "E ", kind letter "V", converted value 0.
    tHeightOffsetEntry();
    /// From a height-offset record: its value (0 unless finite), code and
    /// upper-cased kind letter.
    explicit tHeightOffsetEntry(const tRVXHeightOffsetRecord& record);

    [[nodiscard]] std::unique_ptr<tStoreEntry> Clone() const override;
    [[nodiscard]] std::int32_t GetType() const override { return kType; }
    /// Stream form: value (8), code (3: two characters and a zero), kind
    /// letter (1), converted value (8).
    tFileStatus Read(tRVXFile& file) override;
    tFileStatus Write(tRVXFile& file) const override;

    [[nodiscard]] double GetValue() const { return m_value; }
    /// The code's characters up to its first zero.
    [[nodiscard]] std::string GetCode() const;
    [[nodiscard]] char GetKindLetter() const { return m_kindLetter; }
    [[nodiscard]] double GetConvertedValue() const { return m_convertedValue; }

private:
    double m_value = 0.0;
    std::array<char, 3> m_code = {'E', ' ', '\0'};
    char m_kindLetter = 'V';
    double m_convertedValue = 0.0;
};
