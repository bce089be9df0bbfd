#pragma once

#include "comui/time/Time.h"
#include "core/values/Precision.h"
#include "platform/kernel/Unset.h"

#include <cstdint>

/// One entered position, as the coordinate entry hands it to capture: the
/// coordinates, the time and the flags that decide the position's flags.
struct tCapturePosition
{
    double x = kUnset;
    double y = kUnset;
    double z = kUnset;
    CtTime time;
    std::uint8_t baseFlag = 0;
    std::uint8_t extraFlag = 0;
    std::uint8_t manualFlag = 0;
    std::uint8_t modePresent = 0;
    std::uint8_t modeFirst = 0;
    std::uint8_t modeKnown = 0;
    std::uint8_t hasQuality = 0;
    /// At its default: doubles unset, words -1, -1 and 0.
    tPrecision quality = [] {
        tPrecision block;
        block.Reset();
        return block;
    }();
};
