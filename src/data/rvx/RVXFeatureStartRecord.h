#pragma once

#include "data/rvx/FixedRVXRecord.h"

#include <cstdint>

/// Type 48: opens a feature. Body: a word that is never 0 (4 in new
/// records), the feature kind (1 point, 2 line, 3 area, 4 when the maker asks
/// for it), the time offset in seconds after the file's base time, and a
/// flag byte set by the maker. The other bytes are carried through.
class tRVXFeatureStartRecord : public tFixedRVXRecord<tRVXFeatureStartRecord, 48, 12>
{
public:
    tRVXFeatureStartRecord() { Set<std::uint16_t>(0, 4); }

    [[nodiscard]] std::uint16_t GetLeadWord() const { return Get<std::uint16_t>(0); }
    void SetLeadWord(std::uint16_t value) { Set<std::uint16_t>(0, value); }

    [[nodiscard]] std::uint8_t GetKind() const { return Get<std::uint8_t>(2); }
    void SetKind(std::uint8_t kind) { Set<std::uint8_t>(2, kind); }

    [[nodiscard]] float GetTimeOffset() const { return Get<float>(4); }
    void SetTimeOffset(double seconds) { Set<float>(4, static_cast<float>(seconds)); }

    /// The status byte (8): bit 0x02 flagged, 0x04 flagged and checked; the
    /// other bits belong to the maker.
    [[nodiscard]] std::uint8_t GetStatusFlags() const { return Get<std::uint8_t>(8); }
    void SetStatusFlags(std::uint8_t flags) { Set<std::uint8_t>(8, flags); }

    [[nodiscard]] std::uint8_t GetFlag() const { return Get<std::uint8_t>(9); }
    void SetFlag(std::uint8_t flag) { Set<std::uint8_t>(9, flag); }

    [[nodiscard]] bool IsValid() const override
    {
        return GetLeadWord() != 0 && IsInRange<std::uint8_t>(2, 1, 4);
    }
};
