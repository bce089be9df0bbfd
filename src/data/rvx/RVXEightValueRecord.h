#pragma once

#include "data/rvx/FixedRVXRecord.h"

#include <cstddef>

/// Type 76: eight float values, all finite in a valid record. The reader
/// keeps the record whole as an entry.
class tRVXEightValueRecord : public tFixedRVXRecord<tRVXEightValueRecord, 76, 32>
{
public:
    [[nodiscard]] float GetValue(std::size_t i) const { return Get<float>(4 * i); }
    void SetValue(std::size_t i, float value) { Set<float>(4 * i, value); }

    [[nodiscard]] bool IsValid() const override
    {
        for (std::size_t offset = 0; offset < kBodySize; offset += 4) {
            if (!IsFiniteAt<float>(offset)) {
                return false;
            }
        }
        return true;
    }
};
