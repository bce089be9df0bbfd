#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

/// The entity table of a document: complete references ("&amp;") with their
/// replacement texts, kept sorted by the bytes of the reference (unsigned,
/// as memcmp) in a search tree: a lookup halves the table at each step, and a
/// run of declarations in any order costs n log n, not n squared.
///
/// Replies come from outside: the table holds at most
/// kMaxReplacementBytes of replacement text in all, so that declarations
/// cannot make it grow without bound.
class CXmlEntities
{
public:
    /// Total size of the replacement texts the table accepts (1 MiB).
    static constexpr std::size_t kMaxReplacementBytes = std::size_t{1} << 20;

    /// Stores a reference with its text, or replaces the text of a reference
    /// present. The reference is "&", a name and ";": the name begins with a
    /// Letter, "_" or ":" and goes on with NameChars, and no byte from 0x80
    /// qualifies. Each character reference in the text ("&#65;", "&#x41;")
    /// becomes its character in the text encoding; the code must be a Char.
    /// False, with nothing stored, for a bad reference, a bad character
    /// reference in the text, or a table that would grow past its budget.
    [[nodiscard]] bool Add(std::string_view reference, std::string_view text);
    void Copy(const CXmlEntities& other);
    void Empty();
    /// Sets the position to 0; true when the table is not empty.
    bool Enumerate(std::size_t& position) const;
    /// The pair at the position, then advances; false at the end.
    bool GetNext(std::size_t& position, std::string& reference, std::string& text) const;
    std::size_t GetSize() const { return m_table.size(); }
    /// Checks a reference met in text. False with the number of the XML 1.0
    /// rule it breaks: 68 (not "&...;" of three bytes or more), 66 (a bad
    /// character reference), 5 (a bad name); false with 0 for a well-formed
    /// name that is not in the table.
    bool IsEntity(std::string_view reference, int& rule) const;
    /// The replacement of a reference: the stored text of a name, or the
    /// character of a character reference whose code is a Char, in the text
    /// encoding. False with an empty text otherwise.
    bool Resolve(std::string_view reference, std::string& text) const;

    /// The encoding of the document's text that character references are
    /// written in (xml_text::AppendCharacter): empty for UTF-8. Emptying the
    /// table keeps it.
    void SetTextEncoding(std::string encoding) { m_textEncoding = std::move(encoding); }
    const std::string& GetTextEncoding() const { return m_textEncoding; }

    /// Bytes of replacement text held now.
    std::size_t GetReplacementBytes() const { return m_replacementBytes; }

    CXmlEntities() = default;
    CXmlEntities(const CXmlEntities& other) { Copy(other); }
    CXmlEntities& operator=(const CXmlEntities& other)
    {
        Copy(other);
        return *this;
    }

private:
    using tTable = std::map<std::string, std::string, std::less<>>;

    tTable m_table;
    std::size_t m_replacementBytes = 0;
    std::string m_textEncoding;
    // Where the last GetNext left off, so that enumerating the table in
    // order costs one step per pair. Any change of the table forgets it.
    mutable std::size_t m_cursorPosition = 0;
    mutable tTable::const_iterator m_cursor = m_table.end();
};
