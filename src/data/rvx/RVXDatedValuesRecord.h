#pragma once

#include "data/rvx/FixedRVXRecord.h"
#include "data/rvx/RVXTwoDateRecord.h"

#include <cstdint>

/// Type 67: values with two dates: a type-66 body at 0 to 9, a byte from 0
/// to 3 at 24, a byte of 0 or 1 at 29, the rest carried through. Older files
/// hold shorter bodies: the bytes they do not reach read as zero.
class tRVXDatedValuesRecord : public tFixedRVXRecord<tRVXDatedValuesRecord, 67, 94>
{
public:
    /// Zeroes bytes 30 to 93, then reads as many bytes as the body holds (at
    /// most 94; the reader skips the rest of a longer body). Ends with the
    /// file-state test.
    [[nodiscard]] std::int32_t ReadBody(tRVXFile& file, std::int32_t length) override;

    [[nodiscard]] bool IsValid() const override
    {
        const std::uint8_t flag = Get<std::uint8_t>(29);
        return IsInRange<std::uint8_t>(24, 0, 3) && (flag == 0 || flag == 1)
               && tRVXTwoDateRecord::IsValidBody(
                   GetBody().subspan<0, tRVXTwoDateRecord::kBodySize>());
    }
};
