/*
 * Holds the satellite numbers as raw little-endian bytes, so Read and Write move them to and from
 * the file unconverted, while Set and GetSatellite convert one number at a time. Read takes the
 * count from the byte size and does not look at the numbers; IsValid checks them separately.
 */
#include "data/rvx/RVXSatelliteNumbers.h"

#include "data/rvx/RVXEndian.h"
#include "data/rvx/RVXFile.h"
#include "data/rvx/RVXRanges.h"

#include <cstddef>

bool tRVXSatelliteNumbers::Set(int count, std::span<const std::int16_t> numbers)
{
    if (count < 0 || count > static_cast<int>(kMaxCount)
        || numbers.size() < static_cast<std::size_t>(count)) {
        return false;
    }
    // Clearing every slot first leaves zeros past the new count, where GetSlots would otherwise
    // still return numbers of an earlier list.
    m_numbers.fill(0);
    for (int i = 0; i < count; ++i) {
        rvx::StoreLE(m_numbers.data() + std::ptrdiff_t{2} * i,
                     numbers[static_cast<std::size_t>(i)]);
    }
    m_count = static_cast<std::int8_t>(count);
    return true;
}

std::int16_t tRVXSatelliteNumbers::GetSatellite(std::size_t i) const
{
    return i < kMaxCount ? rvx::LoadLE<std::int16_t>(m_numbers.data() + 2 * i) : std::int16_t{0};
}

std::array<std::int16_t, tRVXSatelliteNumbers::kMaxCount> tRVXSatelliteNumbers::GetSlots() const
{
    std::array<std::int16_t, kMaxCount> numbers{};
    for (std::size_t i = 0; i < kMaxCount; ++i) {
        numbers[i] = GetSatellite(i);
    }
    return numbers;
}

bool tRVXSatelliteNumbers::Read(tRVXFile& file, std::int32_t size)
{
    if (size < 0 || size > kMaxBytes) {
        return false;
    }
    const auto bytes = static_cast<std::size_t>(size);
    // An odd size rounds down: 5 bytes give a count of 2. The count is already replaced when a
    // short read returns false.
    m_count = static_cast<std::int8_t>(size / 2);
    return file.Read(m_numbers.data(), bytes) == bytes;
}

bool tRVXSatelliteNumbers::Write(tRVXFile& file) const
{
    // The sign test comes first because a negative count cast to size_t would become a huge
    // length.
    return m_count >= 0 && file.Write(m_numbers.data(), static_cast<std::size_t>(2 * m_count));
}

bool tRVXSatelliteNumbers::IsValid() const
{
    if (m_count < 0 || m_count > static_cast<int>(kMaxCount)) {
        return false;
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(m_count); ++i) {
        const int number = GetSatellite(i);
        if (number < rvx::kMinSatellite || number > rvx::kMaxSatellite) {
            return false;
        }
    }
    return true;
}
