#include "data/rvx/RVXSatelliteModeListRecord.h"

#include "data/rvx/RVXEndian.h"
#include "data/rvx/RVXFile.h"
#include "data/rvx/RVXRanges.h"

namespace {

// The mode byte and the byte after it.
constexpr std::int32_t kFixedPart = 2;

}  // namespace

bool tRVXSatelliteModeListRecord::SetSatellites(std::uint8_t mode,
                                                int count,
                                                std::span<const std::int16_t> numbers)
{
    if (count < 0 || count > static_cast<int>(kMaxCount)
        || numbers.size() < static_cast<std::size_t>(count)) {
        return false;
    }
    m_numbers.fill(0);
    for (int i = 0; i < count; ++i) {
        rvx::StoreLE(m_numbers.data() + 2 * i, numbers[static_cast<std::size_t>(i)]);
    }
    m_mode = mode;
    m_count = static_cast<std::int8_t>(count);
    return true;
}

std::int16_t tRVXSatelliteModeListRecord::GetSatellite(std::size_t i) const
{
    return i < kMaxCount ? rvx::LoadLE<std::int16_t>(m_numbers.data() + 2 * i) : std::int16_t{0};
}

std::array<std::int16_t, tRVXSatelliteModeListRecord::kMaxCount> tRVXSatelliteModeListRecord::
    GetSlots() const
{
    std::array<std::int16_t, kMaxCount> slots{};
    for (std::size_t i = 0; i < kMaxCount; ++i) {
        slots[i] = GetSatellite(i);
    }
    return slots;
}

std::int32_t tRVXSatelliteModeListRecord::ReadBody(tRVXFile& file, std::int32_t length)
{
    if (length > kFixedPart + static_cast<std::int32_t>(m_numbers.size())) {
        return rvx::kStatusListTooLong;
    }
    // A body without room for the mode byte and its companion would be read
    // from the record that follows.
    if (length < kFixedPart) {
        return rvx::kStatusFileDisorder;
    }
    std::uint8_t dropped = 0;
    if (!file.ReadValue(m_mode) || !file.ReadValue(dropped)) {
        return rvx::kStatusFileDisorder;
    }
    const auto size = static_cast<std::size_t>(length - kFixedPart);
    m_count = static_cast<std::int8_t>((length - kFixedPart) / 2);
    if (file.Read(m_numbers.data(), size) != size) {
        return rvx::kStatusFileDisorder;
    }
    return ReadEndState(file);
}

std::int32_t tRVXSatelliteModeListRecord::WriteBody(tRVXFile& file)
{
    if (m_count < 0 || !file.WriteValue(m_mode) || !file.WriteValue(std::uint8_t{0})
        || !file.Write(m_numbers.data(), static_cast<std::size_t>(2 * m_count))) {
        return rvx::kStatusBodyWrite;
    }
    return WriteEndState(file);
}

std::unique_ptr<tRVXRecord> tRVXSatelliteModeListRecord::Clone() const
{
    return std::make_unique<tRVXSatelliteModeListRecord>(*this);
}

bool tRVXSatelliteModeListRecord::IsValid() const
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
