/*
 * Writes the six floats in order, stopping at the first failure, and otherwise returns
 * WriteEndState's status.
 */
#include "data/rvx/RVXSixValueRecord.h"

#include "data/rvx/RVXFile.h"

std::int32_t tRVXSixValueRecord::WriteBody(tRVXFile& file)
{
    for (std::size_t i = 0; i < kValueCount; ++i) {
        if (!file.WriteValue(GetValue(i))) {
            return rvx::kStatusBodyWrite;
        }
    }
    return WriteEndState(file);
}
