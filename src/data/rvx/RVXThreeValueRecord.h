#pragma once

#include "data/rvx/FixedRVXRecord.h"

#include <cstddef>

/// Type 27: three float values, each from -3e8 to 3e8. The reader keeps the
/// record whole as an entry.
class tRVXThreeValueRecord : public tFixedRVXRecord<tRVXThreeValueRecord, 27, 12>
{
public:
    [[nodiscard]] float GetValue(std::size_t i) const { return Get<float>(4 * i); }
    void SetValue(std::size_t i, float value) { Set<float>(4 * i, value); }

    [[nodiscard]] bool IsValid() const override
    {
        return IsInRange<float>(0, -3e8f, 3e8f) && IsInRange<float>(4, -3e8f, 3e8f)
               && IsInRange<float>(8, -3e8f, 3e8f);
    }
};
