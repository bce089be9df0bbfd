/*
 * Reads and writes the body of a satellite list: the length is checked before any byte is read,
 * and the numbers precede the end state both ways.
 */
#include "data/rvx/RVXSatelliteListRecord.h"

#include "data/rvx/RVXFile.h"

std::int32_t tRVXSatelliteListRecord::ReadBody(tRVXFile& file, std::int32_t length)
{
    if (length < 0 || length > tRVXSatelliteNumbers::kMaxBytes) {
        return rvx::kStatusListTooLong;
    }
    if (!m_numbers.Read(file, length)) {
        return rvx::kStatusFileDisorder;
    }
    return ReadEndState(file);
}

std::int32_t tRVXSatelliteListRecord::WriteBody(tRVXFile& file)
{
    if (!m_numbers.Write(file)) {
        return rvx::kStatusBodyWrite;
    }
    return WriteEndState(file);
}
