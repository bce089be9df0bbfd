#pragma once

#include "data/rvx/FixedRVXRecord.h"
#include "data/rvx/RVXRanges.h"

#include <string>
#include <string_view>

/// Type 50: the four-character code of a feature type or a menu value of the
/// data dictionary, with a time offset in seconds after the file's base time.
class tRVXFeatureCodeRecord : public tFixedRVXRecord<tRVXFeatureCodeRecord, 50, 10>
{
public:
    tRVXFeatureCodeRecord() = default;

    /// The first four characters of the code (zero-padded) and the offset
    /// as a float.
    tRVXFeatureCodeRecord(std::string_view code, double timeOffset)
    {
        SetCode(code);
        SetTimeOffset(timeOffset);
    }

    /// The code as a text of at most four characters.
    [[nodiscard]] std::string GetCode() const { return rvx::CodeText(m_body.data()); }
    void SetCode(std::string_view code) { rvx::StoreCode(m_body.data(), code); }

    [[nodiscard]] float GetTimeOffset() const { return Get<float>(4); }
    void SetTimeOffset(double seconds) { Set<float>(4, static_cast<float>(seconds)); }

    [[nodiscard]] bool IsValid() const override { return HasCode(0) && IsFiniteAt<float>(4); }
};
