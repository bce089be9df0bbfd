#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace plat {

/// The framework's archive of serialised objects over a block of bytes, in
/// one direction: storing appends to the archive's own block, loading reads
/// the block it was made from. Integers are little-endian. A read that would
/// run past the end of the block reads nothing, gives 0 (or an empty text)
/// and marks the archive failed; every later read fails too, so a caller
/// checks Failed once after a whole object.
class Archive
{
public:
    /// A storing archive with an empty block.
    Archive() = default;
    /// A loading archive over a block that outlives it.
    explicit Archive(std::span<const std::uint8_t> block);

    [[nodiscard]] bool IsStoring() const { return m_storing; }
    [[nodiscard]] bool IsLoading() const { return !m_storing; }

    void WriteByte(std::uint8_t value);
    void WriteUInt16(std::uint16_t value);
    void WriteInt32(std::int32_t value);
    /// A text in the framework's form: a length byte below 255; else 255 and
    /// a 16-bit length below 0xFFFF; else 255, 0xFFFF and a 32-bit length.
    /// Then the bytes, without a terminator.
    void WriteString(const QByteArray& text);
    /// The bytes as they are, without a length.
    void WriteBytes(const QByteArray& bytes);

    [[nodiscard]] std::uint8_t ReadByte();
    [[nodiscard]] std::uint16_t ReadUInt16();
    [[nodiscard]] std::int32_t ReadInt32();
    /// A text as WriteString writes it. A wide-text marker (255, 0xFFFE) is
    /// not a text this program writes: the read fails.
    [[nodiscard]] QByteArray ReadString();
    /// The next `count` bytes as they are.
    [[nodiscard]] QByteArray ReadBytes(std::size_t count);

    /// A read ran past the end of the block (or met a text it cannot read).
    [[nodiscard]] bool Failed() const { return m_failed; }
    /// Marks the archive failed: for readers of what lies inside the bytes.
    void Fail() { m_failed = true; }
    /// Loading: the bytes read so far. Storing: the bytes written.
    [[nodiscard]] std::size_t GetPosition() const;
    /// Loading: the bytes not read yet (0 once failed). Storing: 0.
    [[nodiscard]] std::size_t GetRemaining() const;
    /// The stored bytes.
    [[nodiscard]] const std::vector<std::uint8_t>& GetBlock() const { return m_stored; }

private:
    /// The next `count` bytes, or an empty span (and the archive failed)
    /// when fewer are left.
    std::span<const std::uint8_t> Take(std::size_t count);

    bool m_storing = true;
    bool m_failed = false;
    std::vector<std::uint8_t> m_stored;
    std::span<const std::uint8_t> m_loaded;
    std::size_t m_position = 0;
};

}  // namespace plat
