/*
 * Turns integers, texts and raw bytes into a flat byte block and back. The writers append to
 * m_stored, the wider ones built from the narrower. The readers all draw on Take, the one place
 * that checks bounds, moves m_position and notes a read that does not fit. A failure sticks, so
 * callers may read a whole object and test once at the end.
 */
#include "platform/archive/Archive.h"

namespace plat {

Archive::Archive(std::span<const std::uint8_t> block)
    : m_storing(false)
    , m_loaded(block)
{}

void Archive::WriteByte(std::uint8_t value)
{
    m_stored.push_back(value);
}

void Archive::WriteUInt16(std::uint16_t value)
{
    WriteByte(static_cast<std::uint8_t>(value));
    WriteByte(static_cast<std::uint8_t>(value >> 8));
}

void Archive::WriteInt32(std::int32_t value)
{
    // Shifting the unsigned pattern gives the same bytes for negative values: -2 is stored as FE
    // FF FF FF.
    const auto bits = static_cast<std::uint32_t>(value);
    WriteUInt16(static_cast<std::uint16_t>(bits));
    WriteUInt16(static_cast<std::uint16_t>(bits >> 16));
}

void Archive::WriteString(const QByteArray& text)
{
    const auto length = static_cast<std::uint32_t>(text.size());
    // Length 300 is stored as FF 2C 01. Length 0xFFFE itself must take the 32-bit form, because a
    // reader takes that 16-bit value for the wide-text marker.
    if (length < 0xFF) {
        WriteByte(static_cast<std::uint8_t>(length));
    } else if (length < 0xFFFE) {
        WriteByte(0xFF);
        WriteUInt16(static_cast<std::uint16_t>(length));
    } else {
        WriteByte(0xFF);
        WriteUInt16(0xFFFF);
        WriteInt32(static_cast<std::int32_t>(length));
    }
    m_stored.insert(m_stored.end(), text.begin(), text.end());
}

void Archive::WriteBytes(const QByteArray& bytes)
{
    m_stored.insert(m_stored.end(), bytes.begin(), bytes.end());
}

std::span<const std::uint8_t> Archive::Take(std::size_t count)
{
    // m_position never exceeds the block size, so the subtraction cannot wrap, whereas adding a
    // huge count to the position could. With 10 bytes and position 8, Take(4) fails and the
    // position stays 8.
    if (m_failed || m_storing || count > m_loaded.size() - m_position) {
        m_failed = true;
        return {};
    }
    const std::span<const std::uint8_t> taken = m_loaded.subspan(m_position, count);
    m_position += count;
    return taken;
}

std::uint8_t Archive::ReadByte()
{
    const std::span<const std::uint8_t> bytes = Take(1);
    return bytes.empty() ? 0 : bytes[0];
}

std::uint16_t Archive::ReadUInt16()
{
    const std::span<const std::uint8_t> bytes = Take(2);
    if (bytes.empty()) {
        return 0;
    }
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

std::int32_t Archive::ReadInt32()
{
    const std::span<const std::uint8_t> bytes = Take(4);
    if (bytes.empty()) {
        return 0;
    }
    // The top byte is widened to unsigned first, since 0x80 or more shifted by 24 does not fit a
    // signed int.
    const std::uint32_t bits = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16)
                               | (static_cast<std::uint32_t>(bytes[3]) << 24);
    return static_cast<std::int32_t>(bits);
}

QByteArray Archive::ReadString()
{
    std::uint32_t length = ReadByte();
    if (length == 0xFF) {
        length = ReadUInt16();
        if (length == 0xFFFE) {
            m_failed = true;  // a wide text
        } else if (length == 0xFFFF) {
            length = static_cast<std::uint32_t>(ReadInt32());
        }
    }
    const std::span<const std::uint8_t> bytes = Take(length);
    // Tests the flag, not the span: an empty text also yields an empty span.
    if (m_failed) {
        return {};
    }
    return {reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())};
}

QByteArray Archive::ReadBytes(std::size_t count)
{
    const std::span<const std::uint8_t> bytes = Take(count);
    if (m_failed) {
        return {};
    }
    return {reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())};
}

std::size_t Archive::GetRemaining() const
{
    return m_storing || m_failed ? 0 : m_loaded.size() - m_position;
}

std::size_t Archive::GetPosition() const
{
    return m_storing ? m_stored.size() : m_position;
}

}  // namespace plat
