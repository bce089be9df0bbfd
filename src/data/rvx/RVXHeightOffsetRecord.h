#pragma once

#include "data/rvx/FixedRVXRecord.h"

#include <string>
#include <string_view>

/// Type 69: the height offset of the positions that follow. Body: the offset
/// as a text formatted "%7.3f" (at most 7 characters and a NUL), a reference
/// code of two characters, a kind letter ("S" or "V" in a valid record) and
/// a byte carried through. The text is written and read in the C locale,
/// whatever the user's.
class tRVXHeightOffsetRecord : public tFixedRVXRecord<tRVXHeightOffsetRecord, 69, 12>
{
public:
    /// Formats the value as "%7.3f" and keeps at most its first 7 characters.
    void SetHeightValue(double metres);
    /// The text read as a number; 0 when it is not a finite number.
    [[nodiscard]] double GetHeightValue() const;
    /// The text as stored.
    [[nodiscard]] std::string_view GetHeightText() const { return GetText(0).substr(0, 8); }

    /// Byte 8 takes the first character and byte 9 the second, 0 for each
    /// one missing.
    void SetReferenceCode(std::string_view code);
    /// The two characters, up to a 0.
    [[nodiscard]] std::string GetReferenceCode() const;

    /// Upper-cases the letter; a digit, "S" or "V" is stored, anything else
    /// as "S".
    void SetKindLetter(char letter);
    [[nodiscard]] char GetKindLetter() const { return static_cast<char>(Get<std::uint8_t>(10)); }

    [[nodiscard]] bool IsValid() const override
    {
        const char kind = GetKindLetter();
        return kind == 'S' || kind == 'V';
    }
};
