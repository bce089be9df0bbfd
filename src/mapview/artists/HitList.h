#pragma once

#include <cstdint>
#include <vector>

/// One feature a rectangle query of the map hit: its key (the feature's
/// entry index in the data file) and the numbers of its positions inside
/// the rectangle; no numbers for the whole feature (a point feature).
struct tHitEntry
{
    std::int32_t key = 0;
    std::vector<std::int32_t> numbers;

    bool operator==(const tHitEntry&) const = default;
};

using tHitList = std::vector<tHitEntry>;
