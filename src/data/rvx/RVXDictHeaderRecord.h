#pragma once

#include "data/rvx/FixedRVXRecord.h"
#include "data/rvx/RVXTime.h"

#include <cstdint>
#include <string_view>

/// Type 51, data dictionary header (78-byte body): format version (int16,
/// 5 in new records) at 0, name (22 bytes) at 2, creation time (int32,
/// seconds since 1970) at 24, comment (43 bytes) at 28, 7 bytes carried
/// through at 71.
class tRVXDictHeaderRecord : public tFixedRVXRecord<tRVXDictHeaderRecord, 51, 78>
{
public:
    /// The version a dictionary reader accepts at most, and new records hold.
    static constexpr std::int16_t kVersion = 5;

    tRVXDictHeaderRecord() { SetVersion(kVersion); }

    [[nodiscard]] bool IsValid() const override
    {
        return TextLength(2) <= 22 && TextLength(28) <= 42;
    }

    [[nodiscard]] std::int16_t GetVersion() const { return Get<std::int16_t>(0); }
    void SetVersion(std::int16_t version) { Set<std::int16_t>(0, version); }

    /// The name, at most 22 characters read (21 are set).
    [[nodiscard]] std::string_view GetName() const { return GetText(2).substr(0, 22); }
    void SetName(std::string_view name) { SetText(2, 22, 21, name); }

    [[nodiscard]] std::int32_t GetCreationTime() const { return Get<std::int32_t>(24); }
    /// Stores the whole seconds of time after 1970-01-01.
    void SetCreationTime(rvx::FileTime time)
    {
        Set<std::int32_t>(24, static_cast<std::int32_t>(rvx::ToUnixSeconds(time)));
    }

    /// The comment, at most 42 characters read (41 are set).
    [[nodiscard]] std::string_view GetComment() const { return GetText(28).substr(0, 42); }
    void SetComment(std::string_view comment) { SetText(28, 43, 41, comment); }
};
