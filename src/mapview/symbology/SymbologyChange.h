#pragma once

#include <cstdint>
#include <vector>

/// One feature type or special entry that a symbology change touched, and
/// how (tSymbologyChange's bits).
struct tSymbologyChangeRecord
{
    std::int32_t index = 0;
    std::uint16_t changes = 0;

    bool operator==(const tSymbologyChangeRecord&) const = default;
};

/// The event of the feature symbology. Kinds: 0 every feature type resolved
/// after a dictionary change, 1 the waypoint entry, 2 the default point
/// entry, 4 the not-in-feature entry or the show mode, 5 the precision
/// circle entry, 6 every feature type resolved after a show-mode change.
/// Records of kinds 0 and 6 name feature types by dictionary index; the
/// others the library's default index (0, 1, 4, 6).
struct tSymbologyChange
{
    static constexpr std::int32_t kTypesResolved = 0;
    static constexpr std::int32_t kWaypoint = 1;
    static constexpr std::int32_t kDefaultPoint = 2;
    static constexpr std::int32_t kNotInFeature = 4;
    static constexpr std::int32_t kPrecisionCircle = 5;
    static constexpr std::int32_t kShowModeResolved = 6;

    /// Change bits.
    static constexpr std::uint16_t kNew = 0x01;
    static constexpr std::uint16_t kShown = 0x02;
    static constexpr std::uint16_t kColour = 0x04;
    static constexpr std::uint16_t kSymbol = 0x08;
    static constexpr std::uint16_t kJoin = 0x10;
    static constexpr std::uint16_t kWidth = 0x20;

    std::int32_t kind = 0;
    std::int32_t count = 0;
    std::vector<tSymbologyChangeRecord> records;

    void Add(std::int32_t index, std::uint16_t changes)
    {
        records.push_back({index, changes});
        count = static_cast<std::int32_t>(records.size());
    }

    bool operator==(const tSymbologyChange&) const = default;
};
