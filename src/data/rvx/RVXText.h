#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class tRVXFile;

/// The text of a variable-size record body, with the 16-bit length word that
/// the counted texts store before it. The characters are kept as read: they
/// may hold a NUL before their end (such a text no longer matches its stored
/// length) and a note's stored NUL is read as part of them. The text counts
/// up to its first NUL and is written that far and then a NUL.
class tRVXText
{
public:
    /// A copy of the text, its length as the stored length; false (text
    /// unchanged) when it is longer than maxLength.
    [[nodiscard]] bool Set(std::string_view text, std::size_t maxLength);

    /// The text up to its first NUL.
    [[nodiscard]] std::string_view GetText() const;
    /// The length word as read from the file, or as last written or set.
    [[nodiscard]] std::uint16_t GetStoredLength() const { return m_length; }
    /// The body bytes of the text and its NUL.
    [[nodiscard]] std::int32_t GetByteSize() const
    {
        return static_cast<std::int32_t>(GetText().size()) + 1;
    }
    /// The stored length equals the text's length.
    [[nodiscard]] bool MatchesStoredLength() const { return m_length == GetText().size(); }

    /// Reads the length word; false (length unchanged) on a short read.
    [[nodiscard]] bool ReadLength(tRVXFile& file);
    /// Reads as many characters as the length word gives, their NUL left
    /// unread. False (text emptied) when they would run past room, the body
    /// bytes left, or on a short read.
    [[nodiscard]] bool ReadCounted(tRVXFile& file, std::int32_t room);
    /// Reads count bytes as the text; false (text emptied) on a short read.
    [[nodiscard]] bool ReadChars(tRVXFile& file, std::size_t count);

    /// Before a write: false when the text is longer than maxLength, which a
    /// reader could not take back; else the stored length becomes the text's.
    [[nodiscard]] bool PrepareWrite(std::size_t maxLength);
    [[nodiscard]] bool WriteLength(tRVXFile& file) const;
    /// Writes the text up to its first NUL, then a NUL.
    [[nodiscard]] bool WriteText(tRVXFile& file) const;

private:
    std::uint16_t m_length = 0;
    std::string m_text;
};
