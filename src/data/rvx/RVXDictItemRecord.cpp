/*
 * Loads the fixed-size body and takes its status from the trailer check; the parent code is
 * adjusted only when that check answers 0.
 */
#include "data/rvx/RVXDictItemRecord.h"

#include "data/rvx/RVXFile.h"

std::int32_t tRVXDictItemRecord::ReadBody(tRVXFile& file, std::int32_t /*length*/)
{
    static_cast<void>(file.Read(m_body.data(), kBodySize));
    const std::int32_t state = ReadEndState(file);
    if (state == 0 && m_body[86] == 0) {
        SetParentCode("    ");
    }
    return state;
}
