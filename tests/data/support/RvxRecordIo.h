#pragma once

// Test-only helpers that run one record body through a memory file.

#include "data/rvx/RVXMemoryFile.h"
#include "data/rvx/RVXRecord.h"
#include "data/support/RvxBytes.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace velmor::test {

/// The bytes that WriteBody puts into an empty file, and its status.
inline Bytes Written(tRVXRecord& record, std::int32_t& status)
{
    tRVXMemoryFile file;
    status = record.WriteBody(file);
    return file.GetBytes();
}

/// The bytes that WriteBody puts into an empty file; a failed write fails
/// the test.
inline Bytes WrittenBody(tRVXRecord& record)
{
    std::int32_t status = 0;
    Bytes bytes = Written(record, status);
    EXPECT_EQ(status, 0);
    return bytes;
}

/// ReadBody over a file of the given bytes, with the given body length.
inline std::int32_t ReadFrom(tRVXRecord& record, const Bytes& bytes, std::int32_t length)
{
    tRVXMemoryFile file(bytes);
    return record.ReadBody(file, length);
}

}  // namespace velmor::test
