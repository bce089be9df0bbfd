/*
 * Keeps the body of a feature type's extra record consistent as it is loaded. The constructor and
 * a successful read both end in the same rule for the double at 34, and a read first zeroes the
 * two four-byte values when the version is below 2.
 */
#include "data/rvx/RVXFeatureTypeExtraRecord.h"

tRVXFeatureTypeExtraRecord::tRVXFeatureTypeExtraRecord(std::span<const std::uint8_t, 92> body)
{
    SetBody(body);
    ClearDependentDouble();
}

std::int32_t tRVXFeatureTypeExtraRecord::ReadBody(tRVXFile& file, std::int32_t length)
{
    const std::int32_t status = ReadBlock(file, length, m_body.data(), kBodySize);
    if (status != 0) {
        return status;
    }
    if (GetVersion() < 2) {
        Set<std::uint32_t>(60, 0);
        Set<std::uint32_t>(64, 0);
    }
    ClearDependentDouble();
    return 0;
}

void tRVXFeatureTypeExtraRecord::ClearDependentDouble()
{
    if (Get<double>(6) == 0.0 && Get<double>(14) == 0.0) {
        Set<double>(34, 0.0);
    }
}

std::uint32_t tRVXFeatureTypeExtraRecord::ValueAt(std::size_t offset) const
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // The first byte ends up highest: bytes 01 02 03 04 give 0x01020304, where the
        // little-endian Get would give 0x04030201.
        value = (value << 8) | m_body[offset + i];
    }
    return value;
}

bool tRVXFeatureTypeExtraRecord::SetValueAt(std::size_t offset, std::uint32_t value)
{
    int zeros = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        zeros += ((value >> shift) & 0xffu) == 0 ? 1 : 0;
    }
    // 0x01020304 has no zero byte and passes, 0 has four and passes, 0x01000304 has one and is
    // refused.
    if (zeros != 0 && zeros != 4) {
        return false;
    }
    for (std::size_t i = 0; i < 4; ++i) {
        m_body[offset + i] = static_cast<std::uint8_t>(value >> (8 * (3 - i)));
    }
    return true;
}
