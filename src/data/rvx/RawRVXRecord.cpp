/*
 * Carries a body as plain bytes without interpreting them, so it can be read, cloned and written
 * back.
 */
#include "data/rvx/RawRVXRecord.h"

#include "data/rvx/RVXFile.h"

// Only the low 12 bits are kept: 0x10fd becomes 0x0fd.
tRawRVXRecord::tRawRVXRecord(std::uint16_t keptType)
    : m_keptType(static_cast<std::uint16_t>(keptType & 0x0fff))
{}

std::int32_t tRawRVXRecord::ReadBody(tRVXFile& file, std::int32_t length)
{
    // A length word is 16 bits, so no sound body is longer than 65533 bytes.
    if (length < 0 || length > 0xffff - 2) {
        return rvx::kStatusBodyRead;
    }
    m_body.assign(static_cast<std::size_t>(length), 0);
    // The byte count is ignored here; the status returned comes from ReadEndState alone.
    static_cast<void>(file.Read(m_body.data(), m_body.size()));
    return ReadEndState(file);
}

std::int32_t tRawRVXRecord::WriteBody(tRVXFile& file)
{
    static_cast<void>(file.Write(m_body.data(), m_body.size()));
    return WriteEndState(file);
}

std::unique_ptr<tRVXRecord> tRawRVXRecord::Clone() const
{
    return std::make_unique<tRawRVXRecord>(*this);
}
