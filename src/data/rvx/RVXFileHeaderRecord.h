#pragma once

#include "data/rvx/FixedRVXRecord.h"
#include "data/rvx/RVXTime.h"

#include <cstdint>
#include <string_view>

/// Type 255, the file header (168-byte body) that every data file and
/// waypoint file begins with.
///
/// | 0 int16 format version | 2 uint16 header bits | 4 text[82] |
/// | 86 int32 start time, 90 int32 end time (seconds since 1970) |
/// | 94 uint16 position count (0 from 65535 on) | 96 int16 GPS week of the start |
/// | 98 double seconds of week | 106, 114, 122 doubles: reference latitude,
/// longitude (radians), height (metres) | 130 int32 | 134 uint32 position count |
/// | 138 30 bytes carried through |
class tRVXFileHeaderRecord : public tFixedRVXRecord<tRVXFileHeaderRecord, 255, 168>
{
public:
    static constexpr std::size_t kTextSize = 82;

    [[nodiscard]] bool IsValid() const override;

    [[nodiscard]] std::int16_t GetFormatVersion() const { return Get<std::int16_t>(0); }
    void SetFormatVersion(std::int16_t version) { Set<std::int16_t>(0, version); }

    [[nodiscard]] std::uint16_t GetHeaderBits() const { return Get<std::uint16_t>(2); }
    /// Bits 0-5 take the low 6 bits of value.
    void SetHeaderMarkBits(unsigned value) { SetBits(0, 0x3f, value); }
    [[nodiscard]] unsigned GetHeaderMarkBits() const { return GetHeaderBits() & 0x3fu; }
    /// Bits 6-9 take the low 4 bits of kind.
    void SetFileKind(unsigned kind) { SetBits(6, 0x0f, kind); }
    [[nodiscard]] unsigned GetFileKind() const { return (GetHeaderBits() >> 6) & 0x0fu; }
    void SetNoDictionaryBit(bool on) { SetBits(10, 1, on ? 1 : 0); }
    [[nodiscard]] bool GetNoDictionaryBit() const { return ((GetHeaderBits() >> 10) & 1u) != 0; }
    void SetFlag12(bool on) { SetBits(12, 1, on ? 1 : 0); }
    void SetFlag13(bool on) { SetBits(13, 1, on ? 1 : 0); }
    void SetFlag15(bool on) { SetBits(15, 1, on ? 1 : 0); }

    /// The header text: up to its NUL, or all 82 characters when it fills
    /// the field (it then runs on into the start time's bytes, as on disk;
    /// this accessor stops at the field's end).
    [[nodiscard]] std::string_view GetText() const;
    /// Stores at most 82 characters, NUL-terminated when shorter.
    void SetText(std::string_view text) { tFixedRVXRecord::SetText(4, kTextSize, kTextSize, text); }

    [[nodiscard]] std::int32_t GetStartTime() const { return Get<std::int32_t>(86); }
    [[nodiscard]] std::int32_t GetEndTime() const { return Get<std::int32_t>(90); }
    [[nodiscard]] rvx::FileTime GetStartTicks() const;
    [[nodiscard]] rvx::FileTime GetEndTicks() const;
    /// Sets the GPS week, the seconds of week and the start time.
    void SetStartTime(rvx::FileTime time);
    /// Sets the end time, never before the start time.
    void SetEndTime(rvx::FileTime time);

    [[nodiscard]] std::uint16_t GetShortPositionCount() const { return Get<std::uint16_t>(94); }
    [[nodiscard]] std::uint32_t GetPositionCount() const { return Get<std::uint32_t>(134); }
    /// The uint32 at 134 takes n; the uint16 at 94 takes n up to 65534, else 0.
    void SetPositionCount(std::uint32_t count);

    [[nodiscard]] std::int16_t GetWeek() const { return Get<std::int16_t>(96); }
    [[nodiscard]] double GetSecondsOfWeek() const { return Get<double>(98); }

    [[nodiscard]] double GetReferenceLatitude() const { return Get<double>(106); }
    [[nodiscard]] double GetReferenceLongitude() const { return Get<double>(114); }
    [[nodiscard]] double GetReferenceHeight() const { return Get<double>(122); }
    void SetReferencePoint(double latitude, double longitude, double height);

    [[nodiscard]] std::int32_t GetValue130() const { return Get<std::int32_t>(130); }
    void SetValue130(std::int32_t value) { Set<std::int32_t>(130, value); }

private:
    void SetBits(unsigned shift, unsigned mask, unsigned value);
};
