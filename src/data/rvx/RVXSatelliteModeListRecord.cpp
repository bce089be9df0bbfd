#include "data/rvx/RVXSatelliteModeListRecord.h"

#include "data/rvx/RVXFile.h"

namespace {

// The mode byte and the byte after it.
constexpr std::int32_t kFixedPart = 2;

}  // namespace

bool tRVXSatelliteModeListRecord::SetSatellites(std::uint8_t mode,
                                                int count,
                                                std::span<const std::int16_t> numbers)
{
    if (!m_numbers.Set(count, numbers)) {
        return false;
    }
    m_mode = mode;
    return true;
}

std::int32_t tRVXSatelliteModeListRecord::ReadBody(tRVXFile& file, std::int32_t length)
{
    if (length > kFixedPart + tRVXSatelliteNumbers::kMaxBytes) {
        return rvx::kStatusListTooLong;
    }
    // A body without room for the mode byte and its companion would be read
    // from the record that follows.
    if (length < kFixedPart) {
        return rvx::kStatusFileDisorder;
    }
    std::uint8_t dropped = 0;
    if (!file.ReadValue(m_mode) || !file.ReadValue(dropped)
        || !m_numbers.Read(file, length - kFixedPart)) {
        return rvx::kStatusFileDisorder;
    }
    return ReadEndState(file);
}

std::int32_t tRVXSatelliteModeListRecord::WriteBody(tRVXFile& file)
{
    if (!file.WriteValue(m_mode) || !file.WriteValue(std::uint8_t{0}) || !m_numbers.Write(file)) {
        return rvx::kStatusBodyWrite;
    }
    return WriteEndState(file);
}
