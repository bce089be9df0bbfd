#pragma once

#include "backgrounds/webmap/xml/XmlParsePoint.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

/// The bytes of a document as the parser reads them: one, two or four bytes
/// per character, in a chosen byte order. Points index bytes; reading moves
/// a point's column and line as the parser's error record counts them.
/// The source never writes to the bytes. Only the first 4 GiB - 1 bytes are
/// visible, so that an index always fits a point.
class CXmlDataSource
{
public:
    static constexpr std::uint32_t kDefaultByteOrder = 4321;
    static constexpr unsigned char kDefaultSubstitute = 'q';

    CXmlDataSource() = default;
    ~CXmlDataSource() { Reset(); }
    CXmlDataSource(const CXmlDataSource&) = delete;
    CXmlDataSource& operator=(const CXmlDataSource&) = delete;

    /// Resets, then reads the bytes, which the caller keeps alive and
    /// unchanged while the source uses them. False without bytes.
    bool Attach(const std::string* bytes);
    /// Resets, then reads bytes the source owns from now on.
    bool Attach(std::unique_ptr<std::string> bytes);
    /// Lets go of the bytes (deleting them when owned) and restores every
    /// default: single bytes, little-endian, byte order 4321, 'q'.
    void Reset();

    std::size_t GetSize() const;
    /// The byte at the index, 0 beyond the end.
    unsigned char GetByte(std::size_t index) const;

    /// The character that lies offset characters after the point, not
    /// substituted; false when the data ends before its last byte (and with
    /// an unknown four-byte order, value 0).
    bool PeekCharacter(const CXmlParsePoint& point,
                       std::uint32_t& character,
                       std::size_t offset = 0) const;
    /// The character at the point, the point moved past it: the column grows
    /// by one per byte, and each byte 10 adds a line (column back to 1).
    /// A character above 255 is given as the substitute byte.
    bool ReadCharacter(CXmlParsePoint& point, std::uint32_t& character) const;
    /// Moves past one character without reading it: the index by the width,
    /// the column by one, the line when the character given is a line feed
    /// (or, given 0, when the low byte of the character in the data is one).
    /// A character that ends at or past the end of the data moves the index
    /// only.
    void Advance(CXmlParsePoint& point, std::uint32_t character = 0) const;
    /// Reads characters until the bytes read end with the terminator; the
    /// text holds them, terminator included. False when the data ends
    /// first, with the point at the end.
    bool ReadUntil(CXmlParsePoint& point, std::string_view terminator, std::string& text) const;
    /// The first point from the given one where the characters of the data
    /// equal the bytes of the text.
    bool Find(const CXmlParsePoint& point, std::string_view text, CXmlParsePoint& found) const;

    /// Bytes per character: 4 when four-byte, else 1 when single-byte, else 2.
    std::size_t GetCharacterWidth() const;
    bool IsSingleByte() const { return m_singleByte; }
    void SetSingleByte(bool singleByte) { m_singleByte = singleByte; }
    bool IsBigEndian() const { return m_bigEndian; }
    void SetBigEndian(bool bigEndian) { m_bigEndian = bigEndian; }
    bool IsFourByte() const { return m_fourByte; }
    void SetFourByte(bool fourByte) { m_fourByte = fourByte; }
    /// 1234, 2143, 3412 or 4321; any other makes every four-byte read fail.
    std::uint32_t GetByteOrder() const { return m_byteOrder; }
    void SetByteOrder(std::uint32_t order) { m_byteOrder = order; }
    unsigned char GetSubstitute() const { return m_substitute; }
    void SetSubstitute(unsigned char substitute) { m_substitute = substitute; }

private:
    bool CharacterAt(std::size_t index, std::uint32_t& character) const;

    std::unique_ptr<const std::string> m_owned;
    const std::string* m_bytes = nullptr;
    bool m_singleByte = true;
    bool m_bigEndian = false;
    bool m_fourByte = false;
    std::uint32_t m_byteOrder = kDefaultByteOrder;
    unsigned char m_substitute = kDefaultSubstitute;
};
