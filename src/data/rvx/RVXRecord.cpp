#include "data/rvx/RVXRecord.h"

#include "data/rvx/RVXFile.h"

std::int32_t tRVXRecord::ReadBlock(tRVXFile& file,
                                   std::int32_t length,
                                   std::uint8_t* body,
                                   std::size_t size)
{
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

std::int32_t tRVXRecord::ReadEndState(tRVXFile& file)
{
    if (!file.IsOpen() || file.HasFailed() || file.IsPastEnd()) {
        return rvx::kStatusFileDisorder;
    }
    return 0;
}

std::int32_t tRVXRecord::WriteEndState(tRVXFile& file)
{
    if (!file.IsOpen() || file.HasFailed() || file.IsPastEnd()) {
        return rvx::kStatusBodyWrite;
    }
    return 0;
}
