/*
 * Decodes a block of bytes, borrowed or owned, into characters of one, two or four bytes and walks
 * parse points through it. The source keeps no position of its own: the caller holds the point and
 * the reading methods move it. CharacterAt does the decoding for PeekCharacter, ReadCharacter and
 * Advance, and ReadUntil and Find are loops over these. Attach puts the width and byte order back
 * to their defaults, so they have to be set after it, not before.
 */
#include "backgrounds/webmap/xml/XmlDataSource.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

constexpr std::size_t kMaxVisibleBytes = std::numeric_limits<std::uint32_t>::max();

/// index + amount as a point index: past 4 GiB it stays at the largest one.
std::uint32_t MovedIndex(std::uint32_t index, std::size_t amount)
{
    // Added in 64 bits so that a step near the limit cannot wrap: 0xFFFFFFFE + 4 ends at
    // 0xFFFFFFFF, past the visible data, rather than at 2.
    const std::uint64_t moved = std::uint64_t{index} + amount;
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(moved, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

bool CXmlDataSource::Attach(const std::string* bytes)
{
    Reset();
    m_bytes = bytes;
    return bytes != nullptr;
}

bool CXmlDataSource::Attach(std::unique_ptr<std::string> bytes)
{
    Reset();
    m_owned = std::move(bytes);
    m_bytes = m_owned.get();
    return m_bytes != nullptr;
}

void CXmlDataSource::Reset()
{
    m_bytes = nullptr;
    m_owned.reset();
    m_singleByte = true;
    m_bigEndian = false;
    m_fourByte = false;
    m_byteOrder = kDefaultByteOrder;
    m_substitute = kDefaultSubstitute;
}

std::size_t CXmlDataSource::GetSize() const
{
    return m_bytes == nullptr ? 0 : std::min(m_bytes->size(), kMaxVisibleBytes);
}

unsigned char CXmlDataSource::GetByte(std::size_t index) const
{
    return index < GetSize() ? static_cast<unsigned char>((*m_bytes)[index]) : 0;
}

std::size_t CXmlDataSource::GetCharacterWidth() const
{
    if (m_fourByte) {
        return 4;
    }
    return m_singleByte ? 1 : 2;
}

bool CXmlDataSource::CharacterAt(std::size_t index, std::uint32_t& character) const
{
    character = 0;
    const std::size_t width = GetCharacterWidth();
    const std::size_t size = GetSize();
    // The index is tested first so that size - index cannot wrap. With 5 bytes and a width of 2,
    // index 4 leaves 1 byte and fails.
    if (index >= size || size - index < width) {
        return false;
    }
    const auto b = [this, index](std::size_t i) -> std::uint32_t {
        return GetByte(index + i);
    };
    if (width == 1) {
        character = b(0);
        return true;
    }
    if (width == 2) {
        // Bytes 00 41 give 0x41 in big-endian order and 0x4100 in little-endian order.
        character = m_bigEndian ? b(0) << 8 | b(1) : b(1) << 8 | b(0);
        return true;
    }
    // The digits rank the bytes in data order, 1 being the most significant: under 4321 the bytes
    // 41 00 00 00 give 0x41.
    switch (m_byteOrder) {
    case 1234:
        character = b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
        return true;
    case 2143:
        character = b(1) << 24 | b(0) << 16 | b(3) << 8 | b(2);
        return true;
    case 3412:
        character = b(2) << 24 | b(3) << 16 | b(0) << 8 | b(1);
        return true;
    case 4321:
        character = b(3) << 24 | b(2) << 16 | b(1) << 8 | b(0);
        return true;
    default:
        return false;
    }
}

bool CXmlDataSource::PeekCharacter(const CXmlParsePoint& point,
                                   std::uint32_t& character,
                                   std::size_t offset) const
{
    const std::size_t width = GetCharacterWidth();
    character = 0;
    // offset * width + index past the data (or past size_t) reads nothing.
    if (offset > GetSize() / width) {
        return false;
    }
    return CharacterAt(point.index + offset * width, character);
}

bool CXmlDataSource::ReadCharacter(CXmlParsePoint& point, std::uint32_t& character) const
{
    if (!CharacterAt(point.index, character)) {
        return false;
    }
    const std::size_t width = GetCharacterWidth();
    for (std::size_t i = 0; i < width; ++i) {
        // Bytes are counted here, not characters: a little-endian two-byte line feed, 0A 00, adds
        // a line and leaves the column at 2.
        if (GetByte(point.index + i) == 10) {
            ++point.line;
            point.column = 1;
        } else {
            ++point.column;
        }
    }
    point.index = MovedIndex(point.index, width);
    // ReadUntil stores the result as a single byte, so a wider character is replaced once it is
    // decoded and its bytes are counted.
    if (character > 255) {
        character = m_substitute;
    }
    return true;
}

void CXmlDataSource::Advance(CXmlParsePoint& point, std::uint32_t character) const
{
    const std::size_t width = GetCharacterWidth();
    const std::size_t size = GetSize();
    const bool inside = point.index < size && size - point.index > width;
    if (inside) {
        bool lineFeed = character == 10;
        if (character == 0) {
            std::uint32_t inData = 0;
            lineFeed = CharacterAt(point.index, inData) && (inData & 0xFF) == 10;
        }
        if (lineFeed) {
            ++point.line;
            point.column = 1;
        } else {
            ++point.column;
        }
    }
    point.index = MovedIndex(point.index, width);
}

bool CXmlDataSource::ReadUntil(CXmlParsePoint& point,
                               std::string_view terminator,
                               std::string& text) const
{
    text.clear();
    std::uint32_t character = 0;
    while (ReadCharacter(point, character)) {
        text.push_back(static_cast<char>(character));
        // The tail of the whole text is compared after each character, so a terminator of several
        // characters is found wherever it starts.
        if (std::string_view(text).ends_with(terminator)) {
            return true;
        }
    }
    return false;
}

bool CXmlDataSource::Find(const CXmlParsePoint& point,
                          std::string_view text,
                          CXmlParsePoint& found) const
{
    if (text.empty()) {
        return false;
    }
    CXmlParsePoint candidate = point;
    std::uint32_t character = 0;
    while (PeekCharacter(candidate, character)) {
        // Matching restarts one character on after a partial match, so "aab" is found at index 1
        // of "aaab". PeekCharacter does not substitute, so a character above 255 never equals a
        // byte of the text.
        std::size_t matched = 0;
        while (matched < text.size() && PeekCharacter(candidate, character, matched)
               && character == static_cast<unsigned char>(text[matched])) {
            ++matched;
        }
        if (matched == text.size()) {
            found = candidate;
            return true;
        }
        // Stepping with ReadCharacter keeps the candidate's line and column in step with its
        // index, and the found point carries them.
        static_cast<void>(ReadCharacter(candidate, character));
    }
    return false;
}
