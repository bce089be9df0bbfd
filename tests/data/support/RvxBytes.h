#pragma once

// Test-only builders of record bytes, written from the on-disk tables of the
// record format and independent of the record classes, so that tests compare
// the library against the format rather than against itself.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace velmor::test {

using Bytes = std::vector<std::uint8_t>;

/// A record body of a given size, filled by offset as the layout tables give
/// them; every value little-endian.
class RvxBody
{
public:
    explicit RvxBody(std::size_t size = 0)
        : m_bytes(size, 0)
    {}

    RvxBody& U8(std::size_t offset, std::uint8_t value) { return Put(offset, &value, 1); }
    RvxBody& I8(std::size_t offset, std::int8_t value)
    {
        return U8(offset, static_cast<std::uint8_t>(value));
    }
    RvxBody& U16(std::size_t offset, std::uint16_t value) { return PutInt(offset, value, 2); }
    RvxBody& I16(std::size_t offset, std::int16_t value)
    {
        return PutInt(offset, static_cast<std::uint16_t>(value), 2);
    }
    RvxBody& U32(std::size_t offset, std::uint32_t value) { return PutInt(offset, value, 4); }
    RvxBody& I32(std::size_t offset, std::int32_t value)
    {
        return PutInt(offset, static_cast<std::uint32_t>(value), 4);
    }
    RvxBody& F32(std::size_t offset, float value)
    {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        return PutInt(offset, bits, 4);
    }
    RvxBody& F64(std::size_t offset, double value)
    {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, 8);
        return PutInt(offset, bits, 8);
    }
    /// The characters of text at offset, no terminator added.
    RvxBody& Chars(std::size_t offset, std::string_view text)
    {
        return Put(offset, text.data(), text.size());
    }
    /// Appends at the end.
    RvxBody& Append(std::string_view text) { return Chars(m_bytes.size(), text); }
    RvxBody& AppendU8(std::uint8_t value) { return U8(m_bytes.size(), value); }

    [[nodiscard]] const Bytes& Get() const { return m_bytes; }
    [[nodiscard]] std::size_t Size() const { return m_bytes.size(); }

private:
    RvxBody& PutInt(std::size_t offset, std::uint64_t value, std::size_t width)
    {
        std::uint8_t raw[8];
        for (std::size_t i = 0; i < width; ++i) {
            raw[i] = static_cast<std::uint8_t>(value >> (8 * i));
        }
        return Put(offset, raw, width);
    }
    RvxBody& Put(std::size_t offset, const void* data, std::size_t size)
    {
        if (m_bytes.size() < offset + size) {
            m_bytes.resize(offset + size, 0);
        }
        std::memcpy(m_bytes.data() + offset, data, size);
        return *this;
    }

    Bytes m_bytes;
};

/// How one record is framed; the defaults give a sound record.
struct RvxFrame
{
    bool deleted = false;                      // bit 15 of the header word
    std::uint16_t highBits = 0;                // bits 12-14 of the header word
    std::optional<std::uint16_t> lengthWord;   // default body size + 2
    std::optional<std::uint16_t> trailerWord;  // default 0 first, else body size + 8
    bool omitTrailer = false;                  // the file ends before the trailer
    std::optional<std::size_t> keepBodyBytes;  // cut the body (and drop the trailer)
};

/// A file of framed records: header word (type in bits 0-11, deleted flag in
/// bit 15), length word (body size + 2), body, trailer word (0 in the first
/// record, body size + 8 after it).
class RvxBytes
{
public:
    RvxBytes& Record(std::uint16_t type, const Bytes& body, const RvxFrame& frame = {})
    {
        const std::size_t size = body.size();
        std::uint16_t header =
            static_cast<std::uint16_t>((type & 0x0fff) | ((frame.highBits & 7) << 12));
        if (frame.deleted) {
            header = static_cast<std::uint16_t>(header | 0x8000);
        }
        Word(header);
        Word(frame.lengthWord.value_or(static_cast<std::uint16_t>(size + 2)));
        const bool first = m_records == 0;
        ++m_records;
        if (frame.keepBodyBytes.has_value()) {
            m_bytes.insert(m_bytes.end(), body.begin(),
                           body.begin() + static_cast<std::ptrdiff_t>(*frame.keepBodyBytes));
            return *this;
        }
        m_bytes.insert(m_bytes.end(), body.begin(), body.end());
        if (!frame.omitTrailer) {
            Word(frame.trailerWord.value_or(first ? 0 : static_cast<std::uint16_t>(size + 8)));
        }
        return *this;
    }
    RvxBytes& Record(std::uint16_t type, const RvxBody& body, const RvxFrame& frame = {})
    {
        return Record(type, body.Get(), frame);
    }
    RvxBytes& Deleted(std::uint16_t type, const Bytes& body)
    {
        RvxFrame frame;
        frame.deleted = true;
        return Record(type, body, frame);
    }
    /// Bytes outside any framing.
    RvxBytes& Raw(const Bytes& bytes)
    {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }

    [[nodiscard]] const Bytes& Get() const { return m_bytes; }
    [[nodiscard]] std::size_t Size() const { return m_bytes.size(); }

private:
    void Word(std::uint16_t value)
    {
        m_bytes.push_back(static_cast<std::uint8_t>(value & 0xff));
        m_bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    }

    Bytes m_bytes;
    int m_records = 0;
};

/// A body of n zero bytes.
inline Bytes Zeros(std::size_t n)
{
    return Bytes(n, 0);
}

}  // namespace velmor::test
