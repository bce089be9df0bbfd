/*
 * Maps a position's quality block to a body of floats and 16-bit words, and back. Unset is marked
 * by the largest value of either width, so the constructor and GetValue pass each number through
 * ToRecordValue or FromRecordValue, which exchange the two marks. IsValid works on the stored
 * floats, where the unset mark is an ordinary finite number.
 */
#include "data/rvx/RVXQualityRecord.h"

#include <cmath>
#include <limits>

namespace {

constexpr std::size_t kValuesAt = 4;
constexpr std::size_t kWordsAt = 40;

}  // namespace

tRVXQualityRecord::tRVXQualityRecord(double timeOffset,
                                     const std::array<double, kValueCount>& values,
                                     const std::array<std::int16_t, kWordCount>& words)
{
    Set<float>(0, ToRecordValue(timeOffset));
    for (std::size_t i = 0; i < kValueCount; ++i) {
        Set<float>(kValuesAt + 4 * i, ToRecordValue(values[i]));
    }
    for (std::size_t i = 0; i < kWordCount; ++i) {
        Set<std::int16_t>(kWordsAt + 2 * i, words[i]);
    }
}

float tRVXQualityRecord::ToRecordValue(double value)
{
    constexpr double kLargestFloat = std::numeric_limits<float>::max();
    // This test must come before the range test, which would turn the largest double into an
    // infinity and lose the unset mark.
    if (value == std::numeric_limits<double>::max()) {
        return std::numeric_limits<float>::max();
    }
    // Beyond the float range the conversion gives an infinity, as the
    // hardware would; the cast itself is kept within range.
    if (std::isfinite(value) && std::fabs(value) > kLargestFloat) {
        return value < 0 ? -std::numeric_limits<float>::infinity()
                         : std::numeric_limits<float>::infinity();
    }
    // A NaN or an infinity also gets here and stays one in the cast.
    return static_cast<float>(value);
}

double tRVXQualityRecord::FromRecordValue(float value)
{
    if (value == std::numeric_limits<float>::max()) {
        return std::numeric_limits<double>::max();
    }
    return static_cast<double>(value);
}

double tRVXQualityRecord::GetValue(std::size_t i) const
{
    // Index 9 would land on offset 40, where the words begin, so an index past the values answers
    // unset instead.
    return i < kValueCount ? FromRecordValue(Get<float>(kValuesAt + 4 * i))
                           : std::numeric_limits<double>::max();
}

std::array<double, tRVXQualityRecord::kValueCount> tRVXQualityRecord::GetValues() const
{
    std::array<double, kValueCount> values{};
    for (std::size_t i = 0; i < kValueCount; ++i) {
        values[i] = GetValue(i);
    }
    return values;
}

std::int16_t tRVXQualityRecord::GetWord(std::size_t i) const
{
    return i < kWordCount ? Get<std::int16_t>(kWordsAt + 2 * i) : std::int16_t{0};
}

std::array<std::int16_t, tRVXQualityRecord::kWordCount> tRVXQualityRecord::GetWords() const
{
    return {GetWord(0), GetWord(1), GetWord(2)};
}

bool tRVXQualityRecord::IsValid() const
{
    // Offset 0 is the time offset and the nine values follow, the last at 4 + 4 x 8 = 36.
    for (std::size_t offset = 0; offset <= 36; offset += 4) {
        if (!IsFiniteAt<float>(offset)) {
            return false;
        }
    }
    // The third word, at 44, has no bound.
    return Get<std::int16_t>(40) >= -1 && Get<std::int16_t>(42) >= -1;
}
