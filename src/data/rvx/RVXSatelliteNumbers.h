#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

class tRVXFile;

/// The list of satellites in use that the satellite list records carry: up
/// to twelve 16-bit satellite numbers, kept little-endian as on disk, and
/// their count. The count is not stored in the file; a record derives it
/// from its body length.
class tRVXSatelliteNumbers
{
public:
    static constexpr std::size_t kMaxCount = 12;
    /// Bytes of the longest list.
    static constexpr std::int32_t kMaxBytes = 2 * static_cast<std::int32_t>(kMaxCount);

    /// Copies count numbers; false (list unchanged) for a count outside 0 to
    /// 12 or fewer numbers than the count.
    [[nodiscard]] bool Set(int count, std::span<const std::int16_t> numbers);

    /// The count, a signed byte as the records keep it.
    [[nodiscard]] std::int8_t GetCount() const { return m_count; }
    /// Number slot i (0 to 11); slots beyond the count read as stored.
    [[nodiscard]] std::int16_t GetSatellite(std::size_t i) const;
    /// All twelve slots.
    [[nodiscard]] std::array<std::int16_t, kMaxCount> GetSlots() const;

    /// The bytes the list writes: 2 x count.
    [[nodiscard]] std::int32_t GetByteSize() const { return 2 * m_count; }

    /// Reads size bytes of numbers (0 to kMaxBytes) into the slots; the count
    /// becomes size / 2. False on a short read.
    [[nodiscard]] bool Read(tRVXFile& file, std::int32_t size);
    /// Writes 2 x count bytes; false on a failure or a negative count.
    [[nodiscard]] bool Write(tRVXFile& file) const;

    /// A count from 0 to 12 and each number from 1 to 32.
    [[nodiscard]] bool IsValid() const;

private:
    std::int8_t m_count = 0;
    std::array<std::uint8_t, kMaxBytes> m_numbers{};
};
