#pragma once

#include "data/rvx/FixedRVXRecord.h"

#include <cstdint>

/// Type 65: values with defaults. A new record holds 3 in the int16 at 0, 1
/// in the bytes at 4 and 5, 18 at 24, 2 at 25 and 26 and 0 at 27. Valid with
/// the signed byte at 8 from -24 to 24, the byte at 14 one of 0, 1, 3, 4, 5
/// and the byte at 15 from 1 to 4.
class tRVXDefaultsRecord : public tFixedRVXRecord<tRVXDefaultsRecord, 65, 36>
{
public:
    tRVXDefaultsRecord()
    {
        Set<std::int16_t>(0, 3);
        Set<std::uint8_t>(4, 1);
        Set<std::uint8_t>(5, 1);
        Set<std::uint8_t>(24, 18);
        Set<std::uint8_t>(25, 2);
        Set<std::uint8_t>(26, 2);
        Set<std::uint8_t>(27, 0);
    }

    [[nodiscard]] bool IsValid() const override
    {
        const std::uint8_t choice = Get<std::uint8_t>(14);
        return IsInRange<std::int8_t>(8, -24, 24)
               && (choice == 0 || choice == 1 || choice == 3 || choice == 4 || choice == 5)
               && IsInRange<std::uint8_t>(15, 1, 4);
    }
};
