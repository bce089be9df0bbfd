#pragma once

#include <cstdint>

/// A position in the data being parsed. The index is a byte offset; column
/// and line count from 1. Points only serve the error record.
struct CXmlParsePoint
{
    std::uint32_t index = 0;
    std::uint32_t column = 1;
    std::uint32_t line = 1;

    /// Back to the start of the data: (0, 1, 1).
    void Reset() { *this = CXmlParsePoint{}; }

    friend bool operator==(const CXmlParsePoint&, const CXmlParsePoint&) = default;
};
