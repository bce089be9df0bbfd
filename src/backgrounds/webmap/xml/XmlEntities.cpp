#include "backgrounds/webmap/xml/XmlEntities.h"

#include "backgrounds/webmap/xml/XmlCharacterClasses.h"
#include "backgrounds/webmap/xml/XmlTextEncoding.h"

#include <cstdint>
#include <iterator>

namespace {

constexpr std::uint32_t kCodeLimit = 0x10FFFF;

bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int HexValue(char c)
{
    if (IsAsciiDigit(c)) {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

/// Appends one digit to a character code. A code that passes the largest
/// Char stays above it, so that twenty digits cannot overflow into a valid
/// code.
std::uint32_t AddDigit(std::uint32_t code, std::uint32_t base, int digit)
{
    if (code > kCodeLimit) {
        return code;
    }
    return code * base + static_cast<std::uint32_t>(digit);
}

// Bytes from 0x80 belong to multi-byte characters and never count as name
// characters.
bool IsNameStartByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x80 && (IsLetter(byte) || c == '_' || c == ':');
}

bool IsNameByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x80 && IsNameChar(byte);
}

/// "&", a name and ";", at least three bytes.
bool IsNamedReference(std::string_view reference)
{
    if (reference.size() < 3 || reference.front() != '&' || reference.back() != ';') {
        return false;
    }
    if (!IsNameStartByte(reference[1])) {
        return false;
    }
    for (std::size_t i = 2; i + 1 < reference.size(); ++i) {
        if (!IsNameByte(reference[i])) {
            return false;
        }
    }
    return true;
}

/// The code of a complete character reference "&#digits;" or "&#xhex;" whose
/// every character between its prefix and ";" is a digit of its base. False
/// for any other form.
bool ReferenceCode(std::string_view reference, std::uint32_t& code)
{
    code = 0;
    if (reference.size() < 3 || reference.substr(0, 2) != "&#" || reference.back() != ';') {
        return false;
    }
    const bool hex = reference.size() > 3 && reference[2] == 'x';
    const std::string_view digits = reference.substr(hex ? 3 : 2, reference.size() - (hex ? 4 : 3));
    for (const char c : digits) {
        const int digit = hex ? HexValue(c) : (IsAsciiDigit(c) ? c - '0' : -1);
        if (digit < 0) {
            return false;
        }
        code = AddDigit(code, hex ? 16 : 10, digit);
    }
    return true;
}

/// Replaces each character reference of a replacement text by its character
/// in the text's encoding. "&#" with decimal digits, or "&#x" with letters
/// and digits whose leading hexadecimal digits give the code, then ";".
/// False for a reference without its ";" or with a code that is not a Char.
bool ReplaceCharacterReferences(std::string_view text, std::string_view encoding, std::string& out)
{
    out.clear();
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '&' || i + 1 >= text.size() || text[i + 1] != '#') {
            out.push_back(text[i]);
            ++i;
            continue;
        }
        std::size_t j = i + 2;
        std::uint32_t code = 0;
        if (j < text.size() && text[j] == 'x') {
            ++j;
            bool leading = true;
            while (j < text.size() && (IsAsciiLetter(text[j]) || IsAsciiDigit(text[j]))) {
                const int digit = HexValue(text[j]);
                leading = leading && digit >= 0;
                if (leading) {
                    code = AddDigit(code, 16, digit);
                }
                ++j;
            }
        } else {
            while (j < text.size() && IsAsciiDigit(text[j])) {
                code = AddDigit(code, 10, text[j] - '0');
                ++j;
            }
        }
        if (j >= text.size() || text[j] != ';' || !IsChar(code)) {
            return false;
        }
        xml_text::AppendCharacter(code, encoding, out);
        i = j + 1;
    }
    return true;
}

}  // namespace

bool CXmlEntities::Add(std::string_view reference, std::string_view text)
{
    if (!IsNamedReference(reference)) {
        return false;
    }
    std::string replacement;
    if (!ReplaceCharacterReferences(text, m_textEncoding, replacement)) {
        return false;
    }
    const auto found = m_table.find(reference);
    const std::size_t previous = found == m_table.end() ? 0 : found->second.size();
    const std::size_t kept = m_replacementBytes - previous;
    if (replacement.size() > kMaxReplacementBytes - kept) {
        return false;
    }
    m_replacementBytes = kept + replacement.size();
    if (found == m_table.end()) {
        m_table.emplace(std::string(reference), std::move(replacement));
    } else {
        found->second = std::move(replacement);
    }
    m_cursor = m_table.end();
    return true;
}

void CXmlEntities::Copy(const CXmlEntities& other)
{
    if (&other == this) {
        return;
    }
    m_table = other.m_table;
    m_replacementBytes = other.m_replacementBytes;
    m_textEncoding = other.m_textEncoding;
    m_cursor = m_table.end();
}

void CXmlEntities::Empty()
{
    m_table.clear();
    m_replacementBytes = 0;
    m_cursor = m_table.end();
}

bool CXmlEntities::Enumerate(std::size_t& position) const
{
    position = 0;
    return !m_table.empty();
}

bool CXmlEntities::GetNext(std::size_t& position, std::string& reference, std::string& text) const
{
    if (position >= m_table.size()) {
        reference.clear();
        text.clear();
        return false;
    }
    auto it = m_cursor;
    if (it == m_table.end() || m_cursorPosition != position) {
        it = std::next(m_table.begin(), static_cast<std::ptrdiff_t>(position));
    }
    reference = it->first;
    text = it->second;
    ++position;
    m_cursor = std::next(it);
    m_cursorPosition = position;
    return true;
}

bool CXmlEntities::IsEntity(std::string_view reference, int& rule) const
{
    rule = 0;
    if (reference.size() < 3 || reference.front() != '&' || reference.back() != ';') {
        rule = 68;
        return false;
    }
    if (reference == "&#;" || reference.substr(0, 3) == "&#X") {
        rule = 66;
        return false;
    }
    if (reference.substr(0, 2) == "&#") {
        std::uint32_t code = 0;
        if (!ReferenceCode(reference, code)) {
            rule = 66;
            return false;
        }
        return true;
    }
    if (!IsNamedReference(reference)) {
        rule = 5;
        return false;
    }
    return m_table.find(reference) != m_table.end();
}

bool CXmlEntities::Resolve(std::string_view reference, std::string& text) const
{
    text.clear();
    if (reference.substr(0, 2) == "&#") {
        std::uint32_t code = 0;
        // A code that is no Char (0, a surrogate, past 0x10FFFF) has no
        // character to stand for: the reference stays unresolved.
        if (!ReferenceCode(reference, code) || !IsChar(code)) {
            return false;
        }
        xml_text::AppendCharacter(code, m_textEncoding, text);
        return true;
    }
    const auto found = m_table.find(reference);
    if (found == m_table.end()) {
        return false;
    }
    text = found->second;
    return true;
}
