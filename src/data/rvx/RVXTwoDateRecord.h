#pragma once

#include "data/rvx/FixedRVXRecord.h"

#include <cstddef>
#include <cstdint>
#include <span>

/// Type 66: two dates, at bytes 2 to 4 and 7 to 9, each as month, day and a
/// third byte. A date whose three bytes are not all non-zero is not set; a
/// set date needs a month from 1 to 12 and a day from 1 to 31. Its body is
/// also embedded in type 67.
class tRVXTwoDateRecord : public tFixedRVXRecord<tRVXTwoDateRecord, 66, 10>
{
public:
    [[nodiscard]] bool IsValid() const override { return IsValidBody(GetBody()); }

    /// The rule applied to a body, on its own or embedded in another record.
    [[nodiscard]] static bool IsValidBody(std::span<const std::uint8_t, kBodySize> body)
    {
        return IsValidDate(body.subspan<2, 3>()) && IsValidDate(body.subspan<7, 3>());
    }

private:
    [[nodiscard]] static bool IsValidDate(std::span<const std::uint8_t, 3> date)
    {
        if (date[0] == 0 || date[1] == 0 || date[2] == 0) {
            return true;
        }
        return date[0] <= 12 && date[1] <= 31;
    }
};
