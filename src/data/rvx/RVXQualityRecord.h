#pragma once

#include "data/rvx/FixedRVXRecord.h"

#include <array>
#include <cstddef>
#include <cstdint>

/// Type 22: the quality of the position with the same time offset. Body:
/// time offset (float), nine quality values (floats; the largest float means
/// unset), two 16-bit values of -1 or more and a third 16-bit value. They
/// match one to one the nine doubles and three 16-bit values of a position's
/// quality block, where the largest double means unset.
class tRVXQualityRecord : public tFixedRVXRecord<tRVXQualityRecord, 22, 46>
{
public:
    static constexpr std::size_t kValueCount = 9;
    static constexpr std::size_t kWordCount = 3;

    tRVXQualityRecord() = default;

    /// Zeroes the body, then stores the time offset and the nine values as
    /// floats (an unset value as the largest float) and the three words.
    tRVXQualityRecord(double timeOffset,
                      const std::array<double, kValueCount>& values,
                      const std::array<std::int16_t, kWordCount>& words);

    [[nodiscard]] float GetTimeOffset() const { return Get<float>(0); }

    /// Quality value i (0 to 8) as a double; the largest float reads as the
    /// largest double (unset).
    [[nodiscard]] double GetValue(std::size_t i) const;
    [[nodiscard]] std::array<double, kValueCount> GetValues() const;

    /// 16-bit value i (0 to 2).
    [[nodiscard]] std::int16_t GetWord(std::size_t i) const;
    [[nodiscard]] std::array<std::int16_t, kWordCount> GetWords() const;

    /// The unset mappings between a quality block's doubles and the floats
    /// of the record.
    [[nodiscard]] static float ToRecordValue(double value);
    [[nodiscard]] static double FromRecordValue(float value);

    [[nodiscard]] bool IsValid() const override;
};
