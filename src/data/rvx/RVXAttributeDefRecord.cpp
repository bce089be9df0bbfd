/*
 * Reads an attribute definition of any accepted length into the fixed 110-byte body, then has
 * Upgrade rewrite flags and defaults when the length was not 110.
 */
#include "data/rvx/RVXAttributeDefRecord.h"

#include "data/rvx/RVXFile.h"

#include <algorithm>

namespace {

constexpr std::int32_t kOldestSize = 36;
constexpr std::int32_t kPaddedSize = 112;

}  // namespace

std::int32_t tRVXAttributeDefRecord::ReadBody(tRVXFile& file, std::int32_t length)
{
    const auto size = static_cast<std::int32_t>(kBodySize);
    if (!((length >= kOldestSize && length <= size) || length == kPaddedSize)) {
        return rvx::kStatusBodyRead;
    }
    const auto read = static_cast<std::size_t>(std::min(length, size));
    static_cast<void>(file.Read(m_body.data(), read));
    // The last two of 112 bytes are read and dropped.
    if (length == kPaddedSize) {
        std::uint8_t dropped[2];
        static_cast<void>(file.Read(dropped, sizeof dropped));
    }
    const std::int32_t state = ReadEndState(file);
    if (state == 0 && length != size) {
        Upgrade();
    }
    return state;
}

void tRVXAttributeDefRecord::Upgrade()
{
    std::uint8_t flags = GetFlags();
    // Bit 0x02 is copied to 0x40 and 0x08 to 0x80, then 0x10 is cleared: 0x1A becomes 0xCA.
    flags = static_cast<std::uint8_t>((flags & ~0x40) | ((flags & 0x02) != 0 ? 0x40 : 0));
    flags = static_cast<std::uint8_t>((flags & ~0x80) | ((flags & 0x08) != 0 ? 0x80 : 0));
    flags = static_cast<std::uint8_t>(flags & ~0x10);
    SetFlags(flags);
    if (GetKind() == kNumber) {
        std::fill(m_body.begin() + 36, m_body.begin() + 44, std::uint8_t{0});
    } else if (GetKind() == kText) {
        // A text keeps only bytes 0 to 7, so its default text from 32 comes out empty.
        std::fill(m_body.begin() + 8, m_body.end(), std::uint8_t{0});
    }
}
