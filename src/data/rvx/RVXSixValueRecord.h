#pragma once

#include "data/rvx/FixedRVXRecord.h"

#include <cstddef>

/// Type 43: six float values. The reader keeps the latest one in force for
/// the positions that follow it. It is written value by value and ends with
/// the file-state test.
class tRVXSixValueRecord : public tFixedRVXRecord<tRVXSixValueRecord, 43, 24>
{
public:
    static constexpr std::size_t kValueCount = 6;

    [[nodiscard]] float GetValue(std::size_t i) const { return Get<float>(4 * i); }
    void SetValue(std::size_t i, float value) { Set<float>(4 * i, value); }

    [[nodiscard]] std::int32_t WriteBody(tRVXFile& file) override;

    [[nodiscard]] bool IsValid() const override
    {
        for (std::size_t i = 0; i < kValueCount; ++i) {
            if (!IsFiniteAt<float>(4 * i)) {
                return false;
            }
        }
        return true;
    }
};
