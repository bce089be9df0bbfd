#pragma once

// Test-only bodies of the dictionary records (51 to 54 and 248), written from
// their layout tables.

#include "data/support/RvxBytes.h"

#include <cstdint>

namespace velmor::test {

/// A dictionary header (51) with its name and version.
inline Bytes DictHeader(const char* name, std::int16_t version = 5)
{
    return RvxBody(78).I16(0, version).Chars(2, name).Get();
}

/// An item (52): a feature type under "    ", an attribute under a feature
/// type's code, a menu value under an attribute's code.
inline Bytes DictItem(const char* code,
                      const char* name,
                      std::uint8_t flags,
                      const char* parent,
                      std::uint8_t level = 0,
                      std::int16_t number = 0)
{
    return RvxBody(94)
        .Chars(0, code)
        .Chars(4, name)
        .U8(84, flags)
        .Chars(86, parent)
        .U8(91, level)
        .I16(92, number)
        .Get();
}

/// An attribute definition (54).
inline Bytes DictDefinition(std::int16_t number,
                            std::uint8_t flags,
                            std::int8_t kind,
                            std::int16_t word6)
{
    return RvxBody(110).I16(0, number).U8(2, flags).I8(3, kind).I16(6, word6).Get();
}

/// A feature type's extra record (248).
inline Bytes DictExtra(const char* code)
{
    return RvxBody(92).I16(0, 2).Chars(2, code).F64(6, 1.0).Get();
}

/// The end record's body (53).
inline const Bytes kDictEnd = RvxBody(2).Get();

}  // namespace velmor::test
