#include "data/rvx/RVXSatelliteListRecord.h"

#include "data/rvx/RVXEndian.h"
#include "data/rvx/RVXFile.h"
#include "data/rvx/RVXRanges.h"

bool tRVXSatelliteListRecord::SetSatellites(int count, std::span<const std::int16_t> numbers)
{
    if (count < 0 || count > static_cast<int>(kMaxCount)
        || numbers.size() < static_cast<std::size_t>(count)) {
        return false;
    }
    m_numbers.fill(0);
    for (int i = 0; i < count; ++i) {
        rvx::StoreLE(m_numbers.data() + 2 * i, numbers[static_cast<std::size_t>(i)]);
    }
    m_count = static_cast<std::int8_t>(count);
    return true;
}

std::int16_t tRVXSatelliteListRecord::GetSatellite(std::size_t i) const
{
    return i < kMaxCount ? rvx::LoadLE<std::int16_t>(m_numbers.data() + 2 * i) : std::int16_t{0};
}

std::array<std::int16_t, tRVXSatelliteListRecord::kMaxCount> tRVXSatelliteListRecord::GetSlots()
    const
{
    std::array<std::int16_t, kMaxCount> slots{};
    for (std::size_t i = 0; i < kMaxCount; ++i) {
        slots[i] = GetSatellite(i);
    }
    return slots;
}

std::int32_t tRVXSatelliteListRecord::ReadBody(tRVXFile& file, std::int32_t length)
{
    if (length < 0 || length > static_cast<std::int32_t>(m_numbers.size())) {
        return rvx::kStatusListTooLong;
    }
    const auto size = static_cast<std::size_t>(length);
    m_count = static_cast<std::int8_t>(length / 2);
    if (file.Read(m_numbers.data(), size) != size) {
        return rvx::kStatusFileDisorder;
    }
    return ReadEndState(file);
}

std::int32_t tRVXSatelliteListRecord::WriteBody(tRVXFile& file)
{
    if (m_count < 0 || !file.Write(m_numbers.data(), static_cast<std::size_t>(2 * m_count))) {
        return rvx::kStatusBodyWrite;
    }
    return WriteEndState(file);
}

std::unique_ptr<tRVXRecord> tRVXSatelliteListRecord::Clone() const
{
    return std::make_unique<tRVXSatelliteListRecord>(*this);
}

bool tRVXSatelliteListRecord::IsValid() const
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
