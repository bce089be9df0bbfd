/*
 * Holds the file transfer that record classes share: whole-block reads and writes for fixed bodies
 * and a closing file-state test for variable ones, each answering 0 or a status code.
 */
#include "data/rvx/RVXRecord.h"

#include "data/rvx/RVXFile.h"

std::int32_t tRVXRecord::ReadBlock(tRVXFile& file,
                                   std::int32_t length,
                                   std::uint8_t* body,
                                   std::size_t size)
{
    // A negative length is caught before the cast, and a mismatch returns before any byte is read
    // into the body.
    if (length < 0 || static_cast<std::size_t>(length) != size) {
        return rvx::kStatusBodyRead;
    }
    if (file.Read(body, size) != size || file.HasFailed()) {
        return rvx::kStatusBodyRead;
    }
    return 0;
}

std::int32_t tRVXRecord::WriteBlock(tRVXFile& file, const std::uint8_t* body, std::size_t size)
{
    if (!file.Write(body, size) || file.HasFailed()) {
        return rvx::kStatusBodyWrite;
    }
    return 0;
}

namespace {

bool IsInOrder(tRVXFile& file)
{
    return file.IsOpen() && !file.HasFailed() && !file.IsPastEnd();
}

}  // namespace

std::int32_t tRVXRecord::ReadEndState(tRVXFile& file)
{
    return IsInOrder(file) ? 0 : rvx::kStatusFileDisorder;
}

std::int32_t tRVXRecord::WriteEndState(tRVXFile& file)
{
    return IsInOrder(file) ? 0 : rvx::kStatusBodyWrite;
}
